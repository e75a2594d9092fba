// The account statements of the user manager and the rules of the host-status window, built
// without a server: the session is not connected, so values are quoted with the backslash
// escapes the server reads in its default mode.

#include "admin/AdminCatalog.h"
#include "platform/mysql/Session.h"

#include <QTest>

using namespace halvora;
using namespace halvora::admin;

namespace {

// Flags of a level from the names of the privileges held ("Select,Grant").
PrivilegeFlags flags(Level level, const QString &names) { return flagsOfSet(level, names); }

// An Account lists the user first and the host second, so this is 'u'@'%' in the statements below.
// A UserRow starts with the host, so the two brace lists must not be mixed up.
const Account kUser{QStringLiteral("u"), QStringLiteral("%")};

} // namespace

// QTest keeps table values as QVariant, which needs a metatype for QTest::addColumn and QFETCH.
// The macro specializes a Qt template, so it has to stand outside any namespace and name the type
// in full.
Q_DECLARE_METATYPE(halvora::admin::Level)
Q_DECLARE_METATYPE(halvora::admin::GrantTarget)
Q_DECLARE_METATYPE(halvora::admin::PasswordForm)

class TestAccountStatements : public QObject {
    Q_OBJECT
    Session session;  // never connected

private Q_SLOTS:
    // The texts are built while the table is filled, so names() has nothing left to do but
    // compare. A failure inside a builder therefore shows up here and not in a named row.
    void names_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        QTest::newRow("account with quotes") << accountName(session, {"o'k", "10.0.%"}) << R"('o\'k'@'10.0.%')";
        QTest::newRow("account in Hangul") << accountName(session, {"한글", "localhost"}) << "'한글'@'localhost'";
        // The user name is a single backslash after the a. Left single, it would escape the
        // closing quote of the name, so it is doubled.
        QTest::newRow("account: backslash") << accountName(session, {"a\\", "h"}) << R"('a\\'@'h')";
        // In a GRANT at database level the server reads _ and % in the name as wildcards: a_b
        // unescaped would also cover axb. The backslash is the escape sign, so it is doubled too:
        // 5%\x becomes 5\%\\x.
        QTest::newRow("grant database: underscore") << escapeDatabaseForGrant("a_b") << R"(a\_b)";
        QTest::newRow("grant database: percent, backslash") << escapeDatabaseForGrant("5%\\x") << R"(5\%\\x)";
        QTest::newRow("grant database: plain") << escapeDatabaseForGrant("shop") << "shop";
        QTest::newRow("on: global") << onClause({}) << "*.*";
        // Inside backquotes a backquote is escaped by doubling it, not with a backslash. The
        // fields of a GrantTarget are level, database, table and column, and those a level does
        // not use stay empty.
        QTest::newRow("on: database with backquote")
            << onClause({Level::Database, "a`b", {}, {}}) << "`a``b`.*";
        QTest::newRow("on: table") << onClause({Level::Table, "d", "t`x", {}}) << "`d`.`t``x`";
        // The ON clause of a column privilege ends at the table, because SQL puts the column in
        // the privilege list. The rows of grantChanges_data show that other half.
        QTest::newRow("on: column names its table") << onClause({Level::Column, "d", "t", "c"}) << "`d`.`t`";
        QTest::newRow("label: database") << objectLabel({Level::Database, "a_b", {}, {}}) << "'a_b'";
        QTest::newRow("label: column") << objectLabel({Level::Column, "d", "t", "c`1"}) << "`d`.`t`.`c``1`";
    }
    void names()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    // Each row gives the privileges before and after an edit. The statements follow from the
    // difference: what is in both sets is not mentioned, what is new is granted and what is gone
    // is revoked.
    void grantChanges_data()
    {
        QTest::addColumn<GrantTarget>("target");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QStringList>("statements");
        const GrantTarget global{};
        // The name is already in its escaped form and reaches the statement unchanged between
        // backquotes. Wildcard escaping is the job of escapeDatabaseForGrant, so a caller has to
        // decide on it before filling the target.
        const GrantTarget db{Level::Database, R"(a\_b)", {}, {}};
        const GrantTarget table{Level::Table, "d", "t", {}};
        const GrantTarget column{Level::Column, "d", "t", "c`x"};
        QTest::newRow("nothing changes") << global << "Select,Grant" << "Select,Grant" << QStringList{};
        // Grant is held as a flag like the others but is no word of the privilege list. It is
        // taken out of it and turned into the WITH GRANT OPTION ending.
        QTest::newRow("global: new privileges and grant option")
            << global << "" << "Select,Reload,Grant,Alter"
            << QStringList{"GRANT SELECT, RELOAD, ALTER ON *.* TO 'u'@'%' WITH GRANT OPTION"};
        // GRANT cannot stand without a privilege. USAGE stands for no privileges, so it fills the
        // list when the option is the one thing added.
        QTest::newRow("grant option alone") << global << "Select" << "Select,Grant"
                                            << QStringList{"GRANT USAGE ON *.* TO 'u'@'%' WITH GRANT OPTION"};
        // Select is in both sets and drops out. Delete is new, Insert is gone, and Grant goes with
        // a REVOKE of its own. Stopped after the first statement, the account holds the old and
        // the new privileges together.
        QTest::newRow("grants before revokes")
            << db << "Select,Insert,Grant" << "Select,Delete"
            << QStringList{R"(GRANT DELETE ON `a\_b`.* TO 'u'@'%')", R"(REVOKE INSERT ON `a\_b`.* FROM 'u'@'%')",
                           R"(REVOKE GRANT OPTION ON `a\_b`.* FROM 'u'@'%')"};
        QTest::newRow("table: only the changed ones")
            << table << "Select" << "Select,Update" << QStringList{"GRANT UPDATE ON `d`.`t` TO 'u'@'%'"};
        QTest::newRow("column: each privilege names the column")
            << column << "References" << "Select,Update"
            << QStringList{"GRANT SELECT (`c``x`), UPDATE (`c``x`) ON `d`.`t` TO 'u'@'%'",
                           "REVOKE REFERENCES (`c``x`) ON `d`.`t` FROM 'u'@'%'"};
    }
    void grantChanges()
    {
        QFETCH(GrantTarget, target);
        QFETCH(QString, held);
        QFETCH(QString, wanted);
        QFETCH(QStringList, statements);
        // The slot has the same name as the function under test and hides it inside the class, so
        // admin:: is required. Both flag lists are made for the target's own level, as the
        // positions in them differ from level to level.
        QCOMPARE(admin::grantChanges(session, target, kUser, flags(target.level, held), flags(target.level, wanted)),
                 statements);
    }

    // Whether a row exists is given apart from the privileges held. Without a row there is nothing
    // to send, while an existing database or table row is revoked with ALL PRIVILEGES whatever it
    // holds.
    void revokeAll_data()
    {
        QTest::addColumn<GrantTarget>("target");
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("rowExists");
        QTest::addColumn<QStringList>("statements");
        const GrantTarget db{Level::Database, "a_b", {}, {}};
        const GrantTarget column{Level::Column, "d", "t", "c"};
        QTest::newRow("no row: nothing to revoke") << db << "" << false << QStringList{};
        QTest::newRow("database") << db << "Select" << true << QStringList{"REVOKE ALL PRIVILEGES ON `a_b`.* FROM 'u'@'%'"};
        // ALL PRIVILEGES does not include the grant option, so a second statement takes it away.
        // The first is sent even though Grant is the one flag held.
        QTest::newRow("grant option too: ALL leaves it")
            << GrantTarget{Level::Table, "d", "t", {}} << "Grant" << true
            << QStringList{"REVOKE ALL PRIVILEGES ON `d`.`t` FROM 'u'@'%'", "REVOKE GRANT OPTION ON `d`.`t` FROM 'u'@'%'"};
        // A column is not revoked with ALL: the held privileges are listed, each with the column
        // in brackets. With none held that list would be empty, so the next row expects no
        // statement although the column's row exists.
        QTest::newRow("column: the held ones")
            << column << "Select,Update" << true << QStringList{"REVOKE SELECT (`c`), UPDATE (`c`) ON `d`.`t` FROM 'u'@'%'"};
        QTest::newRow("column row without privileges") << column << "" << true << QStringList{};
    }
    void revokeAll()
    {
        QFETCH(GrantTarget, target);
        QFETCH(QString, held);
        QFETCH(bool, rowExists);
        QFETCH(QStringList, statements);
        QCOMPARE(admin::revokeAll(session, target, kUser, flags(target.level, held), rowExists), statements);
    }

    void userStatements_data()
    {
        QTest::addColumn<QStringList>("built");
        QTest::addColumn<QStringList>("expected");
        // The fields are host, user, password and privileges. The quote in the password is escaped
        // in the same way as the one in the name.
        UserRow fresh{"%", "o'k", "p'w", flags(Level::Global, "Select,Reload,Grant")};
        QTest::newRow("new user, typed password")
            << createUserStatements(session, fresh, PasswordForm::Typed)
            << QStringList{R"(CREATE USER 'o\'k'@'%' IDENTIFIED BY 'p\'w')",
                           R"(GRANT SELECT, RELOAD ON *.* TO 'o\'k'@'%' WITH GRANT OPTION)"};
        // With PasswordForm::Hash the text goes in as a ready hash after AS, so the server does
        // not hash it again. No flag is set, so no GRANT follows.
        UserRow bare{"localhost", "b", "*ABC", noPrivileges(Level::Global)};
        QTest::newRow("new user, hash, no privileges")
            << createUserStatements(session, bare, PasswordForm::Hash)
            << QStringList{"CREATE USER 'b'@'localhost' IDENTIFIED WITH mysql_native_password AS '*ABC'"};

        const UserRow before{"%", "u", "*HASH", flags(Level::Global, "Select,Process")};
        UserRow privilegeOnly = before;
        privilegeOnly.privileges = flags(Level::Global, "Select,File");
        // The password equals the one before, so there is no ALTER USER even with the form Typed.
        // Sent as typed, the stored hash text itself would become the password.
        QTest::newRow("changed privilege keeps the password")
            << changeUserStatements(session, before, privilegeOnly, PasswordForm::Typed)
            << QStringList{"GRANT FILE ON *.* TO 'u'@'%'", "REVOKE PROCESS ON *.* FROM 'u'@'%'"};
        UserRow renamed = before;
        renamed.user = "v";
        renamed.host = "10.0.%";
        renamed.password = "new";
        renamed.privileges = flags(Level::Global, "Select,Process,Drop");
        // The order matters: ALTER USER runs while 'u'@'%' still exists, and after RENAME USER the
        // grants have to use 'v'@'10.0.%'. Process is in both sets, so just DROP is granted.
        QTest::newRow("password first, on the old name; then rename; grants on the new name")
            << changeUserStatements(session, before, renamed, PasswordForm::Typed)
            << QStringList{"ALTER USER 'u'@'%' IDENTIFIED BY 'new'", "RENAME USER 'u'@'%' TO 'v'@'10.0.%'",
                           "GRANT DROP ON *.* TO 'v'@'10.0.%'"};
        QTest::newRow("unchanged row sends nothing")
            << changeUserStatements(session, before, before, PasswordForm::Hash) << QStringList{};
        QTest::newRow("drop") << QStringList{dropUserStatement(session, {"a`b", "h'"})} << QStringList{R"(DROP USER 'a`b'@'h\'')"};
    }
    void userStatements()
    {
        QFETCH(QStringList, built);
        QFETCH(QStringList, expected);
        QCOMPARE(built, expected);
    }

    void flagsOfSets_data()
    {
        QTest::addColumn<Level>("level");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QList<bool>>("expected");
        // The round brackets make ten flags, all false. Braces could be read as a list of values.
        // Positions 0 and 2 are Select and Update, and names without a flag at this level, such as
        // Trigger, leave the list unchanged.
        QList<bool> table(10, false);
        table[0] = table[2] = true;
        QTest::newRow("table: unshown privileges ignored") << Level::Table << "Select,Update,Show view,Trigger" << table;
        QList<bool> column(4, false);
        column[2] = true;
        QTest::newRow("column: letter case") << Level::Column << "references" << column;
        QTest::newRow("empty") << Level::Column << "" << QList<bool>(4, false);
    }
    void flagsOfSets()
    {
        QFETCH(Level, level);
        QFETCH(QString, set);
        QFETCH(QList<bool>, expected);
        QCOMPARE(flagsOfSet(level, set), expected);
    }

    void heldFlags()
    {
        for (const char *yes : {"Y", "y", "T", "true"})
            QVERIFY2(isHeldFlag(QString::fromLatin1(yes)), yes);
        // The last value shows that blanks are not trimmed: " Y" does not count as held, and
        // neither does an empty cell.
        for (const char *no : {"N", "", "F", " Y"})
            QVERIFY2(!isHeldFlag(QString::fromLatin1(no)), no);
    }

    void processIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint64>("id");
        QTest::newRow("number") << "10" << true << quint64(10);
        QTest::newRow("blanks around") << " 7 " << true << quint64(7);
        // This is 2^64 - 1, the top of quint64. One more, in the next row, must be refused and not
        // wrap round to 0.
        QTest::newRow("largest") << "18446744073709551615" << true << quint64(18446744073709551615ULL);
        QTest::newRow("too large") << "18446744073709551616" << false << quint64(0);
        QTest::newRow("negative") << "-1" << false << quint64(0);
        QTest::newRow("plus sign") << "+5" << false << quint64(0);
        // Text after the digits refuses the whole input, so no part of it can reach a KILL
        // statement.
        QTest::newRow("statement after it") << "1; DROP DATABASE x" << false << quint64(0);
        QTest::newRow("empty") << "" << false << quint64(0);
    }
    void processIds()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(quint64, id);
        const auto parsed = parseProcessId(text);
        QCOMPARE(parsed.has_value(), valid);
        // A refused text gives an empty optional, which must not be dereferenced. The statement is
        // built from the parsed number, so " 7 " has to come out as KILL 7.
        if (valid) {
            QCOMPARE(*parsed, id);
            QCOMPARE(killStatement(*parsed), QStringLiteral("KILL ") + text.trimmed());
        }
    }

    void numericOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("less");
        QTest::newRow("9 before 10") << "9" << "10" << true;
        QTest::newRow("10 after 9") << "10" << "9" << false;
        QTest::newRow("beyond double precision") << "9007199254740993" << "9007199254740992" << false;
        // Texts that are not numbers come after the numbers, the empty one included. Equal values
        // are not less in either direction, which a sort needs of its comparison.
        QTest::newRow("number before text") << "3" << "" << true;
        QTest::newRow("text after number") << "x" << "3" << false;
        QTest::newRow("equal") << "5" << "5" << false;
    }
    void numericOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, less);
        QCOMPARE(numericLess(a, b), less);
    }

    // The header is followed by an empty line, and each row ends with a line break. An empty last
    // value still leaves its tab, so the columns stay in step when pasted.
    void clipboardText()
    {
        QCOMPARE(tabSeparatedText({"Variable Name", "Value"}, {{"a", "1"}, {"b", ""}}),
                 QStringLiteral("Variable Name\tValue\n\na\t1\nb\t\n"));
        QCOMPARE(tabSeparatedText({"Variable Name", "Value"}, {}), QStringLiteral("Variable Name\tValue\n\n"));
    }
};

// Runs the class with a QCoreApplication, so no display is needed. The moc file is included after
// the class because Q_OBJECT stands in a .cpp file here.
QTEST_GUILESS_MAIN(TestAccountStatements)
#include "tst_accountstatements.moc"
