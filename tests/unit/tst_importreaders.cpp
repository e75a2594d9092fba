// The import readers (CSV, fixed width) over awkward files, and the rules that turn a file
// text into a field's value and map file columns to fields.

#include "transfer/ImportReaders.h"
#include "transfer/TableImport.h"

#include <QBuffer>
#include <QStringEncoder>
#include <QtTest>

using namespace halvora;
using namespace Qt::StringLiterals;

using Records = QList<QStringList>;

namespace {
Records readCsv(const QByteArray &bytes, const CsvFormat &format, QList<qint64> *lines = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer, format);
    Records out;
    QStringList fields;
    qint64 line = 0;
    while (reader.next(fields, &line)) {
        out << fields;
        if (lines)
            *lines << line;
    }
    return out;
}
} // namespace

class TestImportReaders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void csv_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<Records>("expected");
        QTest::addColumn<QList<qint64>>("lines");
        QTest::newRow("quoted delimiter") << QByteArray("a,\"b,c\",d\n") << u","_s << Records{{"a", "b,c", "d"}}
                                          << QList<qint64>{1};
        QTest::newRow("doubled quote") << QByteArray("\"say \"\"hi\"\"\",x\n") << u","_s
                                       << Records{{"say \"hi\"", "x"}} << QList<qint64>{1};
        QTest::newRow("CR LF inside quotes stays, lines counted")
            << QByteArray("\"a\r\nb\",1\r\nc,2\r\n") << u","_s << Records{{"a\r\nb", "1"}, {"c", "2"}}
            << QList<qint64>{1, 3};
        QTest::newRow("BOM skipped") << QByteArray("\xEF\xBB\xBFid,name\n1,x\n") << u","_s
                                     << Records{{"id", "name"}, {"1", "x"}} << QList<qint64>{1, 2};
        QTest::newRow("no final line end") << QByteArray("1,2\n3,4") << u","_s << Records{{"1", "2"}, {"3", "4"}}
                                           << QList<qint64>{1, 2};
        QTest::newRow("ragged rows, empty fields") << QByteArray("1\n2,,\n,\n") << u","_s
                                                   << Records{{"1"}, {"2", "", ""}, {"", ""}} << QList<qint64>{1, 2, 3};
        QTest::newRow("blank lines skipped") << QByteArray("1\n\n\r\n2\n") << u","_s << Records{{"1"}, {"2"}}
                                             << QList<qint64>{1, 4};
        QTest::newRow("tab delimiter, quote inside a field") << QByteArray("a\"b\tc\n") << u"\t"_s
                                                             << Records{{"a\"b", "c"}} << QList<qint64>{1};
        QTest::newRow("Hangul UTF-8") << QByteArray("1,\xed\x95\x9c\xea\xb8\x80\n") << u","_s
                                      << Records{{"1", u"한글"_s}} << QList<qint64>{1};
    }
    void csv()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, delimiter);
        QFETCH(Records, expected);
        QFETCH(QList<qint64>, lines);
        CsvFormat f;
        f.delimiter = delimiter.at(0);
        QList<qint64> got;
        QCOMPARE(readCsv(bytes, f, &got), expected);
        QCOMPARE(got, lines);
    }

    // A record across the reader's chunk boundary, and a multi-byte character split by it.
    void longFile()
    {
        QByteArray bytes;
        const QByteArray han = "\xed\x95\x9c";  // one Hangul syllable, three bytes
        for (int i = 0; i < 30000; ++i)
            bytes += QByteArray::number(i) + ",\"" + han + "\n" + han + "\"\n";
        const Records r = readCsv(bytes, CsvFormat{});
        QCOMPARE(r.size(), 30000);
        QCOMPARE(r.last(), (QStringList{u"29999"_s, u"한\n한"_s}));
    }

    // NULL as the export writes it: an unquoted \\N; a quoted one and empty fields are texts.
    void csvNullMark()
    {
        const Records r = readCsv("\\N,\"\\N\",,\"\",\\Nx\n", CsvFormat{});
        QCOMPARE(r.size(), 1);
        const QStringList &f = r[0];
        QCOMPARE(f.size(), 5);
        QVERIFY(f[0].isNull());
        QCOMPARE(f[1], u"\\N"_s);
        for (int i : {1, 2, 3, 4})
            QVERIFY2(!f[i].isNull(), qPrintable(QString::number(i)));
        QCOMPARE(f[4], u"\\Nx"_s);
        // A field the record lacks, or NULL in a NOT NULL text column, is the empty text.
        QCOMPARE(importValue(f[0], importFieldFromFields(u"s"_s, u"varchar(5)"_s, u"NO"_s)), std::optional<QString>(u""_s));
        QCOMPARE(importValue(f[0], importFieldFromFields(u"s"_s, u"varchar(5)"_s, u"YES"_s)), std::nullopt);
        QCOMPARE(importValue(f[2], importFieldFromFields(u"s"_s, u"varchar(5)"_s, u"YES"_s)), std::optional<QString>(u""_s));
    }

    void cp949()
    {
        QStringEncoder enc("windows-949");
        const QByteArray bytes = enc.encode(u"이름,값\n홍길동,\"똠방각하\"\n"_s);
        CsvFormat f;
        f.encoding = TextEncoding::Cp949;
        QCOMPARE(readCsv(bytes, f), (Records{{u"이름"_s, u"값"_s}, {u"홍길동"_s, u"똠방각하"_s}}));
    }

    void wrongEncodingIsAnError()
    {
        QBuffer buffer;
        buffer.setData("a,\xff\xfe\n");
        buffer.open(QIODevice::ReadOnly);
        CsvReader reader(buffer, CsvFormat{});
        QStringList fields;
        QVERIFY(!reader.next(fields));
        QVERIFY(!reader.error().isEmpty());
    }

    // A quote the file never closes would take the rest of the file into one field; so would one
    // the file closes only at a later quote, which then stands before other text: the records
    // before it are read, then the reader stops with an error naming the quote's line (and the
    // line where a quote closes it).
    void quoteErrors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("readBefore");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("closedOn");  // empty: never closed
        QTest::newRow("in the middle of a file") << QByteArray("id,name,note\n1,a,x\n2,b,\"unterminated\n3,c,z\n4,d,w\n") << 2 << u"3"_s << u""_s;
        QTest::newRow("after a quoted line break") << QByteArray("\"a\r\nb\",1\r\n\"c") << 1 << u"3"_s << u""_s;
        QTest::newRow("a doubled quote keeps it open") << QByteArray("\"a\"\"\n") << 0 << u"1"_s << u""_s;
        QTest::newRow("closed by a later quote") << QByteArray("id,name,note\n1,a,x\n2,b,\"unterminated\n3,c,z\n4,\"d\",w\n") << 2 << u"3"_s << u"5"_s;
        QTest::newRow("text after the closing quote") << QByteArray("1,a,\"x\"tail\n2,b,c\n") << 0 << u"1"_s << u"1"_s;
        QTest::newRow("a blank after the closing quote") << QByteArray("1,\"x\" ,y\n") << 0 << u"1"_s << u"1"_s;
        QTest::newRow("a quote after the closing quote, CR LF file") << QByteArray("1,y\r\n\"a\r\nb\"\"\"c\"\r\n") << 1 << u"2"_s << u"3"_s;
    }
    void quoteErrors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, readBefore);
        QFETCH(QString, line);
        QFETCH(QString, closedOn);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        CsvReader reader(buffer, CsvFormat{});
        QStringList fields;
        int read = 0;
        while (reader.next(fields))
            ++read;
        QCOMPARE(read, readBefore);
        QVERIFY2(reader.error().contains(u"line "_s + line + u" "_s), qPrintable(reader.error()));
        if (!closedOn.isEmpty())
            QVERIFY2(reader.error().contains(u"on line "_s + closedOn + u" "_s), qPrintable(reader.error()));
        QVERIFY(!reader.next(fields));
    }

    void fixedWidth()
    {
        QBuffer buffer;
        buffer.setData("0001Kim       12.5\r\n0002Lee\n0003Park      7\n");
        buffer.open(QIODevice::ReadOnly);
        FixedWidthReader reader(buffer, {0, 4, 14}, TextEncoding::Utf8);
        Records r;
        QStringList fields;
        while (reader.next(fields))
            r << fields;
        QCOMPARE(r, (Records{{"0001", "Kim", "12.5"}, {"0002", "Lee", ""}, {"0003", "Park", "7"}}));
    }

    // Column positions count characters: an emoji (two UTF-16 units) is one position.
    void fixedWidthCountsCharacters_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("emoji") << QString::fromUtf8("01\xed\x95\x9c\xea\xb8\x80\xf0\x9f\x98\x80n2") << QStringList{"01", QString::fromUtf8("\xed\x95\x9c\xea\xb8\x80\xf0\x9f\x98\x80"), "n2"};
        QTest::newRow("short line") << u"01ab"_s << QStringList{"01", "ab", ""};
        QTest::newRow("empty line") << QString() << QStringList{"", "", ""};
    }
    void fixedWidthCountsCharacters()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        const QStringList got = FixedWidthReader::cut(line, {0, 2, 5});
        QCOMPARE(got, expected);
        for (const QString &piece : got)
            QVERIFY(!piece.isNull());
    }

    // The column kinds the import treats apart, and the rules for their values.
    void columnKinds()
    {
        const ImportField bit = importFieldFromFields(u"b"_s, u"bit(10)"_s, u"YES"_s);
        QVERIFY(bit.isBit && !bit.isText);
        QCOMPARE(importValue(u"True"_s, bit), std::optional<QString>(u"1"_s));
        const ImportField blob = importFieldFromFields(u"b"_s, u"longblob"_s, u"YES"_s);
        QVERIFY(blob.isBinary && blob.isText);
        QVERIFY(importFieldFromFields(u"g"_s, u"point"_s, u"YES"_s).isBinary);
        QVERIFY(!importFieldFromFields(u"t"_s, u"text"_s, u"YES"_s).isBinary);
        QVERIFY(importFieldFromFields(u"g"_s, u"int(11)"_s, u"YES"_s, u"VIRTUAL GENERATED"_s).generated);
        QVERIFY(importFieldFromFields(u"g"_s, u"int(11)"_s, u"YES"_s, u"STORED GENERATED"_s).generated);
        QVERIFY(!importFieldFromFields(u"d"_s, u"datetime"_s, u"YES"_s, u"DEFAULT_GENERATED"_s).generated);
        QVERIFY(!importFieldFromFields(u"i"_s, u"int(11)"_s, u"NO"_s, u"auto_increment"_s).generated);

        QCOMPARE(bytesOfHex(u"00FFab"_s), std::optional<QByteArray>(QByteArray("\x00\xff\xab", 3)));
        QCOMPARE(bytesOfHex(u""_s), std::optional<QByteArray>(QByteArray()));
        QCOMPARE(bytesOfHex(u"ABC"_s), std::nullopt);
        QCOMPARE(bytesOfHex(u"0G"_s), std::nullopt);

        // No batch holds more than 65,535 placeholders.
        QCOMPARE(batchRowsFor(141, 500), 464);
        QCOMPARE(batchRowsFor(3, 500), 500);
        QCOMPARE(batchRowsFor(70000, 500), 1);
    }

    void values_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isText");
        QTest::addColumn<QString>("expected");  // "<NULL>" for NULL
        QTest::newRow("True into a number") << u"True"_s << false << u"1"_s;
        QTest::newRow("False into a number") << u"false"_s << false << u"0"_s;
        QTest::newRow("True into text stays") << u"True"_s << true << u"True"_s;
        QTest::newRow("empty into a number is NULL") << u""_s << false << u"<NULL>"_s;
        QTest::newRow("empty into text stays empty") << u""_s << true << u""_s;
        QTest::newRow("SQL-looking text as it is") << u"'); DROP TABLE t; --"_s << true << u"'); DROP TABLE t; --"_s;
    }
    void values()
    {
        QFETCH(QString, text);
        QFETCH(bool, isText);
        QFETCH(QString, expected);
        const std::optional<QString> v = importValue(text, ImportField{u"f"_s, isText, true});
        QCOMPARE(v ? *v : u"<NULL>"_s, expected);
    }

    // A date and time, as a workbook's date cell arrives, is cut to what the column holds.
    void temporalValues_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("into DATE") << u"date"_s << u"2024-02-29 00:00:00"_s << u"2024-02-29"_s;
        QTest::newRow("into DATETIME as it is") << u"datetime(6)"_s << u"2024-02-29 06:00:00.500"_s << u"2024-02-29 06:00:00.500"_s;
        QTest::newRow("into TIMESTAMP as it is") << u"timestamp"_s << u"2024-02-29 06:00:00"_s << u"2024-02-29 06:00:00"_s;
        QTest::newRow("into TIME") << u"time(3)"_s << u"1900-01-01 06:00:00.250"_s << u"06:00:00.250"_s;
        QTest::newRow("into YEAR") << u"year(4)"_s << u"2024-02-29 00:00:00"_s << u"2024"_s;
        QTest::newRow("date into YEAR") << u"year"_s << u"2024-02-29"_s << u"2024"_s;
        QTest::newRow("other text into DATE untouched") << u"date"_s << u"29.02.2024"_s << u"29.02.2024"_s;
        QTest::newRow("into a text column untouched") << u"varchar(30)"_s << u"2024-02-29 00:00:00"_s << u"2024-02-29 00:00:00"_s;
    }
    void temporalValues()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(importValue(text, importFieldFromFields(u"f"_s, type, u"YES"_s)).value_or(u"<NULL>"_s), expected);
    }

    void mapping()
    {
        const QList<ImportField> fields{importFieldFromFields(u"id"_s, u"int(11)"_s, u"NO"_s),
                                        importFieldFromFields(u"Name"_s, u"varchar(20)"_s, u"YES"_s),
                                        importFieldFromFields(u"extra"_s, u"date"_s, u"YES"_s)};
        QVERIFY(!fields[0].isText);
        QVERIFY(fields[1].isText);
        // By header name, letter case ignored; a field the file lacks is not imported.
        QCOMPARE(mapColumns(fields, {u"name"_s, u"ID"_s}, 2), (QList<int>{1, 0, -1}));
        // No header name matches: by position.
        QCOMPARE(mapColumns(fields, {}, 2), (QList<int>{0, 1, -1}));
        // A generated column takes no file column, by name or by position.
        const QList<ImportField> withGenerated{fields[0], importFieldFromFields(u"g"_s, u"int(11)"_s, u"YES"_s, u"VIRTUAL GENERATED"_s),
                                              fields[1]};
        QCOMPARE(mapColumns(withGenerated, {}, 2), (QList<int>{0, -1, 1}));
        QCOMPARE(mapColumns(withGenerated, {u"id"_s, u"g"_s, u"name"_s}, 3), (QList<int>{0, -1, 2}));
        // A file with a field per column, as the export writes a table, holds the generated
        // column's values too; a header naming only the generated column is still read by name.
        QCOMPARE(mapColumns(withGenerated, {}, 3), (QList<int>{0, -1, 2}));
        QCOMPARE(mapColumns(withGenerated, {u"g"_s, u"name2"_s, u"x"_s}, 3), (QList<int>{-1, -1, -1}));
        // An INVISIBLE column: a file as SELECT * writes the table leaves it out.
        const QList<ImportField> withInvisible{fields[0], importFieldFromFields(u"hid"_s, u"int(11)"_s, u"YES"_s, u"INVISIBLE"_s),
                                               fields[1], fields[2]};
        QCOMPARE(mapColumns(withInvisible, {}, 3), (QList<int>{0, -1, 1, 2}));
        QCOMPARE(mapColumns(withInvisible, {}, 4), (QList<int>{0, 1, 2, 3}));
        // Both kinds: as wide as SELECT * (the generated column keeps its place), as every
        // column, and as the columns a row can be given; the generated column first too.
        const ImportField generated = importFieldFromFields(u"g"_s, u"int(11)"_s, u"YES"_s, u"VIRTUAL GENERATED"_s);
        const QList<ImportField> both{fields[0], generated, fields[1], withInvisible[1]};
        QCOMPARE(mapColumns(both, {}, 3), (QList<int>{0, -1, 2, -1}));
        QCOMPARE(mapColumns(both, {}, 4), (QList<int>{0, -1, 2, 3}));
        QCOMPARE(mapColumns(both, {}, 2), (QList<int>{0, -1, 1, -1}));
        QCOMPARE(mapColumns({generated, fields[0], withInvisible[1], fields[1]}, {}, 3), (QList<int>{-1, 1, -1, 2}));
        // Names the server tells apart though a full case folding makes them equal: each header
        // field fills the column it names exactly.
        const auto named = [](const QString &a, const QString &b) {
            return QList<ImportField>{importFieldFromFields(a, u"int(11)"_s, u"YES"_s), importFieldFromFields(b, u"int(11)"_s, u"YES"_s)};
        };
        QCOMPARE(mapColumns(named(u"σ"_s, u"ς"_s), {u"ς"_s, u"σ"_s}, 2), (QList<int>{1, 0}));
        QCOMPARE(mapColumns(named(u"s"_s, u"ſ"_s), {u"ſ"_s, u"s"_s}, 2), (QList<int>{1, 0}));
        QCOMPARE(mapColumns(named(u"ẞ"_s, u"ß"_s), {u"ß"_s, u"ẞ"_s}, 2), (QList<int>{1, 0}));
        // In another case, a field names the column the server would write it into, and none
        // where the server's names know no such case (ẞ, Ꞵ are newer than its tables).
        QCOMPARE(mapColumns(named(u"ſ"_s, u"s"_s), {u"S"_s}, 1), (QList<int>{-1, 0}));
        QCOMPARE(mapColumns(named(u"ς"_s, u"σ"_s), {u"Σ"_s}, 1), (QList<int>{-1, 0}));
        QCOMPARE(mapColumns(named(u"µ"_s, u"μ"_s), {u"Μ"_s}, 1), (QList<int>{-1, 0}));
        QCOMPARE(mapColumns(named(u"ϐ"_s, u"β"_s), {u"Β"_s}, 1), (QList<int>{-1, 0}));
        QCOMPARE(mapColumns(named(u"ß"_s, u"x"_s), {u"ẞ"_s, u"X"_s}, 2), (QList<int>{-1, 1}));
        QCOMPARE(mapColumns(named(u"ꞵ"_s, u"x"_s), {u"Ꞵ"_s, u"X"_s}, 2), (QList<int>{-1, 1}));
        QCOMPARE(mapColumns(named(u"ı"_s, u"i"_s), {u"I"_s}, 1), (QList<int>{-1, 0}));
        QCOMPARE(mapColumns({importFieldFromFields(u"ſ"_s, u"int(11)"_s, u"YES"_s, u"VIRTUAL GENERATED"_s), named(u"s"_s, u"x"_s)[0]},
                            {u"S"_s}, 1),
                 (QList<int>{-1, 0}));
        // Blanks: a name that begins with one is found as the header writes it, before a
        // header field that holds it only once trimmed, and no field fills two columns;
        // blanks after the commas of a header.
        const QList<ImportField> blank{fields[0], importFieldFromFields(u" lead"_s, u"varchar(20)"_s, u"YES"_s),
                                       importFieldFromFields(u"lead"_s, u"varchar(20)"_s, u"YES"_s)};
        QCOMPARE(mapColumns(blank, {u"id"_s, u" lead"_s}, 2), (QList<int>{0, 1, -1}));
        QCOMPARE(mapColumns(blank, {u"id"_s, u"lead"_s}, 2), (QList<int>{0, -1, 1}));
        QCOMPARE(mapColumns(blank, {u"ID"_s, u"LEAD"_s}, 2), (QList<int>{0, -1, 1}));
        QCOMPARE(mapColumns(blank, {u"lead"_s, u" lead"_s, u"id"_s}, 3), (QList<int>{2, 1, 0}));
        QCOMPARE(mapColumns(blank, {u"id"_s, u" lead "_s}, 2), (QList<int>{0, 1, -1}));
        QCOMPARE(mapColumns(fields, {u" id"_s, u" name "_s}, 2), (QList<int>{0, 1, -1}));
        QCOMPARE(insertStatement(u"d"_s, u"t`x"_s, {u"a"_s, u"b"_s}, 2),
                 u"INSERT INTO `d`.`t``x` (`a`,`b`) VALUES (?,?),(?,?)"_s);
    }
};

QTEST_GUILESS_MAIN(TestImportReaders)
#include "tst_importreaders.moc"
