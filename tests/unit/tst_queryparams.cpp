// Unit tests of the ":name" parameter scanner and binder (sql/QueryParams): what counts as a
// parameter (never inside strings, quoted names or comments, never ":="), distinct names,
// binding by position (values holding ":b", quotes or backslashes stay values; NULL; no
// merging with neighbouring tokens), the preview, and which names and values the settings
// file can remember.

#include "platform/IniFile.h"
#include "sql/QueryParams.h"
#include "support/QuotingModes.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {

// The same escaping as a connection in the server's default mode.
QString quoteLikeServer(const QString &v)
{
    QString out = u"'"_s;
    for (QChar c : v) {
        switch (c.unicode()) {
        case u'\0': out += u"\\0"_s; break;
        case u'\n': out += u"\\n"_s; break;
        case u'\r': out += u"\\r"_s; break;
        case u'\\': out += u"\\\\"_s; break;
        case u'\'': out += u"\\'"_s; break;
        case u'"': out += u"\\\""_s; break;
        default: out += c;
        }
    }
    return out + u"'"_s;
}

// "name@offset+length" for each occurrence, joined by blanks.
QString describe(const QueryParams &p)
{
    QStringList parts;
    // value() gives an empty name for an index outside the list instead of asserting, so a wrong
    // index shows as a plain mismatch such as "@7+2".
    for (const ParamOccurrence &o : p.occurrences)
        parts << u"%1@%2+%3"_s.arg(p.names.value(o.index)).arg(o.offset).arg(o.length);
    return parts.join(u' ');
}

} // namespace

class TestQueryParams : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Offsets count UTF-16 units from the start of the statement to the colon, and lengths include
    // the colon. In the first row 26 units stand before ":a", which is 2 long, hence a@26+2.
    void scan_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("occurrences");

        QTest::newRow("one") << u"SELECT * FROM t WHERE a = :a"_s << QStringList{u"a"_s} << u"a@26+2"_s;
        QTest::newRow("repeated name asks once")
            << u"SELECT * FROM t WHERE a = :x AND b = :x"_s << QStringList{u"x"_s} << u"x@26+2 x@37+2"_s;
        // Both spellings point to the same entry of the name list, so the description prints "Id"
        // at offset 12 as well, where the text says ":ID".
        QTest::newRow("letter case ignored, first spelling kept")
            << u"SELECT :Id, :ID, :b"_s << QStringList{u"Id"_s, u"b"_s} << u"Id@7+3 Id@12+3 b@17+2"_s;
        QTest::newRow("order of first appearance")
            << u"SELECT :z, :a, :z, :m"_s << QStringList{u"z"_s, u"a"_s, u"m"_s} << u"z@7+2 a@11+2 z@15+2 m@19+2"_s;
        QTest::newRow("assignment")
            << u"SET @v := 1"_s << QStringList{} << QString();
        QTest::newRow("assignment without blanks") << u"SELECT a:=1"_s << QStringList{} << QString();
        // The colon at offset 9 is passed over because "=" follows it, and scanning has to go on
        // right after that sign to find the parameter at 11.
        QTest::newRow("assignment, then a parameter")
            << u"SELECT @v:=:x"_s << QStringList{u"x"_s} << u"x@11+2"_s;
        QTest::newRow("in a single-quoted string") << u"SELECT ':a'"_s << QStringList{} << QString();
        QTest::newRow("time in a string") << u"SELECT '10:30'"_s << QStringList{} << QString();
        QTest::newRow("in a double-quoted string") << u"SELECT \"x :a\""_s << QStringList{} << QString();
        // If the quote at offset 11 ended the string, ":a" would be taken as a parameter and the
        // quote at 16 would open a new string that swallows ":b". Both halves of the expectation
        // therefore depend on the escape.
        QTest::newRow("escaped quote keeps the string open")
            << u"SELECT 'it\\'s :a', :b"_s << QStringList{u"b"_s} << u"b@19+2"_s;
        QTest::newRow("in a backquoted name") << u"SELECT `:a` FROM t"_s << QStringList{} << QString();
        // The comment ends at the line break, so the ":b" on the next line counts again. The break
        // takes one unit, which puts the colon at 17.
        QTest::newRow("in a line comment") << u"SELECT 1 -- :a\n, :b"_s << QStringList{u"b"_s} << u"b@17+2"_s;
        QTest::newRow("in a hash comment") << u"SELECT 1 # :a"_s << QStringList{} << QString();
        QTest::newRow("in a block comment") << u"SELECT /* :a */ 1"_s << QStringList{} << QString();
        QTest::newRow("in an unterminated string") << u"SELECT ':a"_s << QStringList{} << QString();
        // Digits alone are a valid name, so a time written without quotes asks for a value. The
        // same text inside quotes, a few rows above, does not.
        QTest::newRow("number after the colon") << u"SELECT 10:30"_s << QStringList{u"30"_s} << u"30@9+3"_s;
        QTest::newRow("decimal after the colon") << u"SELECT :1.5"_s << QStringList{} << QString();
        QTest::newRow("colon then blank") << u"label: BEGIN END"_s << QStringList{} << QString();
        // The first colon has no name after it, as another colon follows, and the second one
        // starts the parameter. The offset is therefore 9, not 8.
        QTest::newRow("double colon") << u"SELECT x::a"_s << QStringList{u"a"_s} << u"a@9+2"_s;
        // The length covers the colon and both quotes: 1 + 1 + 7 + 1 = 10 for "my name". A doubled
        // backquote is one character of the name but two of the text, so a`b is 3 long as a name
        // and 7 as an occurrence.
        QTest::newRow("backquoted name after the colon")
            << u"SELECT :`my name`, :`a``b`"_s << QStringList{u"my name"_s, u"a`b"_s}
            << u"my name@7+10 a`b@19+7"_s;
        QTest::newRow("double-quoted name after the colon")
            << u"SELECT :\"n\""_s << QStringList{u"n"_s} << u"n@7+4"_s;
        QTest::newRow("single quotes after the colon are a string")
            << u"SELECT :'n'"_s << QStringList{} << QString();
        QTest::newRow("empty quoted name") << u"SELECT :``"_s << QStringList{} << QString();
        // The two Hangul letters count as one unit each, which makes the length 3 with the colon.
        // Counting UTF-8 bytes would give 7 and move every later offset.
        QTest::newRow("non-ASCII name") << u"SELECT :이름, :x_1$"_s << QStringList{u"이름"_s, u"x_1$"_s}
                                          << u"이름@7+3 x_1$@12+5"_s;
        QTest::newRow("word ends at an operator") << u"SELECT :a+:b"_s << QStringList{u"a"_s, u"b"_s}
                                                     << u"a@7+2 b@10+2"_s;
        QTest::newRow("no parameters") << u"SELECT 1"_s << QStringList{} << QString();
        // Only the plain comment at the end hides its parameter. The scanner has to step over the
        // version digits in the second form and still report positions in the original text, here
        // 40 for ":z".
        QTest::newRow("inside executable comments, which the server runs")
            << u"SELECT :x AS v, /*! :y */ 3, /*M!100100 :z */ /* :c */"_s << QStringList{u"x"_s, u"y"_s, u"z"_s}
            << u"x@7+2 y@20+2 z@40+2"_s;
    }

    // Where a string ends depends on the session's mode: a parameter after 'a\' is one only
    // where the backslash escapes nothing; under ANSI_QUOTES "…" after a colon is a name.
    void scanInModes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("names");
        // Where the backslash escapes, the first string runs on to the quote before b, and the
        // quote after b opens one that never ends, so both parameters lie inside strings. Where it
        // does not, the first string is just 'a\' and both are found.
        test::addModeRows("backslash before a quote, then a double-quoted name", u"SELECT 'a\\', :p, 'b' AS w, :\"q\""_s,
                          std::array<QStringList, 4>{QStringList{}, QStringList{}, {u"p"_s, u"q"_s}, {u"p"_s, u"q"_s}});
    }
    void scanInModes()
    {
        QFETCH(QString, sql);
        QFETCH(int, mode);
        QFETCH(QStringList, names);
        // The mode column is an index into the table of quoting modes and is used unchecked, so
        // rows must keep it within that table.
        QCOMPARE(ScanQueryParams(sql, test::kQuotingModes[size_t(mode)].quoting).names, names);
    }
    void scan()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        QFETCH(QString, occurrences);
        const QueryParams p = ScanQueryParams(sql);
        QCOMPARE(p.names, names);
        QCOMPARE(describe(p), occurrences);
        // The emptiness test must agree with the name list in each row, including those where a
        // colon was seen but rejected.
        QCOMPARE(p.isEmpty(), names.isEmpty());
    }

    // Values line up with the distinct names, not with the occurrences. An absent optional stands
    // for NULL, and an empty string is a value of its own.
    void bind_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<std::optional<QString>>>("values");
        QTest::addColumn<QString>("bound");

        using V = QList<std::optional<QString>>;
        QTest::newRow("text") << u"SELECT * FROM t WHERE a = :a"_s << V{u"x"_s}
                              << u"SELECT * FROM t WHERE a = 'x'"_s;
        // Two values fill three places here: the names are x and y, and ":X" shares the entry of
        // "x".
        QTest::newRow("repeated name, each position")
            << u"SELECT :x, :y, :X"_s << V{u"1"_s, u"2"_s} << u"SELECT '1', '2', '1'"_s;
        QTest::newRow("quote") << u"SELECT :n"_s << V{u"O'Brien"_s} << u"SELECT 'O\\'Brien'"_s;
        QTest::newRow("backslash") << u"SELECT :p"_s << V{u"C:\\dir\\"_s} << u"SELECT 'C:\\\\dir\\\\'"_s;
        // Text that was put in must not be scanned again. Replacing one name after the other would
        // find the ":b" inside the first value and write 'B' into the middle of that literal.
        QTest::newRow("value holding another parameter stays a value")
            << u"SELECT :a, :b"_s << V{u":b"_s, u"B"_s} << u"SELECT ':b', 'B'"_s;
        QTest::newRow("value holding its own name") << u"SELECT :a"_s << V{u":a:a"_s} << u"SELECT ':a:a'"_s;
        QTest::newRow("no value is NULL") << u"SELECT :a, :b"_s << V{std::nullopt, u""_s}
                                          << u"SELECT NULL, ''"_s;
        QTest::newRow("fewer values than names") << u"SELECT :a, :b"_s << V{u"1"_s} << u"SELECT '1', NULL"_s;
        QTest::newRow("strings and comments untouched")
            << u"SELECT ':a', `:a`, /* :a */ :a -- :a"_s << V{u"v"_s}
            << u"SELECT ':a', `:a`, /* :a */ 'v' -- :a"_s;
        QTest::newRow("assignment untouched") << u"SET @v := :a"_s << V{u"1"_s} << u"SET @v := '1'"_s;
        // Replacing by searching for the text ":x" would also hit the start of ":xy" and leave
        // '1'y behind. Cutting by offset and length avoids this.
        QTest::newRow("prefix :x, not :xy") << u"SELECT :x, :xy"_s << V{u"1"_s, u"2"_s}
                                            << u"SELECT '1', '2'"_s;
        QTest::newRow("quoted name replaced whole") << u"SELECT :`a b`+1"_s << V{u"3"_s} << u"SELECT '3'+1"_s;
        // A literal right after a word would become x'..' (hexadecimal), after "@" a variable's
        // name, after a quote part of one string; NULL after a word would become a name.
        QTest::newRow("after a word") << u"SELECT x:a"_s << V{u"41"_s} << u"SELECT x '41'"_s;
        QTest::newRow("NULL after a number") << u"SELECT 10:a"_s << V{std::nullopt} << u"SELECT 10 NULL"_s;
        QTest::newRow("after @") << u"SELECT @:a"_s << V{u"v"_s} << u"SELECT @ 'v'"_s;
        // A blank is needed on both sides. Without them the text would read 'x''v''y', which is a
        // single string with two doubled quotes in it.
        QTest::newRow("between strings") << u"SELECT 'x':a'y'"_s << V{u"v"_s} << u"SELECT 'x' 'v' 'y'"_s;
        QTest::newRow("before a word") << u"SELECT :`a`b"_s << V{std::nullopt} << u"SELECT NULL b"_s;
        QTest::newRow("no parameters") << u"SELECT 1"_s << V{} << u"SELECT 1"_s;
    }
    void bind()
    {
        QFETCH(QString, sql);
        QFETCH(QList<std::optional<QString>>, values);
        QFETCH(QString, bound);
        // The offsets from the scan are only valid for the very text that was scanned, so the same
        // string goes to both calls. Escaping is left to the function passed in, as it depends on
        // the connection.
        QCOMPARE(BindQueryParams(sql, ScanQueryParams(sql), values, quoteLikeServer), bound);
    }

    // Unlike binding, the preview puts values in without quotes or escapes, and a blank or absent
    // value leaves the parameter visible instead of writing NULL. Its result is for reading, not
    // for running.
    void preview_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<std::optional<QString>>>("values");
        QTest::addColumn<QString>("preview");

        using V = QList<std::optional<QString>>;
        QTest::newRow("unquoted") << u"SELECT :n"_s << V{u"O'Brien"_s} << u"SELECT O'Brien"_s;
        QTest::newRow("blank and missing values leave the parameter")
            << u"SELECT :a, :b, :c"_s << V{u"  "_s, std::nullopt, u"3"_s} << u"SELECT :a, :b, 3"_s;
        QTest::newRow(":x but not :xy") << u"SELECT :x, :xy, ':x'"_s << V{u"1"_s, std::nullopt}
                                        << u"SELECT 1, :xy, ':x'"_s;
        // One pass again: if the inserted ":b" were looked at a second time, the preview would
        // show 2, 2.
        QTest::newRow("a value naming another parameter")
            << u"SELECT :a, :b"_s << V{u":b"_s, u"2"_s} << u"SELECT :b, 2"_s;
    }
    void preview()
    {
        QFETCH(QString, sql);
        QFETCH(QList<std::optional<QString>>, values);
        QFETCH(QString, preview);
        QCOMPARE(PreviewQueryParams(sql, ScanQueryParams(sql), values), preview);
    }

    // Names and values are judged separately because they break an ini line in different ways: "="
    // ends a key but is harmless inside a value, as the third row shows.
    void rememberable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("nameOk");
        QTest::addColumn<bool>("valueOk");

        QTest::newRow("plain") << u"id"_s << u"42"_s << true << true;
        QTest::newRow("empty value") << u"id"_s << QString() << true << true;
        QTest::newRow("quotes, backslash, =, brackets in a value")
            << u"x"_s << u"O'Brien \\ a=b [s] ;c #d"_s << true << true;
        QTest::newRow("korean") << u"이름"_s << u"홍길동"_s << true << true;
        QTest::newRow("quoted name with a blank inside") << u"my name"_s << u"a\tb"_s << true << true;
        QTest::newRow("line break in the value") << u"x"_s << u"a\nb"_s << true << false;
        QTest::newRow("carriage return in the value") << u"x"_s << u"a\rb"_s << true << false;
        // The literal carries its own length, so the NUL stays in the middle of a string of three
        // units rather than ending it.
        QTest::newRow("NUL in the value") << u"x"_s << u"a\u0000b"_s << true << false;
        QTest::newRow("blank at the end of the value") << u"x"_s << u"a "_s << true << false;
        QTest::newRow("blank at the start of the value") << u"x"_s << u" a"_s << true << false;
        QTest::newRow("long value") << u"x"_s << QString(5000, u'v') << true << false;
        // Half of a surrogate pair has no valid UTF-8 form, so it could not come back as it was
        // written.
        QTest::newRow("lone surrogate") << u"x"_s << QString(QChar(0xD800)) << true << false;
        QTest::newRow("= in the name") << u"a=b"_s << u"1"_s << false << true;
        QTest::newRow("[ in the name") << u"[a"_s << u"1"_s << false << true;
        QTest::newRow("] in the name") << u"a]"_s << u"1"_s << false << true;
        QTest::newRow("; at the start of the name") << u";a"_s << u"1"_s << false << true;
        QTest::newRow("# at the start of the name") << u"#a"_s << u"1"_s << false << true;
        QTest::newRow("line break in the name") << u"a\nb"_s << u"1"_s << false << true;
        QTest::newRow("blank at the end of the name") << u"a "_s << u"1"_s << false << true;
        QTest::newRow("long name") << QString(200, u'n') << u"1"_s << false << true;
    }
    // What is said to be rememberable reads back from the settings file as it was written.
    void rememberable()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, nameOk);
        QFETCH(bool, valueOk);
        QCOMPARE(IsRememberableParamName(name), nameOk);
        QCOMPARE(IsRememberableParamValue(value), valueOk);
        // The round trip holds only for accepted pairs; refused ones are never written.
        if (!nameOk || !valueOk)
            return;
        QTemporaryDir dir;
        IniFile ini(dir.filePath(u"myapp.ini"_s));
        // A neighbouring key is written in the same call, so that damage to the rest of the
        // section shows up too.
        QVERIFY(ini.writeMany({{u"Param"_s, u"other"_s, u"keep"_s}, {u"Param"_s, name, value}}));
        // The default "<missing>" tells a key stored with an empty value from one that was lost;
        // both would otherwise read as empty.
        QCOMPARE(ini.readString(u"Param"_s, name, u"<missing>"_s), value.isEmpty() ? QString() : value);
        QCOMPARE(ini.readString(u"param"_s, u"OTHER"_s), u"keep"_s);
        // Exactly two keys must remain. A name or value that broke its line could leave more, and
        // one that hid a line fewer.
        QCOMPARE(ini.keys(u"Param"_s).size(), 2);
    }
};

// No application object is created, so the tested code must not need one. The moc include below is
// required because the class with Q_OBJECT is defined in this source file.
QTEST_APPLESS_MAIN(TestQueryParams)
#include "tst_queryparams.moc"
