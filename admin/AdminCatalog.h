#pragma once
// What the user manager and the host-status window read from the server, and how they read
// it: the statements (values quoted through the session, names through the identifier quote)
// and the readers of their rows, by column name, so that a server with other or more columns
// (MariaDB's mysql.user view, MySQL 8's, the Progress column of the process list) reads the same.

#include "admin/AccountStatements.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace halvora {

class ResultSet;

namespace admin {

// --- users ------------------------------------------------------------------------------

QString userListSql();
// The users of a mysql.user result: Host, User, the password hash ("Password", or
// "authentication_string" where there is no Password column) and the 14 global privileges
// ("Y" or "T" in either case is held). Roles (is_role = 'Y') are left out.
std::vector<UserRow> readUsers(const ResultSet &rows);

// Where an account that was just saved stands in the user list read after the save. The
// server may store another spelling than the one typed (a host in lower case, an empty host
// as "%"), so: the typed account when it is there and is not another account that was there
// before (a rename the server refused); else the one account of the typed user
// name that was not in the list before the save; else the account as it was before the save
// (a rename that was not reached). -1 when none of these is in the list.
int savedAccountRow(const std::vector<UserRow> &before, const std::vector<UserRow> &after, const Account &typed,
                    const Account &old);

// The longest Host and User the server's grant tables take (characters), read from the
// lengths of mysql.db's columns; the given defaults when a column is not there.
QString accountColumnLengthsSql();
struct AccountLengths {
    int host = 255;
    int user = 128;
};
AccountLengths readAccountLengths(const ResultSet &rows);

// --- privileges of one account on one object -------------------------------------------

// The row an account has on an object: found or not, the database name as that row spells
// it (database level), and the privileges of the shown set it holds.
struct PrivilegeRow {
    bool found = false;
    QString spelling;
    PrivilegeFlags held;
};

// mysql.db rows of the account under the escaped and the plain spelling of the database.
QString databaseRowSql(const Session &session, const Account &account, const QString &database);
// The row under the escaped spelling when there is one, else the row under the plain one.
PrivilegeRow readDatabaseRow(const ResultSet &rows, const QString &database);

QString tableRowSql(const Session &session, const Account &account, const QString &database, const QString &table);
PrivilegeRow readTableRow(const ResultSet &rows);

QString columnRowSql(const Session &session, const Account &account, const QString &database,
                     const QString &table, const QString &column);
PrivilegeRow readColumnRow(const ResultSet &rows);

// A grant-table flag: a value that begins with "Y" or "T" in either case is held.
bool isHeldFlag(const QString &value);
// The flags of a SET value of the grant tables ("Select,Update,Show view"): the shown
// privileges listed are held; the others are ignored.
PrivilegeFlags flagsOfSet(Level level, const QString &set);

// How the grant panel's caption names its object: 'd' for a database, `d`.`t` for a table,
// `d`.`t`.`c` for a column.
QString objectLabel(const GrantTarget &target);

// --- host status -----------------------------------------------------------------------

QString variablesSql();
QString processListSql();

using TextRows = QList<QStringList>;
// Name and value of each variable.
TextRows readVariables(const ResultSet &rows);
// Id, User, Host, db, Command, Time, State, Info of each process, read by name.
TextRows readProcesses(const ResultSet &rows);

// The Id of a process row as an unsigned integer; nothing for any other text.
std::optional<quint64> parseProcessId(const QString &text);
QString killStatement(quint64 id);

// The clipboard text of a list: the captions joined by tabs, an empty line, then each row's
// values joined by tabs, each line ending with a line break.
QString tabSeparatedText(const QStringList &captions, const TextRows &rows);

// The order of two cells of a column that holds numbers (Id, Time): by value when both read as
// numbers, numbers before text, else by text.
bool numericLess(const QString &a, const QString &b);

} // namespace admin
} // namespace halvora
