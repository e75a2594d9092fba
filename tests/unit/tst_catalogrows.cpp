// The object browser's catalog statements and the reading of their rows, on result sets made
// without a server: columns found by name whatever their order, old servers' column names,
// NULL cells, hostile names quoted, and the exact-name row of a LIKE match.

#include "browser/ObjectBrowserRules.h"
#include "platform/mysql/ResultSet.h"
#include "support/ResultSetBuilder.h"

#include <QTest>

using namespace halvora;

// Checks two groups of functions: those that build catalog statements as text, and those that turn
// a result set into entries, names or a row number. The statement and table cases are data-driven:
// a slot ending in _data fills the table, and Qt Test runs its partner once for each row.
// ResultSetBuilder takes the column names first, then the rows, and take() hands over the finished
// set.
Q_DECLARE_METATYPE(QList<TableEntry>)

class TestCatalogRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statements_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("status") << tableListSql("shop", "`", true) << "SHOW TABLE STATUS FROM `shop`";
        QTest::newRow("bare list, no quote") << tableListSql("shop", "", false) << "SHOW TABLES FROM shop";
        QTest::newRow("backquote in a name") << tableListSql("a`b", "`", true) << "SHOW TABLE STATUS FROM `a``b`";
        // The dot in t.x stays inside one pair of quotes, so the name is not split into a database
        // and a table.
        QTest::newRow("fields, qualified") << fieldListSql({"d`1", "t.x"}, "`") << "SHOW FIELDS FROM `d``1`.`t.x`";
        // The pattern arrives already escaped and goes in unchanged: a\_b keeps its backslash, so
        // the underscore stands for itself.
        QTest::newRow("status of one table") << tableStatusSql("d", "`", "a\\_b") << "SHOW TABLE STATUS FROM `d` LIKE 'a\\_b'";
    }

    void statements()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(sql, expected);
    }

    void tableEntries_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<QList<std::optional<QString>>>>("rows");
        QTest::addColumn<bool>("withStatus");
        QTest::addColumn<QList<TableEntry>>("entries");

        using Rows = QList<QList<std::optional<QString>>>;
        // The cells follow the shuffled columns, so reading by position would take the comment for
        // the name. The view has a NULL Engine; its expected image comes from tableImage itself,
        // so that entry checks agreement with the function.
        QTest::newRow("status columns in another order")
            << QStringList{"Comment", "Engine", "Name"}
            << Rows{{"", "InnoDB", "orders"}, {"", "MyISAM", "log"}, {"VIEW", std::nullopt, "v"}} << true
            << QList<TableEntry>{{"orders", TreeImage::InnoDBTable}, {"log", TreeImage::Table},
                                 {"v", tableImage(QString(), true)}};
        QTest::newRow("old server's Type column")
            << QStringList{"Name", "Type", "Comment"} << Rows{{"t", "innodb", ""}} << true
            << QList<TableEntry>{{"t", TreeImage::InnoDBTable}};
        // The heading holds the database name, so it cannot be looked up as Name; without an
        // engine column both entries get the plain table image.
        QTest::newRow("bare list: the first column")
            << QStringList{"Tables_in_shop"} << Rows{{"a"}, {"한글"}} << false
            << QList<TableEntry>{{"a", TreeImage::Table}, {"한글", TreeImage::Table}};
        QTest::newRow("no name column") << QStringList{"Engine"} << Rows{{"InnoDB"}} << true << QList<TableEntry>{};
    }

    void tableEntries()
    {
        QFETCH(QStringList, columns);
        QFETCH(QList<QList<std::optional<QString>>>, rows);
        QFETCH(bool, withStatus);
        QFETCH(QList<TableEntry>, entries);
        ResultSetBuilder b(columns);
        for (const auto &r : rows)
            b.row(r);
        const ResultSet set = b.take();
        const QList<TableEntry> read = readTableEntries(set, withStatus);
        // The sizes come first because a failed QCOMPARE leaves the slot, which keeps the loop
        // from indexing past a shorter expected list.
        QCOMPARE(read.size(), entries.size());
        for (qsizetype i = 0; i < read.size(); ++i) {
            QCOMPARE(read[i].name, entries[i].name);
            QCOMPARE(read[i].image, entries[i].image);
        }
    }

    void fieldsDatabasesAndExactName()
    {
        const ResultSet fields = ResultSetBuilder({"Type", "Field", "Null", "Key"})
                                     .row({"int(11)", "id", "NO", "PRI"})
                                     .row({"varchar(20)", "이름", "YES", std::nullopt})
                                     .take();
        const QList<FieldEntry> f = readFieldEntries(fields);
        QCOMPARE(f.size(), 2);
        QCOMPARE(f[0].name, QStringLiteral("id"));
        QCOMPARE(f[0].type, QStringLiteral("int(11)"));
        QCOMPARE(f[0].key, QStringLiteral("PRI"));
        QCOMPARE(f[1].name, QStringLiteral("이름"));
        QVERIFY(f[1].key.isEmpty());

        const ResultSet databases = ResultSetBuilder({"Database"}).row({"mysql"}).row({"a`b"}).take();
        // The parentheses keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(readDatabaseNames(databases), (QStringList{"mysql", "a`b"}));
        QCOMPARE(readDatabaseNames(ResultSetBuilder({"Other"}).row({"x"}).take()), QStringList{});

        // LIKE 'a\_b' matches A_B too on a case-insensitive system: only the exact row counts.
        const ResultSet status = ResultSetBuilder({"Name", "Engine"}).row({"A_B", "InnoDB"}).row({"a_b", "MyISAM"}).take();
        // Row numbers start at 0, so 1 is the second row; A_B before it must be passed over.
        QCOMPARE(exactNameRow(status, "a_b"), 1);
        QCOMPARE(exactNameRow(status, "aXb"), -1);
    }
};

QTEST_APPLESS_MAIN(TestCatalogRows)
#include "tst_catalogrows.moc"
