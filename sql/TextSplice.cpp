#include "sql/TextSplice.h"

namespace halvora {

QString memoText(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\r')) {
            if (i + 1 < value.size() && value[i + 1] == QLatin1Char('\n'))
                ++i;
            out += QLatin1Char('\n');
        } else if (c == QChar::ParagraphSeparator) {
            out += QLatin1Char('\n');
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// The position in `value` of the memo text's position `shown` (a "\r\n" is one memo character).
qsizetype valuePosition(const QString &value, qsizetype shown)
{
    qsizetype v = 0;
    for (qsizetype m = 0; m < shown && v < value.size(); ++m) {
        if (value[v] == QLatin1Char('\r') && v + 1 < value.size() && value[v + 1] == QLatin1Char('\n'))
            v += 2;
        else
            ++v;
    }
    return v;
}

} // namespace

QString spliceMemoEdit(const QString &value, const QString &before, const QString &after)
{
    const qsizetype limit = qMin(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < limit && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < limit - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const qsizetype from = valuePosition(value, prefix);
    const qsizetype to = valuePosition(value, before.size() - suffix);
    return value.left(from) + after.mid(prefix, after.size() - suffix - prefix) + value.mid(to);
}

} // namespace halvora
