#pragma once
// The account statements the user manager sends: CREATE/ALTER/RENAME/DROP USER and GRANT and
// REVOKE at the global, database, table and column level. Pure text builders: names go through
// the identifier quote, values through the session's string quoting (which also works on a
// session that is not connected), so no name or value can change what a statement does.

#include <QList>
#include <QString>
#include <QStringList>

namespace halvora {

class Session;

namespace admin {

// The levels a privilege is held at; each has its own set of privileges, in this order.
enum class Level { Global, Database, Table, Column };

struct Privilege {
    QString name;     // as the grant tables write it: "Select" (the column is name + "_priv")
    QString keyword;  // in GRANT and REVOKE: "SELECT", "GRANT OPTION"
};

// Global: Select, Insert, Update, Delete, Create, Drop, Reload, Shutdown, Process, File, Grant,
// References, Index, Alter. Database and table: Select, Insert, Update, Delete, Create, Drop,
// Grant, References, Index, Alter. Column: Select, Insert, References, Update.
const QList<Privilege> &privileges(Level level);
// The position of the named privilege in the level's set (letter case ignored); -1 if none.
int privilegeIndex(Level level, const QString &name);

// One flag per privilege of a level, in the level's order.
using PrivilegeFlags = QList<bool>;
PrivilegeFlags noPrivileges(Level level);

// An account: the pair is the identity, "a.b"+"c" and "a"+"b.c" are two accounts.
struct Account {
    QString user;
    QString host;
    friend bool operator==(const Account &, const Account &) = default;
};

// 'user'@'host'
QString accountName(const Session &session, const Account &account);
// 'user'@'host' as a question or message shows it (not for SQL).
QString accountLabel(const Account &account);

// What a database-level grant is written on: "\", "_" and "%" are patterns there, so each is
// given a "\" before it and the grant covers that one database only.
QString escapeDatabaseForGrant(const QString &database);

// What a grant acts on. `database` is written as given (the caller escapes a database-level
// name); the table and column levels name one table.
struct GrantTarget {
    Level level = Level::Global;
    QString database;
    QString table;
    QString column;
};

// *.*, `d`.* or `d`.`t` (the column level names its table).
QString onClause(const GrantTarget &target);

// The statements that take the account from the privileges it holds on the target to the
// wanted ones: first one GRANT of the newly wanted (GRANT OPTION as WITH GRANT OPTION), then
// one REVOKE of the held ones no longer wanted, then REVOKE GRANT OPTION when that was
// taken away. Privileges of the level that are not in its shown set are never touched.
// Empty when nothing changes.
QStringList grantChanges(const Session &session, const GrantTarget &target, const Account &account,
                         const PrivilegeFlags &held, const PrivilegeFlags &wanted);

// Takes every privilege the account holds on the target: REVOKE ALL PRIVILEGES (and REVOKE
// GRANT OPTION when held, which ALL leaves) for a database or table; for a column, a REVOKE of
// the held column privileges. Empty when nothing is held.
QStringList revokeAll(const Session &session, const GrantTarget &target, const Account &account,
                      const PrivilegeFlags &held, bool rowExists);

// How the password field is sent: typed text that the server hashes, or a ready hash.
enum class PasswordForm { Typed, Hash };

// IDENTIFIED BY 'pw' or IDENTIFIED WITH mysql_native_password AS 'hash'.
QString identifiedClause(const Session &session, const QString &password, PasswordForm form);

// A user row of the user page: the account, its password (hash as read, or as typed) and its
// global privileges.
struct UserRow {
    QString host;
    QString user;
    QString password;
    PrivilegeFlags privileges = noPrivileges(Level::Global);
    Account account() const { return {user, host}; }
    friend bool operator==(const UserRow &, const UserRow &) = default;
};

// A new user: CREATE USER with its password, then the GRANT of its checked global privileges.
QStringList createUserStatements(const Session &session, const UserRow &row, PasswordForm form);

// A changed user: the password statement first (ALTER USER of the account as it was, only
// when the password changed, so that a refused password stops the sequence before anything
// changed), then RENAME USER when the name or host changed, then the global grants and
// revokes of the changed boxes.
QStringList changeUserStatements(const Session &session, const UserRow &before, const UserRow &after,
                                 PasswordForm form);

QString dropUserStatement(const Session &session, const Account &account);

} // namespace admin
} // namespace halvora
