/*
 * Composes the object browser's SQL and captions from names and options, and turns catalog results
 * into tree entries. The functions keep no state: what they need, such as the quote and the letter
 * case, comes in as arguments. A statement is usually built in two steps, first the table
 * reference, then the text around it. Letter case is applied to keywords before names are joined
 * in, which is how names keep theirs.
 */
#include "browser/ObjectBrowserRules.h"

#include "platform/mysql/ResultSet.h"
#include "platform/mysql/Session.h"

namespace halvora {

int tableImage(const QString &engine)
{
    return engine.compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0 ? TreeImage::InnoDBTable
                                                                             : TreeImage::Table;
}

OwnerAndTable splitSelectedTable(const QString &selectedTable, const QString &login)
{
    // Only the first dot splits: "a.b.c" gives owner "a" and table "b.c", and ".t" gives an empty
    // owner instead of the login.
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
    const QString name = quotedName(field, quote);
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
    // The table is left out of this block and joined afterwards, because on a server with
    // case-sensitive names a lower-cased table could be a different one.
    if (lowerCase) {
        head = head.toLower();
        select = select.toLower();
        tail = tail.toLower();
    }
    return head + select + table + tail;
}

QString snippetTableRef(const TableRef &table, bool withDatabase, const QString &quote)
{
    // An empty database is what asks for the table name alone.
    return qualifiedTableName({withDatabase ? table.database : QString(), table.table}, quote);
}

namespace {
QString keywords(const char *upper, bool lowerCase)
{
    const QString k = QString::fromLatin1(upper);
    return lowerCase ? k.toLower() : k;
}

QStringList quotedAll(const QStringList &names, const QString &quote)
{
    QStringList out;
    for (const QString &n : names)
        out << quotedName(n, quote);
    return out;
}
} // namespace

QString snippetText(Snippet snippet, const QString &tableRef, const QStringList &columns, const QString &quote,
                    bool lowerCase)
{
    switch (snippet) {
    case Snippet::AllRows:
        return keywords("SELECT * FROM ", lowerCase) + tableRef + QStringLiteral(";\n");
    case Snippet::FirstRows:
        return keywords("SELECT * FROM ", lowerCase) + tableRef + keywords(" LIMIT 0, 99", lowerCase) +
               QStringLiteral(";\n");
    case Snippet::FieldList: {
        // The comma belongs to the join, so the last column has none. Columns a and b with an
        // empty quote and table t give "SELECT \n\ta,\n\tb\nFROM t;\n".
        QStringList lines;
        for (const QString &c : quotedAll(columns, quote))
            lines << QLatin1Char('\t') + c;
        return keywords("SELECT ", lowerCase) + QLatin1Char('\n') + lines.join(QStringLiteral(",\n")) +
               QLatin1Char('\n') + keywords("FROM ", lowerCase) + tableRef + QStringLiteral(";\n");
    }
    }
    return {};
}

QString generatorText(Generator generator, const QString &tableRef, const QStringList &columns, const QString &quote,
                      const QString &condition, bool lowerCase)
{
    // Built ahead of the switch because Update and Delete both end with it; Insert and Drop ignore
    // it. The placeholder is lower-cased as a whole, so it must not carry a name whose case
    // matters.
    const QString where = keywords("WHERE ", lowerCase) + (lowerCase ? condition.toLower() : condition) +
                          QLatin1Char('\n');
    const QStringList names = quotedAll(columns, quote);
    switch (generator) {
    case Generator::Insert:
        // One blank stands for each value, keeping the list as long as the column list: three
        // columns give "VALUES ( , , )".
        return keywords("INSERT INTO ", lowerCase) + tableRef + QStringLiteral(" (") + names.join(QLatin1Char(',')) +
               QStringLiteral(")\n") + keywords("VALUES", lowerCase) + QStringLiteral(" (") +
               QStringList(names.size(), QStringLiteral(" ")).join(QLatin1Char(',')) + QStringLiteral(")\n");
    case Generator::Update: {
        // Each column is set to an empty string literal as a slot to fill in: a and b with an
        // empty quote give "SET a='',b=''".
        QStringList sets;
        for (const QString &n : names)
            sets << n + QStringLiteral("=''");
        return keywords("UPDATE ", lowerCase) + tableRef + QLatin1Char('\n') + keywords("SET ", lowerCase) +
               sets.join(QLatin1Char(',')) + QLatin1Char('\n') + where;
    }
    case Generator::Delete:
        return keywords("DELETE FROM ", lowerCase) + tableRef + QLatin1Char('\n') + where;
    case Generator::Drop:
        return keywords("DROP TABLE ", lowerCase) + tableRef + QLatin1Char('\n');
    }
    // Reached only by a value outside the enumeration. With no default case, compilers can warn
    // when a new enumerator is not handled.
    return {};
}

QString tableListSql(const QString &database, const QString &quote, bool withStatus)
{
    return (withStatus ? QStringLiteral("SHOW TABLE STATUS FROM ") : QStringLiteral("SHOW TABLES FROM ")) +
           quotedName(database, quote);
}

QString tableStatusSql(const QString &database, const QString &quote, const QString &escapedLikePattern)
{
    return QStringLiteral("SHOW TABLE STATUS FROM ") + quotedName(database, quote) + QStringLiteral(" LIKE '") +
           escapedLikePattern + QLatin1Char('\'');
}

QList<TableEntry> readTableEntries(const ResultSet &rows, bool withStatus)
{
    QList<TableEntry> out;
    // SHOW TABLES puts the database into its column heading, so that list is read by position,
    // while the status list is read by name.
    const int nameColumn = withStatus ? rows.columnIndex(QStringLiteral("Name")) : 0;
    // Covers both a status result that lacks "Name" and a result with no columns at all, where
    // position 0 would not exist.
    if (nameColumn < 0 || nameColumn >= rows.columnCount())
        return out;
    int engineColumn = rows.columnIndex(QStringLiteral("Engine"));
    if (engineColumn < 0)
        engineColumn = rows.columnIndex(QStringLiteral("Type"));  // servers before 4.1
    out.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        TableEntry e{rows.text(r, nameColumn)};
        // Without status there is no engine to judge by, so the entry keeps its default image, and
        // an InnoDB table looks like any other.
        if (withStatus)
            e.image = tableImage(cellOrEmpty(rows, r, engineColumn));  // a view: no engine
        out << e;
    }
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
    // The column test sits in the loop condition, so a result without "Name" runs no pass and
    // falls through to -1.
    for (int r = 0; column >= 0 && r < rows.rowCount(); ++r)
        if (rows.text(r, column) == name)
            return r;
    return -1;
}

} // namespace halvora
