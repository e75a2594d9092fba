/*
 * Turns text into the bytes of one MySQL character set and back, and words the message for text
 * that set cannot hold. The constructor decides the path: with a usable converter pair, encoding
 * goes through it and is checked by decoding the result; otherwise Qt's UTF-8 code does the work
 * after a scan for surrogates. A failed encode reports a position and a character, from which the
 * message functions build their text.
 */
#include "platform/mysql/Charset.h"

#include "platform/LanguageSource.h"

#include <algorithm>

namespace halvora {

QString charsetForCode(int CharsetCode)
{
    switch (CharsetCode) {
    case 1: return QStringLiteral("cp866");
    case 2: return QStringLiteral("koi8r");
    case 3: return QStringLiteral("koi8u");
    case 4: return QStringLiteral("cp1251");
    case 5: return QStringLiteral("latin2");
    case 6: return QStringLiteral("cp1250");
    default: return QStringLiteral("utf8mb4");
    }
}

QByteArray TextCodec::encodingName(const QString &mysqlCharset)
{
    // MySQL's names differ from the IANA/ICU ones; only the ones whose spelling differs (or
    // whose meaning does, like latin1 = windows-1252) need a row here.
    static const struct { const char *mysql, *qt; } names[] = {
        {"latin1", "windows-1252"}, {"latin2", "ISO-8859-2"}, {"latin5", "ISO-8859-9"},
        {"latin7", "ISO-8859-13"},  {"greek", "ISO-8859-7"},  {"hebrew", "ISO-8859-8"},
        {"cp866", "IBM866"},        {"cp850", "IBM850"},      {"cp852", "IBM852"},
        {"cp1250", "windows-1250"}, {"cp1251", "windows-1251"}, {"cp1256", "windows-1256"},
        {"cp1257", "windows-1257"}, {"koi8r", "KOI8-R"},      {"koi8u", "KOI8-U"},
        {"euckr", "EUC-KR"},        {"sjis", "Shift_JIS"},    {"cp932", "windows-31j"},
        {"ujis", "EUC-JP"},         {"eucjpms", "EUC-JP"},    {"gbk", "GBK"},
        {"gb2312", "GB2312"},       {"big5", "Big5"},         {"ascii", "US-ASCII"},
        {"tis620", "TIS-620"},      {"macroman", "macintosh"}, {"armscii8", "ARMSCII-8"},
        {"binary", "ISO-8859-1"},  // bytes pass through one QChar each
    };
    const QString cs = mysqlCharset.trimmed().toLower();
    // An empty result stands for UTF-8: the constructor then builds no converters and m_utf8 keeps
    // its default. The prefix test covers utf8, utf8mb3 and utf8mb4 alike.
    if (cs.isEmpty() || cs.startsWith(QLatin1String("utf8")))
        return {};
    for (const auto &n : names)
        if (cs == QLatin1String(n.mysql))
            return n.qt;
    return cs.toLatin1();  // ICU knows many MySQL names as aliases as they stand
}

TextCodec::TextCodec(const QString &mysqlCharset)
    : m_charset(mysqlCharset)
{
    const QByteArray name = encodingName(mysqlCharset);
    const QString cs = mysqlCharset.trimmed().toLower();
    m_bmpOnly = cs == QLatin1String("utf8") || cs == QLatin1String("utf8mb3");
    if (name.isEmpty())
        return;
    QStringEncoder enc(name.constData(), QStringConverter::Flag::Stateless);
    QStringDecoder dec(name.constData(), QStringConverter::Flag::Stateless);
    // Both directions must work, because encode() checks its bytes by decoding them. If either is
    // missing, the codec stays on UTF-8.
    if (enc.isValid() && dec.isValid()) {
        m_utf8 = false;
        m_encoder = std::move(enc);
        m_decoder = std::move(dec);
    }
}

namespace {

// The first lone surrogate (and under bmpOnly the first character beyond the BMP); -1 for none.
qsizetype firstBadSurrogate(QStringView text, bool bmpOnly, char32_t *character)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        // A high unit followed by a low one is a single valid character: U+1F600 is D83D DE00.
        // Under bmpOnly it is reported at its high unit; otherwise both units are skipped, so the
        // low one is not mistaken for a lone surrogate.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            if (bmpOnly) {
                *character = QChar::surrogateToUcs4(c, text[i + 1]);
                return i;
            }
            ++i;
            continue;
        }
        *character = c.unicode();
        return i;
    }
    return -1;
}

} // namespace

std::optional<QByteArray> TextCodec::encode(QStringView text, Unencodable *where) const
{
    char32_t bad = 0;
    if (m_utf8) {
        const qsizetype at = firstBadSurrogate(text, m_bmpOnly, &bad);
        if (at < 0)
            return text.toUtf8();
        if (where)
            *where = {at, bad};
        return std::nullopt;
    }
    m_encoder.resetState();
    QByteArray bytes = m_encoder.encode(text);
    // The converter puts a substitute byte (or a look-alike) for what the set lacks and does
    // not always say so (hasError() stays false with some Qt versions): the bytes must read
    // back as the text itself.
    m_decoder.resetState();
    const QString back = m_decoder.decode(bytes);
    // Returning for an empty text also keeps text.size() - 1 below from going negative.
    if (back == text || text.isEmpty())
        return bytes;
    if (where) {
        // Everything before the first difference went over as itself.
        qsizetype i = 0;
        while (i < text.size() && i < back.size() && text[i] == back[i])
            ++i;
        // If the text matched to its end and only extra characters came back, i equals
        // text.size(); the last character is then reported.
        i = std::min(i, text.size() - 1);
        // The difference may begin in the low half of a pair; stepping back to the high one
        // reports the whole character.
        if (i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --i;
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        *where = {i, pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode())};
    }
    return std::nullopt;
}

bool TextCodec::encodeAppend(QStringView text, QByteArray &out, Unencodable *where) const
{
    if (!m_utf8) {
        // encode() fills where on failure, and out is touched only after success.
        const std::optional<QByteArray> bytes = encode(text, where);
        if (bytes)
            out += *bytes;
        return bytes.has_value();
    }
    char32_t bad = 0;
    const qsizetype at = firstBadSurrogate(text, m_bmpOnly, &bad);
    if (at >= 0) {
        if (where)
            *where = {at, bad};
        return false;
    }
    const qsizetype size = out.size();
    // requiredSpace() gives an upper bound for the UTF-8 length, so the buffer is enlarged first
    // and cut back to the written end afterwards. Bytes already in out stay in front.
    out.resize(size + m_utf8Encoder.requiredSpace(text.size()));
    char *const end = m_utf8Encoder.appendToBuffer(out.data() + size, text);
    out.resize(end - out.constData());
    return true;
}

bool TextCodec::isMultiByte() const
{
    // The test goes by the set's name, not by m_utf8: a listed set whose converter was unavailable
    // still counts.
    static const char *const sets[] = {"big5", "cp932", "eucjpms", "euckr", "gb2312", "gbk", "gb18030", "sjis", "ujis"};
    const QString cs = m_charset.trimmed().toLower();
    return std::any_of(std::begin(sets), std::end(sets), [&](const char *s) { return cs == QLatin1String(s); });
}

QString TextCodec::decode(QByteArrayView bytes) const
{
    if (m_utf8)
        return QString::fromUtf8(bytes);
    return m_decoder.decode(bytes);
}

namespace {
QString charsetText(const char *key, const char *english)
{
    return languageText(QStringLiteral("Connection"), QString::fromLatin1(key), QString::fromLatin1(english));
}
} // namespace

QString unencodableText(const QString &charset, char32_t character, const QString &place)
{
    // A character that is no character on its own (a lone surrogate) is shown by its code only.
    const bool printable = !QChar::isSurrogate(character) && QChar::isPrint(character);
    const QString shown = printable ? QString::fromUcs4(&character, 1) : QString();
    // Padded to at least four digits: é is e9 in hex and becomes U+00E9, while 1F600 keeps its
    // five.
    const QString code =
        QStringLiteral("U+") + QString::number(uint(character), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    // The four values go in with one arg() call, so a percent sign in the character or the place
    // is not taken for a marker.
    return charsetText("Unencodable", "The character '%1' (%2) %3 has no place in the connection's character set "
                                      "%4; nothing was sent.")
        .arg(shown, code, place, charset);
}

QString unencodableInStatement(QStringView text, qsizetype position)
{
    const QStringView before = text.first(std::clamp<qsizetype>(position, 0, text.size()));
    const qsizetype line = before.count(QLatin1Char('\n')) + 1;
    const qsizetype column = before.size() - (before.lastIndexOf(QLatin1Char('\n')) + 1) + 1;
    return charsetText("UnencodableInStatement", "at line %1, column %2 of the statement").arg(line).arg(column);
}

QString unencodableInValue(const QString &column, qint64 row)
{
    return charsetText("UnencodableInValue", "in column %1 of row %2").arg(column).arg(row);
}

} // namespace halvora
