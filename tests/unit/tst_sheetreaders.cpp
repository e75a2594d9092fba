// The .xlsx and .dbf import readers over small files: a workbook written by libxlsxwriter
// (shared and inline strings, numbers, booleans, a skipped cell, a skipped row, date and time
// formats, a second worksheet) and a dBase table built byte by byte (a deleted record,
// logical and date fields, CP949 text).

#include "transfer/SheetReaders.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

using namespace halvora;
using namespace Qt::StringLiterals;

using Records = QList<QStringList>;

namespace {

QByteArray dbfFile(const QList<QByteArray> &records)
{
    // Fields: NAME C(10), OK L(1), BORN D(8), AMOUNT N(6,2).
    struct Def { const char *name; char type; int length; };
    const Def defs[] = {{"NAME", 'C', 10}, {"OK", 'L', 1}, {"BORN", 'D', 8}, {"AMOUNT", 'N', 6}};
    const int recordLength = 1 + 10 + 1 + 8 + 6;
    const int headerLength = 32 + 32 * 4 + 1;
    QByteArray out(32, '\0');
    out[0] = 0x03;
    const auto put16 = [&out](int at, int v) { out[at] = char(v & 0xff); out[at + 1] = char(v >> 8); };
    out[4] = char(records.size());
    put16(8, headerLength);
    put16(10, recordLength);
    for (const Def &d : defs) {
        QByteArray f(32, '\0');
        f.replace(0, int(qstrlen(d.name)), d.name);
        f[11] = d.type;
        f[16] = char(d.length);
        out += f;
    }
    out += '\x0d';
    for (const QByteArray &r : records)
        out += r;
    out += '\x1a';
    return out;
}

} // namespace

class TestSheetReaders : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void xlsx()
    {
        const QString path = dir.filePath(u"book.xlsx"_s);
        lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        worksheet_write_string(ws, 0, 0, "id", nullptr);
        worksheet_write_string(ws, 0, 1, "name", nullptr);
        worksheet_write_string(ws, 0, 2, "flag", nullptr);
        worksheet_write_number(ws, 1, 0, 1, nullptr);
        worksheet_write_string(ws, 1, 1, "한글, \"quoted\"", nullptr);
        worksheet_write_boolean(ws, 1, 2, 1, nullptr);
        worksheet_write_number(ws, 3, 0, 2.5, nullptr);  // row 3 empty, a cell skipped after
        worksheet_write_string(ws, 3, 2, "a\nb", nullptr);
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
        QVERIFY(reader.error().isEmpty());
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
        const auto format = [wb](const char *code) {
            lxw_format *f = workbook_add_format(wb);
            format_set_num_format(f, code);
            return f;
        };
        lxw_format *date = format("yyyy\"년\" m\"월\" d\"일\"");
        lxw_format *stamp = format("yyyy-mm-dd hh:mm:ss");
        lxw_format *clock = format("h:mm AM/PM");
        lxw_format *money = format("#,##0.00");
        lxw_datetime day{2024, 2, 29, 0, 0, 0};
        lxw_datetime moment{1999, 12, 31, 23, 59, 30.5};
        worksheet_write_datetime(ws, 0, 0, &day, date);
        worksheet_write_datetime(ws, 0, 1, &moment, stamp);
        worksheet_write_number(ws, 0, 2, 0.75, clock);
        worksheet_write_number(ws, 0, 3, 45000, money);
        worksheet_write_string(ws, 0, 4, "2024-01-01", nullptr);
        worksheet_write_number(ws, 0, 5, 45351.25, date);  // a date format hiding a time of day
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        XlsxReader reader(path);
        QVERIFY2(reader.open(), qPrintable(reader.error()));
        QStringList fields;
        QVERIFY(reader.next(fields));
        QCOMPARE(fields, (QStringList{u"2024-02-29"_s, u"1999-12-31 23:59:30.500"_s, u"18:00:00"_s, u"45000"_s,
                                      u"2024-01-01"_s, u"2024-02-29 06:00:00"_s}));
    }

    void xlsxChosenSheet()
    {
        const QString path = dir.filePath(u"sheets.xlsx"_s);
        lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
        worksheet_write_string(workbook_add_worksheet(wb, "첫째"), 0, 0, "first", nullptr);
        worksheet_write_string(workbook_add_worksheet(wb, "Second"), 0, 0, "second", nullptr);
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        XlsxReader names(path);
        QCOMPARE(names.sheetNames(), (QStringList{u"첫째"_s, u"Second"_s}));
        QStringList fields;
        for (int sheet : {0, 1}) {
            XlsxReader reader(path);
            QVERIFY2(reader.open(sheet), qPrintable(reader.error()));
            QVERIFY(reader.next(fields));
            QCOMPARE(fields, QStringList{sheet ? u"second"_s : u"first"_s});
        }
        XlsxReader missing(path);
        QVERIFY(!missing.open(2));
        QVERIFY(!missing.error().isEmpty());
    }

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
        row("quoted letters", 164, u"0\" days\""_s, ExcelValueKind::Number);
        row("escaped letter", 164, u"0\\d"_s, ExcelValueKind::Number);
        row("colour and locale", 164, u"[Red][$-412]#,##0"_s, ExcelValueKind::Number);
        row("month alone", 164, u"mmm"_s, ExcelValueKind::Date);
        row("minutes and seconds", 164, u"mm:ss"_s, ExcelValueKind::Time);
        row("locale date", 164, u"[$-412]yyyy\"년\" m\"월\""_s, ExcelValueKind::Date);
        row("date and time", 164, u"d/m/yy h:mm"_s, ExcelValueKind::DateTime);
        row("AM/PM", 164, u"h AM/PM"_s, ExcelValueKind::Time);
        row("elapsed hours", 164, u"[h]:mm"_s, ExcelValueKind::Duration);
        row("only the first section counts", 164, u"0;[Red]yyyy"_s, ExcelValueKind::Number);
    }
    void formatKind()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(int, kind);
        QCOMPARE(int(excelFormatKind(id, code)), kind);
    }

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
        row("the phantom leap day", 60, ExcelValueKind::Date, false, "");
        row("day after it", 61, ExcelValueKind::Date, false, "1900-03-01");
        row("a modern date", 45351, ExcelValueKind::Date, false, "2024-02-29");
        row("1904 system", 0, ExcelValueKind::Date, true, "1904-01-01");
        row("1904 system later", 43889, ExcelValueKind::Date, true, "2024-02-29");
        row("date and time", 45351.5, ExcelValueKind::DateTime, false, "2024-02-29 12:00:00");
        row("midnight keeps its time", 45351, ExcelValueKind::DateTime, false, "2024-02-29 00:00:00");
        row("time of day", 0.5 + 1.0 / 86400, ExcelValueKind::Time, false, "12:00:01");
        row("time that holds a day", 45351.25, ExcelValueKind::Time, false, "2024-02-29 06:00:00");
        row("milliseconds", 0.25 + 0.123 / 86400, ExcelValueKind::Time, false, "06:00:00.123");
        row("elapsed over a day", 1.5, ExcelValueKind::Duration, false, "36:00:00");
        row("negative", -1, ExcelValueKind::Date, false, "");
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
        QCOMPARE(r, (Records{{"Kim", "True", "2024-01-02", "12.50"}, {u"홍길동"_s, "", "", "-3.00"}}));
        QCOMPARE(lines, (QList<qint64>{1, 3}));
    }
};

QTEST_GUILESS_MAIN(TestSheetReaders)
#include "tst_sheetreaders.moc"
