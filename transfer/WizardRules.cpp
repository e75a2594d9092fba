/*
 * Stateless string helpers: one splits a typed name into the database and table pair that another
 * quotes into a SELECT, and a third maps a file suffix to a format number.
 */
#include "transfer/WizardRules.h"

#include <QFileInfo>

#include "platform/mysql/Session.h"

namespace halvora::wizard {

using namespace Qt::StringLiterals;

TableChoice splitTypedName(const QString &text, const QString &login)
{
    const QString t = text.trimmed();
    const qsizetype dot = t.indexOf(u'.');
    if (dot < 0)
        return {login, t};
    // Only the outer ends were trimmed; "db." gives an empty table, so isValid() is false.
    return {t.left(dot), t.mid(dot + 1)};
}

QString exportSelect(const TableChoice &table, const QStringList &fields)
{
    QStringList lines{u"SELECT"_s};
    for (qsizetype i = 0; i < fields.size(); ++i)
        lines << u"    "_s + Session::quoteIdentifier(fields[i]) + (i + 1 < fields.size() ? u","_s : QString());
    // Quoting the two names separately keeps a dot inside either one from acting as the separator.
    lines << u"FROM"_s
          << u"    "_s + Session::quoteIdentifier(table.database) + u'.' + Session::quoteIdentifier(table.table);
    return lines.join(u'\n');
}

int importFormatOfFile(const QString &path)
{
    // suffix() takes what follows the last dot, so "a.csv.TXT" gives 1.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1StringView("csv") || suffix == QLatin1StringView("tsv"))
        return 0;
    if (suffix == QLatin1StringView("txt") || suffix == QLatin1StringView("prn"))
        return 1;
    if (suffix == QLatin1StringView("xlsx"))
        return 2;
    if (suffix == QLatin1StringView("dbf"))
        return 3;
    return -1;
}

} // namespace halvora::wizard
