// The grid export writers over a result built in memory, each read back.

#include "sql/writers/DataWriters.h"
#include "sql/writers/GridXml.h"
#include "support/ResultSetBuilder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <sys/stat.h>

using namespace halvora;

namespace {

// Runs one writer into memory and returns the bytes it produced. A failed export is only logged,
// and whatever had reached the buffer is still returned, so the failure shows up in the caller's
// own checks with the reason printed above it. Tests that expect a refusal call writeExport
// themselves to see its result and error text.
QByteArray exported(ExportFormat format, const ExportSource &source, ExportOptions options = {})
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    if (!writeExport(format, source, options, buffer, &error))
        qWarning() << "export failed:" << error;
    return buffer.data();
}

// id INT, name VARCHAR, price DOUBLE, data BLOB: three rows.
ResultSet sample()
{
    // The rows mix the cases the text writers must tell apart: markup and quotes in row 1, NULL
    // name and data in row 2, NULL price in row 3, whose data is empty but not NULL. The blob is
    // built with an explicit length because its first byte is zero and would otherwise end the
    // literal. The \x01 is a character XML 1.0 does not allow.
    return ResultSetBuilder()
        .column("id", MYSQL_TYPE_LONG, 11)
        .column("name")
        .column("price", MYSQL_TYPE_DOUBLE, 22)
        .column("data", MYSQL_TYPE_BLOB, 65535, true)
        .cells({"1", "<b>bold</b> & \"q\"", "1.5", QByteArray("\x00\xFF", 2)})
        .cells({"2", std::nullopt, "0.1", std::nullopt})
        .cells({"3", "한글 😀\x01", std::nullopt, ""})
        .take();
}

// Gives the permission bits alone, the mask dropping the file type. A path that cannot be read
// gives 0, which matches none of the modes the tests expect, so a missing file fails the
// comparison too.
unsigned modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// Returns one member of the archive by having the unzip program print it to standard output. If
// the program cannot run, the result is empty, which is why the callers first look for it and skip
// the test.
QByteArray unzip(const QString &zip, const QString &member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

} // namespace

// Each test builds its own small result and takes one of two routes: writeExport into a buffer,
// where the exact bytes matter, or exportToFile, writeXlsx and writeGridXml into a temporary
// folder, where the file's existence, mode and leftovers matter too. No state is shared between
// tests.
class TestDataWriters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Exact means here that the decimal text survives the trip through a double, not that the
    // binary value is equal: 0.1 counts although no double equals it.
    void exactDoubles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("exact");
        QTest::newRow("integer") << QByteArray("42") << true;
        QTest::newRow("negative") << QByteArray("-7.25") << true;
        QTest::newRow("shortest decimal") << QByteArray("0.1") << true;
        QTest::newRow("float text") << QByteArray("1.23457") << true;
        QTest::newRow("trailing zeros") << QByteArray("1.100000000000000000000000000000") << true;
        // Above 2^53 doubles are two apart, so this value would come back as 9007199254740992.
        QTest::newRow("2^53 + 1") << QByteArray("9007199254740993") << false;
        // The nearest double is 2^64, one more than the value.
        QTest::newRow("bigint unsigned max") << QByteArray("18446744073709551615") << false;
        QTest::newRow("decimal(65,30) digits") << QByteArray("12345678901234567890.123456789012345678901234567890")
                                               << false;
        // The spelling decides here, not the size: a double holds 10^20 exactly, yet text with an
        // exponent is refused.
        QTest::newRow("exponent") << QByteArray("1e+20") << false;
        QTest::newRow("not a number") << QByteArray("12abc") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void exactDoubles()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, exact);
        // Only the presence of a number is compared. The value it carries is checked through the
        // cells of the workbook test.
        QCOMPARE(exactDouble(text).has_value(), exact);
    }

    void htmlEscapesAndFollowsOrderAndColumns()
    {
        const ResultSet rs = sample();
        // Zero-based row indexes in display order: the third row, then the first.
        const std::vector<int> order{2, 0};
        // The source points at the result and at the order, so both must outlive the export. The
        // column list {1, 0} puts name before id.
        ExportSource s{&rs, {1, 0}, &order};
        const QByteArray html = exported(ExportFormat::Html, s);
        QVERIFY(html.contains("<meta charset=\"utf-8\">"));
        QVERIFY(html.contains("<tr><th>name</th><th>id</th></tr>"));
        QVERIFY(html.contains("&lt;b&gt;bold&lt;/b&gt; &amp; \"q\""));
        QVERIFY(!html.contains("<b>bold"));
        // The shown order: row 3 first, then row 1; row 2 is not in the order.
        QVERIFY(html.indexOf("한글 😀\xEF\xBF\xBD") < html.indexOf("&lt;b&gt;"));
        // The id of the row left out of the order must not appear in any cell.
        QVERIFY(!html.contains(">2</td>"));
    }

    void xmlReadsBack()
    {
        const ResultSet rs = sample();
        const QByteArray xml = exported(ExportFormat::Xml, ExportSource{&rs});
        QXmlStreamReader r(xml);
        QStringList values;
        QStringList nulls;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("FIELD")) {
                const QString name = r.attributes().value("NAME").toString();
                // The attributes have to be read before the text, since readElementText moves the
                // reader on to the end of the element.
                if (r.attributes().value("NULL") == QLatin1String("1"))
                    nulls << name;
                values << r.readElementText();
            }
        }
        QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
        // Three rows of four fields, NULL ones included, so a value's index is row * 4 + column:
        // index 9 below is row 2, column 1, counted from zero.
        QCOMPARE(values.size(), 12);
        QCOMPARE(values[1], QStringLiteral("<b>bold</b> & \"q\""));
        QCOMPARE(values[3], QStringLiteral("00FF"));
        QCOMPARE(values[9], QStringLiteral("한글 😀\uFFFD"));
        // Names are gathered row by row: name and data from the second row, price from the third.
        // The third row's empty blob is absent, so an empty value stays distinct from NULL.
        QCOMPARE(nulls, QStringList({"name", "data", "price"}));
    }

    // The four rows cover a separator with quotes, a leading blank with a line break, NULL beside
    // an empty text, and the text \N beside one that merely starts with it. The last, \N-, needs
    // no quotes because it cannot be mistaken for the NULL mark.
    void delimited_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("expected");
        // NULL is an unquoted \\N in files, the text \\N quoted; the clipboard gives NULL as nothing.
        QTest::newRow("csv") << int(ExportFormat::Csv)
                             << QByteArray("a,b\r\n\"x,y\",\"say \"\"hi\"\"\"\r\n\" lead\",\"two\nlines\"\r\n\\N,\r\n\"\\N\",\\N-\r\n");
        // With a tab as separator, the comma in x,y no longer calls for quotes, and the leading
        // blank goes unquoted too, unlike in CSV.
        QTest::newRow("tab text") << int(ExportFormat::TabText)
                                  << QByteArray("a\tb\r\nx,y\t\"say \"\"hi\"\"\"\r\n lead\t\"two\nlines\"\r\n\\N\t\r\n\"\\N\"\t\\N-\r\n");
        // NULL and empty text look alike here, so the text \N has nothing to be confused with and
        // stays unquoted.
        QTest::newRow("clipboard") << int(ExportFormat::Clipboard)
                                   << QByteArray("a\tb\r\nx,y\t\"say \"\"hi\"\"\"\r\n lead\t\"two\nlines\"\r\n\t\r\n\\N\t\\N-\r\n");
    }
    void delimited()
    {
        QFETCH(int, format);
        QFETCH(QByteArray, expected);
        const ResultSet rs = ResultSetBuilder()
                                 .column("a")
                                 .column("b")
                                 .cells({"x,y", "say \"hi\""})
                                 .cells({" lead", "two\nlines"})
                                 .cells({std::nullopt, ""})
                                 .cells({"\\N", "\\N-"})
                                 .take();
        QCOMPARE(exported(ExportFormat(format), ExportSource{&rs}), expected);
    }

    void sqlInsertLiterals()
    {
        const ResultSet rs = ResultSetBuilder()
                                 .column("n", MYSQL_TYPE_LONGLONG, 20)
                                 .column("s")
                                 .column("b", MYSQL_TYPE_BLOB, 10, true)
                                 .column("f", MYSQL_TYPE_BIT, 10)
                                 .column("d", MYSQL_TYPE_DATETIME, 26)
                                 .cells({"-5", "it's a\\b\n", QByteArray("\x00\xFF", 2), QByteArray("\x02\x01", 2),
                                       "2024-01-02 03:04:05.123456"})
                                 .cells({std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt})
                                 .take();
        // The backtick in the table name must be doubled, or it would end the quoted identifier
        // early.
        ExportOptions o;
        o.tableName = "my`t";
        // Each type has its own literal: the number stands bare, text escapes quote, backslash and
        // line feed, and the binary column becomes X'00FF'. The BIT value is written from its
        // bytes, 02 and 01 giving 00000010 00000001, all sixteen digits although the column is
        // declared with 10. NULL is the bare keyword whatever the type.
        QCOMPARE(exported(ExportFormat::SqlInsert, ExportSource{&rs}, o),
                 QByteArray("INSERT INTO `my``t` (`n`,`s`,`b`,`f`,`d`) VALUES (-5,'it\\'s a\\\\b\\n',X'00FF',"
                            "b'0000001000000001','2024-01-02 03:04:05.123456');\n"
                            "INSERT INTO `my``t` (`n`,`s`,`b`,`f`,`d`) VALUES (NULL,NULL,NULL,NULL,NULL);\n"));
    }

    // Formats without a way to write a line break inside a cell refuse the value.
    void lineBreaksRefused_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("sylk") << int(ExportFormat::Sylk);
        QTest::newRow("dif") << int(ExportFormat::Dif);
    }
    void lineBreaksRefused()
    {
        QFETCH(int, format);
        // The first row is valid, so the refusal comes from the second row's value and not from
        // the format or the column.
        const ResultSet rs = ResultSetBuilder().column("a").cells({"one"}).cells({"two\r\nlines"}).take();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString error;
        QVERIFY(!writeExport(ExportFormat(format), ExportSource{&rs}, {}, buffer, &error));
        // The message counts data rows from one and leaves out the header. The same cell would be
        // Y3 in a SYLK file, where the header takes Y1.
        QVERIFY2(error.contains("row 2, column 1 (a)"), qPrintable(error));
    }

    void sylkAndDifCells()
    {
        const ResultSet rs = ResultSetBuilder()
                                 .column("n", MYSQL_TYPE_LONGLONG, 20)
                                 .column("s")
                                 .cells({"18446744073709551615", "a;b \"c\""})
                                 .cells({"12", std::nullopt})
                                 .take();
        const QByteArray slk = exported(ExportFormat::Sylk, ExportSource{&rs});
        QVERIFY(slk.startsWith("ID;"));
        QVERIFY(slk.contains("C;Y2;X1;K\"18446744073709551615\"\r\n"));  // too big for a double: text
        // A semicolon separates fields in SYLK, so one inside a text is doubled. The quotes inside
        // the text are left as they are.
        QVERIFY(slk.contains("C;Y2;X2;K\"a;;b \"c\"\"\r\n"));
        QVERIFY(slk.contains("C;Y3;X1;K12\r\n"));
        QVERIFY(slk.endsWith("E\r\n"));
        const QByteArray dif = exported(ExportFormat::Dif, ExportSource{&rs});
        // Three tuples: the header row and the two data rows.
        QVERIFY(dif.contains("TUPLES\r\n0,3\r\n"));
        // DIF is the reverse of SYLK here: the quotes are doubled and the semicolon stays single.
        QVERIFY(dif.contains("1,0\r\n\"a;b \"\"c\"\"\"\r\n"));
        QVERIFY(dif.contains("0,12\r\nV\r\n"));
        QVERIFY(dif.endsWith("-1,0\r\nEOD\r\n"));
    }

    void latexAndRtfEscape()
    {
        const ResultSet rs = ResultSetBuilder().column("a_b").cells({"50% & {x}\\ 한"}).take();
        const QByteArray tex = exported(ExportFormat::Latex, ExportSource{&rs});
        // Column names go through the same escaping as cells; a bare underscore is an error in
        // LaTeX text.
        QVERIFY(tex.contains("a\\_b \\\\\n"));
        QVERIFY(tex.contains("50\\% \\& \\{x\\}\\textbackslash{} 한 \\\\\n"));
        const QByteArray rtf = exported(ExportFormat::Word, ExportSource{&rs});
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(rtf.contains("50% & \\{x\\}\\\\ \\u-10916?\\cell"));
        QVERIFY(rtf.endsWith("}\n"));
    }

    void fixedWidthText()
    {
        const ResultSet rs = ResultSetBuilder()
                                 .column("id", MYSQL_TYPE_LONG, 3)
                                 .column("name", MYSQL_TYPE_VAR_STRING, 24)
                                 .cells({"7", "한글"})
                                 .cells({"123", "a much longer value"})
                                 .take();
        // The number is aligned right in its three places. The declared length 24 of name gives a
        // rule of six dashes, but the longer value is written in full, not cut to it. The last
        // column gets no padding, so lines end right after their text.
        QCOMPARE(exported(ExportFormat::Text, ExportSource{&rs}),
                 QByteArray(" id name\n--- ------\n  7 한글\n123 a much longer value\n"));
    }

    // A line break or tab would break the columns: reported with the cell, as SYLK and DIF do.
    void fixedWidthRefusesLineBreaksAndTabs_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("line feed") << QByteArray("two\nlines");
        QTest::newRow("carriage return") << QByteArray("a\rb");
        QTest::newRow("tab") << QByteArray("a\tb");
    }
    void fixedWidthRefusesLineBreaksAndTabs()
    {
        QFETCH(QByteArray, value);
        // The bad value sits in the second row and second column, so both numbers in the message
        // must be right and cannot be swapped constants from the first cell.
        const ResultSet rs = ResultSetBuilder().column("id", MYSQL_TYPE_LONG, 3).column("name").cells({"1", "ok"}).cells({"2", value}).take();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString error;
        QVERIFY(!writeExport(ExportFormat::Text, ExportSource{&rs}, {}, buffer, &error));
        QVERIFY2(error.contains("row 2, column 2 (name)"), qPrintable(error));
    }

    // The DBF header marks the encoding its text is written in.
    void dbfCodePage_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("mark");
        QTest::addColumn<QByteArray>("text");
        // The expected bytes are 한글 in each encoding: three bytes a syllable in UTF-8, two in
        // CP949. An empty text in this table means that the export must be refused.
        QTest::newRow("UTF-8: no mark") << int(TextEncoding::Utf8) << 0 << QByteArray("\xed\x95\x9c\xea\xb8\x80");
        QTest::newRow("CP949") << int(TextEncoding::Cp949) << 0x79 << QByteArray("\xc7\xd1\xb1\xdb");
        QTest::newRow("Latin-1 as Windows ANSI") << int(TextEncoding::Latin1) << 0x57 << QByteArray();
    }
    void dbfCodePage()
    {
        QFETCH(int, encoding);
        QFETCH(int, mark);
        QFETCH(QByteArray, text);
        const ResultSet rs = ResultSetBuilder().column("name").cells({"한글"}).take();
        ExportOptions options;
        options.encoding = TextEncoding(encoding);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString error;
        const bool ok = writeExport(ExportFormat::Dbf, ExportSource{&rs}, options, buffer, &error);
        if (text.isEmpty()) {  // Latin-1 has no Hangul: refused, naming the cell
            QVERIFY(!ok);
            QVERIFY2(error.contains("row 1, column 1 (name)"), qPrintable(error));
            return;
        }
        QVERIFY2(ok, qPrintable(error));
        const QByteArray dbf = buffer.data();
        // Byte 29 of the header holds the code page mark.
        QCOMPARE(int(quint8(dbf[29])), mark);
        // The header's length is a little-endian 16-bit number in bytes 8 and 9. Reading it from
        // the file finds the first record without assuming how many columns there are.
        const int headerSize = quint8(dbf[8]) | quint8(dbf[9]) << 8;
        // Each record starts with a one-byte deletion flag, hence the + 1 to reach the text.
        QCOMPARE(dbf.mid(headerSize + 1, text.size()), text);
        // The first field descriptor follows the 32-byte file header and has its width at offset
        // 16. The width is 6 for UTF-8 and 4 for CP949, although the value is two characters long.
        QCOMPARE(int(quint8(dbf[32 + 16])), int(text.size()));  // the width counts the encoded bytes
    }

    void dbfLayout()
    {
        const ResultSet rs = ResultSetBuilder()
                                 .column("id", MYSQL_TYPE_LONG, 11)
                                 .column("price", MYSQL_TYPE_NEWDECIMAL, 10)
                                 .column("a very long name")
                                 .column("born", MYSQL_TYPE_DATE, 10)
                                 .cells({"1", "12.50", "x", "2024-02-03"})
                                 .cells({"-20", "3.1", std::nullopt, "0000-00-00"})
                                 .take();
        const QByteArray dbf = exported(ExportFormat::Dbf, ExportSource{&rs});
        QCOMPARE(quint8(dbf[0]), quint8(0x03));
        // The record count takes four bytes; the low two are enough for two records.
        QCOMPARE(quint32(quint8(dbf[4]) | quint8(dbf[5]) << 8), 2u);
        const int headerSize = quint8(dbf[8]) | quint8(dbf[9]) << 8;
        const int recordSize = quint8(dbf[10]) | quint8(dbf[11]) << 8;
        // 161 bytes: the file header, one 32-byte descriptor for each of the four columns, and the
        // byte that ends the list.
        QCOMPARE(headerSize, 32 + 4 * 32 + 1);
        // 18 bytes: the deletion flag, then widths taken from the longest value and not from the
        // declared lengths: 3 for -20, 5 for 12.50, 1 for x. A date always takes 8.
        QCOMPARE(recordSize, 1 + 3 + 5 + 1 + 8);
        QCOMPARE(dbf.mid(32, 2), QByteArray("ID"));
        QCOMPARE(dbf[32 + 11], 'N');
        QCOMPARE(int(dbf[64 + 17]), 2);  // price: two decimals
        // Field names are put in upper case and cut to ten characters.
        QCOMPARE(dbf.mid(96, 10), QByteArray("A_VERY_LON"));
        QCOMPARE(dbf[128 + 11], 'D');
        // Read by widths: a blank flag, "  1", "12.50", "x" and "20240203".
        QCOMPARE(dbf.mid(headerSize, recordSize), QByteArray("   112.50x20240203"));
        // 3.1 is aligned right and not filled up to two decimals. The NULL name and the zero date
        // are both blanks, one and eight of them, as DBF has no such date.
        QCOMPARE(dbf.mid(headerSize + recordSize, recordSize), QByteArray(" -20  3.1         "));
        // One byte follows the last record: the end mark 0x1A checked below.
        QCOMPARE(dbf.size(), headerSize + 2 * recordSize + 1);
        QVERIFY(dbf.endsWith('\x1A'));
    }

    void failedExportLeavesNoFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.dbf");
        // 300 characters are more than the 254 a DBF text field can hold, so the export fails on
        // the data and not on the path.
        const ResultSet rs = ResultSetBuilder().column("a").cells({QByteArray(300, 'x')}).take();
        QString error;
        QVERIFY(!exportToFile(ExportFormat::Dbf, ExportSource{&rs}, {}, path, &error));
        QVERIFY(error.contains("254"));
        QVERIFY(!QFile::exists(path));
        // An existing file stays as it was.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QVERIFY(!exportToFile(ExportFormat::Dbf, ExportSource{&rs}, {}, path, &error));
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("old"));
        // Hidden files are counted as well, so a temporary file left behind by either failed
        // export would be noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // A folder that does not exist.
        QVERIFY(!exportToFile(ExportFormat::Csv, ExportSource{&rs}, {}, dir.filePath("no/such/out.csv"), &error));
        QVERIFY(!error.isEmpty());
    }

    // The workbook library's own failures are told in our words, with the system's reason
    // where it failed on a file.
    void xlsxLibraryFailures()
    {
        QTemporaryDir dir;
        const ResultSet rs = ResultSetBuilder().column("t").cells({"x"}).take();
        QString error;
        // Calls the workbook writer directly, without exportToFile before it, so the error comes
        // from the step that creates the file.
        QVERIFY(!writeXlsx(ExportSource{&rs}, {}, dir.filePath("no/such/out.xlsx"), &error));
        QCOMPARE(error, QStringLiteral("The workbook file could not be created. The file or folder does not exist."));
    }

    // A pipe of the target's name is never replaced by the export's file, the workbook (which
    // the library writes beside it) neither.
    void pipeIsNoTarget_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("CSV") << int(ExportFormat::Csv);
        QTest::newRow("workbook") << int(ExportFormat::Excel);
    }

    void pipeIsNoTarget()
    {
        QFETCH(int, format);
        QTemporaryDir dir;
        const QString path = dir.filePath("out");
        // Nothing reads from this pipe, and opening such a pipe for writing normally blocks. An
        // export that opened the target before checking its kind could hang the test instead of
        // failing it.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const ResultSet rs = ResultSetBuilder().column("t").cells({"x"}).take();
        QString error;
        QVERIFY(!exportToFile(ExportFormat(format), ExportSource{&rs}, {}, path, &error));
        QCOMPARE(error, QStringLiteral("The name is that of a device or a pipe, not of a file."));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        // QDir::System is needed for the pipe itself to be listed. The count of one then shows
        // that no workbook or temporary file was left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 1);
    }

    void xlsxCells()
    {
        if (QStandardPaths::findExecutable("unzip").isEmpty())
            QSKIP("unzip is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath("out.xlsx");
        const ResultSet rs = ResultSetBuilder()
                                 .column("n", MYSQL_TYPE_LONGLONG, 20)
                                 .column("d", MYSQL_TYPE_NEWDECIMAL, 67)
                                 .column("t")
                                 .column("when", MYSQL_TYPE_DATETIME, 26)
                                 .column("b", MYSQL_TYPE_BLOB, 10, true)
                                 .cells({"18446744073709551615", "1.500000000000000000000000000000", "<b>x</b>",
                                       "0000-00-00 00:00:00", QByteArray("\x00\xFF", 2)})
                                 .cells({"42", "12345678901234567890.123456789012345678901234567890", std::nullopt,
                                       "2024-01-02 03:04:05.123456", ""})
                                 .take();
        QString error;
        QVERIFY2(exportToFile(ExportFormat::Excel, ExportSource{&rs}, {}, path, &error), qPrintable(error));
        // The header takes row 1 of the sheet, so the first data row has the references A2 to E2
        // and the second A3 to E3.
        const QByteArray sheet = unzip(path, "xl/worksheets/sheet1.xml");
        QVERIFY(!sheet.isEmpty());
        // Numbers only where a double holds them exactly; the rest as text.
        QVERIFY(sheet.contains("<c r=\"A2\" t=\"inlineStr\"><is><t>18446744073709551615</t></is></c>"));
        // The thirty decimals are trailing zeros, so the value still counts as exact and becomes a
        // number, written in its short form.
        QVERIFY(sheet.contains("<c r=\"B2\"><v>1.5</v></c>"));
        QVERIFY(sheet.contains("<c r=\"C2\" t=\"inlineStr\"><is><t>&lt;b&gt;x&lt;/b&gt;</t></is></c>"));
        QVERIFY(sheet.contains("<t>0000-00-00 00:00:00</t>"));
        QVERIFY(sheet.contains("<c r=\"E2\" t=\"inlineStr\"><is><t>00FF</t></is></c>"));
        QVERIFY(sheet.contains("<c r=\"A3\"><v>42</v></c>"));
        QVERIFY(sheet.contains("<t>12345678901234567890.123456789012345678901234567890</t>"));
        // Dates stay text, which keeps the microseconds, and the zero date above, as the server
        // sent them.
        QVERIFY(sheet.contains("<t>2024-01-02 03:04:05.123456</t>"));
        QVERIFY(!sheet.contains("r=\"C3\""));  // NULL: no cell
    }

    // A replaced workbook keeps the target's mode, a new one gets what the umask allows (the
    // other formats behave so through QSaveFile).
    void xlsxFileModes()
    {
        QTemporaryDir dir;
        const ResultSet rs = ResultSetBuilder().column("t").cells({"x"}).take();
        QString error;
        const QString existing = dir.filePath("priv.xlsx");
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The mode is narrower than what a new file would usually get, so a replacement that
        // ignored the target's mode would show.
        QVERIFY(QFile::setPermissions(existing, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY2(exportToFile(ExportFormat::Excel, ExportSource{&rs}, {}, existing, &error), qPrintable(error));
        QCOMPARE(modeOf(existing), 0600u);
        QVERIFY(QFile(existing).size() > 0);

        // The umask belongs to the whole process. It is put back before any check, because a
        // failing QVERIFY returns at once and would leave it changed for the tests that follow.
        const mode_t old = ::umask(027);
        const QString fresh = dir.filePath("new.xlsx"), csv = dir.filePath("new.csv");
        // Both results are kept in one flag for the check after the umask is restored. The second
        // export does not run if the first fails, so the error text stays that of the first
        // failure.
        const bool written = exportToFile(ExportFormat::Excel, ExportSource{&rs}, {}, fresh, &error) &&
                             exportToFile(ExportFormat::Csv, ExportSource{&rs}, {}, csv, &error);
        ::umask(old);
        QVERIFY2(written, qPrintable(error));
        // A new file asks for 0666, and the umask 027 takes away group write and all access for
        // others: 0640.
        QCOMPARE(modeOf(fresh), 0640u);
        QCOMPARE(modeOf(csv), 0640u);
    }

    void xlsxLimits()
    {
        if (QStandardPaths::findExecutable("unzip").isEmpty())
            QSKIP("unzip is not installed");
        QTemporaryDir dir;
        // A value the format cannot hold: reported, no file.
        const QString tooLong = dir.filePath("long.xlsx");
        // One character over the limit, in the second row, after a row that fits.
        const ResultSet big = ResultSetBuilder().column("t").cells({"short"}).cells({QByteArray(kXlsxMaxChars + 1, 'x')}).take();
        QString error;
        QVERIFY(!exportToFile(ExportFormat::Excel, ExportSource{&big}, {}, tooLong, &error));
        QVERIFY2(error.contains("row 2"), qPrintable(error));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

        // Rows past the first sheet go on to a second one, under the header again.
        ResultSetBuilder b;
        b.column("n", MYSQL_TYPE_LONG, 11);
        const int rows = kXlsxMaxRows;  // one more than a sheet holds under its header row
        // The values run from 0 to kXlsxMaxRows - 1. The first sheet holds the header and all but
        // the last of them, so exactly one value, 1048575, goes on to the second sheet.
        for (int i = 0; i < rows; ++i)
            b.cells({QByteArray::number(i)});
        const ResultSet many = b.take();
        const QString path = dir.filePath("many.xlsx");
        QVERIFY2(exportToFile(ExportFormat::Excel, ExportSource{&many}, {}, path, &error), qPrintable(error));
        const QByteArray second = unzip(path, "xl/worksheets/sheet2.xml");
        QVERIFY(second.contains("<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>n</t></is></c>"));
        QVERIFY(second.contains("<c r=\"A2\"><v>1048575</v></c>"));
        // Nothing follows that single value, so no row was written twice across the break.
        QVERIFY(!second.contains("r=\"A3\""));
    }

    void gridXmlFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("rows.xml");
        // Two columns share the name id with different values, 1 and 100, to show which of them
        // the files keep.
        const ResultSet rs = ResultSetBuilder()
                                 .column("id", MYSQL_TYPE_LONG, 11)
                                 .column("name", MYSQL_TYPE_VAR_STRING, 80)
                                 .column("price", MYSQL_TYPE_DOUBLE, 22)
                                 .column("id", MYSQL_TYPE_LONG, 11)
                                 .cells({"1", "a < b & 😀\x01", "2.5", "100"})
                                 .cells({"2", std::nullopt, std::nullopt, "200"})
                                 .take();
        QString error;
        QVERIFY2(writeGridXml(ExportSource{&rs}, path, "utf8mb4", &error), qPrintable(error));
        // The stylesheet lies beside the data file, with the extension replaced by an upper-case
        // XSL.
        QCOMPARE(gridXslPath(path), dir.filePath("rows.XSL"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray xml = f.readAll();
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(xml.contains("<?xml-stylesheet type=\"text/xsl\" href=\"file://"));
        QXmlStreamReader r(xml);
        QList<QStringList> records;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("RECORD")) {
                // Each record is gathered as its row number, counted from zero, followed by
                // name=value entries in file order.
                QStringList rec{r.attributes().value("ROWNUM").toString()};
                // readElementText leaves the reader at the end of the child, so the next call
                // finds either a sibling or the end of the record, where the loop stops.
                while (r.readNextStartElement())
                    rec << r.name().toString() + "=" + r.readElementText();
                records << rec;
            }
        }
        QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
        QCOMPARE(records.size(), 2);
        // One id element, holding the first id's value.
        QCOMPARE(records[0], QStringList({"0", "id=1", QStringLiteral("name=a < b & 😀\uFFFD"), "price=2.5"}));
        // NULL is an empty element here and cannot be told from empty text, unlike in the XML
        // export with its NULL attribute.
        QCOMPARE(records[1], QStringList({"1", "id=2", "name=", "price="}));

        QFile x(gridXslPath(path));
        QVERIFY(x.open(QIODevice::ReadOnly));
        const QByteArray xsl = x.readAll();
        QVERIFY(xsl.contains("xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\""));
        // The 20 is the name column's length 80 divided by 4. Counting the second id's 11 as well
        // would give 256.
        QVERIFY(xsl.contains("width=\"212\" "));  // (11 + 20 + 22) * 4: each name once
        QVERIFY(xsl.contains("<td  nowrap=\"true\" align=\"right\" bgcolor=\"FFFFFF\" class=\"group\">"
                             "<xsl:value-of select=\"./price\"/></td>\r"));
        QVERIFY(xsl.contains("<td width=\"80\">name</td>\r"));
        QVERIFY(xsl.endsWith("</xsl:stylesheet>\r\n\r\n\r\n"));

        // The skip comes this late on purpose of order: the checks of both files have already run,
        // and only the transformation needs the program.
        if (QStandardPaths::findExecutable("xsltproc").isEmpty())
            QSKIP("xsltproc is not installed");
        QProcess p;
        p.start("xsltproc", {gridXslPath(path), path});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray html = p.readAllStandardOutput();
        QCOMPARE(html.count("<tr"), 1 + 1 + 2);  // the outer table's row, the header, two records
        QVERIFY(html.contains("a &lt; b &amp; "));
        // 200 is the second id's value in the last record. It must not reach the page, since the
        // duplicate column is left out.
        QVERIFY(html.contains(">200<") == false);
    }

    void gridXmlRefusesBadNames()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("count.xml");
        // Column names become element names in this format, and parentheses and an asterisk cannot
        // stand in one.
        const ResultSet rs = ResultSetBuilder().column("COUNT(*)", MYSQL_TYPE_LONGLONG, 21).cells({"3"}).take();
        QString error;
        QVERIFY(!writeGridXml(ExportSource{&rs}, path, "utf8mb4", &error));
        QVERIFY(error.contains("COUNT(*)"));
        // Neither the data file nor its stylesheet may be left after the refusal.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void xmlNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "name" << true;
        QTest::newRow("hangul") << QStringLiteral("이름") << true;
        QTest::newRow("underscore digits") << "_a1.b-c" << true;
        QTest::newRow("expression") << "COUNT(*)" << false;
        QTest::newRow("leading digit") << "1a" << false;
        QTest::newRow("blank") << "a b" << false;
        // XML itself allows a colon in a name, but with namespaces the part before it would be
        // read as a prefix that nothing declares.
        QTest::newRow("colon") << "a:b" << false;
        QTest::newRow("empty") << "" << false;
    }
    void xmlNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(isXmlName(name), valid);
    }
};

// Runs the tests with a QCoreApplication and no GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestDataWriters)
#include "tst_datawriters.moc"
