// The .xlsx and .dbf import readers over small files: a workbook written by libxlsxwriter
// (shared and inline strings, numbers, booleans, a skipped cell, a skipped row) and a dBase
// table built byte by byte (a deleted record, logical and date fields, CP949 text).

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
