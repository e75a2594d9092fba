/*
 * Converts a stored value to the text a memo shows and carries edits back. memoText reduces line
 * ends to "\n"; spliceMemoEdit puts just the changed stretch into the original value, so line ends
 * outside it survive; memoHead decodes only the start of a long value.
 */
#include "sql/TextSplice.h"

#include <QStringDecoder>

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

// `before` must be memoText(value), as positions are mapped on that basis. For the value
// "a\r\nb\r\nc" and an edit of b to X, prefix and suffix are both 2, `from` is 3 and `to` is 4, so
// only the b is replaced and both "\r\n" stay.
QString spliceMemoEdit(const QString &value, const QString &before, const QString &after)
{
    const qsizetype limit = qMin(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < limit && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // Stops short of the prefix: from "aa" to "aaa" the prefix takes 2, the suffix 0, and one "a"
    // is inserted.
    while (suffix < limit - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const qsizetype from = valuePosition(value, prefix);
    const qsizetype to = valuePosition(value, before.size() - suffix);
    return value.left(from) + after.mid(prefix, after.size() - suffix - prefix) + value.mid(to);
}

bool isUtf8Text(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end count as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString memoHead(QByteArrayView bytes)
{
    const QByteArrayView head = bytes.first(qMin(bytes.size(), kMemoHeadBytes));
    QByteArrayView text = head;
    if (head.size() < bytes.size()) {
        // Leave out a character whose bytes go on past the cut: back over continuation bytes
        // to its lead byte, and drop it when its sequence is longer than what is left.
        qsizetype lead = head.size();
        while (lead > 0 && head.size() - lead < 4 && (static_cast<unsigned char>(head[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0) {
            // A head ending in E2 82 has a lead byte that asks for three bytes with only two left,
            // so both are dropped.
            const auto b = static_cast<unsigned char>(head[lead - 1]);
            const qsizetype length = b >= 0xF8 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (head.size() - (lead - 1) < length)
                text = head.first(lead - 1);
        }
    }
    return isUtf8Text(text) ? QString::fromUtf8(text) : QString::fromLatin1(head);
}

} // namespace halvora
