#pragma once
// Connection character sets: the program's encoding codes, and the conversion between QString
// and the bytes a connection exchanges with the server.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <QStringView>

namespace halvora {

// The MySQL character set name for one of the program's encoding codes:
// 0 utf8mb4, 1 cp866, 2 koi8r, 3 koi8u, 4 cp1251, 5 latin2, 6 cp1250; any other code utf8mb4.
QString charsetForCode(int CharsetCode);

// Converts between QString and the bytes of one MySQL character set.
//
// utf8, utf8mb3 and utf8mb4 use Qt's own UTF-8 code. Other character sets go through
// QStringConverter under the encoding name Qt (ICU) knows them by (MySQL's latin1 is
// windows-1252, cp866 is IBM866, koi8r is KOI8-R, ...). When Qt knows no such encoding the
// text is sent and read as UTF-8: the server then sees UTF-8 bytes under another character
// set name, which garbles non-ASCII text but never loses the statement. Characters the target
// set cannot represent are replaced by the converter's substitute byte.
//
// The converters are stateless, so one codec may convert any number of separate pieces.
class TextCodec {
public:
    explicit TextCodec(const QString &mysqlCharset = QStringLiteral("utf8mb4"));
    TextCodec(TextCodec &&) noexcept = default;
    TextCodec &operator=(TextCodec &&) noexcept = default;

    QByteArray encode(QStringView text) const;
    QString decode(QByteArrayView bytes) const;

    const QString &charset() const { return m_charset; }
    bool isUtf8() const { return m_utf8; }

    // The Qt/ICU encoding name used for a MySQL character set; empty for UTF-8 or unknown.
    static QByteArray encodingName(const QString &mysqlCharset);

private:
    QString m_charset;
    bool m_utf8 = true;
    // QStringEncoder/Decoder convert through non-const calls; they are stateless here.
    mutable QStringEncoder m_encoder;
    mutable QStringDecoder m_decoder;
};

} // namespace halvora
