#pragma once
// Readers of the files the import wizard takes, record by record, from a device read in
// chunks: a file of any size costs the memory of one chunk and one record.
//
// CSV: a delimiter and a quote character; a quoted field may hold the delimiter, line breaks
// (kept as they stand, CR LF included) and the quote written twice. Records may differ in
// their number of fields. A byte-order mark at the start is skipped. The last record needs no
// line end.
// An unquoted \N is NULL (a null QString in the record; a quoted "\N" is the text), as the
// program's own CSV and tab-text exports write NULL; every other field is a non-null text.
// Fixed width: each line cut at given column positions (characters, not bytes or UTF-16
// units); the pieces trimmed of trailing blanks.

#include "platform/TextEncoding.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

namespace halvora {

// Characters decoded from a device in chunks.
class ChunkedText {
public:
    ChunkedText(QIODevice &device, TextEncoding encoding);
    // The next character; false at the end of the device.
    bool get(QChar &c)
    {
        if (m_pos == m_buffer.size() && !fill())
            return false;
        c = m_buffer.at(m_pos++);
        return true;
    }
    bool peek(QChar &c)
    {
        if (m_pos == m_buffer.size() && !fill())
            return false;
        c = m_buffer.at(m_pos);
        return true;
    }
    // Appends the characters from here up to the first of the stops or the end of the decoded
    // chunk, and moves past them: a run of plain characters at once instead of one by one.
    void appendUntil(QString &out, QChar a, QChar b, QChar c, QChar d)
    {
        const QChar *from = m_buffer.constData() + m_pos, *end = m_buffer.constData() + m_buffer.size();
        const QChar *to = from;
        while (to != end && *to != a && *to != b && *to != c && *to != d)
            ++to;
        if (to != from) {
            out.append(from, to - from);
            m_pos += to - from;
        }
    }
    // A read failure or bytes the encoding rejects.
    QString error() const { return m_error; }

private:
    bool fill();
    QIODevice &m_device;
    QStringDecoder m_decoder;
    // Both buffers keep their capacity from chunk to chunk: a fresh allocation per chunk
    // lands every chunk in newly mapped pages.
    QByteArray m_bytes;
    QString m_buffer;
    qsizetype m_pos = 0;
    bool m_first = true;
    QString m_error;
};

struct CsvFormat {
    QChar delimiter = QLatin1Char(',');
    QChar quote = QLatin1Char('"');
    TextEncoding encoding = TextEncoding::Utf8;
};

class CsvReader {
public:
    CsvReader(QIODevice &device, const CsvFormat &format);
    // The next record and the line it starts on (from 1); false at the end or on an error.
    // A quoted field that the end of the file leaves open is an error naming the line it
    // opens on: the rest of the file would otherwise run into that one field.
    bool next(QStringList &fields, qint64 *line = nullptr);
    QString error() const { return m_error.isEmpty() ? m_text.error() : m_error; }

private:
    ChunkedText m_text;
    CsvFormat m_format;
    qint64 m_line = 1;
    QString m_error;
};

class FixedWidthReader {
public:
    // starts: the first character of each field, ascending; the last field runs to the line end.
    FixedWidthReader(QIODevice &device, const QList<int> &starts, TextEncoding encoding);
    bool next(QStringList &fields, qint64 *line = nullptr);
    QString error() const { return m_text.error(); }
    // Cuts one line (pure, for the preview too).
    static QStringList cut(const QString &line, const QList<int> &starts);

private:
    ChunkedText m_text;
    QList<int> m_starts;
    qint64 m_line = 0;
};

} // namespace halvora
