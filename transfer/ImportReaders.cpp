#include "transfer/ImportReaders.h"

#include "platform/FileFailure.h"

namespace halvora {

using namespace Qt::StringLiterals;

namespace {
constexpr qint64 kChunk = 64 * 1024;

// A field as read: an unquoted \N is NULL (a null QString), anything else text (never null).
QString fieldValue(const QString &text, bool wasQuoted)
{
    if (!wasQuoted && text == u"\\N")
        return QString();
    return text.isNull() ? u""_s : text;
}
} // namespace

ChunkedText::ChunkedText(QIODevice &device, TextEncoding encoding)
    : m_device(device), m_decoder(encodingName(encoding).constData())
{
}

bool ChunkedText::fill()
{
    m_buffer.resize(0);
    m_pos = 0;
    while (m_buffer.isEmpty()) {
        if (!m_error.isEmpty())
            return false;
        m_bytes.resize(kChunk);
        const qint64 got = m_device.read(m_bytes.data(), kChunk);
        if (got <= 0)
            return false;
        m_bytes.resize(got);
        m_buffer.resize(m_decoder.requiredSpace(got));
        QChar *const end = m_decoder.appendToBuffer(m_buffer.data(), m_bytes);
        m_buffer.resize(end - m_buffer.constData());
        if (m_decoder.hasError()) {
            m_error = fileReasonText("BadEncoding", u"The file holds bytes that are not valid in the chosen encoding."_s);
            m_buffer.resize(0);
            return false;
        }
        if (m_first && !m_buffer.isEmpty()) {
            m_first = false;
            if (m_buffer.front() == QChar(0xFEFF))
                m_buffer.remove(0, 1);
        }
    }
    return true;
}

CsvReader::CsvReader(QIODevice &device, const CsvFormat &format) : m_text(device, format.encoding), m_format(format) {}

bool CsvReader::next(QStringList &fields, qint64 *line)
{
    fields.clear();
    if (!m_error.isEmpty())
        return false;  // the file cannot be read past a quote error
    QChar c;
    // Blank lines between records are skipped.
    while (m_text.peek(c) && (c == u'\n' || c == u'\r')) {
        m_text.get(c);
        if (c == u'\r' && m_text.peek(c) && c == u'\n')
            m_text.get(c);
        ++m_line;
    }
    if (!m_text.peek(c))
        return false;
    if (line)
        *line = m_line;
    QString field;
    bool quoted = false;    // inside quotes
    bool wasQuoted = false; // the field began with a quote
    bool endOfRecord = false;
    qint64 quoteLine = 0;   // where the open quote stands
    while (!endOfRecord) {
        // Plain characters go in as runs; every character that means something comes below.
        if (quoted)
            m_text.appendUntil(field, m_format.quote, u'\n', u'\r', m_format.quote);
        else
            m_text.appendUntil(field, m_format.delimiter, m_format.quote, u'\n', u'\r');
        if (!m_text.get(c)) {
            if (quoted && m_text.error().isEmpty()) {
                m_error = fileReasonText("UnterminatedQuote", u"The quoted field that begins on line %1 has no closing quote: the rest of the file would run into it."_s)
                              .arg(quoteLine);
                return false;
            }
            fields << fieldValue(field, wasQuoted);
            break;
        }
        if (quoted) {
            if (c == m_format.quote) {
                QChar n;
                if (m_text.peek(n) && n == m_format.quote) {
                    m_text.get(n);
                    field += c;
                } else {
                    quoted = false;
                    // Only a delimiter or the end of the line may follow a closing quote:
                    // anything else means a quote is missing or stray, and the records after
                    // it would run into one field.
                    if (m_text.peek(n) && n != m_format.delimiter && n != u'\n' && n != u'\r') {
                        m_error = fileReasonText("TextAfterQuote", u"The quoted field that begins on line %1 is closed on line %2 by a quote with other text after it: a quote is missing or stray."_s)
                                      .arg(quoteLine)
                                      .arg(m_line);
                        return false;
                    }
                }
            } else {
                // Line breaks inside quotes belong to the value, as they stand.
                field += c;
                QChar n;
                if (c == u'\n' || (c == u'\r' && !(m_text.peek(n) && n == u'\n')))
                    ++m_line;
            }
            continue;
        }
        if (c == m_format.delimiter) {
            fields << fieldValue(field, wasQuoted);
            field.clear();
            wasQuoted = false;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && m_text.peek(c) && c == u'\n')
                m_text.get(c);
            ++m_line;
            fields << fieldValue(field, wasQuoted);
            endOfRecord = true;
        } else if (c == m_format.quote && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
            quoteLine = m_line;
        } else {
            field += c;
        }
    }
    return m_text.error().isEmpty();
}

FixedWidthReader::FixedWidthReader(QIODevice &device, const QList<int> &starts, TextEncoding encoding)
    : m_text(device, encoding), m_starts(starts)
{
}

QStringList FixedWidthReader::cut(const QString &line, const QList<int> &starts)
{
    // Positions count characters (code points): a character outside the Basic Multilingual
    // Plane is one position, not two UTF-16 units.
    QList<qsizetype> unitOf;  // the UTF-16 index of each character, and the end
    unitOf.reserve(line.size() + 1);
    for (qsizetype u = 0; u < line.size(); ++u) {
        unitOf << u;
        if (line.at(u).isHighSurrogate() && u + 1 < line.size() && line.at(u + 1).isLowSurrogate())
            ++u;
    }
    const qsizetype chars = unitOf.size();
    unitOf << line.size();
    QStringList out;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qsizetype from = std::min<qsizetype>(starts[i], chars);
        const qsizetype to = std::max(from, i + 1 < starts.size() ? std::min<qsizetype>(starts[i + 1], chars) : chars);
        QString piece = line.mid(unitOf[from], unitOf[to] - unitOf[from]);
        qsizetype end = piece.size();
        while (end > 0 && piece.at(end - 1).isSpace())
            --end;
        piece.truncate(end);
        out << (piece.isNull() ? u""_s : piece);
    }
    return out;
}

bool FixedWidthReader::next(QStringList &fields, qint64 *line)
{
    QString text;
    QChar c;
    bool any = false;
    while (m_text.get(c)) {
        any = true;
        if (c == u'\n')
            break;
        if (c == u'\r') {
            if (m_text.peek(c) && c == u'\n')
                m_text.get(c);
            break;
        }
        text += c;
    }
    if (!any)
        return false;
    ++m_line;
    if (line)
        *line = m_line;
    fields = cut(text, m_starts);
    return m_text.error().isEmpty();
}

} // namespace halvora
