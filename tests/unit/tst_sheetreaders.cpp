// The .xlsx and .dbf import readers over small files: a workbook written by libxlsxwriter
// (shared and inline strings, numbers, booleans, a skipped cell, a skipped row, date and time
// formats, a second worksheet) and a dBase table built byte by byte (a deleted record,
// logical and date fields, CP949 text).

#include "transfer/SheetReaders.h"

#include "support/ZipParts.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

using namespace halvora;
using namespace Qt::StringLiterals;

using Records = QList<QStringList>;

namespace {

// Builds a dBase table in memory in file order: a 32-byte header, four 32-byte field descriptors,
// a terminator byte, the records exactly as given and an end mark. Records are neither padded nor
// checked, so each must be 26 bytes long and start with its deletion flag, a blank or '*'.
QByteArray dbfFile(const QList<QByteArray> &records)
{
    // Fields: NAME C(10), OK L(1), BORN D(8), AMOUNT N(6,2).
    struct Def { const char *name; char type; int length; };
    const Def defs[] = {{"NAME", 'C', 10}, {"OK", 'L', 1}, {"BORN", 'D', 8}, {"AMOUNT", 'N', 6}};
    // The leading 1 is the deletion flag in front of the fields: 1 + 10 + 1 + 8 + 6 = 26 bytes,
    // the length of " Kim       T20240102 12.50".
    const int recordLength = 1 + 10 + 1 + 8 + 6;
    // Header, four descriptors and the terminator byte: 32 + 128 + 1 = 161, which is also the
    // offset of the first record.
    const int headerLength = 32 + 32 * 4 + 1;
    QByteArray out(32, '\0');
    out[0] = 0x03;
    // Stores a 16-bit value low byte first, so the header length 161 becomes a1 00.
    const auto put16 = [&out](int at, int v) { out[at] = char(v & 0xff); out[at + 1] = char(v >> 8); };
    // Only the low byte of the record count is set, which holds for up to 255 records.
    out[4] = char(records.size());
    put16(8, headerLength);
    put16(10, recordLength);
    for (const Def &d : defs) {
        QByteArray f(32, '\0');
        // As many bytes are replaced as the name has, so the descriptor stays 32 bytes long and
        // the rest of the name area stays zero. Apart from name, type and length every descriptor
        // byte is left zero.
        f.replace(0, int(qstrlen(d.name)), d.name);
        f[11] = d.type;
        f[16] = char(d.length);
        out += f;
    }
    // Ends the descriptor list; this is the final 1 in headerLength.
    out += '\x0d';
    for (const QByteArray &r : records)
        out += r;
    out += '\x1a';
    return out;
}

// Collects the records until next() returns false. That happens at the end of the sheet and on a
// failure alike, so the reader's error text goes out through error, which must not be null; an
// empty text means the end was reached. The reader must already be open.
Records readAll(XlsxReader &reader, QString *error)
{
    Records r;
    QStringList fields;
    while (reader.next(fields))
        r << fields;
    *error = reader.error();
    return r;
}

} // namespace

// Tests that need a file write it into dir, one temporary directory shared by all of them and
// removed with the object. Each such test therefore uses a file name of its own, while the
// data-driven ones write the same name again for every row.
class TestSheetReaders : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    // Writes a workbook with libxlsxwriter and reads it back record by record, comparing both the
    // fields and the sheet row each record came from.
    void xlsx()
    {
        const QString path = dir.filePath(u"book.xlsx"_s);
        lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        worksheet_write_string(ws, 0, 0, "id", nullptr);
        worksheet_write_string(ws, 0, 1, "name", nullptr);
        worksheet_write_string(ws, 0, 2, "flag", nullptr);
        worksheet_write_number(ws, 1, 0, 1, nullptr);
        // The comma and the quotes would need escaping in a delimited file; here the text has to
        // arrive unchanged.
        worksheet_write_string(ws, 1, 1, "한글, \"quoted\"", nullptr);
        worksheet_write_boolean(ws, 1, 2, 1, nullptr);
        worksheet_write_number(ws, 3, 0, 2.5, nullptr);  // row 3 empty, a cell skipped after
        worksheet_write_string(ws, 3, 2, "a\nb", nullptr);
        // Closing is what writes the file, and it also frees the workbook with its worksheets, so
        // the reader can only start after it and ws must not be used again.
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        XlsxReader reader(path);
        QVERIFY2(reader.open(), qPrintable(reader.error()));
        Records r;
        QList<qint64> lines;
        QStringList fields;
        qint64 line = 0;
        while (reader.next(fields, &line)) {
            r << fields;
            lines << line;
        }
        // The loop above ends the same way on a read error, so a shortened result is told from a
        // complete one only by the error text.
        QVERIFY(reader.error().isEmpty());
        // The empty row gives no record, while the skipped cell in the last one gives an empty
        // field that keeps "a\nb" in the third column. A null and an empty QString compare equal,
        // so this check does not tell them apart; xlsxNullEmptyAndEscapes does.
        QCOMPARE(r, (Records{{"id", "name", "flag"}, {"1", u"한글, \"quoted\""_s, "1"}, {"2.5", "", "a\nb"}}));
        QCOMPARE(lines, (QList<qint64>{1, 2, 4}));
    }

    // Numbers shown with a date or time format arrive as the dates and times they stand for;
    // other numbers, and text that looks like a date, as they are.
    void xlsxDates()
    {
        const QString path = dir.filePath(u"dates.xlsx"_s);
        lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        // The formats belong to the workbook and are freed by workbook_close, so they are made and
        // used before it.
        const auto format = [wb](const char *code) {
            lxw_format *f = workbook_add_format(wb);
            format_set_num_format(f, code);
            return f;
        };
        // The Korean words stand in quotes and are literal text; only y, m and d make this a date
        // format.
        lxw_format *date = format("yyyy\"년\" m\"월\" d\"일\"");
        lxw_format *stamp = format("yyyy-mm-dd hh:mm:ss");
        lxw_format *clock = format("h:mm AM/PM");
        lxw_format *money = format("#,##0.00");
        lxw_datetime day{2024, 2, 29, 0, 0, 0};
        lxw_datetime moment{1999, 12, 31, 23, 59, 30.5};
        worksheet_write_datetime(ws, 0, 0, &day, date);
        worksheet_write_datetime(ws, 0, 1, &moment, stamp);
        // Three quarters of a day is 0.75 × 24 = 18 hours. The AM/PM in the format does not reach
        // the result, which is on the 24-hour clock.
        worksheet_write_number(ws, 0, 2, 0.75, clock);
        // 45000 would be a plausible day number, but a money format leaves it a number, and it
        // arrives without the thousands separator.
        worksheet_write_number(ws, 0, 3, 45000, money);
        worksheet_write_string(ws, 0, 4, "2024-01-01", nullptr);
        worksheet_write_number(ws, 0, 5, 45351.25, date);  // a date format hiding a time of day
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        XlsxReader reader(path);
        QVERIFY2(reader.open(), qPrintable(reader.error()));
        QStringList fields;
        QVERIFY(reader.next(fields));
        // Output is ISO style whatever the format's own order and wording. The last value splits
        // into day 45351, which is 2024-02-29, and 0.25 of a day, 06:00; the time is kept although
        // the format shows only the date.
        QCOMPARE(fields, (QStringList{u"2024-02-29"_s, u"1999-12-31 23:59:30.500"_s, u"18:00:00"_s, u"45000"_s,
                                      u"2024-01-01"_s, u"2024-02-29 06:00:00"_s}));
    }

    void xlsxChosenSheet()
    {
        const QString path = dir.filePath(u"sheets.xlsx"_s);
        lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
        // The order in which the sheets are added gives them the indexes 0 and 1 that open()
        // takes.
        worksheet_write_string(workbook_add_worksheet(wb, "첫째"), 0, 0, "first", nullptr);
        worksheet_write_string(workbook_add_worksheet(wb, "Second"), 0, 0, "second", nullptr);
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        XlsxReader names(path);
        // The names are read without a call to open(), in workbook order.
        QCOMPARE(names.sheetNames(), (QStringList{u"첫째"_s, u"Second"_s}));
        QStringList fields;
        for (int sheet : {0, 1}) {
            XlsxReader reader(path);
            QVERIFY2(reader.open(sheet), qPrintable(reader.error()));
            QVERIFY(reader.next(fields));
            QCOMPARE(fields, QStringList{sheet ? u"second"_s : u"first"_s});
        }
        XlsxReader missing(path);
        // With two sheets the valid indexes are 0 and 1, so 2 is the first one out of range; it
        // must fail with a message and not fall back to another sheet.
        QVERIFY(!missing.open(2));
        QVERIFY(!missing.error().isEmpty());
    }

    // Built-in formats are known by their id alone and have no code text; from 164 on the id says
    // nothing and the code decides. The kind is carried as an int and compared as one.
    void formatKind_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("kind");
        const auto row = [](const char *name, int id, const QString &code, ExcelValueKind kind) {
            QTest::newRow(name) << id << code << int(kind);
        };
        row("General", 0, QString(), ExcelValueKind::Number);
        row("built-in date", 14, QString(), ExcelValueKind::Date);
        row("built-in Korean date", 31, QString(), ExcelValueKind::Date);
        row("built-in time", 21, QString(), ExcelValueKind::Time);
        row("built-in date and time", 22, QString(), ExcelValueKind::DateTime);
        row("built-in elapsed", 46, QString(), ExcelValueKind::Duration);
        row("built-in percent", 10, QString(), ExcelValueKind::Number);
        row("custom General", 164, u"General"_s, ExcelValueKind::Number);
        row("scientific", 164, u"0.00E+00"_s, ExcelValueKind::Number);
        // Quoted text is literal, so the d and y of "days" do not make a date; the next row asks
        // the same of a letter after a backslash.
        row("quoted letters", 164, u"0\" days\""_s, ExcelValueKind::Number);
        row("escaped letter", 164, u"0\\d"_s, ExcelValueKind::Number);
        // Bracketed colours and locales are passed over: the d in [Red] is no day.
        row("colour and locale", 164, u"[Red][$-412]#,##0"_s, ExcelValueKind::Number);
        // An m is a month by itself and minutes beside h or s, which is why "mmm" is a date and
        // "mm:ss" in the next row a time.
        row("month alone", 164, u"mmm"_s, ExcelValueKind::Date);
        row("minutes and seconds", 164, u"mm:ss"_s, ExcelValueKind::Time);
        row("locale date", 164, u"[$-412]yyyy\"년\" m\"월\""_s, ExcelValueKind::Date);
        row("date and time", 164, u"d/m/yy h:mm"_s, ExcelValueKind::DateTime);
        row("AM/PM", 164, u"h AM/PM"_s, ExcelValueKind::Time);
        // Brackets around h are the exception to skipping brackets: they ask for elapsed hours,
        // which may pass 24.
        row("elapsed hours", 164, u"[h]:mm"_s, ExcelValueKind::Duration);
        // Sections are separated by ";" and the first one is for positive numbers, so yyyy in the
        // second is not looked at.
        row("only the first section counts", 164, u"0;[Red]yyyy"_s, ExcelValueKind::Number);
    }
    void formatKind()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(int, kind);
        QCOMPARE(int(excelFormatKind(id, code)), kind);
    }

    // A serial counts days, its fraction being the time of day. An empty expected text means that
    // the serial has no date or time text under that kind.
    void serialText_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, double serial, ExcelValueKind kind, bool e1904, const char *expected) {
            QTest::newRow(name) << serial << int(kind) << e1904 << QString::fromLatin1(expected);
        };
        row("first day", 1, ExcelValueKind::Date, false, "1900-01-01");
        row("day before the phantom leap day", 59, ExcelValueKind::Date, false, "1900-02-28");
        // The 1900 system counts a 29 February 1900 that never existed. Serial 60 therefore has no
        // date, 59 is 28 February and 61 is 1 March.
        row("the phantom leap day", 60, ExcelValueKind::Date, false, "");
        row("day after it", 61, ExcelValueKind::Date, false, "1900-03-01");
        row("a modern date", 45351, ExcelValueKind::Date, false, "2024-02-29");
        row("1904 system", 0, ExcelValueKind::Date, true, "1904-01-01");
        // The 1904 system starts 1,462 days later: 45351 - 1462 = 43889, the same day as in the
        // modern-date row.
        row("1904 system later", 43889, ExcelValueKind::Date, true, "2024-02-29");
        row("date and time", 45351.5, ExcelValueKind::DateTime, false, "2024-02-29 12:00:00");
        // The kind decides whether a time is written: the same serial as a Date gives the day
        // alone.
        row("midnight keeps its time", 45351, ExcelValueKind::DateTime, false, "2024-02-29 00:00:00");
        row("time of day", 0.5 + 1.0 / 86400, ExcelValueKind::Time, false, "12:00:01");
        // A time format over a serial of one day or more still brings the date, since the time
        // alone would drop 45351 days.
        row("time that holds a day", 45351.25, ExcelValueKind::Time, false, "2024-02-29 06:00:00");
        row("milliseconds", 0.25 + 0.123 / 86400, ExcelValueKind::Time, false, "06:00:00.123");
        // Elapsed time is not folded into days: 1.5 × 24 = 36 hours.
        row("elapsed over a day", 1.5, ExcelValueKind::Duration, false, "36:00:00");
        row("negative", -1, ExcelValueKind::Date, false, "");
        // Three million days are more than 8,200 years after 1900, beyond the year 9999.
        row("past 9999", 3e6, ExcelValueKind::Date, false, "");
        row("a number", 45351, ExcelValueKind::Number, false, "");
    }
    void serialText()
    {
        QFETCH(double, serial);
        QFETCH(int, kind);
        QFETCH(bool, date1904);
        QFETCH(QString, expected);
        QCOMPARE(excelSerialText(serial, ExcelValueKind(kind), date1904), expected);
    }

    // Cell references past XFD or row 1,048,576 stop the read at once with a clear error
    // (a reference such as ZZZZ6 asks for a record of 475,254 fields).
    void xlsxBounds_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<bool>("refused");
        // XFD is column 24 × 676 + 6 × 26 + 4 = 16384, the last one allowed; XFE is 16385.
        QTest::newRow("last column") << QByteArray("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c></row>") << false;
        QTest::newRow("one column further") << QByteArray("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>") << true;
        QTest::newRow("ZZZZ") << QByteArray("<row r=\"6\"><c r=\"ZZZZ6\"><v>1</v></c></row>") << true;
        // Forty letters read as a base-26 number exceed any 64-bit integer, so the limit has to be
        // applied while the letters are being read.
        QTest::newRow("forty letters") << QByteArray("<row r=\"1\"><c r=\"" + QByteArray(40, 'Z') + "1\"><v>1</v></c></row>") << true;
        QTest::newRow("row past the last") << QByteArray("<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>") << true;
        // A cell without a reference takes the column after the one before it, so the 16,385th
        // cell lands past XFD with no reference to check.
        QTest::newRow("cells without references past XFD")
            << QByteArray("<row r=\"1\">" + QByteArray("<c><v>1</v></c>").repeated(16385) + "</row>") << true;
    }
    void xlsxBounds()
    {
        QFETCH(QByteArray, rows);
        QFETCH(bool, refused);
        const QString path = dir.filePath(u"bounds.xlsx"_s);
        QVERIFY(test::writeSheet(path, rows));
        XlsxReader reader(path);
        // Opening succeeds in every row of the table; the bounds are enforced only when the cells
        // are read.
        QVERIFY2(reader.open(), qPrintable(reader.error()));
        QString error;
        const Records r = readAll(reader, &error);
        if (refused) {
            QVERIFY(r.isEmpty());
            QVERIFY2(error.contains(u"beyond the last column (XFD) or row (1048576)"_s), qPrintable(error));
        } else {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            // The single cell at XFD makes a record of 16384 fields, the ones before it being
            // fillers. value(0) gives an empty list when no record came, so the check fails
            // cleanly.
            QCOMPARE(r.value(0).size(), 16384);
        }
    }

    // NULL is a missing cell or one without a value; an empty text is a cell holding one; the
    // workbook's _xHHHH_ escapes (how carriage returns and control characters are stored)
    // come back as characters.
    void xlsxNullEmptyAndEscapes()
    {
        const QString path = dir.filePath(u"nulls.xlsx"_s);
        // _x005F_ is an escaped underscore, so _x005F_x0041_ must decode once to the text _x0041_
        // and not a second time to A. C1 is left out altogether and D1 has a style but no value.
        QVERIFY(test::writeSheet(path, "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a_x000D_\nb_x0001__x005F_x0041_</t></is></c>"
                                 "<c r=\"B1\" t=\"str\"><f>\"\"</f><v></v></c><c r=\"D1\" s=\"0\"/>"
                                 "<c r=\"E1\" t=\"inlineStr\"><is><t></t></is></c></row>"));
        XlsxReader reader(path);
        QVERIFY2(reader.open(), qPrintable(reader.error()));
        QString error;
        const Records r = readAll(reader, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(r.size(), 1);
        const QStringList &f = r[0];
        // The record reaches to E1, the last cell present, so the absent C1 still has its place.
        QCOMPARE(f.size(), 5);
        QCOMPARE(f[0], u"a\r\nb\x01_x0041_"_s);
        QVERIFY(!f[1].isNull() && f[1].isEmpty());
        QVERIFY(f[2].isNull());
        QVERIFY(f[3].isNull());
        QVERIFY(!f[4].isNull() && f[4].isEmpty());
    }

    // A text file with the workbook's extension must be refused by open() with a message.
    void notAWorkbook()
    {
        const QString path = dir.filePath(u"plain.xlsx"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("id,name\n");
        f.close();
        XlsxReader reader(path);
        QVERIFY(!reader.open());
        QVERIFY(!reader.error().isEmpty());
    }

    void dbf()
    {
        QStringEncoder cp949("windows-949");
        QByteArray hangul = cp949.encode(u"홍길동"_s);
        // Padding comes after encoding because the field is 10 bytes wide, not 10 characters:
        // three syllables of two bytes each take 6, and 4 blanks follow.
        hangul = hangul.leftJustified(10, ' ');
        const QList<QByteArray> records{
            " Kim       T20240102 12.50",
            "*Deleted   F20240101  1.00",
            " " + hangul + "?         -3.00",
        };
        const QString path = dir.filePath(u"t.dbf"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dbfFile(records));
        f.close();
        DbfReader reader(path, TextEncoding::Cp949);
        QVERIFY2(reader.open(), qPrintable(reader.error()));
        QCOMPARE(reader.header(), (QStringList{"NAME", "OK", "BORN", "AMOUNT"}));
        Records r;
        QList<qint64> lines;
        QStringList fields;
        qint64 line = 0;
        while (reader.next(fields, &line)) {
            r << fields;
            lines << line;
        }
        // The record marked '*' is left out, T becomes True, the date gets its dashes and the
        // number loses its padding but keeps its written decimals. An unknown logical value '?'
        // and a blank date both come as empty fields.
        QCOMPARE(r, (Records{{"Kim", "True", "2024-01-02", "12.50"}, {u"홍길동"_s, "", "", "-3.00"}}));
        // Lines count the stored records, deleted ones included, so the record after the deleted
        // one is 3 and not 2.
        QCOMPARE(lines, (QList<qint64>{1, 3}));
    }

    // Text keeps its leading blanks; bytes the chosen encoding rejects are an error, not U+FFFD.
    void dbfTextAndEncoding()
    {
        const QString path = dir.filePath(u"blanks.dbf"_s);
        QStringEncoder cp949("windows-949");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dbfFile({" " + QByteArray("  lead").leftJustified(10, ' ') + "T20240102 12.50",
                         " " + QByteArray(cp949.encode(u"홍길동"_s)).leftJustified(10, ' ') + "F20240101  1.00"}));
        f.close();
        DbfReader utf8(path, TextEncoding::Utf8);
        QVERIFY(utf8.open());
        QStringList fields;
        QVERIFY(utf8.next(fields));
        QCOMPARE(fields.value(0), u"  lead"_s);
        // The second record holds CP949 bytes that are not valid UTF-8. next() returns false as it
        // would at the end, and only the error text shows the difference.
        QVERIFY(!utf8.next(fields));
        QVERIFY2(utf8.error().contains(u"not valid in the chosen encoding"_s), qPrintable(utf8.error()));
        DbfReader right(path, TextEncoding::Cp949);
        QVERIFY(right.open());
        // The first call reads the "  lead" record and the second overwrites fields with the
        // Korean one, which now decodes.
        QVERIFY(right.next(fields) && right.next(fields));
        QCOMPARE(fields.value(0), u"홍길동"_s);
    }

    // The code-page mark names the encoding to read the text in.
    void dbfCodePageMark_data()
    {
        QTest::addColumn<int>("mark");
        QTest::addColumn<int>("encoding");  // -1: none named
        QTest::newRow("Korean Windows") << 0x79 << int(TextEncoding::Cp949);
        QTest::newRow("Windows ANSI") << 0x57 << int(TextEncoding::Latin1);
        QTest::newRow("no mark") << 0 << -1;
        QTest::newRow("a mark we do not read") << 0x7a << -1;
    }
    void dbfCodePageMark()
    {
        QFETCH(int, mark);
        QFETCH(int, encoding);
        QByteArray bytes = dbfFile({" Kim       T20240102 12.50"});
        // The mark is byte 29 of the header, which dbfFile leaves zero; that is the "no mark" row.
        bytes[29] = char(mark);
        const QString path = dir.filePath(u"mark.dbf"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const std::optional<TextEncoding> e = dbfMarkedEncoding(path);
        QCOMPARE(e ? int(*e) : -1, encoding);
    }

    // Header lengths that do not add up are refused before any record is read.
    void dbfBadHeader_data()
    {
        // at is a byte offset into the file made by dbfFile and value the number to store there.
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("value");
        QTest::newRow("header length below one field") << 8 << 20;
        // The whole file is 161 + 26 + 1 = 188 bytes, so no record can start at 60000.
        QTest::newRow("header length past the file") << 8 << 60000;
        QTest::newRow("record length shorter than the fields") << 10 << 5;
        QTest::newRow("record length longer than the fields") << 10 << 40;
        // Offset 32 + 16 is the length byte of the first descriptor, NAME. 200 no longer fits in a
        // record of 26 bytes.
        QTest::newRow("field longer than the record") << 32 + 16 << 200;
    }
    void dbfBadHeader()
    {
        QFETCH(int, at);
        QFETCH(int, value);
        QByteArray bytes = dbfFile({" Kim       T20240102 12.50"});
        bytes[at] = char(value & 0xff);
        // The header and record lengths at 8 and 10 are two bytes wide, so 60000 is stored as 60
        // ea. A field length is one byte, and the byte after it must be left alone.
        if (at == 8 || at == 10)
            bytes[at + 1] = char(value >> 8);
        const QString path = dir.filePath(u"bad.dbf"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        DbfReader reader(path, TextEncoding::Utf8);
        QVERIFY(!reader.open());
        QVERIFY2(reader.error().startsWith(u"Not a dBase table"_s), qPrintable(reader.error()));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSheetReaders)
#include "tst_sheetreaders.moc"
