/*
 * Builds the SQL names of tables and the statement that lists a table's columns, then turns that
 * statement's rows into entries. Names go through quotedName, which leaves the quoting itself to
 * Session; a column that was not found reaches cellOrEmpty as an index and comes out as an empty
 * string.
 */
#include "sql/TableNames.h"

#include "platform/mysql/ResultSet.h"
#include "platform/mysql/Session.h"

namespace halvora {

QString quotedName(const QString &name, const QString &quote)
{
    // Just the first character of `quote` counts; an empty string becomes a null QChar, which
    // stands for no quoting.
    return Session::quoteIdentifier(name, quote.isEmpty() ? QChar() : quote.at(0));
}

QString qualifiedTableName(const TableRef &ref, const QString &quote)
{
    if (ref.database.isEmpty())
        return quotedName(ref.table, quote);
    return quotedName(ref.database, quote) + QLatin1Char('.') + quotedName(ref.table, quote);
}

QString fieldListSql(const TableRef &table, const QString &quote)
{
    return QStringLiteral("SHOW FIELDS FROM ") + qualifiedTableName(table, quote);
}

QString cellOrEmpty(const ResultSet &rows, int row, int column)
{
    return column >= 0 && column < rows.columnCount() ? rows.text(row, column) : QString();
}

QList<FieldEntry> readFieldEntries(const ResultSet &rows)
{
    const int field = rows.columnIndex(QStringLiteral("Field"));
    const int type = rows.columnIndex(QStringLiteral("Type"));
    const int key = rows.columnIndex(QStringLiteral("Key"));
    QList<FieldEntry> out;
    out.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r)
        out << FieldEntry{cellOrEmpty(rows, r, field), cellOrEmpty(rows, r, type), cellOrEmpty(rows, r, key)};
    return out;
}

} // namespace halvora
