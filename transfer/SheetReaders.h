#pragma once
// Readers of the two binary formats the import wizard takes, record by record:
// - Excel workbooks (.xlsx): the first worksheet, read from the zip archive as a stream of
//   XML (only the shared-string table is held whole); a cell's text as stored: shared and
//   inline strings, numbers as written, booleans as 1 and 0. The line of a record is the
//   sheet's row number; missing cells are empty fields.
// - dBase III/IV tables (.dbf): the field names as the header, each live record (deleted ones
//   skipped) with its values trimmed; logical values as "True"/"False", dates as YYYY-MM-DD.

#include "transfer/ImportReaders.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <memory>

struct zip;
struct zip_file;

namespace halvora {

class XlsxReader {
public:
    explicit XlsxReader(const QString &path);
    ~XlsxReader();
    XlsxReader(const XlsxReader &) = delete;
    XlsxReader &operator=(const XlsxReader &) = delete;

    // False with error() when the file is not a workbook this reader understands.
    bool open();
    bool next(QStringList &fields, qint64 *line = nullptr);
    QString error() const { return m_error; }

private:
    bool feed();
    bool readEntry(const char *name, QByteArray *bytes);

    QString m_path;
    zip *m_zip = nullptr;
    zip_file *m_sheet = nullptr;
    QStringList m_shared;
    QXmlStreamReader m_xml;
    QString m_error;
};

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
