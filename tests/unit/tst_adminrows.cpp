// The readers of the user manager's and the host-status window's rows, on result sets made
// without a server: columns found by name in either server's shape (MariaDB's mysql.user view
// with Password and is_role, MySQL 8's table with authentication_string), NULL cells, and
// which mysql.db row a database's privileges come from.

#include "admin/AdminCatalog.h"
#include "support/ResultSetBuilder.h"

#include <QTest>

using namespace halvora;
using namespace halvora::admin;

namespace {

using Row = QList<std::optional<QString>>;

// The names come from the catalogue itself, for example Select_priv from Select. A privilege added
// there joins these result sets without a change to the tests.
QStringList globalColumns()
{
    QStringList out;
    for (const Privilege &p : privileges(Level::Global))
        out << p.name + QStringLiteral("_priv");
    return out;
}

// A user row: the fixed cells, then "Y" for the privileges named, "N" for the others.
Row userCells(const Row &fixed, const QStringList &held)
{
    // The fixed cells come first and the flags follow in catalogue order, the same order as in
    // globalColumns(). Both loops have to stay alike, or a flag lands under another privilege's
    // column.
    Row row = fixed;
    for (const Privilege &p : privileges(Level::Global))
        row << QString(held.contains(p.name) ? QStringLiteral("Y") : QStringLiteral("N"));
    return row;
}

} // namespace

class TestAdminRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void usersInEitherShape()
    {
        // MariaDB: a Password column and roles among the rows.
        ResultSet maria = ResultSetBuilder(QStringList{"Host", "User", "Password", "is_role"} + globalColumns())
                              .row(userCells({"%", "app", "*HASH", "N"}, {"Select", "Grant"}))
                              .row(userCells({"", "a_role", "", "Y"}, {"Select"}))
                              .take();
        auto users = readUsers(maria);
        // Two rows went in and one comes out: a_role has is_role set to Y, and a role is not
        // listed as a user.
        QCOMPARE(users.size(), size_t(1));
        QCOMPARE(users[0].account(), (Account{"app", "%"}));
        QCOMPARE(users[0].password, QStringLiteral("*HASH"));
        // Positions are looked up by name, as the flags of a UserRow are a plain list in catalogue
        // order.
        QVERIFY(users[0].privileges.at(privilegeIndex(Level::Global, "Grant")));
        QVERIFY(!users[0].privileges.at(privilegeIndex(Level::Global, "Insert")));

        // MySQL 8: no Password, no is_role, the columns in another order; a NULL flag is not held.
        QStringList columns = globalColumns();
        // The name columns follow the flags and are in reverse order, so a reader that counted
        // positions would take a flag for the host.
        columns << "authentication_string" << "User" << "Host";
        Row cells;
        // Select gets NULL and the others Y. That is why the checks below expect position 0 not to
        // be held and position 1 to be held.
        for (const Privilege &p : privileges(Level::Global))
            cells << (p.name == QLatin1String("Select") ? std::optional<QString>() : std::optional<QString>("Y"));
        cells << QString("*MYSQL8") << QString("m") << QString("localhost");
        users = readUsers(ResultSetBuilder(columns).row(cells).take());
        QCOMPARE(users.size(), size_t(1));
        QCOMPARE(users[0].account(), (Account{"m", "localhost"}));
        QCOMPARE(users[0].password, QStringLiteral("*MYSQL8"));
        QVERIFY(!users[0].privileges.at(0));
        QVERIFY(users[0].privileges.at(1));
    }

    // Both a_b and a\_b can be stored for the same database, since the server treats an unescaped
    // _ as a wildcard. The spelling is returned as well, because a later GRANT or REVOKE has to
    // name the row as it is stored.
    void databaseRow_data()
    {
        QTest::addColumn<QList<Row>>("rows");  // Db, Select_priv, Insert_priv
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<bool>("select");
        QTest::newRow("no row") << QList<Row>{} << false << QString() << false;
        QTest::newRow("plain row") << QList<Row>{{"a_b", "N", "Y"}} << true << "a_b" << false;
        // The two rows hold opposite flags, so the Select flag tells which one was read: Y from
        // the escaped row, N from the plain one, although the plain one comes first.
        QTest::newRow("escaped row wins, whatever its place")
            << QList<Row>{{"a_b", "N", "Y"}, {R"(a\_b)", "Y", "N"}} << true << R"(a\_b)" << true;
    }
    void databaseRow()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(bool, found);
        QFETCH(QString, spelling);
        QFETCH(bool, select);
        ResultSetBuilder b(QStringList{"Host", "Db", "User", "Select_priv", "Insert_priv"});
        // A data row holds Db and the two flags. Host goes in front and User after Db, so {"a_b",
        // "N", "Y"} becomes %, a_b, u, N, Y in the order of the columns above.
        for (const Row &r : rows)
            b.row(Row{"%"} + Row{r.at(0)} + Row{"u"} + r.mid(1));
        const PrivilegeRow row = readDatabaseRow(b.take(), QStringLiteral("a_b"));
        QCOMPARE(row.found, found);
        QCOMPARE(row.spelling, spelling);
        // The result set has two flag columns, yet the list has the full length of the database
        // level, so callers may index it by privilege.
        QCOMPARE(row.held.size(), privileges(Level::Database).size());
        QCOMPARE(row.held.at(0), select);
    }

    void tableAndColumnRows()
    {
        const PrivilegeRow table =
            readTableRow(ResultSetBuilder({"Table_priv"}).row({"Select,Update,Show view,Trigger"}).take());
        QVERIFY(table.found);
        QCOMPARE(table.held, flagsOfSet(Level::Table, "Select,Update"));
        // No row and a row without privileges both give a list of false flags at full length. The
        // found member tells them apart, as the NULL cell below shows: found, but nothing held.
        const PrivilegeRow none = readTableRow(ResultSetBuilder({"Table_priv"}).take());
        QVERIFY(!none.found);
        QCOMPARE(none.held, noPrivileges(Level::Table));
        const PrivilegeRow column = readColumnRow(ResultSetBuilder({"Column_priv"}).row({std::nullopt}).take());
        QVERIFY(column.found);
        QCOMPARE(column.held, noPrivileges(Level::Column));
    }

    void processesByName()
    {
        // MariaDB adds Progress; the columns are read by name, NULL as empty.
        const ResultSet set =
            ResultSetBuilder({"Id", "User", "Host", "db", "Command", "Time", "State", "Info", "Progress"})
                .row({"7", "app", "h:1", std::nullopt, "Sleep", "12", "", std::nullopt, "0.000"})
                .take();
        // Nine columns go in and eight cells come out, as Progress is left out. The NULL cells of
        // db and Info become empty texts, so the row keeps its length.
        QCOMPARE(readProcesses(set), (TextRows{{"7", "app", "h:1", "", "Sleep", "12", "", ""}}));
        // Value comes before Variable_name here, but the name still has to be first in the result.
        const ResultSet vars = ResultSetBuilder({"Value", "Variable_name"}).row({"10.11", "version"}).take();
        QCOMPARE(readVariables(vars), (TextRows{{"version", "10.11"}}));
    }

    // After a save the account is looked for in the reloaded list, where the server may have
    // changed its host. An exact match is taken unless it stood there before as someone else's.
    // Next comes a single new account with the same user name, then the old account, and last
    // none.
    void accountSavedUnderTheServersSpelling_data()
    {
        // Accounts as "user@host"; the lists before and after the save.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("expected");  // empty: none
        QTest::newRow("as typed") << QStringList{"a@%", "u@h"} << QStringList{"a@%", "u@h", "n@x"} << "n@x" << "n@x"
                                  << "n@x";
        QTest::newRow("host lowered") << QStringList{"a@%", "g1@%"} << QStringList{"a@%", "g1@%", "up@myhost"}
                                      << "up@MYHOST" << "up@MYHOST" << "up@myhost";
        // An empty host is stored as %. The account up@localhost has the same user name but was
        // there before the save, so it is no candidate and up@% is found.
        QTest::newRow("empty host stored as %") << QStringList{"root@localhost", "up@localhost"}
                                                << QStringList{"root@localhost", "up@%", "up@localhost"} << "up@"
                                                << "up@" << "up@%";
        QTest::newRow("rename not reached") << QStringList{"old@%", "taken@%"} << QStringList{"old@%", "taken@%"}
                                            << "taken@%x" << "old@%" << "old@%";
        // The typed name is in the list, but it was there before and is not the account being
        // edited. Choosing it would move the selection to another user's account, so the old one
        // stays.
        QTest::newRow("rename onto a taken name refused") << QStringList{"old@%", "taken@%"}
                                                          << QStringList{"old@%", "taken@%"} << "taken@%" << "old@%"
                                                          << "old@%";
        QTest::newRow("saved unchanged") << QStringList{"old@%"} << QStringList{"old@%"} << "old@%" << "old@%" << "old@%";
        QTest::newRow("another user's new account is not it")
            << QStringList{"a@%"} << QStringList{"a@%", "other@%"} << "up@X" << "up@X" << "";
        // Both up@x and up@y are new and fit the typed user name, so neither is chosen and the
        // result falls back to the old account a@%.
        QTest::newRow("two new accounts of the name: not sure")
            << QStringList{"a@%"} << QStringList{"a@%", "up@x", "up@y"} << "up@X" << "a@%" << "a@%";
    }
    void accountSavedUnderTheServersSpelling()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, typed);
        QFETCH(QString, old);
        QFETCH(QString, expected);
        // Splits at the first @, so "up@" gives the user up with an empty host, the case of a host
        // field left blank.
        const auto account = [](const QString &s) {
            const qsizetype at = s.indexOf(QLatin1Char('@'));
            return Account{s.left(at), s.mid(at + 1)};
        };
        const auto rows = [&account](const QStringList &list) {
            std::vector<UserRow> out;
            for (const QString &s : list)
                out.push_back(UserRow{account(s).host, account(s).user, {}, noPrivileges(Level::Global)});
            return out;
        };
        // The list is kept in a variable because savedAccountRow returns a position in it. A
        // negative position means no account and is compared as an empty text.
        const std::vector<UserRow> now = rows(after);
        const int row = savedAccountRow(rows(before), now, account(typed), account(old));
        QCOMPARE(row < 0 ? QString() : now[size_t(row)].user + QLatin1Char('@') + now[size_t(row)].host, expected);
    }

    void accountLengths()
    {
        const AccountLengths read = readAccountLengths(
            ResultSetBuilder({"COLUMN_NAME", "CHARACTER_MAXIMUM_LENGTH"}).row({"User", "80"}).row({"Host", "255"}).take());
        QCOMPARE(read.user, 80);
        QCOMPARE(read.host, 255);
        // The length of User is NULL and Host has no row at all. Both fall back to the values a
        // default-made AccountLengths has.
        const AccountLengths fallback = readAccountLengths(
            ResultSetBuilder({"COLUMN_NAME", "CHARACTER_MAXIMUM_LENGTH"}).row({"User", std::nullopt}).take());
        QCOMPARE(fallback.user, AccountLengths{}.user);
        QCOMPARE(fallback.host, AccountLengths{}.host);
    }
};

QTEST_GUILESS_MAIN(TestAdminRows)
#include "tst_adminrows.moc"
