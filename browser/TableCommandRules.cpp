/*
 * Composes the statements behind the object browser's table and database commands and turns their
 * result sets into cells, lines and flags. Nothing is run here: each statement is returned as
 * text, and results come back in as a ResultSet. Copying a base table takes several of these in
 * order: storedColumnsSql finds the columns, copyLikeSql creates the new table, and copyRowsSql
 * fills it from those columns. For a view, recognized by tableTypeSql and isViewType, copyViewSql
 * does the work in one statement. Names go through identifier quoting, while catalog lookups
 * compare against string literals made by the caller's QuoteString.
 */
#include "browser/TableCommandRules.h"
#include "browser/ObjectBrowserRules.h"

#include "platform/mysql/ResultSet.h"
#include "platform/mysql/Session.h"

namespace halvora {

namespace {
// Puts a new name into the database of the given table, so that renames and copies stay beside
// their source whatever database is current.
QString sibling(const TableRef &table, const QString &name, const QString &quote)
{
    return qualifiedTableName({table.database, name}, quote);
}
// The names are values here, not identifiers, hence quoteString. The leading blank lets the clause
// follow the catalog table's name directly, and storedColumnsSql appends further conditions to it.
QString catalogWhere(const TableRef &table, const QuoteString &quoteString)
{
    return QStringLiteral(" WHERE TABLE_SCHEMA=") + quoteString(table.database) + QStringLiteral(" AND TABLE_NAME=") +
           quoteString(table.table);
}
} // namespace

QString dropTableSql(const TableRef &table, const QString &quote)
{
    return QStringLiteral("DROP TABLE ") + qualifiedTableName(table, quote);
}

QString renameTableSql(const TableRef &table, const QString &newName, const QString &quote)
{
    return QStringLiteral("ALTER TABLE ") + qualifiedTableName(table, quote) + QStringLiteral(" RENAME ") +
           sibling(table, newName, quote);
}

QString changeEngineSql(const TableRef &table, const QString &engine, const QString &quote)
{
    return QStringLiteral("ALTER TABLE ") + qualifiedTableName(table, quote) + QStringLiteral(" ENGINE=") + engine;
}

QString maintenanceSql(Maintenance kind, const TableRef &table, const QString &quote)
{
    const char *word = "OPTIMIZE";
    switch (kind) {
    case Maintenance::Optimize: word = "OPTIMIZE"; break;
    case Maintenance::Check: word = "CHECK"; break;
    case Maintenance::Analyze: word = "ANALYZE"; break;
    case Maintenance::Repair: word = "REPAIR"; break;
    }
    return QString::fromLatin1(word) + QStringLiteral(" TABLE ") + qualifiedTableName(table, quote);
}

QString copyLikeSql(const TableRef &table, const QString &newName, const QString &quote)
{
    return QStringLiteral("CREATE TABLE ") + sibling(table, newName, quote) + QStringLiteral(" LIKE ") +
           qualifiedTableName(table, quote);
}

// The same list stands on both sides, so columns pair by name and not by their position in the
// table. Columns id and total give INSERT INTO copy (id,total) SELECT id,total FROM source, each
// name quoted. The target must already exist, and the list needs at least one column to form a
// valid statement.
QString copyRowsSql(const TableRef &table, const QString &newName, const QStringList &columns, const QString &quote)
{
    QStringList names;
    for (const QString &c : columns)
        names << quotedName(c, quote);
    const QString list = names.join(QLatin1Char(','));
    return QStringLiteral("INSERT INTO ") + sibling(table, newName, quote) + QStringLiteral(" (") + list +
           QStringLiteral(") SELECT ") + list + QStringLiteral(" FROM ") + qualifiedTableName(table, quote);
}

// CREATE TABLE ... AS SELECT takes its columns from the view's result, so the new table has no
// keys.
QString copyViewSql(const TableRef &table, const QString &newName, bool structureOnly, const QString &quote)
{
    QString sql = QStringLiteral("CREATE TABLE ") + sibling(table, newName, quote) + QStringLiteral(" AS SELECT * FROM ") +
                  qualifiedTableName(table, quote);
    if (structureOnly)
        sql += QStringLiteral(" LIMIT 0");
    return sql;
}

QString tableTypeSql(const TableRef &table, const QuoteString &quoteString)
{
    return QStringLiteral("SELECT TABLE_TYPE FROM information_schema.TABLES") + catalogWhere(table, quoteString);
}

// Generated columns are filtered out because an INSERT cannot supply their values. The ordinal
// order keeps the list in the table's own column order.
QString storedColumnsSql(const TableRef &table, const QuoteString &quoteString)
{
    return QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS") + catalogWhere(table, quoteString) +
           QStringLiteral(" AND GENERATION_EXPRESSION IS NULL ORDER BY ORDINAL_POSITION");
}

// The whole text must match, so "SYSTEM VIEW" does not count as a view here.
bool isViewType(const QString &tableType) { return tableType.compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0; }

QString createDatabaseSql(const QString &name, const QString &quote)
{
    return QStringLiteral("CREATE DATABASE ") + quotedName(name, quote);
}

QString dropDatabaseSql(const QString &name, const QString &quote)
{
    return QStringLiteral("DROP DATABASE ") + quotedName(name, quote);
}

bool isSystemDatabase(const QString &name) { return name.toUpper() == QLatin1String("MYSQL"); }

// This order also fixes the order of the cells in tableStatusCells, which walks the same list; a
// caption added here gets its cell there by name. The list is built once and returned by
// reference.
const QStringList &tableStatusCaptions()
{
    static const QStringList captions = {
        "Name",         "Type",        "Row_format",  "Rows",       "Avg_row_length",
        "Data_length",  "Max_data_length", "Index_length", "Data_free", "Auto_increment",
        "Create_time",  "Update_time", "Check_time",  "Create_options", "Comment"};
    return captions;
}

QStringList tableStatusCells(const ResultSet &rows, int row)
{
    QStringList cells;
    for (const QString &caption : tableStatusCaptions()) {
        // The caption "Type" is looked up as "Engine" first and under its own name only when that
        // column is missing. Either way one cell is added per caption, so a row stays aligned with
        // the captions even when a column is absent.
        int c = rows.columnIndex(caption == QLatin1String("Type") ? QStringLiteral("Engine") : caption);
        if (c < 0 && caption == QLatin1String("Type"))
            c = rows.columnIndex(caption);
        cells << (c < 0 || rows.isNull(row, c) ? QString() : rows.text(row, c));
    }
    return cells;
}

QString tabSeparatedText(const QStringList &captions, const QList<QStringList> &rows)
{
    QStringList lines{captions.join(QLatin1Char('\t'))};
    for (const QStringList &r : rows)
        lines << r.join(QLatin1Char('\t'));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool engineWasRefused(const ResultSet &warnings)
{
    const int code = warnings.columnIndex(QStringLiteral("Code"));
    // Without a Code column the loop condition fails at once and the answer is false.
    for (int r = 0; code >= 0 && r < warnings.rowCount(); ++r)
        if (warnings.text(r, code) == QLatin1String("1286"))
            return true;
    return false;
}

QStringList warningLines(const ResultSet &warnings)
{
    const int level = warnings.columnIndex(QStringLiteral("Level"));
    const int code = warnings.columnIndex(QStringLiteral("Code"));
    const int text = warnings.columnIndex(QStringLiteral("Message"));
    QStringList lines;
    for (int r = 0; r < warnings.rowCount(); ++r) {
        QStringList parts;
        // Parts whose column is missing are left out before the join, so no stray blanks appear. A
        // full row reads like: Warning (1286) Unknown storage engine 'X'.
        if (level >= 0)
            parts << warnings.text(r, level);
        if (code >= 0)
            parts << QLatin1Char('(') + warnings.text(r, code) + QLatin1Char(')');
        if (text >= 0)
            parts << warnings.text(r, text);
        lines << parts.join(QLatin1Char(' '));
    }
    return lines;
}

} // namespace halvora
