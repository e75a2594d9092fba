/*
 * Turns a query result into a document in one of several text or binary formats, or into a file on
 * disk. writeExport() picks a writer, which walks the rows and columns of an ExportSource,
 * converts each cell and appends it to a Sink that passes large blocks to the device. Numbers
 * reach SYLK and DIF as numbers only after exactDouble() confirms that a double holds them
 * exactly. Failures travel as a false return with a text set by failWith(). exportToFile() wraps
 * this so that the target is replaced only after the whole document was written; Excel goes
 * through writeXlsx() and a temporary file instead.
 */
#include "sql/writers/DataWriters.h"

#include "platform/FileFailure.h"

#include "platform/mysql/Session.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <mysql.h>

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace halvora {

namespace {

// Buffered writes to a device: one write call per 256 KB.
class Sink {
public:
    // The reserve goes 4096 bytes past the flush threshold, so appends that run a little over 256
    // KB before the next size check still fit without a reallocation.
    explicit Sink(QIODevice &device) : m_device(device) { m_buffer.reserve(kChunk + 4096); }
    // For appends that skip the size check: row loops build a row here and call maybeFlush() once
    // after it. The reference stays valid across flushes, because flush() empties this same array
    // instead of replacing it.
    QByteArray &buffer() { return m_buffer; }
    void put(QByteArrayView bytes)
    {
        m_buffer.append(bytes);
        if (m_buffer.size() >= kChunk)
            flush();
    }
    void put(char c)
    {
        m_buffer.append(c);
        if (m_buffer.size() >= kChunk)
            flush();
    }
    // After an append to buffer() directly.
    void maybeFlush()
    {
        if (m_buffer.size() >= kChunk)
            flush();
    }
    // Returns false from the first failed write onwards. Callers in the middle of a document
    // ignore the result, since the failure is remembered and finish() reports it at the end.
    bool flush()
    {
        // After a failure nothing more is written, but the buffer is still emptied below, so a
        // long export does not pile up in memory.
        if (m_ok && !m_buffer.isEmpty()) {
            // A short count is a failure too, not just the -1 that write() returns on error.
            if (m_device.write(m_buffer) != m_buffer.size())
                m_ok = false;
        }
        m_buffer.resize(0); // keeps the capacity: clear() would free it
        return m_ok;
    }
    bool ok() const { return m_ok; }

private:
    static constexpr qsizetype kChunk = 256 * 1024;
    // Not owned; the device must be open for writing and outlive the sink.
    QIODevice &m_device;
    QByteArray m_buffer;
    // Once false it stays false: a later successful write could not repair the gap in the output.
    bool m_ok = true;
};

// Takes zero-based indexes and shows them from one: i = 0, c = 2 reads "row 1, column 3". The
// caption is substituted last, so a "%1" inside a column name is not taken for a placeholder.
QString cellName(const ExportSource &s, int i, int c)
{
    return fileReasonText("CellName", QStringLiteral("row %1, column %2 (%3)")).arg(i + 1).arg(c + 1).arg(s.caption(c));
}


// The last step of the writers. It sends what is left in the buffer and turns any write failure of
// the whole run, including earlier ones, into the device's error text. Without it the tail of the
// document, up to 256 KB, would be lost.
bool finish(Sink &sink, QIODevice &out, QString *error)
{
    if (!sink.flush())
        return failWith(error, fileDeviceText(out));
    return true;
}

// Bit is left out on purpose of alignment only: writers that want bit columns on the right add
// that test themselves, while SYLK, DIF and LaTeX treat bits as text.
bool isNumberKind(CellKind k) { return k == CellKind::Integer || k == CellKind::Decimal || k == CellKind::Float; }

// A lone CR counts as well as LF, so all three line-end styles are caught.
bool hasLineBreak(QByteArrayView v) { return v.contains('\n') || v.contains('\r'); }

// Code points of UTF-8 text.
qsizetype utf8Length(QByteArrayView v)
{
    // Counts the bytes that start a character and skips continuation bytes, which have the form
    // 10xxxxxx. "é" is C3 A9: C3 counts, A9 does not, so the length is 1.
    qsizetype n = 0;
    for (char ch : v)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++n;
    return n;
}

// ---- HTML -------------------------------------------------------------------------------

bool writeHtml(const ExportSource &s, const ExportOptions &o, QIODevice &out, QString *error)
{
    // Text passes through XML escaping, which also suits HTML. Captions are appended straight to
    // the buffer, and the put() after each one does the size check.
    Sink sink(out);
    sink.put("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
    sink.put(xmlEscaped(o.title.toUtf8()));
    sink.put("</title>\n<style>td,th{font-family:tahoma,sans-serif;font-size:9pt;vertical-align:top}"
             "th{background:#d4d0c8}</style>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" "
             "cellpadding=\"2\">\n");
    const int cols = s.columnCount();
    // Alignment is worked out once per column, so the row loop does not have to classify the field
    // again for each cell.
    std::vector<bool> right(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c)
        right[size_t(c)] = isNumberKind(cellKind(s.field(c))) || cellKind(s.field(c)) == CellKind::Bit;
    if (o.header) {
        sink.put("<tr>");
        for (int c = 0; c < cols; ++c) {
            sink.put("<th>");
            appendXmlEscaped(sink.buffer(), s.caption(c).toUtf8());
            sink.put("</th>");
        }
        sink.put("</tr>\n");
    }
    const int rows = s.rowCount();
    for (int i = 0; i < rows; ++i) {
        QByteArray &b = sink.buffer();
        b.append("<tr>");
        for (int c = 0; c < cols; ++c) {
            b.append(right[size_t(c)] ? "<td align=\"right\">" : "<td>");
            // NULL and the empty string both come out as an empty cell here.
            if (!s.isNull(i, c))
                appendXmlEscaped(b, s.utf8(i, c));
            b.append("</td>");
        }
        b.append("</tr>\n");
        sink.maybeFlush();
    }
    sink.put("</table>\n</body>\n</html>\n");
    return finish(sink, out, error);
}

// ---- XML --------------------------------------------------------------------------------

bool writeXml(const ExportSource &s, const ExportOptions &, QIODevice &out, QString *error)
{
    // Produces one RECORD per row with one FIELD per column. Column names are stored in an
    // attribute, not as element names, so names with spaces or leading digits need only escaping.
    Sink sink(out);
    sink.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATA>\n");
    const int cols = s.columnCount();
    std::vector<QByteArray> names(static_cast<size_t>(cols));
    // Escaped once with quotes on, because the names go inside a double-quoted attribute; a plain
    // quote would end it early.
    for (int c = 0; c < cols; ++c)
        names[size_t(c)] = xmlEscaped(s.caption(c).toUtf8(), true);
    const int rows = s.rowCount();
    for (int i = 0; i < rows; ++i) {
        QByteArray &b = sink.buffer();
        // ROWNUM counts from 0.
        b.append("<RECORD ROWNUM=\"").append(QByteArray::number(i)).append("\">");
        for (int c = 0; c < cols; ++c) {
            b.append("<FIELD NAME=\"").append(names[size_t(c)]);
            // The NULL attribute on a self-closed element keeps NULL apart from an empty string,
            // which becomes a FIELD with nothing between its tags.
            if (s.isNull(i, c)) {
                b.append("\" NULL=\"1\"/>");
                continue;
            }
            b.append("\">");
            appendXmlEscaped(b, s.utf8(i, c));
            b.append("</FIELD>");
        }
        b.append("</RECORD>\n");
        sink.maybeFlush();
    }
    sink.put("</DATA>\n");
    return finish(sink, out, error);
}

// ---- delimited text ---------------------------------------------------------------------

// CSV (comma) and tab text: a value holding the separator, a quote or a line break is
// quoted, its quotes doubled. Lines end with CR LF. In files NULL is the server's own \N,
// unquoted, and a text \N is quoted, so that the import reads both back apart (the
// clipboard, pasted into other programs, gets an empty field for NULL).
bool writeDelimited(const ExportSource &s, const ExportOptions &o, QIODevice &out, QString *error, char sep,
                    bool nullMark)
{
    Sink sink(out);
    // Writes one value, quoted only where needed. With a comma separator, a"b becomes "a""b",
    // while ab stays as it is. Both captions and cells go through it.
    const auto field = [&](QByteArrayView v) {
        // Spaces at either end force quotes for the comma format only, as some readers trim
        // unquoted fields. The \N test applies only when \N stands for NULL in this output.
        const bool quote = v.contains(sep) || v.contains('"') || hasLineBreak(v) ||
                           (sep == ',' && !v.isEmpty() && (v.front() == ' ' || v.back() == ' ')) ||
                           (nullMark && v == "\\N");
        if (!quote) {
            sink.buffer().append(v);
            return;
        }
        QByteArray &b = sink.buffer();
        b.append('"');
        for (char ch : v) {
            if (ch == '"')
                b.append('"');
            b.append(ch);
        }
        b.append('"');
    };
    const int cols = s.columnCount();
    if (o.header) {
        for (int c = 0; c < cols; ++c) {
            if (c)
                sink.put(sep);
            field(s.caption(c).toUtf8());
        }
        sink.put("\r\n");
    }
    const int rows = s.rowCount();
    for (int i = 0; i < rows; ++i) {
        for (int c = 0; c < cols; ++c) {
            if (c)
                sink.buffer().append(sep);
            // The NULL mark bypasses field(), which would otherwise quote it and turn it into the
            // text \N. Without nullMark nothing is written between the separators.
            if (!s.isNull(i, c))
                field(s.utf8(i, c));
            else if (nullMark)
                sink.buffer().append("\\N");
        }
        sink.buffer().append("\r\n");
        sink.maybeFlush();
    }
    return finish(sink, out, error);
}

// ---- fixed-width text -------------------------------------------------------------------

// Columns as wide as their caption and their declared width (at most 255 characters); a
// longer value widens its line rather than being cut. Numbers right-aligned. A line break or
// tab in a value or a caption would break the layout: the export fails naming the cell.
bool writeFixedText(const ExportSource &s, const ExportOptions &o, QIODevice &out, QString *error)
{
    // Widths are fixed before the first row from the column definitions, not from the data, so one
    // pass is enough.
    Sink sink(out);
    const int cols = s.columnCount();
    std::vector<qsizetype> width(static_cast<size_t>(cols));
    std::vector<bool> right(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) {
        const Field &f = s.field(c);
        const CellKind k = cellKind(f);
        // A text column's length is taken as bytes at four per character: a length of 80 gives 20
        // columns.
        qsizetype w = k == CellKind::Text ? qsizetype(f.length / 4) : qsizetype(f.length);
        // Two characters per byte, the room that hexadecimal digits take.
        if (k == CellKind::Bytes)
            w = qsizetype(f.length) * 2;
        // The limit applies to the declared width only; the caption is compared afterwards, so a
        // caption longer than 255 still gets its full width. A length of 0 gives 1.
        w = qBound(qsizetype(1), w, qsizetype(255));
        width[size_t(c)] = qMax(w, s.caption(c).size());
        right[size_t(c)] = isNumberKind(k) || k == CellKind::Bit;
    }
    // Appends one value with its padding and the single space that separates columns. Since it
    // does not check the buffer size, the caller does that after the row.
    const auto cell = [&](QByteArrayView v, int c) {
        QByteArray &b = sink.buffer();
        // Padding is counted in code points, not bytes, so accented or Asian text does not shift
        // the columns after it. A value wider than the column gets no padding, not a negative
        // count.
        const qsizetype pad = qMax<qsizetype>(0, width[size_t(c)] - utf8Length(v));
        if (c)
            b.append(' ');
        if (right[size_t(c)])
            b.append(QByteArray(pad, ' '));
        b.append(v);
        // The last column gets no trailing spaces when it is left-aligned.
        if (!right[size_t(c)] && c + 1 < cols)
            b.append(QByteArray(pad, ' '));
    };
    if (o.header) {
        for (int c = 0; c < cols; ++c) {
            const QByteArray caption = s.caption(c).toUtf8();
            if (hasLineBreak(caption) || caption.contains('\t'))
                return failWith(error, fileReasonText("TextBreakInName", QStringLiteral("Fixed-width text cannot hold the line break or tab in the name of column %1."))
                                           .arg(c + 1));
            cell(caption, c);
        }
        sink.put('\n');
        for (int c = 0; c < cols; ++c) {
            if (c)
                sink.put(' ');
            sink.put(QByteArray(width[size_t(c)], '-'));
        }
        sink.put('\n');
    }
    const int rows = s.rowCount();
    for (int i = 0; i < rows; ++i) {
        for (int c = 0; c < cols; ++c) {
            const QByteArray v = s.isNull(i, c) ? QByteArray() : s.utf8(i, c);
            // Found while rows are being written, so earlier rows may already be on the device.
            // exportToFile() discards them; a caller with its own device must do the same.
            if (hasLineBreak(v) || v.contains('\t'))
                return failWith(error, fileReasonText("TextBreakInCell", QStringLiteral("Fixed-width text cannot hold a line break or tab inside a cell: %1."))
                                           .arg(cellName(s, i, c)));
            cell(v, c);
        }
        sink.buffer().append('\n');
        sink.maybeFlush();
    }
    return finish(sink, out, error);
}

// ---- SYLK -------------------------------------------------------------------------------

bool writeSylk(const ExportSource &s, const ExportOptions &o, QIODevice &out, QString *error)
{
    // Cells are separate records that carry their own one-based row (Y) and column (X), so a cell
    // can be left out without moving the others.
    Sink sink(out);
    sink.put("ID;PHALVORA;N;E\r\n");
    const int cols = s.columnCount();
    // The row number in the output, shared with the text lambda by reference. With a header the
    // captions take row 1 and the data starts at row 2.
    int y = 1;
    const auto text = [&](QByteArrayView v, int x) {
        QByteArray &b = sink.buffer();
        b.append("C;Y").append(QByteArray::number(y)).append(";X").append(QByteArray::number(x)).append(";K\"");
        for (char ch : v) {
            if (ch == ';')
                b.append(';');  // a semicolon is written twice
            b.append(ch);
        }
        b.append("\"\r\n");
    };
    if (o.header) {
        for (int c = 0; c < cols; ++c) {
            const QByteArray caption = s.caption(c).toUtf8();
            if (hasLineBreak(caption))
                return failWith(error, fileReasonText("SylkBreakInName", QStringLiteral("SYLK cannot hold the line break in the name of column %1.")).arg(c + 1));
            text(caption, c + 1);
        }
        ++y;
    }
    const int rows = s.rowCount();
    for (int i = 0; i < rows; ++i, ++y) {
        for (int c = 0; c < cols; ++c) {
            // No record at all for NULL, which leaves the cell blank. An empty string still gets a
            // record, holding "".
            if (s.isNull(i, c))
                continue;
            const QByteArray v = s.utf8(i, c);
            // A number goes out unquoted only if a double holds it exactly. A longer one, such as
            // 9007199254740993, is written as text so that a spreadsheet does not round it.
            if (isNumberKind(cellKind(s.field(c))) && exactDouble(v)) {
                QByteArray &b = sink.buffer();
                b.append("C;Y").append(QByteArray::number(y)).append(";X").append(QByteArray::number(c + 1));
                b.append(";K").append(v).append("\r\n");
                continue;
            }
            if (hasLineBreak(v))
                return failWith(error, fileReasonText("SylkBreakInCell", QStringLiteral("SYLK cannot hold a line break inside a cell: %1.")).arg(cellName(s, i, c)));
            text(v, c + 1);
        }
        sink.maybeFlush();
    }
    sink.put("E\r\n");
    return finish(sink, out, error);
}

// ---- DIF --------------------------------------------------------------------------------

bool writeDif(const ExportSource &s, const ExportOptions &o, QIODevice &out, QString *error)
{
    // The header items announce the size of the table, then each row is a BOT mark followed by one
    // value per column, and EOD closes the data. Values have no coordinates, so their order and
    // count decide where they land.
    Sink sink(out);
    const int cols = s.columnCount(), rows = s.rowCount();
    // Each header item is three lines: the topic, "0," with the number, and an empty string.
    const auto header = [&](const char *topic, qint64 number) {
        sink.put(topic);
        sink.put("\r\n0,");
        sink.put(QByteArray::number(number));
        sink.put("\r\n\"\"\r\n");
    };
    header("TABLE", 1);
    header("VECTORS", cols);
    // Must equal the number of BOT marks written below, so the caption row counts as one when
    // present.
    header("TUPLES", rows + (o.header ? 1 : 0));
    header("DATA", 0);
    const auto string = [&](QByteArrayView v) {
        QByteArray &b = sink.buffer();
        b.append("1,0\r\n\"");
        for (char ch : v) {
            if (ch == '"')
                b.append('"');
            b.append(ch);
        }
        b.append("\"\r\n");
    };
    if (o.header) {
        sink.put("-1,0\r\nBOT\r\n");
        for (int c = 0; c < cols; ++c) {
            const QByteArray caption = s.caption(c).toUtf8();
            if (hasLineBreak(caption))
                return failWith(error, fileReasonText("DifBreakInName", QStringLiteral("DIF cannot hold the line break in the name of column %1.")).arg(c + 1));
            string(caption);
        }
    }
    for (int i = 0; i < rows; ++i) {
        sink.buffer().append("-1,0\r\nBOT\r\n");
        for (int c = 0; c < cols; ++c) {
            // Unlike in SYLK, NULL needs a placeholder: leaving it out would shift the rest of the
            // row one column to the left.
            if (s.isNull(i, c)) {
                string({});
                continue;
            }
            const QByteArray v = s.utf8(i, c);
            // The same exactness test as in SYLK: numbers that a double would round are kept as
            // strings.
            if (isNumberKind(cellKind(s.field(c))) && exactDouble(v)) {
                sink.buffer().append("0,").append(v).append("\r\nV\r\n");
                continue;
            }
            if (hasLineBreak(v))
                return failWith(error, fileReasonText("DifBreakInCell", QStringLiteral("DIF cannot hold a line break inside a cell: %1.")).arg(cellName(s, i, c)));
            string(v);
        }
        sink.maybeFlush();
    }
    sink.put("-1,0\r\nEOD\r\n");
    return finish(sink, out, error);
}

// ---- LaTeX ------------------------------------------------------------------------------

void appendLatex(QByteArray &b, QByteArrayView v)
{
    const bool lines = hasLineBreak(v);
    if (lines)
        b.append("\\shortstack[l]{");
    for (qsizetype k = 0; k < v.size(); ++k) {
        const char ch = v[k];
        switch (ch) {
        // The empty braces end the command name; without them a letter that follows would become
        // part of it and a space would be swallowed.
        case '\\': b.append("\\textbackslash{}"); break;
        case '~': b.append("\\textasciitilde{}"); break;
        case '^': b.append("\\textasciicircum{}"); break;
        case '&': case '%': case '$': case '#': case '_': case '{': case '}':
            b.append('\\').append(ch);
            break;
        case '\r':
            // Skips the LF of a CR LF pair, so the pair gives one line break and not two.
            if (k + 1 < v.size() && v[k + 1] == '\n')
                ++k;
            b.append("\\\\");
            break;
        case '\n': b.append("\\\\"); break;
        default: b.append(ch);
        }
    }
    if (lines)
        b.append('}');
}

// Writes a tabular environment only, without a preamble, ready to be included in a document. NULL
// becomes an empty cell.
bool writeLatex(const ExportSource &s, const ExportOptions &o, QIODevice &out, QString *error)
{
    Sink sink(out);
    const int cols = s.columnCount();
    // One letter per column with rules between them: a number followed by a text column gives
    // |r|l|.
    QByteArray spec = "|";
    for (int c = 0; c < cols; ++c)
        spec += (isNumberKind(cellKind(s.field(c))) ? "r|" : "l|");
    sink.put("\\begin{tabular}{");
    sink.put(spec);
    sink.put("}\n\\hline\n");
    // Builds a table row from any callable that returns the text of a column, so captions and data
    // share the separators and the escaping.
    const auto line = [&](auto value) {
        QByteArray &b = sink.buffer();
        for (int c = 0; c < cols; ++c) {
            if (c)
                b.append(" & ");
            appendLatex(b, value(c));
        }
        b.append(" \\\\\n");
    };
    if (o.header) {
        line([&](int c) { return s.caption(c).toUtf8(); });
        sink.put("\\hline\n");
    }
    const int rows = s.rowCount();
    for (int i = 0; i < rows; ++i) {
        line([&](int c) { return s.isNull(i, c) ? QByteArray() : s.utf8(i, c); });
        sink.maybeFlush();
    }
    sink.put("\\hline\n\\end{tabular}\n");
    return finish(sink, out, error);
}

// ---- SQL INSERT -------------------------------------------------------------------------

// A string literal in the server's default mode (backslash escapes, as a dump writes them).
void appendSqlString(QByteArray &b, QByteArrayView v)
{
    b.append('\'');
    // Working byte by byte is correct for UTF-8, since the bytes of a multi-byte character are all
    // 0x80 or above and cannot match a case here.
    for (char ch : v) {
        switch (ch) {
        case 0: b.append("\\0"); break;
        case '\n': b.append("\\n"); break;
        case '\r': b.append("\\r"); break;
        case '\\': b.append("\\\\"); break;
        case '\'': b.append("\\'"); break;
        case 0x1a: b.append("\\Z"); break;
        default: b.append(ch);
        }
    }
    b.append('\'');
}

// Writes eight digits per byte, the highest bit first: the byte 0x05 gives b'00000101'. Leading
// zeros are kept and do not change the value.
QByteArray bitLiteral(QByteArrayView bytes)
{
    QByteArray out = "b'";
    for (char ch : bytes)
        for (int bit = 7; bit >= 0; --bit)
            out.append(((static_cast<unsigned char>(ch) >> bit) & 1) ? '1' : '0');
    out.append('\'');
    return out;
}

// Writes one complete INSERT statement per row. The part up to the opening parenthesis of the
// values is the same for the whole export and is built once.
bool writeSqlInsert(const ExportSource &s, const ExportOptions &o, QIODevice &out, QString *error)
{
    Sink sink(out);
    const int cols = s.columnCount();
    QByteArray head = "INSERT INTO ";
    // Without a table name the statement still parses: "table" is a reserved word, but as a quoted
    // identifier it is accepted.
    head += Session::quoteIdentifier(o.tableName.isEmpty() ? QStringLiteral("table") : o.tableName).toUtf8();
    head += " (";
    for (int c = 0; c < cols; ++c) {
        if (c)
            head += ',';
        head += Session::quoteIdentifier(s.caption(c)).toUtf8();
    }
    head += ") VALUES (";
    std::vector<CellKind> kinds(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c)
        kinds[size_t(c)] = cellKind(s.field(c));
    const int rows = s.rowCount();
    for (int i = 0; i < rows; ++i) {
        QByteArray &b = sink.buffer();
        b.append(head);
        // Two index systems meet here: i and c count exported rows and columns, while cellNull()
        // and cellRaw() take positions in the underlying result. utf8() takes the exported ones;
        // mixing them up would write the wrong cell.
        const int r = s.sourceRow(i);
        for (int c = 0; c < cols; ++c) {
            if (c)
                b.append(',');
            const int col = s.column(c);
            if (s.cellNull(r, col)) {
                b.append("NULL");
                continue;
            }
            const QByteArrayView raw = s.cellRaw(r, col);
            // Number kinds are copied as the server sent them, so no digit is lost to a
            // conversion. Bytes and bits use their own literal forms, and the remaining kinds
            // become quoted strings.
            switch (kinds[size_t(c)]) {
            case CellKind::Integer:
            case CellKind::Decimal:
            case CellKind::Float:
                b.append(raw);
                break;
            case CellKind::Bytes:
                b.append("X'").append(hexDigits(raw)).append('\'');
                break;
            case CellKind::Bit:
                b.append(bitLiteral(raw));
                break;
            default:
                appendSqlString(b, s.utf8(i, c));
            }
        }
        b.append(");\n");
        sink.maybeFlush();
    }
    return finish(sink, out, error);
}

// ---- RTF --------------------------------------------------------------------------------

void appendRtf(QByteArray &b, const QString &text)
{
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t u = text[k].unicode();
        if (u == '\\' || u == '{' || u == '}') {
            b.append('\\').append(char(u));
        } else if (u == '\t') {
            b.append("\\tab ");
        } else if (u == '\r') {
            if (k + 1 < text.size() && text[k + 1] == QLatin1Char('\n'))
                ++k;
            b.append("\\line ");
        } else if (u == '\n') {
            b.append("\\line ");
        } else if (u < 0x80) {
            b.append(char(u));
        } else {
            // A UTF-16 unit as a signed 16-bit number, with "?" for readers that skip it.
            b.append("\\u").append(QByteArray::number(qint16(u))).append('?');
        }
    }
}

// Each table row repeats the full row definition, since RTF keeps no table-wide one. The
// definition is the same throughout and is built once.
bool writeRtf(const ExportSource &s, const ExportOptions &o, QIODevice &out, QString *error)
{
    Sink sink(out);
    sink.put("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Tahoma;}}\\uc1\\f0\\fs18\n");
    if (!o.title.isEmpty()) {
        sink.put("{\\b ");
        appendRtf(sink.buffer(), o.title);
        sink.put("}\\par\n");
    }
    const int cols = s.columnCount();
    QByteArray row = "\\trowd\\trgaph60";
    // \cellx takes the right edge of a cell measured from the left of the row, not its width, so x
    // adds up over the columns.
    int x = 0;
    for (int c = 0; c < cols; ++c) {
        const Field &f = s.field(c);
        const int chars = qBound(6, int(cellKind(f) == CellKind::Text ? f.length / 4 : f.length), 40);
        // In twips, 120 per character plus 120 of margin. A text column of length 40 gives 10
        // characters and 10 * 120 + 120 = 1320; a second one like it ends at 2640.
        x += qMax(chars, int(s.caption(c).size())) * 120 + 120;
        row += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" + QByteArray::number(x);
    }
    row += '\n';
    if (o.header) {
        sink.put(row);
        for (int c = 0; c < cols; ++c) {
            sink.put("\\intbl{\\b ");
            appendRtf(sink.buffer(), s.caption(c));
            sink.put("}\\cell ");
        }
        sink.put("\\row\n");
    }
    const int rows = s.rowCount();
    for (int i = 0; i < rows; ++i) {
        QByteArray &b = sink.buffer();
        b.append(row);
        for (int c = 0; c < cols; ++c) {
            b.append("\\intbl ");
            // An empty cell still needs its \cell, as their number must match the \cellx entries
            // in the row definition.
            if (!s.isNull(i, c))
                appendRtf(b, s.text(i, c));
            b.append("\\cell ");
        }
        b.append("\\row\n");
        sink.maybeFlush();
    }
    sink.put("}\n");
    return finish(sink, out, error);
}

// ---- DBF --------------------------------------------------------------------------------

// dBase III: a header with one descriptor per field, fixed-width records, 0x1A at the end.
// Field widths come from the longest value (a pass over the column before the file is
// written); a text longer than the format's 254 bytes fails the export. Text is written in
// the chosen encoding, whose code-page mark the header carries (CP949: 0x79, Latin-1 as
// Windows ANSI: 0x57; UTF-8 has no mark: 0); a character the encoding lacks fails the export.
bool writeDbf(const ExportSource &s, const ExportOptions &o, QIODevice &out, QString *error)
{
    // One encoder serves both passes. Its error state is checked after each value, and the first
    // failure ends the export.
    QStringEncoder encoder(encodingName(o.encoding).constData());
    // Fetches a cell in the file's encoding and returns false if a character does not fit. NULL
    // gives an empty array, and UTF-8 text skips the encoder because it already has the right
    // form.
    const auto encoded = [&](int i, int c, QByteArray *bytes) {
        *bytes = s.isNull(i, c) ? QByteArray() : s.utf8(i, c);
        if (o.encoding == TextEncoding::Utf8 || bytes->isEmpty())
            return true;
        *bytes = encoder.encode(QString::fromUtf8(*bytes));
        return !encoder.hasError();
    };
    const int cols = s.columnCount(), rows = s.rowCount();
    if (cols > 255)
        return failWith(error, fileReasonText("DbfTooManyColumns", QStringLiteral("DBF holds at most 255 columns.")));
    // The name is at most 10 bytes and unique; width counts bytes in the chosen encoding, and
    // decimals is used for type N only.
    struct Desc { QByteArray name; char type; int width; int decimals; };
    std::vector<Desc> desc(static_cast<size_t>(cols));
    QList<QByteArray> used;
    for (int c = 0; c < cols; ++c) {
        Desc &d = desc[size_t(c)];
        // Names: ASCII letters, digits and "_", at most 10, unique.
        QByteArray name;
        // Letters are made upper case and other characters become "_": "unit-price" gives
        // UNIT_PRICE. The cut at 10 characters is what makes duplicates likely.
        for (QChar ch : s.caption(c)) {
            if (name.size() == 10)
                break;
            const char16_t u = ch.unicode();
            name += (u < 0x80 && (ch.isLetterOrNumber() || u == '_')) ? char(QChar(u).toUpper().unicode()) : '_';
        }
        if (name.isEmpty())
            name = "F";
        QByteArray unique = name;
        // The counter replaces the end of the name to stay within 10 characters: a second
        // CUSTOMER_N becomes CUSTOMER_1. The loop goes on until the name is free, since a real
        // column may already have that one.
        for (int n = 1; used.contains(unique); ++n) {
            const QByteArray tail = QByteArray::number(n);
            unique = name.left(10 - tail.size()) + tail;
        }
        used << unique;
        d.name = unique;
        const CellKind k = cellKind(s.field(c));
        // Floats are stored as text (C), because their exponent form has no fixed number of
        // decimals. Date columns are recognised by the server's type, not by the cell kind.
        d.type = (k == CellKind::Integer || k == CellKind::Decimal) ? 'N' : (s.field(c).type == MYSQL_TYPE_DATE ? 'D' : 'C');
        d.decimals = 0;
        // Dates have the fixed form YYYYMMDD. Other columns start at 1, so a column with nothing
        // but NULL or empty values still has a valid width.
        d.width = d.type == 'D' ? 8 : 1;
    }
    for (int c = 0; c < cols; ++c) {
        Desc &d = desc[size_t(c)];
        if (d.type == 'D')
            continue;
        for (int i = 0; i < rows; ++i) {
            if (s.isNull(i, c))
                continue;
            QByteArray v;
            if (!encoded(i, c, &v))
                return failWith(error, fileReasonText("EncodingCannotHold", QStringLiteral("The chosen encoding cannot hold a character of %1.")).arg(cellName(s, i, c)));
            // The limit also keeps the width within the single byte the descriptor has for it.
            if (v.size() > 254)
                return failWith(error, fileReasonText("DbfValueTooLong", QStringLiteral("DBF cannot hold a value longer than 254 bytes: %1.")).arg(cellName(s, i, c)));
            // For type N both measures grow separately: -123.45 needs width 7 and 2 decimals.
            d.width = qMax(d.width, int(v.size()));
            if (d.type == 'N') {
                const qsizetype dot = v.indexOf('.');
                if (dot >= 0)
                    d.decimals = qMax(d.decimals, int(v.size() - dot - 1));
            }
        }
        // Decided after the whole column was measured. The width found stays right for the text
        // form, since the same characters are written.
        if (d.type == 'N' && d.width > 20)
            d.type = 'C';  // wider numbers than the type allows are kept as text
        if (d.type == 'N' && d.decimals > 15)
            d.type = 'C';
    }
    // The extra byte is the deletion mark that starts each record.
    int recordSize = 1;
    for (const Desc &d : desc)
        recordSize += d.width;
    // The 32-byte file header, 32 bytes per field and the closing CR. Readers find the first
    // record by this number, so it must match what is written below.
    const int headerSize = 32 + 32 * cols + 1;

    Sink sink(out);
    QByteArray h(32, '\0');
    h[0] = 0x03;
    const QDate today = QDate::currentDate();
    h[1] = char(today.year() - 1900);
    h[2] = char(today.month());
    h[3] = char(today.day());
    // Multi-byte numbers in the header are stored with the lowest byte first, whatever the
    // machine's own order.
    const auto le32 = [](QByteArray &b, int at, quint32 v) {
        for (int k = 0; k < 4; ++k)
            b[at + k] = char((v >> (8 * k)) & 0xFF);
    };
    const auto le16 = [](QByteArray &b, int at, quint16 v) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char(v >> 8);
    };
    le32(h, 4, quint32(rows));
    // With 10 columns the header size is 32 + 320 + 1 = 353, or 0x0161, stored as 61 01.
    le16(h, 8, quint16(headerSize));
    if (recordSize > 65535)
        return failWith(error, fileReasonText("DbfRowTooWide", QStringLiteral("The rows are too wide for DBF.")));
    le16(h, 10, quint16(recordSize));
    h[29] = char(o.encoding == TextEncoding::Cp949 ? 0x79 : o.encoding == TextEncoding::Latin1 ? 0x57 : 0);
    sink.put(h);
    for (const Desc &d : desc) {
        // Zero-filled, so a name of up to 10 bytes is followed by at least one NUL before the type
        // at offset 11.
        QByteArray f(32, '\0');
        std::memcpy(f.data(), d.name.constData(), size_t(d.name.size()));
        f[11] = d.type;
        f[16] = char(d.width);
        f[17] = char(d.type == 'N' ? d.decimals : 0);
        sink.put(f);
    }
    sink.put('\r');
    for (int i = 0; i < rows; ++i) {
        QByteArray &b = sink.buffer();
        // A space marks the record as not deleted.
        b.append(' ');
        for (int c = 0; c < cols; ++c) {
            const Desc &d = desc[size_t(c)];
            QByteArray v;
            encoded(i, c, &v);  // checked in the first pass
            if (d.type == 'D') {
                // 2024-03-05 becomes 20240305. A zero date such as 0000-00-00 is cleared and, like
                // NULL, written as eight spaces, the format's empty date.
                v.replace("-", "");
                if (v.startsWith("0000") || v.size() != 8)
                    v.clear();
            }
            // Not negative, because the first pass set the width to the longest value and dates
            // are either 8 bytes or empty. Numbers are padded on the left, the rest on the right,
            // so records keep their fixed size.
            const qsizetype pad = d.width - v.size();
            if (d.type == 'N')
                b.append(QByteArray(pad, ' ')).append(v);
            else
                b.append(v).append(QByteArray(pad, ' '));
        }
        sink.maybeFlush();
    }
    sink.put('\x1A');
    return finish(sink, out, error);
}

} // namespace

// ---- shared -----------------------------------------------------------------------------

void appendXmlEscaped(QByteArray &out, QByteArrayView v, bool quotes)
{
    static const char replacement[] = "\xEF\xBF\xBD";
    const auto *p = reinterpret_cast<const unsigned char *>(v.data());
    const auto *end = p + v.size();
    // Walks the bytes and moves p forward by at least one in each round, so the loop ends on
    // malformed input too. The quotes argument selects the stricter rules for attribute values.
    while (p < end) {
        const unsigned char ch = *p;
        if (ch < 0x80) {
            switch (ch) {
            case '<': out.append("&lt;"); break;
            case '>': out.append("&gt;"); break;
            case '&': out.append("&amp;"); break;
            case '"':
                if (quotes) out.append("&quot;"); else out.append('"');
                break;
            case '\'':
                if (quotes) out.append("&apos;"); else out.append('\'');
                break;
            // An XML parser turns a plain tab or line feed in an attribute into a space; as
            // character references they survive.
            case '\t': case '\n':
                if (quotes) out.append(ch == '\t' ? "&#9;" : "&#10;"); else out.append(char(ch));
                break;
            // Written as a reference in element text too, since parsers convert a plain CR to LF
            // when they read the document.
            case '\r': out.append("&#13;"); break;
            default:
                // The remaining control characters may not appear in XML 1.0, not even as
                // references, so they are replaced.
                if (ch < 0x20)
                    out.append(replacement);
                else
                    out.append(char(ch));
            }
            ++p;
            continue;
        }
        // A UTF-8 sequence: copied when valid (and not U+FFFE, U+FFFF), else one U+FFFD.
        int len = 0;
        char32_t cp = 0;
        // The lead byte gives the length and the first bits of the code point. C0, C1 and F5
        // upwards are left at length 0, as they cannot start a valid sequence.
        if (ch >= 0xC2 && ch <= 0xDF) { len = 2; cp = ch & 0x1F; }
        else if (ch >= 0xE0 && ch <= 0xEF) { len = 3; cp = ch & 0x0F; }
        else if (ch >= 0xF0 && ch <= 0xF4) { len = 4; cp = ch & 0x07; }
        // The length check comes first, so a sequence cut off at the end of the value is not read
        // past its last byte.
        bool valid = len > 0 && end - p >= len;
        for (int k = 1; valid && k < len; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (p[k] & 0x3F);
        }
        if (valid) {
            // Rejects overlong forms, values above U+10FFFF and surrogates, which decode without a
            // bit error but are not legal UTF-8.
            valid = !(len == 3 && cp < 0x800) && !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
                    !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF;
        }
        if (valid) {
            out.append(reinterpret_cast<const char *>(p), len);
            p += len;
        } else {
            out.append(replacement);
            // Moves on by one byte only, so good text after a broken sequence is kept: E2 28 A1
            // gives a replacement, "(" and another replacement.
            ++p;
        }
    }
}

// The same escaping into a new array, for callers that need the result more than once or have no
// buffer to append to.
QByteArray xmlEscaped(QByteArrayView utf8, bool quotes)
{
    QByteArray out;
    out.reserve(utf8.size() + 16);
    appendXmlEscaped(out, utf8, quotes);
    return out;
}

// Always returns false, so a failing function can set the message and return in one statement. The
// error pointer may be null when the caller does not want the text.
bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Returns the value only if the decimal text survives a round trip through double. Text and result
// are normalised first, so 0.10 equals 0.1. 9007199254740993 parses to 9007199254740992, the texts
// differ, and nothing is returned.
std::optional<double> exactDouble(QByteArrayView digits)
{
    // The decimal text, normalised: sign, integer digits without leading zeros, fraction
    // without trailing zeros.
    const auto normal = [](QByteArrayView t) -> std::optional<QByteArray> {
        QByteArray sign;
        if (!t.isEmpty() && (t.front() == '-' || t.front() == '+')) {
            if (t.front() == '-')
                sign = "-";
            t = t.sliced(1);
        }
        const qsizetype dot = t.indexOf('.');
        QByteArrayView whole = dot < 0 ? t : t.first(dot);
        QByteArrayView frac = dot < 0 ? QByteArrayView() : t.sliced(dot + 1);
        if (whole.isEmpty() && frac.isEmpty())
            return std::nullopt;
        for (char ch : whole)
            if (ch < '0' || ch > '9')
                return std::nullopt;
        for (char ch : frac)
            if (ch < '0' || ch > '9')
                return std::nullopt;
        // Stops at one digit, so 000 becomes 0 and not an empty string. An empty integer part, as
        // in .5, is filled with 0 further down.
        while (whole.size() > 1 && whole.front() == '0')
            whole = whole.sliced(1);
        while (!frac.isEmpty() && frac.back() == '0')
            frac = frac.chopped(1);
        if (whole.isEmpty())
            whole = "0";
        // Zero loses its sign, so -0.00 and 0 compare as equal.
        QByteArray n = (whole == "0" && frac.isEmpty()) ? QByteArray() : sign;
        n += whole;
        if (!frac.isEmpty())
            n += '.' + frac.toByteArray();
        return n;
    };
    if (digits.isEmpty() || digits.size() > 400)
        return std::nullopt;
    const std::optional<QByteArray> text = normal(digits);
    if (!text)
        return std::nullopt;  // exponent forms, "inf", "nan": written as text
    double v = 0;
    // std::from_chars does not accept a leading plus sign, so it is skipped; a minus sign is read
    // as part of the number.
    const char *b = digits.data() + ((digits.front() == '+') ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(b, digits.data() + digits.size(), v);
    // Also refuses values beyond the range of a double and text that was only partly read.
    if (ec != std::errc() || ptr != digits.data() + digits.size())
        return std::nullopt;
    char buf[512];
    // Fixed notation gives the shortest digits that read back as the same double, without an
    // exponent, which normal() would refuse. A result that does not fit the buffer counts as not
    // exact.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (res.ec != std::errc())
        return std::nullopt;
    const std::optional<QByteArray> back = normal(QByteArrayView(buf, res.ptr - buf));
    if (!back || *back != *text)
        return std::nullopt;
    return v;
}

// The list is built on the first call and lives until the program ends, so references to its
// entries may be kept. exportFormatInfo() falls back to the first entry, so the list must not be
// empty.
const std::vector<ExportFormatInfo> &exportFormats()
{
    static const std::vector<ExportFormatInfo> list = {
        {ExportFormat::Excel, "Excel", "Excel Workbook", "xlsx", "Excel Workbook (*.xlsx)"},
        {ExportFormat::Word, "Word", "Word (RTF)", "rtf", "Rich Text Format (*.rtf)"},
        {ExportFormat::Html, "Html", "HTML", "html", "HTML File (*.htm *.html)"},
        {ExportFormat::Xml, "Xml", "XML", "xml", "XML Files (*.xml)"},
        {ExportFormat::Text, "Text", "Text (fixed width)", "txt", "Text Files (*.txt)"},
        {ExportFormat::Dbf, "Dbf", "DBF (dBase III)", "dbf", "dBase Files (*.dbf)"},
        {ExportFormat::Csv, "Csv", "CSV", "csv", "CSV Files (*.csv)"},
        {ExportFormat::Sylk, "Sylk", "SYLK", "slk", "SYLK Files (*.slk)"},
        {ExportFormat::Dif, "Dif", "DIF", "dif", "DIF Files (*.dif)"},
        {ExportFormat::Latex, "Latex", "LaTeX", "tex", "LaTeX Files (*.tex)"},
        {ExportFormat::SqlInsert, "Sql", "SQL INSERT statements", "sql", "SQL Script (*.sql)"},
        {ExportFormat::TabText, "TabText", "Tab-separated text", "txt", "Text Files (*.txt)"},
        {ExportFormat::Clipboard, "Clipboard", "Clipboard", "", ""},
    };
    return list;
}

// A format without an entry gets the first one, Excel, so callers have a valid reference in any
// case.
const ExportFormatInfo &exportFormatInfo(ExportFormat format)
{
    for (const ExportFormatInfo &i : exportFormats())
        if (i.format == format)
            return i;
    return exportFormats().front();
}

// Writes a document to a device the caller has opened. On false, part of the output may already be
// there, as rows are sent in blocks before later cells are checked.
bool writeExport(ExportFormat format, const ExportSource &source, const ExportOptions &options, QIODevice &out,
                 QString *error)
{
    if (!source.result)
        return failWith(error, fileReasonText("NoResult", QStringLiteral("There is no result to export.")));
    // There is no default case, so a compiler that checks enum switches can warn when a new format
    // is not handled.
    switch (format) {
    case ExportFormat::Html: return writeHtml(source, options, out, error);
    case ExportFormat::Xml: return writeXml(source, options, out, error);
    case ExportFormat::Csv: return writeDelimited(source, options, out, error, ',', true);
    case ExportFormat::TabText: return writeDelimited(source, options, out, error, '\t', true);
    // Differs from TabText in the last argument only: NULL becomes an empty field instead of \N.
    case ExportFormat::Clipboard: return writeDelimited(source, options, out, error, '\t', false);
    case ExportFormat::Text: return writeFixedText(source, options, out, error);
    case ExportFormat::Sylk: return writeSylk(source, options, out, error);
    case ExportFormat::Dif: return writeDif(source, options, out, error);
    case ExportFormat::Latex: return writeLatex(source, options, out, error);
    case ExportFormat::SqlInsert: return writeSqlInsert(source, options, out, error);
    case ExportFormat::Word: return writeRtf(source, options, out, error);
    case ExportFormat::Dbf: return writeDbf(source, options, out, error);
    case ExportFormat::Excel: break;
    }
    return failWith(error, fileReasonText("FileOnly", QStringLiteral("This format is written to a file only.")));
}

// Leaves an existing target as it was unless the export succeeds. Both branches write to another
// file first and put it in place as the last step.
bool exportToFile(ExportFormat format, const ExportSource &source, const ExportOptions &options, const QString &path,
                  QString *error)
{
    // A device or a pipe is never replaced by the new file: refused before anything is written.
    if (classifyFileFailure(path, true) == FileFailure::NotAFile)
        return failWith(error, fileFailureText(path, true, QString()));
    if (format == ExportFormat::Excel) {
        // The library writes its own file: a temporary one beside the target, renamed over it.
        const QFileInfo target(path);
        // Created in the target's own directory, because a rename cannot cross file systems. For
        // report.xlsx the name is .report.xlsx. followed by random characters.
        QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                            QStringLiteral(".XXXXXX"));
        if (!temp.open())
            return failWith(error, fileFailureText(path, true, temp));
        // Only the name is needed from here on: the library opens the file by itself, and the
        // object still removes it on the early returns below.
        temp.close();
        if (!writeXlsx(source, options, temp.fileName(), error))
            return false;  // the temporary file removes itself
        // The mode the file ends with: the target's own, else what the umask leaves of 0666
        // (as any new file); the temporary file was made 0600.
        const QByteArray target8 = QFile::encodeName(path);
        struct stat st {};
        mode_t mode = 0;
        if (::stat(target8.constData(), &st) == 0) {
            mode = st.st_mode & 07777;
        } else {
            // The umask can be read only by setting it, so it is put back at once. With 022 the
            // new file gets 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        // Done before the rename, so the file already has its final mode when it appears under the
        // target name.
        if (::chmod(QFile::encodeName(temp.fileName()).constData(), mode) != 0)
            return failWith(error, systemErrorText(errno));
        if (std::rename(QFile::encodeName(temp.fileName()).constData(), target8.constData()) != 0)
            return failWith(error, systemErrorText(errno));
        // After the rename nothing is left under the temporary name for the destructor to remove.
        temp.setAutoRemove(false);
        return true;
    }
    // QSaveFile collects the output in a temporary file and replaces the target on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failWith(error, fileFailureText(path, true, file));
    if (!writeExport(format, source, options, file, error)) {
        // The writer has already set the error text; this drops the partial output so that the
        // target keeps its old content.
        file.cancelWriting();
        return false;
    }
    if (!commitSaveFile(file))
        return failWith(error, fileFailureText(path, true, file));
    return true;
}

} // namespace halvora
