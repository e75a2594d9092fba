#include "platform/mysql/Charset.h"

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
    if (name.isEmpty())
        return;
    QStringEncoder enc(name.constData(), QStringConverter::Flag::Stateless);
    QStringDecoder dec(name.constData(), QStringConverter::Flag::Stateless);
    if (enc.isValid() && dec.isValid()) {
        m_utf8 = false;
        m_encoder = std::move(enc);
        m_decoder = std::move(dec);
    }
}

QByteArray TextCodec::encode(QStringView text) const
{
    if (m_utf8)
        return text.toUtf8();
    return m_encoder.encode(text);
}

QString TextCodec::decode(QByteArrayView bytes) const
{
    if (m_utf8)
        return QString::fromUtf8(bytes);
    return m_decoder.decode(bytes);
}

} // namespace halvora
