// The text of the SQL script export: values, the statements around them, and the refusal of
// targets that would misread the script or are the source itself.

#include "transfer/ScriptExport.h"
#include "transfer/SqlScript.h"

#include <QTemporaryDir>
#include <algorithm>
#include <QtTest>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {
// NULL has a flag of its own because empty bytes are a value: one is written as NULL, the other as
// an empty literal.
struct Cell {
    QByteArray bytes;
    bool isNull = false;
};
// `forms` holds a letter per cell: t text, b binary string, x hex.
QByteArray valueList(const QList<Cell> &cells, const QByteArray &forms)
{
    // Joins the cells the way a row is written between the brackets of VALUES, with the separator
    // before every cell but the first.
    QByteArray out;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i)
            out.append(sqlscript::kValueSeparator);
        // A cell beyond the end of `forms` counts as text, and so does any letter other than b and
        // x.
        const char f = i < forms.size() ? forms.at(i) : 't';
        // A null pointer is what tells appendValue to write NULL. An empty cell still passes a
        // valid pointer with size 0. The size goes along because the bytes may hold NULs, so their
        // end cannot be searched for.
        sqlscript::appendValue(out, cells[i].isNull ? nullptr : cells[i].bytes.constData(), cells[i].bytes.size(),
                               f == 'b' ? sqlscript::ValueForm::Binary
                               : f == 'x' ? sqlscript::ValueForm::Hex
                                          : sqlscript::ValueForm::Text);
    }
    return out;
}
} // namespace

// Registers the types so that addColumn and QFETCH can carry them through the tables. The macro
// has to stand outside any namespace, after the type is complete.
Q_DECLARE_METATYPE(Cell)
Q_DECLARE_METATYPE(halvora::ServerIdentity)

class TestSqlScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void values_data()
    {
        QTest::addColumn<QList<Cell>>("cells");
        QTest::addColumn<QByteArray>("forms");
        QTest::addColumn<QByteArray>("expected");
        // Numbers are quoted like any other text. The raw literal also pins the separator, a blank
        // before the comma.
        QTest::newRow("digit and quote") << QList<Cell>{{"1"}, {"a\"b"}} << QByteArray("tt")
                                         << QByteArray(R"("1" ,"a\"b")");
        // The input is two characters, a backslash and a quote, and gives four. Each is escaped
        // once in a single pass; escaping the quote first and the backslashes afterwards would
        // double the new backslash too.
        QTest::newRow("backslash then quote") << QList<Cell>{{"\\\""}} << QByteArray("t")
                                              << QByteArray(R"("\\\"")");
        // Left single, the last backslash would escape the closing quote, and the literal would
        // run on into the next value.
        QTest::newRow("windows path, trailing backslash")
            << QList<Cell>{{"C:\\dir\\"}} << QByteArray("t") << QByteArray(R"("C:\\dir\\")");
        QTest::newRow("NULL is not the empty text")
            << QList<Cell>{{"", true}, {""}} << QByteArray("tt") << QByteArray(R"(NULL ,"")");
        // Only the flag makes a NULL. The letters NULL are quoted, and \N, the NULL mark of LOAD
        // DATA files, gets its backslash doubled and reads back as two characters.
        QTest::newRow("the word NULL stays text") << QList<Cell>{{"NULL"}, {"\\N"}} << QByteArray("tt")
                                                  << QByteArray(R"("NULL" ,"\\N")");
        // The length 7 is given because the array would otherwise end at the NUL in the middle.
        // The expected text is raw, so \r, \n, \0 and \Z are two characters each there.
        QTest::newRow("CR LF, NUL, Ctrl+Z") << QList<Cell>{{QByteArray("a\r\nb\0c\x1a", 7)}} << QByteArray("t")
                                          << QByteArray(R"("a\r\nb\0c\Z")");
        QTest::newRow("single quote needs nothing") << QList<Cell>{{"it's"}} << QByteArray("t")
                                                    << QByteArray(R"("it's")");
        // The six UTF-8 bytes pass unchanged. Their high bytes are no reason to escape.
        QTest::newRow("Hangul bytes as they are")
            << QList<Cell>{{"\xed\x95\x9c\xea\xb8\x80"}} << QByteArray("t") << QByteArray("\"\xed\x95\x9c\xea\xb8\x80\"");
        // Two upper-case digits per byte, with the leading zero byte kept and no quotes around.
        // The length is explicit because the first byte is a NUL.
        QTest::newRow("hex") << QList<Cell>{{QByteArray("\x00\xff\x0a", 3)}} << QByteArray("x") << QByteArray("0x00FF0A");
        // Bytes keep their size: only NUL, CR, LF, backslash, the single quote and ^Z are escaped.
        QTest::newRow("binary string")
            << QList<Cell>{{QByteArray("\x00\xff\x0a\x0d\\'\"\x1a\x80~", 10)}} << QByteArray("b")
            << QByteArray("_binary'\\0\xff\\n\\r\\\\\\'\"\\Z\x80~'");
        // Empty bytes become '' in both forms: "0x" without digits is no valid literal. NULL does
        // not depend on the form.
        for (const char f : {'b', 'x'}) {
            QTest::addRow("empty bytes, %c", f) << QList<Cell>{{""}} << QByteArray(1, f) << QByteArray("''");
            QTest::addRow("NULL bytes, %c", f) << QList<Cell>{{"", true}} << QByteArray(1, f) << QByteArray("NULL");
        }
    }
    // Builds the row with valueList and compares bytes, not decoded text, since some of the values
    // are not valid UTF-8.
    void values()
    {
        QFETCH(QList<Cell>, cells);
        QFETCH(QByteArray, forms);
        QFETCH(QByteArray, expected);
        QCOMPARE(valueList(cells, forms), expected);
    }

    // The functions under test run here, while the table is built; the test slot only compares the
    // two strings. A crash in one of them therefore shows up before any row is named.
    void statements_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        const QList<sqlscript::Column> plain{sqlscript::columnFromFields(u"a"_s, u"int(11)"_s, u""_s),
                                             sqlscript::columnFromFields(u"b`c"_s, u"varchar(5)"_s, u""_s)};
        // One column for each case: g and h are generated, one virtual and one stored; f and u are
        // plain floats; h is a float as well, to show that being generated decides before its type
        // does.
        const QList<sqlscript::Column> mixed{
            sqlscript::columnFromFields(u"id"_s, u"int(11)"_s, u"auto_increment"_s),
            sqlscript::columnFromFields(u"f"_s, u"float"_s, u""_s),
            sqlscript::columnFromFields(u"g"_s, u"int(11)"_s, u"VIRTUAL GENERATED"_s),
            sqlscript::columnFromFields(u"h"_s, u"float(7,3) unsigned"_s, u"STORED GENERATED"_s),
            sqlscript::columnFromFields(u"u"_s, u"float unsigned"_s, u""_s),
            sqlscript::columnFromFields(u"d"_s, u"double"_s, u""_s)};
        QTest::newRow("use quotes the name") << sqlscript::useStatement(u"my`db"_s) << u"USE `my``db`"_s;
        // Without the backquotes a table named like a keyword would break the statement.
        QTest::newRow("drop table") << sqlscript::dropStatement(u"begin"_s, false) << u"DROP TABLE IF EXISTS `begin`"_s;
        QTest::newRow("drop view") << sqlscript::dropStatement(u"v"_s, true) << u"DROP VIEW IF EXISTS `v`"_s;
        // The dot belongs to the database name, so it stays inside one pair of backquotes and does
        // not split the name in two.
        QTest::newRow("show create qualified") << sqlscript::showCreateStatement(u"d.b"_s, u"t"_s)
                                               << u"SHOW CREATE TABLE `d.b`.`t`"_s;
        // The head stops after the opening bracket, so that the first row of values can be
        // appended directly.
        QTest::newRow("insert without list") << sqlscript::insertHead(u"t"_s, plain, false)
                                             << u"INSERT INTO `t` VALUES("_s;
        QTest::newRow("complete insert") << sqlscript::insertHead(u"t"_s, plain, true)
                                         << u"INSERT INTO `t`(`a`,`b``c`) VALUES("_s;
        // The complete form was not asked for, but the generated columns force a list. g and h are
        // left out because the server computes them and refuses explicit values.
        QTest::newRow("generated columns left out of the list")
            << sqlscript::insertHead(u"t"_s, mixed, sqlscript::needsColumnList(mixed, false))
            << u"INSERT INTO `t`(`id`,`f`,`u`,`d`) VALUES("_s;
        // The text in single quotes looks like a qualified name but is data and must stay. `db2`
        // only begins like the database name and is kept as well.
        QTest::newRow("view loses its own database, keeps others")
            << sqlscript::unqualifiedView(
                   u"CREATE VIEW `db`.`v` AS select `db`.`t`.`a` AS `a`,'`db`.x' AS `s` from (`db`.`t` join `db2`.`u`)"_s,
                   u"db"_s)
            << u"CREATE VIEW `v` AS select `t`.`a` AS `a`,'`db`.x' AS `s` from (`t` join `db2`.`u`)"_s;
        // The database name is passed unquoted, d`b, and has to be matched against its quoted form
        // with the doubled backquote.
        QTest::newRow("view of a database whose name holds a backquote")
            << sqlscript::unqualifiedView(u"CREATE VIEW `d``b`.`v` AS select 1 from `d``b`.`t`"_s, u"d`b"_s)
            << u"CREATE VIEW `v` AS select 1 from `t`"_s;
        // The server's full form: columns as `db`.`table`.`column`, tables as `db`.`table`. A
        // table named like its database keeps its name as a table and as a column qualifier.
        QTest::newRow("table named like its database, full form")
            << sqlscript::unqualifiedView(
                   u"CREATE VIEW `orders`.`v2` AS select `orders`.`orders`.`id` AS `oid`,`orders`.`items`.`id` AS `iid` "
                   "from (`orders`.`orders` join `orders`.`items` on(`orders`.`items`.`order_id` = `orders`.`orders`.`id`)) "
                   "where `orders`.`orders`.`x` in (select `o2`.`x` from `orders`.`orders` `o2`)"_s,
                   u"orders"_s)
            << u"CREATE VIEW `v2` AS select `orders`.`id` AS `oid`,`items`.`id` AS `iid` "
               "from (`orders` join `items` on(`items`.`order_id` = `orders`.`id`)) "
               "where `orders`.`x` in (select `o2`.`x` from `orders` `o2`)"_s;
        // The compact form (read with the view's database current): no database anywhere, and a
        // column of the table `orders` stays `orders`.`id`.
        QTest::newRow("table named like its database, compact form")
            << sqlscript::unqualifiedView(u"CREATE VIEW `v2` AS select `orders`.`id` AS `oid` from (`orders` join `items` "
                                          "on(`items`.`order_id` = `orders`.`id`))"_s,
                                          u"orders"_s)
            << u"CREATE VIEW `v2` AS select `orders`.`id` AS `oid` from (`orders` join `items` "
               "on(`items`.`order_id` = `orders`.`id`))"_s;
        // The qualifier also goes from a function call. `z`.`id` stays as it is, because there the
        // first part is a table.
        QTest::newRow("a view read by a view")
            << sqlscript::unqualifiedView(u"CREATE VIEW `db`.`a` AS select `z`.`id` AS `id` from `db`.`z` where `db`.`f`(1)"_s,
                                          u"db"_s)
            << u"CREATE VIEW `a` AS select `z`.`id` AS `id` from `z` where `f`(1)"_s;
        // The server sends FLOAT as text with about six significant digits, so the cast to DOUBLE
        // keeps digits that would be lost. The alias keeps the column name. The columns and their
        // order match the INSERT list above for the same table, so the values land in the right
        // places.
        QTest::newRow("select casts float, skips generated")
            << sqlscript::selectStatement(u"db"_s, u"t"_s, mixed)
            << u"SELECT `id`, CAST(`f` AS DOUBLE) AS `f`, CAST(`u` AS DOUBLE) AS `u`, `d` FROM `db`.`t`"_s;
    }
    void statements()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // The list holds what the view reads from its own database. `other`.`items` is left out, the
    // alias `o2` is not taken for a table, and neither the columns nor the view's own name appear.
    void viewReferences()
    {
        QCOMPARE(sqlscript::viewReferences(
                     u"CREATE VIEW `orders`.`v2` AS select `orders`.`orders`.`id` AS `oid` from (`orders`.`orders` join "
                     "`other`.`items` on(1)) where 1 in (select `o2`.`x` from `v1` `o2`)"_s,
                     u"orders"_s),
                 (QStringList{u"orders"_s, u"v1"_s}));
        // A name without a qualifier belongs to the view's database, so it is listed even though
        // `db` appears nowhere in the text.
        QCOMPARE(sqlscript::viewReferences(u"CREATE VIEW `a` AS select `id` from `z_base_view`"_s, u"db"_s),
                 QStringList{u"z_base_view"_s});
    }

    // Each view after the views it reads; the rest in the order given.
    void viewOrder_data()
    {
        // The result holds indexes into `names`, in the order in which the views have to be
        // created. `references` runs parallel to `names`, one list per view.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QStringList>>("references");
        QTest::addColumn<QList<int>>("order");
        // "t" is not among the names, so it is a table and puts no condition on the order.
        QTest::newRow("independent") << QStringList{u"a"_s, u"b"_s} << QList<QStringList>{{u"t"_s}, {u"t"_s}}
                                     << QList<int>{0, 1};
        QTest::newRow("a reads z") << QStringList{u"a"_s, u"z"_s} << QList<QStringList>{{u"z"_s}, {u"t"_s}}
                                   << QList<int>{1, 0};
        // a reads b and b reads c, so the order is fully reversed: c (2), b (1), a (0).
        QTest::newRow("chain of three") << QStringList{u"a"_s, u"b"_s, u"c"_s}
                                        << QList<QStringList>{{u"b"_s}, {u"c"_s}, {}} << QList<int>{2, 1, 0};
        // A view may share its name with something it reads. Waiting for itself would never end or
        // would drop the view, so the reference to itself is ignored.
        QTest::newRow("reads itself by name") << QStringList{u"a"_s} << QList<QStringList>{{u"a"_s}} << QList<int>{0};
    }
    void viewOrder()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<QStringList>, references);
        QFETCH(QList<int>, order);
        QCOMPARE(sqlscript::viewOrder(names, references), order);
    }

    // The head sets what the tail gives back; a character set that is not a plain name is not
    // written into the file.
    void headAndTail()
    {
        // The list is searched for a whole line, so the comment must match to the character,
        // version number included.
        const QList<QByteArray> head = sqlscript::scriptHead(u"cp1251"_s);
        QVERIFY(head.contains("/*!40101 SET NAMES cp1251 */"));
        QVERIFY(sqlscript::scriptHead(u"x */ DROP"_s).contains("/*!40101 SET NAMES utf8mb4 */"));
        for (const char *saved : {"OLD_CHARACTER_SET_CLIENT", "OLD_CHARACTER_SET_RESULTS", "OLD_COLLATION_CONNECTION",
                                  "OLD_TIME_ZONE", "OLD_FOREIGN_KEY_CHECKS", "OLD_SQL_MODE"}) {
            // The same variable has to be saved in the head from a server variable ("=@@") and
            // assigned back at the end of a tail line. One that is restored but never saved would
            // be NULL in the tail.
            const QByteArray var = QByteArray("@") + saved;
            QVERIFY(std::any_of(head.begin(), head.end(), [&](const QByteArray &l) { return l.contains(var + "=@@"); }));
            const QList<QByteArray> tail = sqlscript::scriptTail();
            // The message names the variable, since a failure inside the loop would not show which
            // one is missing.
            QVERIFY2(std::any_of(tail.begin(), tail.end(), [&](const QByteArray &l) { return l.endsWith("=" + var + " */"); }),
                     saved);
        }
    }

    // The second argument is the user's wish for complete inserts. Without it, a list is needed
    // only when some column cannot take part in an INSERT without one.
    void columnListOnlyWhenNeeded()
    {
        const QList<sqlscript::Column> plain{sqlscript::columnFromFields(u"a"_s, u"int"_s, u""_s)};
        QVERIFY(!sqlscript::needsColumnList(plain, false));
        QVERIFY(sqlscript::needsColumnList(plain, true));
        // PERSISTENT is the older spelling of a stored generated column.
        QVERIFY(sqlscript::columnFromFields(u"p"_s, u"int"_s, u"PERSISTENT GENERATED"_s).isGenerated);
        // A column with "on update" still accepts explicit values, so it must stay in the export.
        // Only the extra text of a generated column leaves it out.
        QVERIFY(!sqlscript::columnFromFields(u"p"_s, u"int"_s, u"on update current_timestamp()"_s).isGenerated);
        // An invisible column takes no value from a list-less INSERT.
        QVERIFY(sqlscript::needsColumnList({sqlscript::columnFromFields(u"h"_s, u"int"_s, u"INVISIBLE"_s)}, false));
    }

    void targets_data()
    {
        // A target is refused only if it is the same server and the same database; the rows then
        // change one thing at a time. The refusal is stored as an int, so the enum needs no
        // registration of its own.
        QTest::addColumn<ServerIdentity>("target");
        QTest::addColumn<QString>("targetDb");
        QTest::addColumn<int>("refusal");
        // The fields are host, port, data folder and sql_mode. The mode differs from that of the
        // source in targets(), which is empty, so the first row also shows that the mode does not
        // count towards the identity.
        const ServerIdentity same{u"host1"_s, u"3306"_s, u"/var/lib/mysql/"_s, u"STRICT_TRANS_TABLES"_s};
        QTest::newRow("same server, same database") << same << u"shop"_s << int(TargetRefusal::SameDatabase);
        // Some servers treat SHOP and shop as one database. Comparing without letter case refuses
        // the copy there, before it could drop the tables it is reading.
        QTest::newRow("same database, other letter case") << same << u"SHOP"_s << int(TargetRefusal::SameDatabase);
        QTest::newRow("same server, other database") << same << u"shop2"_s << int(TargetRefusal::None);
        QTest::newRow("other port") << ServerIdentity{u"host1"_s, u"3307"_s, u"/var/lib/mysql/"_s, u""_s} << u"shop"_s
                                    << int(TargetRefusal::None);
        // Host name and port can be equal on two different machines or containers; a different
        // data folder is enough to tell them apart.
        QTest::newRow("other data folder") << ServerIdentity{u"host1"_s, u"3306"_s, u"/srv/db/"_s, u""_s} << u"shop"_s
                                           << int(TargetRefusal::None);
        // The copy sets its own sql_mode on the target for the run: no mode is refused.
        QTest::newRow("no backslash escapes")
            << ServerIdentity{u"host2"_s, u"3306"_s, u"/d/"_s, u"STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES"_s}
            << u"shop"_s << int(TargetRefusal::None);
        QTest::newRow("ansi quotes") << ServerIdentity{u"host2"_s, u"3306"_s, u"/d/"_s,
                                                       u"REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ANSI"_s}
                                     << u"shop"_s << int(TargetRefusal::None);
    }
    void targets()
    {
        QFETCH(ServerIdentity, target);
        QFETCH(QString, targetDb);
        QFETCH(int, refusal);
        // The fixed source for all rows: database "shop" on host1. Only the target side comes from
        // the table.
        const ServerIdentity source{u"host1"_s, u"3306"_s, u"/var/lib/mysql/"_s, u""_s};
        QCOMPARE(int(checkTarget(source, u"shop"_s, target, targetDb)), refusal);
    }

    // A failing write (here: a folder in place of the file) reports the error and leaves
    // nothing half written.
    void fileSinkFailure()
    {
        // The folder "missing" is never created, so the file cannot be opened inside it.
        QTemporaryDir dir;
        ScriptFileSink sink(dir.path() + u"/missing/x.sql"_s);
        QVERIFY(!sink.open());
        QVERIFY(!sink.errorText().isEmpty());
        // Writing after a failed open has to report failure too, so a caller that goes on
        // regardless still learns that nothing was written.
        QVERIFY(!sink.statement("SELECT 1", ";\r\n"));
    }

    void fileSinkWritesBytes()
    {
        // Declared first and therefore destroyed last: the sink and the file are closed before the
        // folder is removed, which matters on Windows, where open files cannot be deleted.
        QTemporaryDir dir;
        const QString path = dir.path() + u"/a.sql"_s;
        ScriptFileSink sink(path);
        QVERIFY(sink.open());
        // layout() writes its bytes as they are, for the spacing between statements, while
        // statement() writes a text and then its terminator. The calls land in the file in this
        // order.
        QVERIFY(sink.layout("\r\n\r\n"));
        QVERIFY(sink.statement("DROP TABLE IF EXISTS `t`", ";\r\n"));
        // The file is read only after commit() has succeeded; before that its content is not
        // settled.
        QVERIFY(sink.commit());
        QFile f(path);
        // Opened without the Text flag, so the CRLFs are compared as written and not translated on
        // reading.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\r\n\r\nDROP TABLE IF EXISTS `t`;\r\n"));
    }
};

// Gives the test a core application without a GUI, so it runs on machines without a display. The
// moc output is included because the class with Q_OBJECT lives in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSqlScript)
#include "tst_sqlscript.moc"
