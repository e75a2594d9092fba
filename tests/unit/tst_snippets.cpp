// Unit tests of the object browser's snippet and statement-generator texts
// (browser/ObjectBrowserRules): every kind with upper- and lower-case keywords, the table as
// chosen on either tab, no, one and three columns, and names holding a backquote, a quote
// and capitals (they keep their case and stay one identifier each).

#include "browser/ObjectBrowserRules.h"

#include <QTest>

using namespace halvora;

// Registers the type with Qt's meta-type system, through which addColumn, the streamed rows and
// QFETCH carry it in the tables below. The macro has to stand outside any namespace, hence the
// qualified name.
Q_DECLARE_METATYPE(halvora::Snippet)
Q_DECLARE_METATYPE(halvora::Generator)

class TestSnippets : public QObject {
    Q_OBJECT

    const QString bq = QStringLiteral("`");

private Q_SLOTS:
    // The database is given in every row, but goes into the result only when withDatabase is set,
    // as the first two rows show.
    void tableRef_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("withDatabase");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("expected");
        QTest::newRow("object tab") << "shop" << "Orders" << false << "`" << "`Orders`";
        QTest::newRow("all object tab") << "shop" << "Orders" << true << "`" << "`shop`.`Orders`";
        // A backquote inside a name is doubled and then the name is wrapped: a`b becomes `a``b`.
        // Database and name are quoted separately, so the dot between them stays outside the
        // quotes.
        QTest::newRow("backquotes doubled") << "a`b" << "c`d" << true << "`" << "`a``b`.`c``d`";
        // With an empty quote the names are joined bare, with nothing doubled or wrapped.
        QTest::newRow("no quote") << "shop" << "orders" << true << "" << "shop.orders";
    }

    void tableRef()
    {
        QFETCH(QString, database);
        QFETCH(QString, table);
        QFETCH(bool, withDatabase);
        QFETCH(QString, quote);
        QFETCH(QString, expected);
        QCOMPARE(snippetTableRef({database, table}, withDatabase, quote), expected);
    }

    // The table reference comes in already quoted and is used as it is, while the columns come in
    // raw and are quoted by snippetText. Lower case applies to the keywords only, so `Orders` and
    // `Id` keep their capitals.
    void snippets_data()
    {
        QTest::addColumn<Snippet>("snippet");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<bool>("lower");
        QTest::addColumn<QString>("expected");

        // The three names cover a plain one, one with a single quote, which needs nothing inside
        // backquotes, and one with a backquote, which must be doubled.
        const QStringList none, one{QStringLiteral("Id")},
            three{QStringLiteral("id"), QStringLiteral("it's"), QStringLiteral("odd`Name")};
        QTest::newRow("all rows") << Snippet::AllRows << "`t`" << none << false << "SELECT * FROM `t`;\n";
        QTest::newRow("all rows lower, table keeps case")
            << Snippet::AllRows << "`d`.`Orders`" << none << true << "select * from `d`.`Orders`;\n";
        QTest::newRow("first rows") << Snippet::FirstRows << "`d`.`t`" << none << false
                                    << "SELECT * FROM `d`.`t` LIMIT 0, 99;\n";
        QTest::newRow("first rows lower") << Snippet::FirstRows << "`T`" << none << true
                                          << "select * from `T` limit 0, 99;\n";
        // The blank after SELECT and both line breaks stay when there is no column, leaving an
        // empty line where the list would be.
        QTest::newRow("field list, no column") << Snippet::FieldList << "`t`" << none << false
                                               << "SELECT \n\nFROM `t`;\n";
        QTest::newRow("field list, one column lower")
            << Snippet::FieldList << "`t`" << one << true << "select \n\t`Id`\nfrom `t`;\n";
        // Each column has a line with a leading tab, and the comma follows every column but the
        // last.
        QTest::newRow("field list, three columns")
            << Snippet::FieldList << "`d`.`t`" << three << false
            << "SELECT \n\t`id`,\n\t`it's`,\n\t`odd``Name`\nFROM `d`.`t`;\n";
    }

    void snippets()
    {
        QFETCH(Snippet, snippet);
        QFETCH(QString, ref);
        QFETCH(QStringList, columns);
        QFETCH(bool, lower);
        QFETCH(QString, expected);
        QCOMPARE(snippetText(snippet, ref, columns, bq, lower), expected);
    }

    // Unlike the snippets, these texts end without a semicolon. INSERT and UPDATE use the column
    // list; DELETE and DROP give the same shape whatever columns are passed.
    void generators_data()
    {
        QTest::addColumn<Generator>("generator");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<bool>("lower");
        QTest::addColumn<QString>("expected");

        const QStringList none, one{QStringLiteral("Id")},
            three{QStringLiteral("a"), QStringLiteral("B'c"), QStringLiteral("d`e")};
        // The placeholder is handed to generatorText by the caller. It is lower-cased along with
        // the keywords, although it is an argument like the names, which are not.
        const QString cond = QStringLiteral("<Condition>");
        // VALUES gets one blank per column, separated by commas, to be filled in by hand: three
        // columns give ( , , ), one gives ( ) and none gives ().
        QTest::newRow("insert, three columns") << Generator::Insert << "`t`" << three << false
            << "INSERT INTO `t` (`a`,`B'c`,`d``e`)\nVALUES ( , , )\n";
        QTest::newRow("insert, one column lower") << Generator::Insert << "`d`.`T`" << one << true
            << "insert into `d`.`T` (`Id`)\nvalues ( )\n";
        QTest::newRow("insert, no column") << Generator::Insert << "`t`" << none << false
            << "INSERT INTO `t` ()\nVALUES ()\n";
        // Each column is paired with an empty string literal, so the quote in B'c stays inside its
        // backquotes and does not disturb the literal after it.
        QTest::newRow("update, three columns") << Generator::Update << "`d`.`t`" << three << false
            << "UPDATE `d`.`t`\nSET `a`='',`B'c`='',`d``e`=''\nWHERE <Condition>\n";
        QTest::newRow("update lower: placeholder too, not the names") << Generator::Update << "`T`" << one << true
            << "update `T`\nset `Id`=''\nwhere <condition>\n";
        // Without columns SET keeps its trailing blank and the WHERE line still follows.
        QTest::newRow("update, no column") << Generator::Update << "`t`" << none << false
            << "UPDATE `t`\nSET \nWHERE <Condition>\n";
        QTest::newRow("delete") << Generator::Delete << "`d`.`Orders`" << none << false
            << "DELETE FROM `d`.`Orders`\nWHERE <Condition>\n";
        // Three columns are passed here and none appears in the result.
        QTest::newRow("delete lower") << Generator::Delete << "`Orders`" << three << true
            << "delete from `Orders`\nwhere <condition>\n";
        QTest::newRow("drop") << Generator::Drop << "`d`.`Orders`" << none << false << "DROP TABLE `d`.`Orders`\n";
        // Lower-casing the name would drop another table, or miss this one.
        QTest::newRow("drop lower keeps the name") << Generator::Drop << "`d`.`Orders`" << one << true
            << "drop table `d`.`Orders`\n";
    }

    void generators()
    {
        QFETCH(Generator, generator);
        QFETCH(QString, ref);
        QFETCH(QStringList, columns);
        QFETCH(bool, lower);
        QFETCH(QString, expected);
        QCOMPARE(generatorText(generator, ref, columns, bq, QStringLiteral("<Condition>"), lower), expected);
    }
};

QTEST_GUILESS_MAIN(TestSnippets)
#include "tst_snippets.moc"
