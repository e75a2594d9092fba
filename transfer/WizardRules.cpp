#include "transfer/WizardRules.h"

#include "platform/mysql/Session.h"

namespace halvora::wizard {

using namespace Qt::StringLiterals;

TableChoice splitTypedName(const QString &text, const QString &login)
{
    const QString t = text.trimmed();
    const qsizetype dot = t.indexOf(u'.');
    if (dot < 0)
        return {login, t};
    return {t.left(dot), t.mid(dot + 1)};
}

QString exportSelect(const TableChoice &table, const QStringList &fields)
{
    QStringList lines{u"SELECT"_s};
    for (qsizetype i = 0; i < fields.size(); ++i)
        lines << u"    "_s + Session::quoteIdentifier(fields[i]) + (i + 1 < fields.size() ? u","_s : QString());
    lines << u"FROM"_s
          << u"    "_s + Session::quoteIdentifier(table.database) + u'.' + Session::quoteIdentifier(table.table);
    return lines.join(u'\n');
}

} // namespace halvora::wizard
