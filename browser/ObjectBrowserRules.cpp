#include "browser/ObjectBrowserRules.h"
#include "platform/mysql/Session.h"

namespace halvora {

int tableImage(const QString &engine)
{
    return engine.compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0 ? TreeImage::InnoDBTable
                                                                             : TreeImage::Table;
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

} // namespace halvora
