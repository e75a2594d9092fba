#pragma once
// A table's schema script: a comment block naming the table, its owner and the program, an
// optional DROP statement and the server's own CREATE statement of the table (or view).
// The composer is pure; the caller reads SHOW CREATE TABLE and hands its result in.

#include "browser/ObjectBrowserRules.h"

#include <QString>

#include <optional>

namespace halvora {

class ResultSet;
class Session;
struct SqlError;

// The server's CREATE statement of a table or view, whole.
struct CreateStatement {
    QString text;
    bool isView = false;  // the result named its column "Create View"
};

// "SHOW CREATE TABLE `db`.`t`" (a view answers too, with its CREATE VIEW).
QString showCreateSql(const TableRef &table, const QString &quote);

// The second column of the first row; none when the result has no row or fewer than two
// columns.
std::optional<CreateStatement> readCreateStatement(const ResultSet &rows);

// The comment block that heads a table's script and the designer's CREATE TABLE text:
//   "/" + 79 "*"
//   " TABLE NAME   : " + table
//   PadRight(" OWNER        : " + owner, 40) + "CREATE BY " + title
//   79 "*" + "/"
//   (an empty line)
// each line ending with "\n". The table and owner go in through CommentText: whatever a
// name holds, the block stays one comment.
QString scriptHeader(const QString &table, const QString &owner, const QString &title);

// The script for the table shown as `shownTable` (quotes included, as the header writes it)
// and `owner`: the header (scriptHeader), then, with `drop`, "DROP TABLE " (or "DROP VIEW " for a view) + shownTable + " ;" and an
// empty line, then the CREATE text when there is one. Every line ends with "\n".
QString composeTableScript(const QString &shownTable, const QString &owner, const QString &title, bool drop,
                           const std::optional<CreateStatement> &create);

// How the header names a table chosen in the browser and its owner: from the object tree,
// the table in quotes and the login; from the All Object tree, `db`.`t` and `db` in quotes.
struct ScriptNames {
    QString shownTable;
    QString owner;
};
ScriptNames scriptNames(const TableRef &table, bool withDatabase, const QString &quote, const QString &login);

// The script of one table read on `session` (SHOW CREATE TABLE, the table named with its
// database); none, with the server's error, when the statement fails.
std::optional<QString> readTableScript(Session &session, const TableRef &table, const ScriptNames &names,
                                       const QString &quote, bool drop, SqlError *err = nullptr);

// The scripts of every table of `database` in the server's order, each followed by an empty
// line, headed with the login as owner. `progress` is told the table count first (done = 0)
// and then each table done. None, with the error, when a statement fails.
struct DatabaseScriptProgress {
    virtual ~DatabaseScriptProgress() = default;
    virtual void tableDone(int done, int total, const QString &table) = 0;
};
std::optional<QString> readDatabaseScript(Session &session, const QString &database, const QString &quote,
                                          const QString &login, bool drop, DatabaseScriptProgress *progress,
                                          SqlError *err = nullptr);

} // namespace halvora
