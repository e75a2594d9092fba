#pragma once
// Rules of the object browser that need no display: the image a tree node gets, how a table
// chosen in a tree is named in SQL, the texts its lists copy and insert, and the captions of
// the table menu's snippet items.

#include "sql/TableNames.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace halvora {

class ResultSet;

// Image indexes of the browser's tree image list. Other features recognise a table that can
// take foreign keys by InnoDBTable.
namespace TreeImage {
constexpr int Root = 76;         // login@host
constexpr int Table = 80;        // a table of any engine but InnoDB, and a view
constexpr int Database = 92;
constexpr int InnoDBTable = 93;  // an InnoDB table
} // namespace TreeImage

// Levels of the trees: the number of a node's ancestors.
namespace TreeLevel {
constexpr int Root = 0;
constexpr int Database = 1;
constexpr int Table = 2;
} // namespace TreeLevel

// The image of a table node. `engine` is the status row's engine ("Engine", or "Type" on old
// servers); InnoDB in any letter case gives InnoDBTable, any other word (also a longer one
// that begins with InnoDB) and no engine at all (a view) give Table.
int tableImage(const QString &engine);

// The owner and table parts of a selected-table text: before and after its first "."; with
// no ".", the login and the whole text.
struct OwnerAndTable {
    QString owner;
    QString table;
};
OwnerAndTable splitSelectedTable(const QString &selectedTable, const QString &login);

// What Ctrl+C on a column list copies: the field names joined by ",", lower-cased on request.
QString joinedFieldNames(const QStringList &names, bool lowerCase);

// What a double click on a column list inserts: the quoted field name, followed by "," when
// the editor has no selection (so that successive double clicks build a column list).
QString columnInsertText(const QString &field, const QString &quote, bool replacesSelection);

// The captions of the table menu's nine snippet items: prefix (the paste, replace or
// new-window message) + " | SELECT * FROM " + table, with " LIMIT 0, 99" for the first rows,
// or " | SELECT FIELDS FROM " + table for the field list. Lower case keywords (and a
// lower-cased prefix) when `lowerCase`; the table keeps its case.
enum class Snippet { AllRows, FirstRows, FieldList };
QString snippetCaption(const QString &prefix, Snippet snippet, const QString &table, bool lowerCase);

// The table as the snippets and generators write it: the table alone when it was chosen on
// the Object browser tab, database.table when chosen on the All Object tab; each name quoted.
QString snippetTableRef(const TableRef &table, bool withDatabase, const QString &quote);

// The text a snippet inserts (lines end with "\n"): every row, the first 99 rows, or one line
// per column (a tab and the quoted name, "," between them). Lower-case keywords when
// `lowerCase`; the table and the column names keep their case.
QString snippetText(Snippet snippet, const QString &tableRef, const QStringList &columns, const QString &quote,
                    bool lowerCase);

// The statement skeletons of the table menu's generators. `condition` is the WHERE
// placeholder of UPDATE and DELETE. With `lowerCase` the keywords and the placeholder are in
// lower case, never the table or column names (a lower-cased DROP target could name another
// table, or none).
enum class Generator { Insert, Update, Delete, Drop };
QString generatorText(Generator generator, const QString &tableRef, const QStringList &columns, const QString &quote,
                      const QString &condition, bool lowerCase);

// --- catalog statements and the reading of their rows ------------------------------------
// Names are quoted with `quote` (each quote inside a name doubled); with an empty quote (a
// server that quotes no names) they go in bare.

// The tables of a database: their status when the server quotes names (the engine and the
// comment tell the image), else the bare list.
QString tableListSql(const QString &database, const QString &quote, bool withStatus);
// The status rows of the tables of `database` whose names match `escapedLikePattern`, a LIKE
// pattern whose %, _ and \ the connection has escaped (Session::escapeLike).
QString tableStatusSql(const QString &database, const QString &quote, const QString &escapedLikePattern);

struct TableEntry {
    QString name;
    int image = TreeImage::Table;
};
// The rows of tableListSql(): name and image, in the server's order. Columns are found by name
// ("Name", "Engine" or on old servers "Type", "Comment"); the bare list's first column is the
// name. A result without a name column gives no entries.
QList<TableEntry> readTableEntries(const ResultSet &rows, bool withStatus);

// The databases of "SHOW DATABASES" (its "Database" column).
QStringList readDatabaseNames(const ResultSet &rows);

// The row whose "Name" is exactly `name` (LIKE also matches other letter cases), or -1.
int exactNameRow(const ResultSet &rows, const QString &name);

} // namespace halvora
