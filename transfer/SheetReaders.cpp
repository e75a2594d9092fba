/*
 * Reads the rows of Excel workbooks and dBase tables as lists of text fields, one row for each
 * next() call. For a workbook, XML parts are taken out of a zip archive: open() loads the sheet
 * list, the styles and the string table whole, while the chosen sheet is unpacked in chunks as
 * next() asks for them. Cell numbers become dates or times through excelFormatKind(), which sorts
 * number formats when the styles load, and excelSerialText(), which writes the value. For dBase,
 * open() checks the header and next() cuts fixed-length records. Both readers need one successful
 * open() before next(), and both keep a failure's text in m_error, which tells a failed read from
 * the end of the rows.
 */
#include "transfer/SheetReaders.h"

#include "platform/FileFailure.h"

#include <QDate>

#include <zip.h>

#include <cmath>

namespace halvora {

using namespace Qt::StringLiterals;

namespace {

QString notWorkbook(const QString &path)
{
    return fileReasonText("NotXlsx", QStringLiteral("Not an Excel workbook (.xlsx): %1")).arg(path);
}

// "BC12" -> 54 (columns from 0); -1 when there are no letters; kXlsxColumns or more when
// the letters name a column past XFD (the count stops growing there).
int columnOfReference(QStringView ref)
{
    // Letters are digits of a base-26 number counted from 1, so 1 comes off at the end. The cap of
    // kXlsxColumns + 1 leaves kXlsxColumns after that, which callers refuse, and keeps a long run
    // of letters from overflowing the int.
    int col = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        const int letter = ref[i].toUpper().unicode() - u'A' + 1;
        // isLetter() also accepts letters outside A to Z; they give a column past the last, so the
        // cell is refused instead of landing in a wrong column.
        if (letter < 1 || letter > 26)
            return kXlsxColumns;
        col = std::min(col * 26 + letter, kXlsxColumns + 1);
    }
    return i == 0 ? -1 : col - 1;
}

// The number after the letters: "BC12" gives 12. A reference without digits gives 0, which next()
// takes as "row not known".
qint64 rowOfReference(QStringView ref)
{
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    return ref.mid(i).toLongLong();
}

// Little-endian, low byte first: the bytes 41 01 (hex) give 0x0141 = 321. The quint8 casts matter
// where char is signed: a byte of 0x80 or more would otherwise extend its sign over the high byte.
quint16 le16(const char *p) { return quint16(quint8(p[0]) | quint8(p[1]) << 8); }
// The high half is widened to quint32 before the shift; as an int, a half of 0x8000 or more would
// not fit once shifted by 16.
quint32 le32(const char *p) { return quint32(le16(p)) | quint32(le16(p + 2)) << 16; }

// A workbook part's entry: targets are relative to "xl/" unless they start with "/".
QByteArray partEntry(const QString &target)
{
    // Entry names in the archive have no leading slash, so "/xl/worksheets/sheet1.xml" loses its
    // own, "worksheets/sheet1.xml" gets "xl/" in front, and "../custom/a.xml" climbs out of "xl/"
    // to "custom/a.xml".
    if (target.startsWith(u'/'))
        return target.mid(1).toUtf8();
    QString t = target;
    while (t.startsWith(u"../"_s))
        t = t.mid(3);
    return (target.startsWith(u"../"_s) ? t : u"xl/"_s + t).toUtf8();
}

// XML booleans may be written either way. A missing attribute arrives as an empty view and counts
// as false.
bool attributeTrue(QStringView v) { return v == u"1" || v == u"true"; }

// A workbook's text with its escapes _xHHHH_ (a character by its UTF-16 code, as control
// characters and carriage returns are stored) turned back into characters.
QString unescapedXString(const QString &v)
{
    if (!v.contains(u"_x"_s))
        return v;
    QString out;
    out.reserve(v.size());
    // One pass, and decoded characters are not looked at again. "a_x000D_b" gives a, a carriage
    // return, b. "_x005F_x000D_" gives the literal text "_x000D_": the first escape yields the
    // underscore, and the rest, "x000D_", no longer starts with one.
    for (qsizetype k = 0; k < v.size(); ++k) {
        if (v[k] == u'_' && k + 6 < v.size() && v[k + 1] == u'x' && v[k + 6] == u'_') {
            bool ok = false;
            const ushort code = QStringView(v).mid(k + 2, 4).toUShort(&ok, 16);
            // toUShort() accepts a sign, so "_x+00D_" would pass as a number; the sign tests leave
            // such text as it is.
            if (ok && QStringView(v).mid(k + 2, 4).indexOf(u'+') < 0 && QStringView(v).mid(k + 2, 4).indexOf(u'-') < 0) {
                out += QChar(code);
                // Six here and one from the loop step past the seven characters of the escape.
                k += 6;
                continue;
            }
        }
        out += v[k];
    }
    return out;
}

} // namespace

// Tells what a number in a cell of this format stands for. An empty formatCode means that the
// workbook defines no code for the id, so the id is looked up among the built-in formats;
// otherwise the code's letters decide and the id is not used. "yyyy-mm-dd hh:mm" finds both date
// and time letters and gives DateTime, "mm:ss" gives Time, "#,##0.00" gives Number.
ExcelValueKind excelFormatKind(int numFmtId, const QString &formatCode)
{
    if (formatCode.isEmpty()) {
        if (numFmtId == 22)
            return ExcelValueKind::DateTime;
        if (numFmtId == 46)
            return ExcelValueKind::Duration;
        if ((numFmtId >= 18 && numFmtId <= 21) || numFmtId == 32 || numFmtId == 33 || numFmtId == 45 || numFmtId == 47)
            return ExcelValueKind::Time;
        if ((numFmtId >= 14 && numFmtId <= 17) || (numFmtId >= 27 && numFmtId <= 31) ||
            (numFmtId >= 34 && numFmtId <= 36) || (numFmtId >= 50 && numFmtId <= 58))
            return ExcelValueKind::Date;
        return ExcelValueKind::Number;
    }
    bool date = false, time = false, elapsed = false;
    // The first section is the one for positive numbers, and excelSerialText() converts no
    // negative ones.
    const QString code = formatCode.section(u';', 0, 0);
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == u'"') {  // quoted text
            const qsizetype end = code.indexOf(u'"', i + 1);
            // An unclosed quote takes the rest of the code, which ends the loop.
            i = end < 0 ? code.size() : end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {  // an escaped, spacing or fill character
            ++i;
        } else if (c == u'[') {
            // Brackets hold either an elapsed unit, such as [h] or [mm], or something else, such
            // as a colour. Only a run of one of the letters h, m or s counts: "[Red]0.00" stays a
            // Number.
            const qsizetype end = code.indexOf(u']', i + 1);
            const QString inner = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1).toLower();
            if (!inner.isEmpty() && (inner.count(u'h') == inner.size() || inner.count(u'm') == inner.size() ||
                                     inner.count(u's') == inner.size()))
                elapsed = true;
            i = end < 0 ? code.size() : end;
        } else if (code.mid(i, 7).compare(u"General"_s, Qt::CaseInsensitive) == 0) {
            // Skips the whole word; its G and e would otherwise count as date letters in a branch
            // below.
            i += 6;
        } else if (c == u'e' && i + 1 < code.size() && (code[i + 1] == u'+' || code[i + 1] == u'-')) {
            ++i;  // a scientific exponent
        } else if (c == u'y' || c == u'd' || c == u'e' || c == u'g') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'a' && (code.mid(i, 5).compare(u"am/pm"_s, Qt::CaseInsensitive) == 0 ||
                                 code.mid(i, 3).compare(u"a/p"_s, Qt::CaseInsensitive) == 0)) {
            time = true;
            // Together with the loop's own step this passes all five or three characters. The m of
            // "am/pm" would otherwise read as a month in a code without h or s.
            i += code.mid(i, 5).compare(u"am/pm"_s, Qt::CaseInsensitive) == 0 ? 4 : 2;
        } else if (c == u'm' && !code.contains(u'h', Qt::CaseInsensitive) && !code.contains(u's', Qt::CaseInsensitive)) {
            date = true;  // m is the month unless hours or seconds stand with it
        }
    }
    // Tested first because "[h]:mm:ss" also sets time, through its s; as a Time, a value of a day
    // or more would be written with a date.
    if (elapsed)
        return ExcelValueKind::Duration;
    if (date && time)
        return ExcelValueKind::DateTime;
    return date ? ExcelValueKind::Date : time ? ExcelValueKind::Time : ExcelValueKind::Number;
}

// Writes a serial number (whole days, with the time of day as the fraction) as text. A null string
// means "no such date or time", and cellText() then keeps the number as stored. In the 1900 system
// 45292.5 has days = 45292 and dayMs = 43200000, which gives "2024-01-01 12:00:00". The upper
// bound is the last day of the year 9999 in that system; it also keeps the product with 86400000
// well inside a qint64.
QString excelSerialText(double serial, ExcelValueKind kind, bool date1904)
{
    if (kind == ExcelValueKind::Number || !std::isfinite(serial) || serial < 0 || serial > 2958465.99999)
        return QString();
    // Milliseconds, rounded: Excel keeps no more.
    const qint64 ms = qint64(std::llround(serial * 86400000.0));
    qint64 days = ms / 86400000;
    const qint64 dayMs = ms % 86400000;
    // `rest` is what remains below the hour, in milliseconds. Hours have at least two digits but
    // may have more, and the fraction appears only when it is not zero.
    const auto clock = [](qint64 hours, qint64 rest) {
        QString t = u"%1:%2:%3"_s.arg(hours, 2, 10, QLatin1Char('0'))
                        .arg(rest / 60000 % 60, 2, 10, QLatin1Char('0'))
                        .arg(rest / 1000 % 60, 2, 10, QLatin1Char('0'));
        if (rest % 1000)
            t += u".%1"_s.arg(rest % 1000, 3, 10, QLatin1Char('0'));
        return t;
    };
    // The days go into the hours: 1.5 is 129600000 ms and gives "36:00:00".
    if (kind == ExcelValueKind::Duration)
        return clock(ms / 3600000, ms % 3600000);
    // A time of day has no day part, so 0.25 gives "06:00:00". With a day part it goes on below
    // and is written with its date, so that nothing of the value is lost.
    if (kind == ExcelValueKind::Time && days == 0)
        return clock(dayMs / 3600000, dayMs % 3600000);
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else {
        // Excel's 1900 calendar has a 29 February 1900, which did not exist; serial 60 names that
        // day and has no real date.
        if (days == 60)
            return QString();
        if (days == 0 && kind == ExcelValueKind::Time)
            return clock(dayMs / 3600000, dayMs % 3600000);
        // The false leap day shifts the base by one: 59 counts from 31 December 1899 and gives
        // 1900-02-28, 61 counts from the 30th and gives 1900-03-01. One base for both would put
        // one side a day off.
        date = days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    }
    // The year test matters for the 1904 system, whose later start takes the highest serials past
    // the year 9999.
    if (!date.isValid() || date.year() > 9999)
        return QString();
    QString text = date.toString(u"yyyy-MM-dd"_s);
    // A cell formatted as a date but holding a time keeps the time in its text. A DateTime at
    // midnight still gets its "00:00:00".
    if (kind != ExcelValueKind::Date || dayMs != 0)
        text += u' ' + clock(dayMs / 3600000, dayMs % 3600000);
    return text;
}

XlsxReader::XlsxReader(const QString &path) : m_path(path) {}

// The sheet's stream was opened from the archive, so it is closed first. Either pointer is null
// when opening did not get that far.
XlsxReader::~XlsxReader()
{
    if (m_sheet)
        zip_fclose(m_sheet);
    if (m_zip)
        zip_close(m_zip);
}

// Appends the unpacked entry to *bytes, which callers pass empty. When the part is missing the
// result is false and m_error stays as it was; when the part is too large m_error is set as well.
// Callers use m_error.isEmpty() to tell an optional part that is absent from a failure.
bool XlsxReader::readEntry(const QByteArray &name, QByteArray *bytes)
{
    // The parts read whole (workbook, styles, shared strings) are bounded: a small archive
    // can unpack to far more than any workbook's string table.
    constexpr qsizetype kMaxPart = 512 * 1024 * 1024;
    zip_stat_t st;
    if (zip_stat(m_zip, name.constData(), 0, &st) != 0)
        return false;
    zip_file *f = zip_fopen(m_zip, name.constData(), 0);
    if (!f)
        return false;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    zip_int64_t n;
    while ((n = zip_fread(f, chunk.data(), zip_uint64_t(chunk.size()))) > 0) {
        // Counts the bytes really unpacked and tests before appending, so *bytes does not grow
        // past the limit whatever size the archive states.
        if (bytes->size() + n > kMaxPart) {
            zip_fclose(f);
            m_error = fileReasonText("XlsxPartTooLarge", u"The workbook's part %1 is larger than %2 MB."_s).arg(QString::fromUtf8(name)).arg(kMaxPart >> 20);
            bytes->clear();
            return false;
        }
        bytes->append(chunk.constData(), qsizetype(n));
    }
    zip_fclose(f);
    // zip_fread() returns 0 at the end of the entry and a negative number on failure.
    return n == 0;
}

// Does nothing when the archive is already open, so sheetNames() and open() can each call it, in
// either order.
bool XlsxReader::openArchive()
{
    if (m_zip)
        return true;
    int err = 0;
    m_zip = zip_open(QFile::encodeName(m_path).constData(), ZIP_RDONLY, &err);
    if (!m_zip) {
        // A file that is there and readable but does not open is no workbook.
        m_error = classifyFileFailure(m_path, false) == FileFailure::Other ? notWorkbook(m_path)
                                                                            : fileFailureText(m_path, false, QString());
        return false;
    }
    return true;
}

// The sheets in the workbook's order, their parts, and the date system.
bool XlsxReader::readWorkbook()
{
    if (m_workbookRead)
        return true;
    QByteArray workbook, rels;
    if (!readEntry("xl/workbook.xml", &workbook)) {
        // readEntry() may have set a more exact reason (part too large), which must not be
        // overwritten.
        if (m_error.isEmpty())
            m_error = notWorkbook(m_path);
        return false;
    }
    QHash<QString, QString> targets;  // relationship id -> part
    // The relationships may be absent: `targets` then stays empty and each sheet falls back to a
    // part name made from its position.
    if (readEntry("xl/_rels/workbook.xml.rels", &rels)) {
        QXmlStreamReader x(rels);
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship")
                targets.insert(x.attributes().value(u"Id"_s).toString(), x.attributes().value(u"Target"_s).toString());
    }
    QXmlStreamReader x(workbook);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"workbookPr") {
            m_date1904 = attributeTrue(x.attributes().value(u"date1904"_s));
        } else if (x.name() == u"sheet") {
            QString id;
            // name() leaves out the namespace prefix. The sheet's own sheetId attribute has
            // another name and does not match.
            for (const QXmlStreamAttribute &a : x.attributes())
                if (a.name() == u"id")  // r:id, whatever the prefix
                    id = a.value().toString();
            const QString target = targets.value(id);
            // Names and entries grow together, so one index serves both: the position in
            // sheetNames() is the number open() takes.
            m_sheetNames << x.attributes().value(u"name"_s).toString();
            // The size is read before the append, so the first sheet without a target becomes
            // "xl/worksheets/sheet1.xml".
            m_sheetEntries << (target.isEmpty() ? QByteArray("xl/worksheets/sheet") + QByteArray::number(m_sheetEntries.size() + 1) + ".xml"
                                                : partEntry(target));
        }
    }
    if (x.hasError()) {
        m_error = fileReasonText("XlsxSheetList", u"The workbook's sheet list cannot be read: %1"_s).arg(xmlFailureText(x));
        return false;
    }
    // Set at the end only; later calls then return at once and do not add the sheets a second
    // time.
    m_workbookRead = true;
    return true;
}

// The kind of value each cell style shows, from its number format.
bool XlsxReader::readStyles()
{
    QByteArray styles;
    if (!readEntry("xl/styles.xml", &styles))
        return m_error.isEmpty();  // no styles: every number is a number
    QHash<int, QString> codes;
    QXmlStreamReader x(styles);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (x.name() == u"numFmt") {
                codes.insert(x.attributes().value(u"numFmtId"_s).toInt(), x.attributes().value(u"formatCode"_s).toString());
            } else if (x.name() == u"cellXfs") {
                // Other lists in the styles part, such as cellStyleXfs, hold xf elements too;
                // counting those would shift every index.
                inCellXfs = true;
            } else if (inCellXfs && x.name() == u"xf") {
                const int id = x.attributes().value(u"numFmtId"_s).toInt();
                // An id without a numFmt element gets an empty code, which sends excelFormatKind()
                // to the built-in ids.
                m_styleKinds << excelFormatKind(id, codes.value(id));
            }
        } else if (token == QXmlStreamReader::EndElement && x.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    if (x.hasError()) {
        m_error = fileReasonText("XlsxStyles", u"The workbook's styles cannot be read: %1"_s).arg(xmlFailureText(x));
        return false;
    }
    return true;
}

// Usable before open(), for choosing a sheet. An empty list comes back on failure, with the reason
// in m_error.
QStringList XlsxReader::sheetNames()
{
    if (!openArchive() || !readWorkbook())
        return {};
    return m_sheetNames;
}

// `sheet` counts from 0 in the order of sheetNames(). Styles and strings are loaded before the
// first row because cells refer to both by index. On success m_sheet is left open for feed() to
// read from.
bool XlsxReader::open(int sheet)
{
    if (!openArchive() || !readWorkbook() || !readStyles())
        return false;
    QByteArray shared;
    if (readEntry("xl/sharedStrings.xml", &shared)) {
        QXmlStreamReader x(shared);
        QString text;
        // Phonetic guides (rPh) hold readings, not the text shown.
        bool inItem = false, inText = false, inPhonetic = false;
        while (!x.atEnd()) {
            switch (x.readNext()) {
            case QXmlStreamReader::StartElement:
                if (x.name() == u"si") {
                    inItem = true;
                    text.clear();
                } else if (x.name() == u"rPh") {
                    inPhonetic = true;
                } else if (inItem && !inPhonetic && x.name() == u"t") {
                    // One item may hold several t elements, one per formatted run. Text is cleared
                    // at si only, so runs of "ab" and "cd" join to "abcd".
                    inText = true;
                }
                break;
            case QXmlStreamReader::EndElement:
                if (x.name() == u"t")
                    inText = false;
                else if (x.name() == u"rPh")
                    inPhonetic = false;
                else if (x.name() == u"si") {
                    inItem = false;
                    // Appended for an empty item too: cells name a string by its position, and a
                    // skipped item would shift those after it.
                    m_shared << unescapedXString(text);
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
            m_error = fileReasonText("XlsxStrings", u"The workbook's string table cannot be read: %1"_s).arg(xmlFailureText(x));
            return false;
        }
    } else if (!m_error.isEmpty()) {
        // A workbook without a string table is valid; m_error is set only when the table is there
        // but too large.
        return false;
    }
    if (sheet < 0 || sheet >= m_sheetEntries.size() ||
        !(m_sheet = zip_fopen(m_zip, m_sheetEntries[sheet].constData(), 0))) {
        // Messages count sheets from 1, as people do, hence sheet + 1.
        m_error = sheet == 0 ? fileReasonText("XlsxNoSheet", u"The workbook has no worksheet."_s)
                             : fileReasonText("XlsxNoSheetNumber", u"The workbook has no worksheet number %1."_s).arg(sheet + 1);
        return false;
    }
    return true;
}

// Sets the error and returns false, so that next() can end with it in one statement. The reference
// comes from the file and may have any length; the message takes 40 characters of it.
bool XlsxReader::failBeyond(const QString &reference)
{
    m_error = fileReasonText("XlsxBeyond", u"The worksheet refers to the cell %1, beyond the last column (XFD) or row (%2) a worksheet has."_s)
                  .arg(reference.left(40))
                  .arg(kXlsxRows);
    return false;
}

// `type` is the cell's t attribute and `value` the text gathered from it. For a shared string the
// value is an index into m_shared, and an index past the end gives an empty string, not NULL. With
// a Date style "45292" becomes "2024-01-01".
QString XlsxReader::cellText(const QString &type, const QString &value, int style) const
{
    if (type == u"s")
        return m_shared.value(value.toInt(), u""_s);
    if (type == u"d")  // an ISO 8601 date, as strict workbooks store them
        return QString(value).replace(u'T', u' ');
    if (type == u"inlineStr" || type == u"str")
        return unescapedXString(value);
    // A cell without a type is a number. The range test covers workbooks without styles, where
    // m_styleKinds is empty and the number stays as written.
    if ((type.isEmpty() || type == u"n") && style >= 0 && style < m_styleKinds.size() &&
        m_styleKinds[style] != ExcelValueKind::Number) {
        bool ok = false;
        const double serial = value.toDouble(&ok);
        const QString text = ok ? excelSerialText(serial, m_styleKinds[style], m_date1904) : QString();
        // When the value is no number or has no date, such as 60 in the 1900 system, the stored
        // text is kept instead of being lost.
        return text.isEmpty() ? value : text;
    }
    return value;
}

// Hands the XML reader the next piece of the unpacked sheet, up to 64 KB. Memory therefore does
// not depend on the sheet's length. False means that nothing was added.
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

// Reads on from where the last call stopped, up to the next row's end tag; m_xml keeps the
// position between calls. Rows that the sheet leaves out are not made up: the caller sees the gap
// in *line. After false, m_error tells a failure from the end of the sheet.
bool XlsxReader::next(QStringList &fields, qint64 *line)
{
    fields.clear();
    if (!m_sheet || !m_error.isEmpty())
        return false;
    bool inRow = false, inValue = false;
    qint64 rowNumber = 0;
    int column = -1, style = 0;
    QString type, value;
    for (;;) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (m_xml.hasError()) {
            // The XML reader reports a premature end whenever its data runs out, also in the
            // middle of a tag. This error can be recovered from: after addData() the next
            // readNext() carries on at the same place.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && feed())
                continue;
            if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                m_error = fileReasonText("XlsxSheet", u"The worksheet cannot be read: %1"_s).arg(xmlFailureText(m_xml));
            return false;
        }
        if (token == QXmlStreamReader::EndDocument)
            return false;
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = m_xml.name();
            if (name == u"row") {
                inRow = true;
                rowNumber = m_xml.attributes().value(u"r"_s).toLongLong();
                // Before the first column, so that a first cell without a reference gets column 0.
                column = -1;
                if (rowNumber < 0 || rowNumber > kXlsxRows)
                    return failBeyond(m_xml.attributes().value(u"r"_s).toString());
            } else if (inRow && name == u"c") {
                const QStringView ref = m_xml.attributes().value(u"r"_s);
                const int c = columnOfReference(ref);
                // A cell without a reference follows the one before it. Cells "A1", none and "D1"
                // get the columns 0, 1 and 3.
                column = c >= 0 ? c : column + 1;
                // Must come before the cell's end tag, where `fields` is padded up to this column;
                // the test bounds that padding.
                if (column >= kXlsxColumns)
                    return failBeyond(ref.toString());
                type = m_xml.attributes().value(u"t"_s).toString();
                style = m_xml.attributes().value(u"s"_s).toInt();
                value = QString();  // a cell without a value stays NULL
                // The row's own number is optional; the first cell reference that has one supplies
                // it.
                if (!rowNumber)
                    rowNumber = rowOfReference(ref);
                if (rowNumber < 0 || rowNumber > kXlsxRows)
                    return failBeyond(ref.toString());
            } else if (inRow && (name == u"v" || name == u"t")) {
                inValue = true;
                // From here the value is empty but no longer null: an empty v or t element gives
                // an empty string, while a cell with neither gives NULL.
                if (value.isNull())
                    value = u""_s;
            }
        } else if (token == QXmlStreamReader::Characters && inValue) {
            // Text can arrive in several pieces, hence the append. A formula's text is passed
            // over, since inValue is set for v and t only.
            value += m_xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = m_xml.name();
            if (name == u"v" || name == u"t") {
                inValue = false;
            } else if (inRow && name == u"c" && column >= 0) {
                // Fills the columns that were left out with NULL: after "B1", a cell "D1" adds a
                // null field for column 2 and then its own.
                while (fields.size() <= column)
                    fields << QString();
                if (!value.isNull())
                    fields[column] = cellText(type, value, style);
            } else if (name == u"row" && inRow) {
                if (line)
                    *line = rowNumber;
                return true;
            }
        }
    }
}

// Maps the code page mark in the header's byte 29 to an encoding. No value comes back when the
// file cannot be opened, is shorter than a header or has another mark; the caller then has to
// choose.
std::optional<TextEncoding> dbfMarkedEncoding(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = f.read(32);
    if (head.size() < 32)
        return std::nullopt;
    switch (quint8(head[29])) {
    case 0x79: return TextEncoding::Cp949;
    case 0x57:
    case 0x03: return TextEncoding::Latin1;
    default: return std::nullopt;
    }
}

DbfReader::DbfReader(const QString &path, TextEncoding encoding)
    : m_file(path), m_decoder(encodingName(encoding).constData())
{
}

// Checks the header and builds the field list that next() cuts records by. A header of 97 bytes
// holds two fields: 32 fixed, 2 * 32 for the fields and 1 for the terminator.
bool DbfReader::open()
{
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = fileFailureText(m_file.fileName(), false, m_file);
        return false;
    }
    const QString notDbf = fileReasonText("NotDbf", u"Not a dBase table: %1"_s).arg(m_file.fileName());
    const QByteArray head = m_file.read(32);
    if (head.size() < 32) {
        m_error = notDbf;
        return false;
    }
    m_records = le32(head.constData() + 4);
    const int headerLength = le16(head.constData() + 8);
    m_recordLength = le16(head.constData() + 10);
    // The header: 32 bytes, 32 per field, the terminator 0x0D.
    if (headerLength < 32 + 32 + 1) {
        m_error = fileReasonText("DbfShortHeader", u"%1 (the header length %2 cannot hold a field)"_s).arg(notDbf).arg(headerLength);
        return false;
    }
    const QByteArray defs = m_file.read(headerLength - 32);
    if (defs.size() < headerLength - 32) {
        m_error = fileReasonText("DbfCutHeader", u"%1 (the file ends inside its header)"_s).arg(notDbf);
        return false;
    }
    int offset = 1;  // after the deletion flag
    bool terminated = false;
    for (qsizetype p = 0; p < defs.size(); p += 32) {
        if (defs[p] == '\x0d') {
            terminated = true;
            break;
        }
        // A rest shorter than a field definition cannot be read as one; the loop ends without a
        // terminator and the table is refused below.
        if (p + 32 > defs.size())
            break;
        const char *d = defs.constData() + p;
        // The name takes up to 11 bytes and ends at the first zero byte, if there is one.
        const QByteArray name(d, qstrnlen(d, 11));
        FieldDef f{d[11], offset, quint8(d[16])};
        // Length 300 is stored as 44 in the low byte and 1 in the high byte: 44 + 256.
        if (f.type == 'C')  // character fields may be longer than 255: the decimals byte is the high byte
            f.length += quint8(d[17]) << 8;
        offset += f.length;
        m_defs << f;
        m_names << QString::fromLatin1(name);
    }
    // Fields of 10 and 8 bytes need a record of 19, with the deletion flag. next() relies on this
    // equality: every field's offset and length then lie inside the record it reads.
    if (!terminated || m_defs.isEmpty() || offset != m_recordLength) {
        m_error = fileReasonText("DbfLengths", u"%1 (its field lengths add up to %2 bytes a record, the header says %3)"_s)
                      .arg(notDbf).arg(offset).arg(m_recordLength);
        return false;
    }
    return m_file.seek(headerLength);
}

// Gives the next record that is not deleted. *line is the record's number in the file, deleted
// ones counted, so it can jump. `fields` is valid only after true: it may still hold the previous
// record, or part of one, after false.
bool DbfReader::next(QStringList &fields, qint64 *line)
{
    while (m_error.isEmpty() && m_read < m_records) {
        const QByteArray rec = m_file.read(m_recordLength);
        if (rec.isEmpty() || rec[0] == '\x1a')
            return false;  // fewer records than the header counts: the end marker came first
        if (rec.size() < m_recordLength) {
            m_error = fileReasonText("DbfCutRecord", u"The dBase table ends inside record %1."_s).arg(m_read + 1);
            return false;
        }
        ++m_read;
        if (rec[0] == '*')
            continue;  // deleted
        fields.clear();
        for (const FieldDef &f : m_defs) {
            const QByteArray raw = rec.mid(f.offset, f.length);
            QString v = m_decoder.decode(raw);
            if (m_decoder.hasError()) {
                m_error = fileReasonText("BadEncodingRecord", u"The file holds bytes that are not valid in the chosen encoding (record %1)."_s).arg(m_read);
                return false;
            }
            if (f.type == 'C') {
                // Only the padding goes: leading blanks belong to the value.
                qsizetype end = v.size();
                while (end > 0 && (v.at(end - 1) == u' ' || v.at(end - 1) == QChar(0)))
                    --end;
                v.truncate(end);
            } else {
                // Numbers are padded on the left, so other types lose blanks on both sides.
                v = v.trimmed();
            }
            switch (f.type) {
            case 'L':
                // An empty view is found in any text, so the isEmpty() tests are needed to keep a
                // blank from reading as True. A blank or "?" means "not set" and becomes NULL.
                v = QStringView(u"TtYy").contains(v.left(1)) && !v.isEmpty()
                        ? u"True"_s
                        : (QStringView(u"FfNn").contains(v.left(1)) && !v.isEmpty() ? u"False"_s : QString());
                break;
            case 'D':
                // "20240131" becomes "2024-01-31". A blank date was trimmed to nothing and stays
                // empty.
                if (v.size() == 8)
                    v = v.left(4) + u'-' + v.mid(4, 2) + u'-' + v.mid(6, 2);
                break;
            default:
                break;
            }
            // Only a logical field can be NULL; a null string of another type becomes an empty
            // one.
            fields << (v.isNull() && f.type != 'L' ? u""_s : v);
        }
        if (line)
            *line = m_read;
        return true;
    }
    return false;
}

} // namespace halvora
