#pragma once
// Readers of the two binary formats the import wizard takes, record by record:
// - Excel workbooks (.xlsx): one worksheet (the first in the workbook's order unless another
//   is chosen), read from the zip archive as a stream of XML (only the shared-string table and
//   the cell styles are held whole); a cell's text as stored: shared and inline strings,
//   numbers as written, booleans as 1 and 0, except that a number shown with a date or time
//   format becomes the date and time it stands for (see excelSerialText). The line of a record
//   is the sheet's row number; a missing cell (or one without a value) is NULL (a null
//   QString), a cell holding an empty text is an empty text. A cell reference beyond the
//   worksheet's bounds stops the read with an error.
// - dBase III/IV tables (.dbf): the field names as the header, each live record (deleted ones
//   skipped); character values keep their leading blanks (the format pads with trailing
//   ones), other values are trimmed; logical values as "True"/"False", dates as YYYY-MM-DD.
//   Bytes the chosen encoding rejects, and a header whose lengths do not add up, stop the
//   read with an error.

#include "transfer/ImportReaders.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <memory>
#include <optional>

struct zip;
struct zip_file;

namespace halvora {

// What a number format shows of a cell's value: the number itself, or the date, the time of
// day, both, or an elapsed time that Excel's serial day number stands for.
enum class ExcelValueKind { Number, Date, Time, DateTime, Duration };

// The kind a number format shows: the built-in formats by id (dates 14-17, 27-31, 34-36 and
// 50-58 as the Korean and other East Asian locales define them; times 18-21, 32, 33, 45, 47;
// 22 both; 46 elapsed), a custom format by its code: its first section, outside quoted text,
// escaped characters and bracketed colours or locales, holding y, d, e or g (a date part)
// and/or h, s or AM/PM (a time part); [h], [m] or [s] make it an elapsed time; m alone counts
// as the month.
ExcelValueKind excelFormatKind(int numFmtId, const QString &formatCode);

// The ISO text of a serial day number: "YYYY-MM-DD", "HH:MM:SS" or "YYYY-MM-DD HH:MM:SS",
// with ".fff" when there are milliseconds; an elapsed time as hours, minutes and seconds
// ("36:00:00"). Nothing is dropped: a Date whose serial holds a time of day, or a Time whose
// serial holds a day, gives both parts. Day 1 is 1900-01-01 and day 61 1900-03-01: Excel
// counts a 1900-02-29 that never was (serial 60); in the 1904 system day 0 is 1904-01-01.
// Empty when the number is no date (negative, serial 60, not a number, past 9999-12-31): the
// caller keeps the number.
QString excelSerialText(double serial, ExcelValueKind kind, bool date1904);

// A worksheet's bounds: columns A to XFD, rows 1 to 1,048,576. A cell reference beyond them
// stops the read with an error (a file cannot make the reader build a longer record).
constexpr int kXlsxColumns = 16384;
constexpr qint64 kXlsxRows = 1048576;

class XlsxReader {
public:
    explicit XlsxReader(const QString &path);
    ~XlsxReader();
    XlsxReader(const XlsxReader &) = delete;
    XlsxReader &operator=(const XlsxReader &) = delete;

    // Opens the worksheet at `sheet` in the workbook's order (0: the first); false with
    // error() when the file is not a workbook this reader understands or has no such sheet.
    bool open(int sheet = 0);
    // The names of the worksheets in the workbook's order (after open(), or read on demand).
    QStringList sheetNames();
    bool next(QStringList &fields, qint64 *line = nullptr);
    QString error() const { return m_error; }

private:
    bool feed();
    bool failBeyond(const QString &reference);
    bool openArchive();
    bool readEntry(const QByteArray &name, QByteArray *bytes);
    bool readWorkbook();
    bool readStyles();
    QString cellText(const QString &type, const QString &value, int style) const;

    QString m_path;
    zip *m_zip = nullptr;
    zip_file *m_sheet = nullptr;
    bool m_workbookRead = false;
    bool m_date1904 = false;
    QStringList m_sheetNames;
    QList<QByteArray> m_sheetEntries;   // the zip entry of each sheet, in order
    QList<ExcelValueKind> m_styleKinds; // per cell style (the "s" attribute)
    QStringList m_shared;
    QXmlStreamReader m_xml;
    QString m_error;
};

// The encoding a dBase table's code-page mark (header byte 29) names, of the ones the import
// reads: 0x79 (Korean Windows, 949) CP949; 0x57 and 0x03 (Windows ANSI) Latin-1; none for 0
// and other marks. `path`: the file whose mark is read.
std::optional<TextEncoding> dbfMarkedEncoding(const QString &path);

class DbfReader {
public:
    DbfReader(const QString &path, TextEncoding encoding);
    bool open();
    // The field names, in order.
    const QStringList &header() const { return m_names; }
    bool next(QStringList &fields, qint64 *line = nullptr);
    QString error() const { return m_error; }

private:
    struct FieldDef {
        char type = 'C';
        int offset = 0;
        int length = 0;
    };
    QFile m_file;
    QStringDecoder m_decoder;
    QList<FieldDef> m_defs;
    QStringList m_names;
    quint32 m_records = 0, m_read = 0;
    int m_recordLength = 0;
    QString m_error;
};

} // namespace halvora
