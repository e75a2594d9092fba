#include "app/UFunction.h"

#include <QtCore/QStringList>

namespace halvora {

namespace {

constexpr QChar kQuote = u'\'';

// The 6-bit value of one Base64 character under the lenient reading: anything outside
// A-Z, a-z, 0-9 and "+" is 63, the value of "/".
quint32 base64Value(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 26;
    if (u >= u'0' && u <= u'9')
        return u - u'0' + 52;
    if (u == u'+')
        return 62;
    return 63;
}

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

} // namespace

QString Base64Encode(const QByteArray &data)
{
    // Qt's encoder writes exactly the standard form: "=" padding and zero unused bits.
    return QString::fromLatin1(data.toBase64());
}

std::optional<QByteArray> Base64Decode(const QString &text, QString *error)
{
    const qsizetype n = text.size();
    if (n % 4 != 0) {
        if (error)
            *error = QString::fromLatin1(kBase64FormatError);
        return std::nullopt;
    }

    QByteArray out;
    out.reserve(n / 4 * 3);
    for (qsizetype i = 0; i < n; i += 4) {
        const quint32 group = (base64Value(text.at(i)) << 18) | (base64Value(text.at(i + 1)) << 12)
            | (base64Value(text.at(i + 2)) << 6) | base64Value(text.at(i + 3));
        int bytes = 3;
        if (i + 4 == n) {
            if (text.at(i + 2) == u'=')
                bytes = 1;
            else if (text.at(i + 3) == u'=')
                bytes = 2;
        }
        out.append(char((group >> 16) & 0xFF));
        if (bytes >= 2)
            out.append(char((group >> 8) & 0xFF));
        if (bytes == 3)
            out.append(char(group & 0xFF));
    }
    return out;
}

QString CollapseBlanksUpper(const QString &line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isBlankOrControl(line.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(line.at(end - 1)))
        --end;

    QString s = line.mid(begin, end - begin);
    // QString::replace scans left to right without overlap; two passes of each step bound
    // how far a long run shrinks (up to 28 blanks become one).
    const QString three = QStringLiteral("   ");
    const QString two = QStringLiteral("  ");
    const QString one = QStringLiteral(" ");
    s.replace(three, one);
    s.replace(three, one);
    s.replace(two, one);
    s.replace(two, one);
    s.remove(u'\t');
    return s.toUpper();
}

qsizetype CountQuotes(const QString &text)
{
    return text.count(kQuote);
}

QString QuotesForLevel(qsizetype n)
{
    return n < 0 ? QString() : QString(n + 1, kQuote);
}

QString RepeatQuote(qsizetype n)
{
    return n <= 0 ? QString() : QString(n, kQuote);
}

QString QuoteListItems(const QString &list)
{
    // Every comma separates items here: the plain form has no way to hold a comma in a value.
    const QStringList items = list.split(u',');
    QStringList quoted;
    quoted.reserve(items.size());
    for (QString item : items) {
        item.replace(kQuote, QStringLiteral("''"));
        quoted.append(kQuote + item + kQuote);
    }
    return quoted.join(u',');
}

QString UnquoteListItems(const QString &list)
{
    // Split at commas outside literals. Each quote toggles the literal state, so a doubled
    // quote inside a literal leaves it unchanged.
    QStringList items;
    bool inLiteral = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (c == kQuote) {
            inLiteral = !inLiteral;
        } else if (c == u',' && !inLiteral) {
            items.append(list.mid(start, i - start));
            start = i + 1;
        }
    }
    items.append(list.mid(start));

    for (QString &item : items) {
        if (item.size() >= 2 && item.front() == kQuote && item.back() == kQuote) {
            item = item.mid(1, item.size() - 2);
            item.replace(QStringLiteral("''"), QString(kQuote));
        }
    }
    return items.join(u',');
}

QString PadRight(const QString &s, qsizetype width)
{
    if (s.size() >= width)
        return s;
    return s + QString(width - s.size() + 1, u' ');
}

QString CommentText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\r': case u'\n': case u'\v': case u'\f': case 0x85: case 0x2028: case 0x2029:
            c = u' ';
            break;
        default:
            break;
        }
        if (!out.isEmpty() && ((out.back() == u'*' && c == u'/') || (out.back() == u'/' && c == u'*')))
            out += u' ';
        out += c;
    }
    if (out.startsWith(u'/'))
        out.prepend(u' ');
    if (out.endsWith(u'*'))
        out += u' ';
    return out;
}

QString FetchToken(QString &s, const QString &delimiters)
{
    if (s.isEmpty())
        return QString();

    qsizetype begin = 0;
    while (begin < s.size() && delimiters.contains(s.at(begin)))
        ++begin;
    qsizetype end = begin;
    while (end < s.size() && !delimiters.contains(s.at(end)))
        ++end;

    const QString token = s.mid(begin, end - begin);
    s.remove(0, end);
    return token;
}

} // namespace halvora
