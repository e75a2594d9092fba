// Unit tests of the ORDER BY reader and GetOrderByDirection (sql/OrderBy): which list a
// statement gives (subqueries, windows, CTEs, strings and comments that only look like
// ORDER BY), what direction a list gives one column (last item wins, LIMIT after the list,
// quoted and qualified names, commas inside calls, a huge quoted name), and the sort marks a
// whole statement puts on a set of columns.

#include "sql/OrderBy.h"

#include <QtTest/QTest>

using namespace halvora;
using namespace Qt::StringLiterals;

// Follows an ORDER BY from the statement text to the sort mark of a column, one stage per pair of
// slots. ReadOrderByList cuts the outermost list out of a statement, GetOrderByDirection looks up
// one column in such a list, and sortMarkFromOrderBy turns the same list into a mark. The list
// keeps whatever follows it, such as LIMIT, and that text travels through the later stages, so a
// change to the first one shows up in the expected values of the others.
class TestOrderBy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readList_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("list");

        QTest::newRow("plain") << u"SELECT * FROM t ORDER BY a DESC, b"_s << u"a DESC, b"_s;
        QTest::newRow("letter case") << u"select * from t order by A desc"_s << u"A desc"_s;
        // The list runs to the end of the statement and is not cut at LIMIT. The direction and
        // marks tables below rely on this.
        QTest::newRow("clause after the list") << u"SELECT * FROM t ORDER BY a DESC LIMIT 5"_s
                                               << u"a DESC LIMIT 5"_s;
        // An ORDER BY counts only in a statement that has a SELECT, so this DELETE gives an empty
        // list.
        QTest::newRow("no SELECT") << u"DELETE FROM t ORDER BY a LIMIT 1"_s << QString();
        QTest::newRow("no ORDER BY") << u"SELECT a FROM t"_s << QString();
        // The backquotes make this a name, not the keyword.
        QTest::newRow("ORDER without BY") << u"SELECT `order` FROM t"_s << QString();
        QTest::newRow("ORDER BY at the very end") << u"SELECT a FROM t ORDER BY"_s << QString();
        // An ORDER BY inside parentheses belongs to the subquery and is passed over; the one
        // outside gives the list.
        QTest::newRow("subquery's own ORDER BY")
            << u"SELECT * FROM (SELECT a FROM t ORDER BY a DESC LIMIT 3) x ORDER BY b"_s << u"b"_s;
        QTest::newRow("only the subquery orders")
            << u"SELECT * FROM (SELECT a FROM t ORDER BY a) x"_s << QString();
        QTest::newRow("window ORDER BY")
            << u"SELECT a, ROW_NUMBER() OVER (ORDER BY a) FROM t ORDER BY a DESC"_s << u"a DESC"_s;
        QTest::newRow("CTE's ORDER BY")
            << u"WITH c AS (SELECT a FROM t ORDER BY a LIMIT 2) SELECT * FROM c ORDER BY a DESC"_s
            << u"a DESC"_s;
        // Both SELECTs are inside parentheses, yet the ORDER BY after them sorts the whole union
        // and must be found.
        QTest::newRow("union of parenthesised selects")
            << u"(SELECT a FROM t ORDER BY a) UNION (SELECT a FROM u) ORDER BY a DESC"_s << u"a DESC"_s;
        // The line comment ends at the line break, so the third false ORDER BY is hidden while the
        // real one on the next line is read.
        QTest::newRow("ORDER BY in a string and a comment")
            << u"SELECT 'x ORDER BY y' /* ORDER BY z */ FROM t -- ORDER BY w\nORDER BY b"_s << u"b"_s;
        QTest::newRow("line break and comment between ORDER and BY")
            << u"SELECT a FROM t ORDER\n  /* by what */ BY\n a DESC"_s << u"a DESC"_s;
        // The semicolon ends the list and is left out of it; the next row shows that one inside a
        // string does neither.
        QTest::newRow("ends at a semicolon") << u"SELECT a FROM t ORDER BY a DESC;"_s << u"a DESC"_s;
        QTest::newRow("semicolon inside a string") << u"SELECT a FROM t ORDER BY a = ';' DESC"_s
                                                   << u"a = ';' DESC"_s;
        // SELECT need not be the first word of the statement.
        QTest::newRow("insert ... select") << u"INSERT INTO u SELECT a FROM t ORDER BY a"_s << u"a"_s;
    }
    void readList()
    {
        QFETCH(QString, statement);
        QFETCH(QString, list);
        QCOMPARE(ReadOrderByList(statement), list);
    }

    void direction_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("direction");  // "<unchanged>": the column is not named

        const QString unchanged = u"<unchanged>"_s;
        // Names compare without regard to case, and the direction comes back in capitals even when
        // written small.
        QTest::newRow("desc, other case") << u"a desc, b"_s << u"A"_s << u"DESC"_s;
        QTest::newRow("no direction is ASC") << u"a desc, b"_s << u"b"_s << u"ASC"_s;
        QTest::newRow("not named") << u"a desc, b"_s << u"c"_s << unchanged;
        // A qualified name is not reduced to its last part, so t.a does not answer for a.
        QTest::newRow("qualified name") << u"t.a DESC"_s << u"a"_s << unchanged;
        // Everything after the name is returned, not just the first word.
        QTest::newRow("clause after the list") << u"a DESC LIMIT 10"_s << u"a"_s << u"DESC LIMIT 10"_s;
        // The second a has no direction and so means ASC, which replaces the DESC found earlier.
        QTest::newRow("last item decides") << u"a DESC, b, a"_s << u"a"_s << u"ASC"_s;
        QTest::newRow("quoted name with a blank") << u"`a b` DESC, c"_s << u"a b"_s << u"DESC"_s;
        QTest::newRow("quoted name, doubled backquote") << u"`x``y` ASC"_s << u"x`y"_s << u"ASC"_s;
        QTest::newRow("quoted name, no direction") << u"`Name`"_s << u"name"_s << u"ASC"_s;
        // Splitting at every comma would leave a bare "a" as an item and wrongly report it as ASC.
        // Commas inside parentheses must not split.
        QTest::newRow("commas inside a call") << u"IF(x, a, b) DESC, c DESC"_s << u"a"_s << unchanged;
        QTest::newRow("commas inside a call, next item") << u"FIELD(a, 1, 2), c DESC"_s << u"c"_s << u"DESC"_s;
        // The name ends at the first blank, and the rest comes back as it stands, which is neither
        // ASC nor DESC.
        QTest::newRow("expression names no column") << u"a + 1 DESC"_s << u"a"_s << u"+ 1 DESC"_s;
        QTest::newRow("tabs and line breaks are blanks") << u"a\t\n  DESC"_s << u"a"_s << u"DESC"_s;
        QTest::newRow("trailing comment") << u"a DESC -- newest first"_s << u"a"_s << u"DESC"_s;
        QTest::newRow("Korean name") << u"이름 DESC"_s << u"이름"_s << u"DESC"_s;
        QTest::newRow("empty list") << QString() << u"a"_s << unchanged;
    }
    void direction()
    {
        QFETCH(QString, list);
        QFETCH(QString, column);
        QFETCH(QString, direction);
        // The marker is set beforehand because GetOrderByDirection leaves its output alone when
        // the list does not name the column.
        QString got = u"<unchanged>"_s;
        GetOrderByDirection(list, column, got);
        QCOMPARE(got, direction);
    }

    // A quoted name of 16 MB of doubled backquotes: read back whole, in one pass (a replace
    // per doubled pair took seconds here).
    void hugeQuotedName()
    {
        // 4,194,304 backquotes in the name become 8,388,608 once doubled in the list, at two bytes
        // each. The one after them has no partner and closes the name.
        const QString column(4 * 1024 * 1024, u'`');
        const QString list = u'`' + column + column + u"` desc, b"_s;
        QString got;
        GetOrderByDirection(list, column, got);
        QCOMPARE(got, u"DESC"_s);
        // Needed because a column that is not found leaves the old DESC in place.
        got.clear();
        // One backquote more than the list holds must not match, which shows that the full length
        // is compared.
        GetOrderByDirection(list, column + u'`', got);
        QVERIFY(got.isEmpty());
    }

    // A whole statement to the marks of its columns: "D" descending, "A" ascending, "-" none.
    void marks_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("marks");

        const QStringList abc{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("a DESC, b") << u"SELECT * FROM t ORDER BY a DESC, b"_s << abc << u"DA-"_s;
        // The text for a is "DESC LIMIT 5", not plain DESC, so it earns no mark.
        QTest::newRow("LIMIT leaves a unsorted") << u"SELECT * FROM t ORDER BY a DESC LIMIT 5"_s << abc << u"---"_s;
        QTest::newRow("upper-case columns") << u"SELECT * FROM t ORDER BY a DESC, B ASC"_s
                                            << QStringList{u"A"_s, u"b"_s, u"C"_s} << u"DA-"_s;
        QTest::newRow("subquery only") << u"SELECT * FROM (SELECT * FROM t ORDER BY a DESC) x"_s << abc << u"---"_s;
        QTest::newRow("no SELECT") << u"SHOW TABLES"_s << abc << u"---"_s;
        // The 2 is not resolved to the second selected column, so b stays unmarked.
        QTest::newRow("ordinal position marks nothing") << u"SELECT a, b FROM t ORDER BY 2 DESC"_s << abc << u"---"_s;
    }
    void marks()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, columns);
        QFETCH(QString, marks);
        // The list is read once per statement and then asked about each column in turn, giving one
        // letter per column in the order of columns.
        const QString list = ReadOrderByList(statement);
        QString got;
        for (const QString &c : columns) {
            switch (sortMarkFromOrderBy(list, c)) {
            case SortMark::Descending: got += u'D'; break;
            case SortMark::Ascending: got += u'A'; break;
            case SortMark::None: got += u'-'; break;
            }
        }
        QCOMPARE(got, marks);
    }
};

// These tests handle strings only, so no application object is created.
QTEST_APPLESS_MAIN(TestOrderBy)
#include "tst_orderby.moc"
