#pragma once
// Connection character sets: the program's encoding codes, and the conversion between QString
// and the bytes a connection exchanges with the server.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <QStringView>

#include <optional>

namespace halvora {

// The MySQL character set name for one of the program's encoding codes:
// 0 utf8mb4, 1 cp866, 2 koi8r, 3 koi8u, 4 cp1251, 5 latin2, 6 cp1250; any other code utf8mb4.
QString charsetForCode(int CharsetCode);

// A character that a character set cannot hold, and where it stands in the text.
struct Unencodable {
    qsizetype position = -1;  // index of the character in the text (UTF-16 units)
    char32_t character = 0;   // a lone surrogate stands as itself
};

// Converts between QString and the bytes of one MySQL character set.
//
// utf8mb4 uses Qt's own UTF-8 code; utf8 and utf8mb3 too, without the characters beyond the
// Basic Multilingual Plane, which they cannot hold. Other character sets go through
// QStringConverter under the encoding name Qt (ICU) knows them by (MySQL's latin1 is
// windows-1252, cp866 is IBM866, koi8r is KOI8-R, ...). When Qt knows no such encoding the
// text is sent and read as UTF-8: the server then sees UTF-8 bytes under another character
// set name, which garbles non-ASCII text but never loses the statement.
//
// Encoding never substitutes: a text holding a character the set cannot represent (or a lone
// surrogate, which no set can) gives no bytes, and says which character and where.
//
// The converters are stateless, so one codec may convert any number of separate pieces.
class TextCodec {
public:
    explicit TextCodec(const QString &mysqlCharset = QStringLiteral("utf8mb4"));
    TextCodec(TextCodec &&) noexcept = default;
    TextCodec &operator=(TextCodec &&) noexcept = default;

    std::optional<QByteArray> encode(QStringView text, Unencodable *where = nullptr) const;
    // The same bytes appended to `out` (nothing appended, and false, when the text cannot be
    // encoded): no buffer of its own per text.
    bool encodeAppend(QStringView text, QByteArray &out, Unencodable *where = nullptr) const;
    QString decode(QByteArrayView bytes) const;

    const QString &charset() const { return m_charset; }
    bool isUtf8() const { return m_utf8; }
    // A set other than UTF-8 in which a character may take more than one byte (sjis, gbk, big5,
    // euckr, ...): its escaping reads such characters, so bytes of another set must not be
    // escaped as if they were its own.
    bool isMultiByte() const;

    // The Qt/ICU encoding name used for a MySQL character set; empty for UTF-8 or unknown.
    static QByteArray encodingName(const QString &mysqlCharset);

private:
    QString m_charset;
    bool m_utf8 = true;
    bool m_bmpOnly = false;  // utf8 / utf8mb3: at most three bytes a character
    // QStringEncoder/Decoder convert through non-const calls; they are stateless here.
    mutable QStringEncoder m_encoder;
    mutable QStringEncoder m_utf8Encoder{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    mutable QStringDecoder m_decoder;
};

// The message for text that cannot be sent in `charset`: names the character (as itself and
// as U+XXXX, so that an invisible one is seen too) and `place`, where it stands.
QString unencodableText(const QString &charset, char32_t character, const QString &place);
// `place` for a statement: line and column (from 1) of the character in `text`.
QString unencodableInStatement(QStringView text, qsizetype position);
// `place` for a value: the column's name and the row's number (from 1).
QString unencodableInValue(const QString &column, qint64 row);

} // namespace halvora
