#include "transfer/SheetReaders.h"

#include <zip.h>

namespace halvora {

using namespace Qt::StringLiterals;

namespace {

// "BC12" -> 54 (columns from 0); -1 when there are no letters.
int columnOfReference(QStringView ref)
{
    int col = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        col = col * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
    return i == 0 ? -1 : col - 1;
}

qint64 rowOfReference(QStringView ref)
{
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    return ref.mid(i).toLongLong();
}

quint16 le16(const char *p) { return quint16(quint8(p[0]) | quint8(p[1]) << 8); }
quint32 le32(const char *p) { return quint32(le16(p)) | quint32(le16(p + 2)) << 16; }

} // namespace

XlsxReader::XlsxReader(const QString &path) : m_path(path) {}

XlsxReader::~XlsxReader()
{
    if (m_sheet)
        zip_fclose(m_sheet);
    if (m_zip)
        zip_close(m_zip);
}

bool XlsxReader::readEntry(const char *name, QByteArray *bytes)
{
    zip_stat_t st;
    if (zip_stat(m_zip, name, 0, &st) != 0)
        return false;
    zip_file *f = zip_fopen(m_zip, name, 0);
    if (!f)
        return false;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    zip_int64_t n;
    while ((n = zip_fread(f, chunk.data(), zip_uint64_t(chunk.size()))) > 0)
        bytes->append(chunk.constData(), qsizetype(n));
    zip_fclose(f);
    return n == 0;
}

bool XlsxReader::open()
{
    int err = 0;
    m_zip = zip_open(QFile::encodeName(m_path).constData(), ZIP_RDONLY, &err);
    if (!m_zip) {
        m_error = u"Not an Excel workbook (.xlsx): "_s + m_path;
        return false;
    }
    QByteArray shared;
    if (readEntry("xl/sharedStrings.xml", &shared)) {
        QXmlStreamReader x(shared);
        QString text;
        bool inItem = false, inText = false;
        while (!x.atEnd()) {
            switch (x.readNext()) {
            case QXmlStreamReader::StartElement:
                if (x.name() == u"si") {
                    inItem = true;
                    text.clear();
                } else if (inItem && x.name() == u"t") {
                    inText = true;
                }
                break;
            case QXmlStreamReader::EndElement:
                if (x.name() == u"t")
                    inText = false;
                else if (x.name() == u"si") {
                    inItem = false;
                    m_shared << text;
                }
                break;
            case QXmlStreamReader::Characters:
                if (inText)
                    text += x.text();
                break;
            default:
                break;
            }
        }
        if (x.hasError()) {
            m_error = u"The workbook's string table cannot be read: "_s + x.errorString();
            return false;
        }
    }
    m_sheet = zip_fopen(m_zip, "xl/worksheets/sheet1.xml", 0);
    if (!m_sheet) {
        m_error = u"The workbook has no first worksheet"_s;
        return false;
    }
    return true;
}

bool XlsxReader::feed()
{
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    const zip_int64_t n = zip_fread(m_sheet, chunk.data(), zip_uint64_t(chunk.size()));
    if (n <= 0)
        return false;
    chunk.truncate(qsizetype(n));
    m_xml.addData(chunk);
    return true;
}

bool XlsxReader::next(QStringList &fields, qint64 *line)
{
    fields.clear();
    if (!m_sheet)
        return false;
    bool inRow = false, inValue = false;
    qint64 rowNumber = 0;
    int column = -1;
    QString type, value;
    for (;;) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (m_xml.hasError()) {
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && feed())
                continue;
            if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                m_error = u"The worksheet cannot be read: "_s + m_xml.errorString();
            return false;
        }
        if (token == QXmlStreamReader::EndDocument)
            return false;
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = m_xml.name();
            if (name == u"row") {
                inRow = true;
                rowNumber = m_xml.attributes().value(u"r"_s).toLongLong();
                column = -1;
            } else if (inRow && name == u"c") {
                const int c = columnOfReference(m_xml.attributes().value(u"r"_s));
                column = c >= 0 ? c : column + 1;
                type = m_xml.attributes().value(u"t"_s).toString();
                value.clear();
                if (!rowNumber)
                    rowNumber = rowOfReference(m_xml.attributes().value(u"r"_s));
            } else if (inRow && (name == u"v" || name == u"t")) {
                inValue = true;
            }
        } else if (token == QXmlStreamReader::Characters && inValue) {
            value += m_xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = m_xml.name();
            if (name == u"v" || name == u"t") {
                inValue = false;
            } else if (inRow && name == u"c" && column >= 0) {
                while (fields.size() <= column)
                    fields << QString();
                fields[column] = type == u"s" ? m_shared.value(value.toInt()) : value;
            } else if (name == u"row" && inRow) {
                if (line)
                    *line = rowNumber;
                return true;
            }
        }
    }
}

DbfReader::DbfReader(const QString &path, TextEncoding encoding)
    : m_file(path), m_decoder(encodingName(encoding).constData())
{
}

bool DbfReader::open()
{
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = m_file.errorString();
        return false;
    }
    const QByteArray head = m_file.read(32);
    if (head.size() < 32) {
        m_error = u"Not a dBase table: "_s + m_file.fileName();
        return false;
    }
    m_records = le32(head.constData() + 4);
    const int headerLength = le16(head.constData() + 8);
    m_recordLength = le16(head.constData() + 10);
    const QByteArray defs = m_file.read(headerLength - 32);
    int offset = 1;  // after the deletion flag
    for (qsizetype p = 0; p + 32 <= defs.size() && defs[p] != '\x0d'; p += 32) {
        const char *d = defs.constData() + p;
        const QByteArray name(d, qstrnlen(d, 11));
        FieldDef f{d[11], offset, quint8(d[16])};
        if (f.type == 'C')  // character fields may be longer than 255: the decimals byte is the high byte
            f.length += quint8(d[17]) << 8;
        offset += f.length;
        m_defs << f;
        m_names << QString::fromLatin1(name);
    }
    if (m_defs.isEmpty() || offset > m_recordLength || m_recordLength <= 0) {
        m_error = u"Not a dBase table: "_s + m_file.fileName();
        return false;
    }
    return m_file.seek(headerLength);
}

bool DbfReader::next(QStringList &fields, qint64 *line)
{
    while (m_read < m_records) {
        const QByteArray rec = m_file.read(m_recordLength);
        if (rec.size() < m_recordLength || rec[0] == '\x1a')
            return false;
        ++m_read;
        if (rec[0] == '*')
            continue;  // deleted
        fields.clear();
        for (const FieldDef &f : m_defs) {
            const QByteArray raw = rec.mid(f.offset, f.length);
            QString v = QString(m_decoder.decode(raw)).trimmed();
            switch (f.type) {
            case 'L':
                v = QStringView(u"TtYy").contains(v.left(1)) && !v.isEmpty()
                        ? u"True"_s
                        : (QStringView(u"FfNn").contains(v.left(1)) && !v.isEmpty() ? u"False"_s : QString());
                break;
            case 'D':
                if (v.size() == 8)
                    v = v.left(4) + u'-' + v.mid(4, 2) + u'-' + v.mid(6, 2);
                break;
            default:
                break;
            }
            fields << v;
        }
        if (line)
            *line = m_read;
        return true;
    }
    return false;
}

} // namespace halvora
