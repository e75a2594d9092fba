// The query builder's diagram model and the statement it stands for: aliases of repeated
// tables, join chains in an order the server accepts, lone tables after commas, quoting.

#include "sql/QueryDiagram.h"

#include <QTest>

using namespace halvora;

namespace {

// Builds small query diagrams and compares the SQL that diagramSql writes for them. A Spec is the
// plain-data form of a diagram, which lets a table row describe one; build() replays it on a
// QueryDiagramModel through the model's public calls. Cases that need column options, DISTINCT or
// the result of addJoin work on the model directly. Tables are addressed by their position in the
// model throughout, so the order in which they are added decides what ticks and joins refer to,
// and removing one shifts the rest.
struct Spec {
    QList<std::pair<TableRef, QStringList>> tables;
    // Pairs a table's position with a column name; build() turns the name into the column index
    // the model wants.
    QList<std::pair<int, QString>> ticks;
    QList<DiagramJoin> joins;
};

// Tables go in first because ticks and joins refer to them by position.
QueryDiagramModel build(const Spec &spec)
{
    QueryDiagramModel m;
    for (const auto &[t, cols] : spec.tables)
        m.addTable(t, cols);
    // indexOf compares exactly and gives -1 for an unknown name, so a tick must be spelled as in
    // the table's column list.
    for (const auto &[t, col] : spec.ticks)
        m.setTicked(t, int(m.tables().at(t).columns.indexOf(col)), true);
    for (const DiagramJoin &j : spec.joins)
        m.addJoin(j);
    return m;
}

const TableRef T{QStringLiteral("d"), QStringLiteral("t")};
const TableRef U{QStringLiteral("d"), QStringLiteral("u")};
// Lies in another database than the two above, so a wrong qualifier shows in the expected SQL.
const TableRef V{QStringLiteral("e"), QStringLiteral("v")};
const QStringList XY = {QStringLiteral("x"), QStringLiteral("y")};

} // namespace

// addColumn and QFETCH pass a Spec through Qt's meta-type system. The macro specialises a Qt
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Spec)

class TestQueryDiagram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sql_data()
    {
        QTest::addColumn<Spec>("spec");
        QTest::addColumn<bool>("quoteAll");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << Spec{} << true << "";
        // With no column ticked the statement selects everything.
        QTest::newRow("one table, nothing ticked") << Spec{{{T, XY}}, {}, {}} << true << "SELECT *\nFROM `d`.`t` AS `t`";
        QTest::newRow("some ticked") << Spec{{{T, XY}}, {{0, "y"}}, {}} << true << "SELECT `t`.`y`\nFROM `d`.`t` AS `t`";
        QTest::newRow("two joined")
            << Spec{{{T, XY}, {U, XY}}, {{0, "x"}, {1, "y"}}, {{0, "x", 1, "y"}}} << true
            << "SELECT `t`.`x`\n, `u`.`y`\nFROM `d`.`t` AS `t`\nINNER JOIN `d`.`u` AS `u` ON `t`.`x` = `u`.`y`";
        // A table without a join follows the finished chain after a comma.
        QTest::newRow("a third unjoined")
            << Spec{{{T, XY}, {U, XY}, {V, XY}}, {}, {{0, "x", 1, "y"}}} << true
            << "SELECT *\nFROM `d`.`t` AS `t`\nINNER JOIN `d`.`u` AS `u` ON `t`.`x` = `u`.`y`\n, `e`.`v` AS `v`";
        // The lone table comes first in diagram order; the join of the later two must not
        // name a table that is not yet in its chain.
        QTest::newRow("lone table between")
            << Spec{{{T, XY}, {V, XY}, {U, XY}}, {}, {{2, "x", 0, "y"}}} << true
            << "SELECT *\nFROM `d`.`t` AS `t`\nINNER JOIN `d`.`u` AS `u` ON `u`.`x` = `t`.`y`\n, `e`.`v` AS `v`";
        // The chain starts at t, which the first join does not touch. The second join brings in v,
        // and only then can u be attached through v. Each ON keeps its sides as drawn.
        QTest::newRow("chain ordered by joins")
            << Spec{{{T, XY}, {U, XY}, {V, XY}}, {}, {{1, "x", 2, "x"}, {2, "y", 0, "y"}}} << true
            << "SELECT *\nFROM `d`.`t` AS `t`\nINNER JOIN `e`.`v` AS `v` ON `v`.`y` = `t`.`y`\n"
               "INNER JOIN `d`.`u` AS `u` ON `u`.`x` = `v`.`x`";
        // When v arrives, both of its partners are already in the chain, so its two joins become
        // one ON clause linked by AND.
        QTest::newRow("a table joined to two in the chain")
            << Spec{{{T, XY}, {U, XY}, {V, XY}}, {}, {{0, "x", 1, "x"}, {2, "x", 0, "x"}, {2, "y", 1, "y"}}} << true
            << "SELECT *\nFROM `d`.`t` AS `t`\nINNER JOIN `d`.`u` AS `u` ON `t`.`x` = `u`.`x`\n"
               "INNER JOIN `e`.`v` AS `v` ON `v`.`x` = `t`.`x` AND `v`.`y` = `u`.`y`";
        // The second copy gets the alias t_1, and both the tick and the join use it; the bare name
        // would mean the first copy.
        QTest::newRow("one table twice")
            << Spec{{{T, XY}, {T, XY}}, {{1, "x"}}, {{0, "y", 1, "x"}}} << true
            << "SELECT `t_1`.`x`\nFROM `d`.`t` AS `t`\nINNER JOIN `d`.`t` AS `t_1` ON `t`.`y` = `t_1`.`x`";
        // Inside backquotes only the backquote itself needs doubling; the double quote and the dot
        // stay as they are.
        const TableRef odd{QStringLiteral("d`b"), QStringLiteral("a\"b.c")};
        QTest::newRow("backquote, double quote and dot in names")
            << Spec{{{odd, {QStringLiteral("c`\"")}}}, {{0, "c`\""}}, {}} << true
            << "SELECT `a\"b.c`.`c``\"`\nFROM `d``b`.`a\"b.c` AS `a\"b.c`";
        const TableRef korean{QStringLiteral("회사"), QStringLiteral("사원")};
        QTest::newRow("Korean") << Spec{{{korean, {QStringLiteral("이름")}}}, {{0, "이름"}}, {}} << true
                                << QString::fromUtf8("SELECT `사원`.`이름`\nFROM `회사`.`사원` AS `사원`");
        QTest::newRow("generic form: plain names bare")
            << Spec{{{T, XY}, {U, XY}}, {{0, "x"}}, {{0, "x", 1, "y"}}} << false
            << "SELECT t.x\nFROM d.t AS t\nINNER JOIN d.u AS u ON t.x = u.y";
        // 1a is quoted because it starts with a digit, while ok_$ is plain enough to stay bare.
        QTest::newRow("generic form: odd names still quoted")
            << Spec{{{odd, {QStringLiteral("1a"), QStringLiteral("ok_$")}}}, {{0, "1a"}, {0, "ok_$"}}, {}} << false
            << "SELECT `a\"b.c`.`1a`\n, `a\"b.c`.ok_$\nFROM `d``b`.`a\"b.c` AS `a\"b.c`";
    }
    void sql()
    {
        QFETCH(Spec, spec);
        QFETCH(bool, quoteAll);
        QFETCH(QString, expected);
        QCOMPARE(diagramSql(build(spec), quoteAll), expected);
    }

    // Criteria, sort, aggregates with GROUP BY and HAVING, DISTINCT and outer joins.
    void clauses_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("expected");
        // Text starting with an operator is put after the column, and a bare value gets "=" in
        // between. The parentheses matter because AND binds tighter than OR. Column y is not
        // ticked, yet its criterion still applies.
        QTest::newRow("criteria: operators kept, a bare value compared, OR kept inside")
            << 0
            << "SELECT `t`.`x`\nFROM `d`.`t` AS `t`\nWHERE (`t`.`x` > 5 OR `t`.`x` IS NULL)\nAND (`t`.`y` = 'a''b')";
        // Priority 1 on y puts it ahead of x in ORDER BY, while the select list keeps diagram
        // order.
        QTest::newRow("sort by priority, then diagram order")
            << 1 << "SELECT `t`.`x`\n, `t`.`y`\nFROM `d`.`t` AS `t`\nORDER BY `t`.`y` DESC, `t`.`x` ASC";
        // A criterion on an aggregated column goes to HAVING, since WHERE is evaluated before the
        // groups exist. The plain column's criterion stays in WHERE.
        QTest::newRow("aggregate: GROUP BY the others, criteria in HAVING, DISTINCT")
            << 2
            << "SELECT DISTINCT `t`.`x`\n, COUNT(`t`.`y`)\nFROM `d`.`t` AS `t`\nWHERE (`t`.`x` <> 0)\n"
               "GROUP BY `t`.`x`\nHAVING (COUNT(`t`.`y`) > 1)\nORDER BY COUNT(`t`.`y`) DESC";
        QTest::newRow("left outer join drawn from the chain")
            << 3 << "SELECT *\nFROM `d`.`t` AS `t`\nLEFT OUTER JOIN `d`.`u` AS `u` ON `t`.`x` = `u`.`y`";
        // The join is drawn from u and keeps all rows of u. The chain starts with t, so u lands on
        // the right side of the join, and LEFT has to become RIGHT to keep the same rows.
        QTest::newRow("left outer join drawn from the new table")
            << 4 << "SELECT *\nFROM `d`.`t` AS `t`\nRIGHT OUTER JOIN `d`.`u` AS `u` ON `u`.`y` = `t`.`x`";
    }
    void clauses()
    {
        QFETCH(int, variant);
        QFETCH(QString, expected);
        QueryDiagramModel m;
        m.addTable(T, XY);
        switch (variant) {
        case 0:
            m.setTicked(0, 0, true);
            // The options are aggregate, sort order, sort priority and criterion, in that order.
            m.setOptions(0, 0, {Aggregate::None, SortOrder::None, 0, QStringLiteral(" > 5 OR `t`.`x` IS NULL")});
            m.setOptions(0, 1, {Aggregate::None, SortOrder::None, 0, QStringLiteral("'a''b'")});
            break;
        case 1:
            m.setTicked(0, 0, true);
            m.setTicked(0, 1, true);
            m.setOptions(0, 0, {Aggregate::None, SortOrder::Ascending, 2, {}});
            m.setOptions(0, 1, {Aggregate::None, SortOrder::Descending, 1, {}});
            break;
        case 2:
            m.setDistinct(true);
            m.setTicked(0, 0, true);
            m.setTicked(0, 1, true);
            m.setOptions(0, 0, {Aggregate::None, SortOrder::None, 0, QStringLiteral("<> 0")});
            m.setOptions(0, 1, {Aggregate::Count, SortOrder::Descending, 1, QStringLiteral("> 1")});
            break;
        case 3:
            m.addTable(U, XY);
            QVERIFY(m.addJoin({0, "x", 1, "y", JoinKind::LeftOuter}));
            break;
        case 4:
            m.addTable(U, XY);
            QVERIFY(m.addJoin({1, "y", 0, "x", JoinKind::LeftOuter}));
            QVERIFY(!m.addJoin({0, "x", 1, "y"}));  // the same columns, drawn back
            break;
        }
        QCOMPARE(diagramSql(m, true), expected);
    }

    void aliases()
    {
        QueryDiagramModel m;
        m.addTable(T, XY);
        m.addTable(T, XY);
        m.addTable({QStringLiteral("other"), QStringLiteral("T")}, XY);  // same name, other database
        m.addTable(T, XY);
        QStringList aliases;
        for (const DiagramTable &t : m.tables())
            aliases << t.alias;
        // Aliases must differ by more than letter case, so T from the other database counts as a
        // repeat of t and gets the next number, though it keeps its own capital.
        QCOMPARE(aliases, (QStringList{"t", "t_1", "T_2", "t_3"}));
    }

    void joinsRefused()
    {
        QueryDiagramModel m;
        m.addTable(T, XY);
        m.addTable(U, XY);
        QVERIFY(m.addJoin({0, "x", 1, "y"}));
        QVERIFY(!m.addJoin({0, "x", 1, "y"}));   // already there
        QVERIFY(!m.addJoin({1, "y", 0, "x"}));   // the same, drawn the other way
        QVERIFY(!m.addJoin({0, "x", 0, "y"}));   // a table to itself
        // An unknown column is refused, and so is a table position past the end, as the next line
        // shows.
        QVERIFY(!m.addJoin({0, "nope", 1, "y"}));
        QVERIFY(!m.addJoin({0, "x", 5, "y"}));
        // Refused joins leave the list as it was.
        QCOMPARE(m.joins().size(), 1);
    }

    void removingATableTakesItsJoins()
    {
        QueryDiagramModel m;
        m.addTable(T, XY);
        m.addTable(U, XY);
        m.addTable(V, XY);
        m.addJoin({0, "x", 1, "x"});
        m.addJoin({1, "y", 2, "y"});
        // Takes the join between t and u with it and moves u and v down to positions 0 and 1.
        m.removeTable(0);
        QCOMPARE(m.joins().size(), 1);
        // The surviving join was added as 1 to 2. Had its positions not been lowered, it would now
        // point past the last table.
        QCOMPARE(m.joins().first(), (DiagramJoin{0, "y", 1, "y"}));
        QCOMPARE(diagramSql(m, true), QStringLiteral("SELECT *\nFROM `d`.`u` AS `u`\nINNER JOIN `e`.`v` AS `v` ON `u`.`y` = `v`.`y`"));
    }

    void dragData()
    {
        const TableRef t{QStringLiteral("d b"), QStringLiteral("사원")};
        // The blank and the Korean letters must survive the trip through bytes.
        QCOMPARE(decodeTableDrag(encodeTableDrag(t)), std::optional<TableRef>(t));
        // Bytes that do not hold a table give an empty optional, so a drop of foreign data can be
        // told from a real one.
        QVERIFY(!decodeTableDrag(QByteArray("garbage")));
        QVERIFY(!decodeTableDrag(QByteArray()));
    }
};

// Runs with a QCoreApplication only; the model and its SQL need no GUI.
QTEST_GUILESS_MAIN(TestQueryDiagram)
#include "tst_querydiagram.moc"
