#pragma once
// Statements of the table, database and server commands of the object browser, and the
// reading of their results. A table is always named with its database (`db`.`t`), so that a
// later change of the current database cannot make a command act on another table.

#include "browser/ObjectBrowserRules.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace halvora {

class ResultSet;

// A value as an SQL string literal (the session's quoteString).
using QuoteString = std::function<QString(const QString &)>;

QString dropTableSql(const TableRef &table, const QString &quote);
// Renames within the table's database.
QString renameTableSql(const TableRef &table, const QString &newName, const QString &quote);
QString changeEngineSql(const TableRef &table, const QString &engine, const QString &quote);

enum class Maintenance { Optimize, Check, Analyze, Repair };
QString maintenanceSql(Maintenance kind, const TableRef &table, const QString &quote);

// Copying a base table: the new table takes the structure with its keys and AUTO_INCREMENT
// (LIKE); the rows follow through INSERT ... SELECT over the columns that hold data (generated
// columns compute their own values). A view cannot be copied with LIKE: its rows become a
// table (with LIMIT 0 for the structure alone).
QString copyLikeSql(const TableRef &table, const QString &newName, const QString &quote);
QString copyRowsSql(const TableRef &table, const QString &newName, const QStringList &columns, const QString &quote);
QString copyViewSql(const TableRef &table, const QString &newName, bool structureOnly, const QString &quote);
// The table's type row ("BASE TABLE", "VIEW", ...), and the columns that store data.
QString tableTypeSql(const TableRef &table, const QuoteString &quoteString);
QString storedColumnsSql(const TableRef &table, const QuoteString &quoteString);
bool isViewType(const QString &tableType);

QString createDatabaseSql(const QString &name, const QString &quote);
QString dropDatabaseSql(const QString &name, const QString &quote);
// The server's own database, refused in any letter case.
bool isSystemDatabase(const QString &name);

// The status window's columns in their order, and one status row's cells read by column name
// ("Type" is the engine: "Engine", or "Type" on old servers); a missing column gives an empty
// cell, NULL too.
const QStringList &tableStatusCaptions();
QStringList tableStatusCells(const ResultSet &rows, int row);
// The list as text: a line of the captions, then one line per row, cells separated by tabs.
QString tabSeparatedText(const QStringList &captions, const QList<QStringList> &rows);

// After ALTER TABLE ... ENGINE=: the server left the engine as it was when one of the
// warnings (SHOW WARNINGS) is 1286, unknown storage engine. The warnings as lines of text.
bool engineWasRefused(const ResultSet &warnings);
QStringList warningLines(const ResultSet &warnings);

} // namespace halvora
