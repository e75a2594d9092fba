#pragma once
// A table's schema script: a comment block naming the table, its owner and the program, an
// optional DROP statement and the server's own CREATE statement of the table (or view).
// The composer is pure; the caller reads SHOW CREATE TABLE and hands its result in.

#include "browser/ObjectBrowserRules.h"
#include "platform/mysql/SqlQuoting.h"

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

// `statement` (written for a session that reads backslash escapes) as a script part that runs
// it in `sqlMode` less NO_BACKSLASH_ESCAPES and then puts the session's mode back:
//   SET @halvora_sql_mode = @@SESSION.sql_mode ;
//   SET SESSION sql_mode = '<sqlMode without NO_BACKSLASH_ESCAPES>' ;
//   <statement> ;
//   SET SESSION sql_mode = @halvora_sql_mode ;
QString statementReadingEscapes(const QString &statement, const QString &sqlMode);

// How a script names its table: the header shows `shownTable` and `owner` (from the object
// tree the table in quotes and the login; from the All Object tree `db`.`t` and `db` in
// quotes); its statements name the table by `statementName`, with its database wherever it
// was chosen, so that the script drops and creates that table whatever database is current
// when it runs.
struct ScriptNames {
    QString shownTable;
    QString owner;
    QString statementName;
};
// The names of `table` (the table with its database); the statements quote with `quote`, or
// with backquotes when `quote` is empty (a name in a statement is always quoted).
ScriptNames scriptNames(const TableRef &table, bool withDatabase, const QString &quote, const QString &login);

// The script of a table: the header (scriptHeader), then, with `drop`, "DROP TABLE " (or
// "DROP VIEW " for a view) + the statement name + " ;" and an empty line, then the CREATE text
// when there is one, as given (createNamed() gives it the same name). Every line ends with "\n".
QString composeTableScript(const ScriptNames &names, const QString &title, bool drop,
                           const std::optional<CreateStatement> &create);

// The server's CREATE TABLE, VIEW or SEQUENCE text with the name it creates replaced by `name`:
// the server writes a table's name alone but a view's with its database when that is not the
// current one. A view's text also names the tables it reads without their database when that
// is the current one: a non-empty `viewBody` (the view's VIEW_DEFINITION in
// information_schema, whose names always carry their database) replaces what follows its AS,
// up to a closing WITH ... CHECK OPTION, so that the view reads the same tables wherever the
// script runs. `quoting` is the mode of the session that wrote the text. A text in which no
// created name is found is returned unchanged.
QString createNamed(const QString &createText, const QString &name, SqlQuoting quoting,
                    const QString &viewBody = QString());

// The script of one table read on `session` (SHOW CREATE TABLE, the table named with its
// database), its CREATE text named as its DROP is; none, with the server's error, when the
// statement fails.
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
