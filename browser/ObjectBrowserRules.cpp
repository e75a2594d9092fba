#include "browser/ObjectBrowserRules.h"

#include "platform/mysql/ResultSet.h"
#include "platform/mysql/Session.h"

namespace halvora {

int tableImage(const QString &engine, bool isView)
{
    if (isView)
        return TreeImage::View;
    return engine.compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0 ? TreeImage::InnoDBTable
                                                                             : TreeImage::Table;
}

bool isViewStatus(const QString &engine, const QString &comment)
{
    return engine.isEmpty() && comment.startsWith(QLatin1String("VIEW"), Qt::CaseInsensitive);
}

namespace {
// The one quoting helper of the program: the quote character inside the name is doubled.
QString quoted(const QString &name, const QString &quote)
{
    return Session::quoteIdentifier(name, quote.isEmpty() ? QChar() : quote.at(0));
}
} // namespace

QString qualifiedTableName(const TableRef &ref, const QString &quote)
{
    if (ref.database.isEmpty())
        return quoted(ref.table, quote);
    return quoted(ref.database, quote) + QLatin1Char('.') + quoted(ref.table, quote);
}

OwnerAndTable splitSelectedTable(const QString &selectedTable, const QString &login)
{
    const qsizetype dot = selectedTable.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {login, selectedTable};
    return {selectedTable.left(dot), selectedTable.mid(dot + 1)};
}

QString joinedFieldNames(const QStringList &names, bool lowerCase)
{
    const QString joined = names.join(QLatin1Char(','));
    return lowerCase ? joined.toLower() : joined;
}

QString columnInsertText(const QString &field, const QString &quote, bool replacesSelection)
{
    const QString name = quoted(field, quote);
    return replacesSelection ? name : name + QLatin1Char(',');
}

QString snippetCaption(const QString &prefix, Snippet snippet, const QString &table, bool lowerCase)
{
    QString head = prefix;
    QString select, tail;
    switch (snippet) {
    case Snippet::AllRows: select = QStringLiteral(" | SELECT * FROM "); break;
    case Snippet::FirstRows:
        select = QStringLiteral(" | SELECT * FROM ");
        tail = QStringLiteral(" LIMIT 0, 99");
        break;
    case Snippet::FieldList: select = QStringLiteral(" | SELECT FIELDS FROM "); break;
    }
    if (lowerCase) {
        head = head.toLower();
        select = select.toLower();
        tail = tail.toLower();
    }
    return head + select + table + tail;
}

namespace {

QString cellOrEmpty(const ResultSet &rows, int row, int column)
{
    return column >= 0 && column < rows.columnCount() ? rows.text(row, column) : QString();
}

} // namespace

QString tableListSql(const QString &database, const QString &quote, bool withStatus)
{
    return (withStatus ? QStringLiteral("SHOW TABLE STATUS FROM ") : QStringLiteral("SHOW TABLES FROM ")) +
           quoted(database, quote);
}

QString fieldListSql(const TableRef &table, const QString &quote)
{
    return QStringLiteral("SHOW FIELDS FROM ") + qualifiedTableName(table, quote);
}

QString tableStatusSql(const QString &database, const QString &quote, const QString &escapedLikePattern)
{
    return QStringLiteral("SHOW TABLE STATUS FROM ") + quoted(database, quote) + QStringLiteral(" LIKE '") +
           escapedLikePattern + QLatin1Char('\'');
}

QList<TableEntry> readTableEntries(const ResultSet &rows, bool withStatus)
{
    QList<TableEntry> out;
    const int nameColumn = withStatus ? rows.columnIndex(QStringLiteral("Name")) : 0;
    if (nameColumn < 0 || nameColumn >= rows.columnCount())
        return out;
    int engineColumn = rows.columnIndex(QStringLiteral("Engine"));
    if (engineColumn < 0)
        engineColumn = rows.columnIndex(QStringLiteral("Type"));  // servers before 4.1
    const int commentColumn = rows.columnIndex(QStringLiteral("Comment"));
    out.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        TableEntry e{rows.text(r, nameColumn)};
        if (withStatus) {
            const QString engine = cellOrEmpty(rows, r, engineColumn);
            e.image = tableImage(engine, isViewStatus(engine, cellOrEmpty(rows, r, commentColumn)));
        }
        out << e;
    }
    return out;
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

QStringList readDatabaseNames(const ResultSet &rows)
{
    QStringList out;
    const int column = rows.columnIndex(QStringLiteral("Database"));
    if (column < 0)
        return out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.text(r, column);
    return out;
}

int exactNameRow(const ResultSet &rows, const QString &name)
{
    const int column = rows.columnIndex(QStringLiteral("Name"));
    for (int r = 0; column >= 0 && r < rows.rowCount(); ++r)
        if (rows.text(r, column) == name)
            return r;
    return -1;
}

} // namespace halvora
