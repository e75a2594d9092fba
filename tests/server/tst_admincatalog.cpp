// The catalog readers of the user manager and the host-status window on a real server: which
// mysql.db row an account's database privileges are read from, roles left out of the user
// list, the process list read by column name.

#include "admin/AdminCatalog.h"
#include "support/TestServer.h"

#include <QTest>

using namespace halvora;
using namespace halvora::admin;

namespace {
const Account kGrantee{QStringLiteral("halvora_catalog"), QStringLiteral("%")};
}

// One administrator session serves the whole class, while the grantee account is dropped and
// created anew around each test and each data row, so no grant carries over from one case to the
// next.
class TestAdminCatalog : public QObject {
    Q_OBJECT
    Session admin;

    // Logs the failing statement and returns false instead of asserting here: a QVERIFY inside a
    // helper leaves only the helper, so callers wrap the result in their own QVERIFY.
    bool run(const QString &sql)
    {
        SqlError err;
        if (admin.exec(sql, &err))
            return true;
        qWarning("%s: %s", qPrintable(sql), qPrintable(err.text));
        return false;
    }
    // Results are ignored and IF EXISTS tolerates absence, since most tests create no role.
    // Dropping the user also removes its mysql.db rows.
    void dropAll()
    {
        admin.exec("DROP USER IF EXISTS " + accountName(admin, kGrantee));
        admin.exec(QStringLiteral("DROP ROLE IF EXISTS halvora_catalog_role"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const auto server = test::testServer();
        QVERIFY2(server.valid(), "no test server");
        ConnectParams p = test::connectParams(server);
        p.database.clear();
        QVERIFY(admin.connect(p));
    }
    void init()
    {
        // Clears what an aborted run left behind; otherwise CREATE USER would fail on the existing
        // account.
        dropAll();
        QVERIFY(run("CREATE USER " + accountName(admin, kGrantee) + " IDENTIFIED BY 'pw'"));
    }
    void cleanup() { dropAll(); }

    void databaseRowSpelling_data()
    {
        QTest::addColumn<QStringList>("grants");  // databases as the GRANT names them
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("insert");
        QTest::newRow("none") << QStringList{} << false << QString() << false << false;
        QTest::newRow("plain only") << QStringList{"`halvora_c_d`:INSERT"} << true << "halvora_c_d" << false << true;
        // An unescaped underscore in a GRANT is a wildcard, so the two spellings make two mysql.db
        // rows. The escaped row alone is reported: SELECT true and INSERT false, not the union of
        // both.
        QTest::newRow("escaped preferred")
            << QStringList{"`halvora_c_d`:INSERT", R"(`halvora\_c\_d`:SELECT)"} << true << R"(halvora\_c\_d)" << true << false;
        // As a pattern, halvora_c_d also matches halvora_cxd, so a lookup that compared with LIKE
        // could pick up this row.
        QTest::newRow("another database's row ignored") << QStringList{"`halvora_cxd`:SELECT"} << false << QString() << false << false;
    }
    void databaseRowSpelling()
    {
        QFETCH(QStringList, grants);
        QFETCH(bool, found);
        QFETCH(QString, spelling);
        QFETCH(bool, select);
        QFETCH(bool, insert);
        for (const QString &g : grants) {
            // "`halvora_c_d`:INSERT" splits into the quoted database at 0 and the privilege at 1.
            const QStringList parts = g.split(QLatin1Char(':'));
            QVERIFY(run("GRANT " + parts.at(1) + " ON " + parts.at(0) + ".* TO " + accountName(admin, kGrantee)));
        }
        const auto rows = admin.open(databaseRowSql(admin, kGrantee, QStringLiteral("halvora_c_d")));
        QVERIFY(rows);
        const PrivilegeRow row = readDatabaseRow(*rows, QStringLiteral("halvora_c_d"));
        QCOMPARE(row.found, found);
        QCOMPARE(row.spelling, spelling);
        // Index 0 is Select and 1 is Insert; value() yields false when the list is shorter, which
        // suits the rows where nothing is found.
        QCOMPARE(row.held.value(0), select);
        QCOMPARE(row.held.value(1), insert);
    }

    void usersWithoutRoles()
    {
        QVERIFY(run(QStringLiteral("CREATE ROLE halvora_catalog_role")));
        QVERIFY(run("GRANT PROCESS ON *.* TO " + accountName(admin, kGrantee)));
        const auto rows = admin.open(userListSql());
        QVERIFY(rows);
        const auto users = readUsers(*rows);
        // The server hashes the password given in init(), so the expected text needs no hard-coded
        // hash.
        const auto hash = admin.open(QStringLiteral("SELECT PASSWORD('pw')"));
        QVERIFY(hash);
        // Without this flag the loop would pass even if the account were missing from the list.
        bool seen = false;
        for (const UserRow &u : users) {
            QVERIFY(u.user != QLatin1String("halvora_catalog_role"));
            if (u.account() == kGrantee) {
                seen = true;
                QCOMPARE(u.password, hash->text(0, 0));
                QVERIFY(u.privileges.at(privilegeIndex(Level::Global, QStringLiteral("Process"))));
                QVERIFY(!u.privileges.at(privilegeIndex(Level::Global, QStringLiteral("Select"))));
            }
        }
        QVERIFY(seen);
        const auto lengths = admin.open(accountColumnLengthsSql());
        QVERIFY(lengths);
        const AccountLengths l = readAccountLengths(*lengths);
        QVERIFY(l.user >= 80);
        QVERIFY(l.host >= 60);
    }

    void hostStatusLists()
    {
        const auto variables = admin.open(variablesSql());
        QVERIFY(variables);
        bool version = false;
        // The size is tested first, so a short row cannot be indexed out of range.
        for (const QStringList &row : readVariables(*variables))
            version = version || (row.size() == 2 && row.at(0) == QLatin1String("version") && !row.at(1).isEmpty());
        QVERIFY(version);
        const auto processes = admin.open(processListSql());
        QVERIFY(processes);
        bool own = false;
        for (const QStringList &row : readProcesses(*processes)) {
            QCOMPARE(row.size(), 8);
            if (parseProcessId(row.at(0)) == quint64(admin.connectionId())) {
                own = true;
                QCOMPARE(row.at(4), QStringLiteral("Query"));
                // The session lists itself while running this very statement, so its own row must
                // carry that SQL.
                QCOMPARE(row.at(7).trimmed(), processListSql().trimmed());
            }
        }
        QVERIFY(own);
    }
};

QTEST_GUILESS_MAIN(TestAdminCatalog)
#include "tst_admincatalog.moc"
