#pragma once
// The grid export formats: each a small writer that streams a result (ExportSource) into a
// device, row by row, in the order the grid shows them. The export dialog offers them; the
// grid commands Save to HTML and Save to Excel call them directly.
//
// Text formats are UTF-8. Byte columns are written as hexadecimal digits, BIT as its number,
// dates as the server's text; NULL is an empty cell (SQL: NULL; XML: an empty element; CSV
// and tab text: \N; .xlsx: no cell), so that the import reads what the export wrote.
// A value a format cannot carry is reported (the writer fails naming its row and column),
// never written changed without a word.

#include "sql/writers/ExportSource.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

namespace halvora {

enum class ExportFormat {
    Excel,      // .xlsx workbook
    Word,       // RTF table
    Html,
    Xml,
    Text,       // fixed-width columns
    Dbf,        // dBase III
    Csv,
    Sylk,
    Dif,
    Latex,
    SqlInsert,
    Clipboard,  // tab-separated text (also the "tab text" of a file)
    TabText,
};

struct ExportFormatInfo {
    ExportFormat format;
    const char *key;        // language-file key and settings value ("Excel", "Csv", ...)
    const char *caption;    // English caption of the dialog's choice
    const char *extension;  // default file extension, empty for the clipboard
    const char *filter;     // file-dialog filter
};
const std::vector<ExportFormatInfo> &exportFormats();
const ExportFormatInfo &exportFormatInfo(ExportFormat format);

// Writes the source to an open device. False with *error (a sentence naming the row and
// column of a value the format cannot hold, or the device's error) on failure; the device
// then holds a partial output that the caller discards. Not for Excel (a zip package:
// exportToFile()).
bool writeExport(ExportFormat format, const ExportSource &source, const ExportOptions &options, QIODevice &out,
                 QString *error);

// Writes a file through a temporary file in the target's folder that replaces the target
// only when everything was written: a failed export leaves no file and an existing file
// unchanged. A replaced file keeps its mode; a new one gets the mode the umask allows.
bool exportToFile(ExportFormat format, const ExportSource &source, const ExportOptions &options, const QString &path,
                  QString *error);

// The .xlsx writer (libxlsxwriter, constant memory): numbers as numbers only when a double
// holds them exactly, everything else as text; NULL is no cell, an empty text a cell holding
// an empty text; past 1,048,575 data rows a further sheet begins (with the header row
// again). A value longer than 32,767 characters fails the export.
bool writeXlsx(const ExportSource &source, const ExportOptions &options, const QString &path, QString *error);
// The text `digits` (a number as the server writes it) as a double, when the double holds
// exactly the value the text names; else nothing.
std::optional<double> exactDouble(QByteArrayView digits);

// Puts text into *error (when given) and returns false: the writers' one way to report a failure.
bool failWith(QString *error, const QString &text);
constexpr int kXlsxMaxRows = 1048576;       // rows of a sheet, the header row included
constexpr int kXlsxMaxChars = 32767;        // characters of a cell

// Escapers shared by the markup writers. Characters that XML 1.0 cannot carry (controls but
// tab, line feed and carriage return; U+FFFE, U+FFFF) and bytes that are not UTF-8 become
// U+FFFD. With quotes: also " and ' (for attribute values).
void appendXmlEscaped(QByteArray &out, QByteArrayView utf8, bool quotes = false);
QByteArray xmlEscaped(QByteArrayView utf8, bool quotes = false);

} // namespace halvora
