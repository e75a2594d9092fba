// Unit tests of the shared text routines in app/UFunction:
// - Base64: known encodings with both paddings, lenient decoding (foreign characters as 63,
//   "=" in the last group, ignored spare bits), the length error, and byte round trips;
// - CollapseBlanksUpper: trimming, the bounded shrinking of blank runs, late tab removal,
//   Unicode upper-casing;
// - the quote counters and builders at their zero/negative boundaries;
// - QuoteListItems / UnquoteListItems: doubling of inner quotes, blanks and empty items,
//   commas inside literals, and the round trip over a table of lists and over every short
//   list made of letters, blanks, commas and quotes;
// - PadRight's one-wider padding, and FetchToken singly and as a tokenizer loop.

#include "app/UFunction.h"

#include <QtTest/QTest>

using namespace halvora;

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot of the same name, which then runs once per row. The three tests without a table,
// base64RoundTrip, quoteCounters and listRoundTripExhaustive, compute or spell out their input
// themselves. The class has no fields, so no test depends on another having run before it.
class TestUFunction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void base64Encode_data();
    void base64Encode();
    void base64Decode_data();
    void base64Decode();
    void base64DecodeRejectsLength_data();
    void base64DecodeRejectsLength();
    void base64RoundTrip();

    void collapseBlanksUpper_data();
    void collapseBlanksUpper();

    void quoteCounters();

    void quoteListItems_data();
    void quoteListItems();
    void unquoteListItems_data();
    void unquoteListItems();
    void listRoundTrip_data();
    void listRoundTrip();
    void listRoundTripExhaustive();

    void padRight_data();
    void padRight();

    void fetchToken_data();
    void fetchToken();
    void fetchTokenLoop_data();
    void fetchTokenLoop();
};

// ---- Base64 ----

void TestUFunction::base64Encode_data()
{
    // Column names and types must match the QFETCH lines of the test slot; a mismatch shows up
    // only when the test runs, not when it is compiled.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QByteArray() << QString();
    // The byte 0x66 is 01100110: the first six bits give 25, "Z", and the last two, filled up with
    // four zero bits, give 32, "g".
    QTest::newRow("one byte: two chars and ==") << QByteArray("f") << QStringLiteral("Zg==");
    QTest::newRow("two bytes: three chars and =") << QByteArray("fo") << QStringLiteral("Zm8=");
    QTest::newRow("three bytes: no padding") << QByteArray("foo") << QStringLiteral("Zm9v");
    QTest::newRow("two groups, last partial") << QByteArray("foobar!") << QStringLiteral("Zm9vYmFyIQ==");
    // 0xFF after full groups of 0xFF: the spare low bits of the last character must be zero.
    QTest::newRow("spare bits zero after 0xFF bytes")
        << QByteArray("\xff\xff\xff\xff", 4) << QStringLiteral("/////w==");
    // The last byte leaves four one bits for the final character; with two zero bits behind them
    // they make 111100, which is 60, "8".
    QTest::newRow("spare bits zero, two-byte tail")
        << QByteArray("\xff\xff\xff\xff\xff", 5) << QStringLiteral("//////8=");
    // The length is passed explicitly because the data starts with a zero byte, at which a plain C
    // string would end. In groups of six the bits read 0, 8, 0, 0, so "AIAA".
    QTest::newRow("zero bytes and high bit")
        << QByteArray("\x00\x80\x00", 3) << QStringLiteral("AIAA");
}

void TestUFunction::base64Encode()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    QCOMPARE(Base64Encode(data), expected);
}

// Accepted input only: each text here has a length divisible by four. In the last row the first
// group, "Zg==", is not the final one, so both "=" read as 63 and the group yields the three bytes
// 0x66, 0x0F and 0xFF instead of one.
void TestUFunction::base64Decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("== gives one byte") << QStringLiteral("Zg==") << QByteArray("f");
    QTest::newRow("fourth = gives two bytes") << QStringLiteral("Zm8=") << QByteArray("fo");
    QTest::newRow("full group") << QStringLiteral("Zm9v") << QByteArray("foo");
    QTest::newRow("several groups") << QStringLiteral("Zm9vYmFyIQ==") << QByteArray("foobar!");
    // A third "=" decides alone, whatever the fourth character is.
    QTest::newRow("third = with other fourth") << QStringLiteral("Zg=x") << QByteArray("f");
    // "h" carries bits beyond the single byte; they are dropped, not an error.
    QTest::newRow("spare bits ignored, one byte") << QStringLiteral("Zh==") << QByteArray("f");
    // "9" is 61, or 111101. Its upper four bits complete the "o", and the lower two are dropped,
    // so the result equals that of "Zm8=".
    QTest::newRow("spare bits ignored, two bytes") << QStringLiteral("Zm9=") << QByteArray("fo");
    // Every character outside the alphabet reads as "/" (63), without complaint.
    QTest::newRow("slash is 63") << QStringLiteral("////") << QByteArray("\xff\xff\xff", 3);
    QTest::newRow("foreign ASCII as 63") << QStringLiteral("!*#?") << QByteArray("\xff\xff\xff", 3);
    // The last character supplies six one bits and the "9" before it ends in 01, so the third byte
    // is 01111111, or 0x7F.
    QTest::newRow("non-ASCII as 63") << QStringLiteral("Zm9\u00e9") << QByteArray("fo\x7f", 3);
    QTest::newRow("Korean as 63") << QStringLiteral("\uac00\uac00\uac00\uac00")
                                  << QByteArray("\xff\xff\xff", 3);
    // "=" is only special in the last group; elsewhere it is a foreign character.
    QTest::newRow("= in an inner group") << QStringLiteral("Zg==Zm9v")
                                         << QByteArray("f\x0f\xff" "foo", 6);
}

void TestUFunction::base64Decode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);

    // The text put in beforehand shows that a successful decode does not write to the error
    // string, not even to clear it.
    QString error = QStringLiteral("untouched");
    const std::optional<QByteArray> decoded = Base64Decode(text, &error);
    QVERIFY(decoded.has_value());
    QCOMPARE(*decoded, expected);
    QCOMPARE(error, QStringLiteral("untouched"));
}

// The length must be a multiple of four, padding included. It counts characters of the QString, so
// three Korean letters are refused as three, whatever their size in bytes would be.
void TestUFunction::base64DecodeRejectsLength_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("1") << QStringLiteral("Z");
    QTest::newRow("3") << QStringLiteral("Zm9");
    QTest::newRow("5") << QStringLiteral("Zm9vY");
    // Padding does not excuse a wrong length: four characters and then three make seven, although
    // the tail would need only one more "=".
    QTest::newRow("7 with padding") << QStringLiteral("Zm9vZg=");
    QTest::newRow("3 Korean") << QStringLiteral("\uac00\uac00\uac00");
}

void TestUFunction::base64DecodeRejectsLength()
{
    QFETCH(QString, text);

    QString error;
    QVERIFY(!Base64Decode(text, &error).has_value());
    QCOMPARE(error, QStringLiteral("Base64: Incorrect string format"));
    // Without an error sink it must still fail cleanly.
    QVERIFY(!Base64Decode(text).has_value());
}

void TestUFunction::base64RoundTrip()
{
    // Every length up to three full groups plus each tail, over all byte values.
    for (int n = 0; n <= 12; ++n) {
        QByteArray data;
        // The value depends on both the position and the length, so the buffers differ in content
        // as well as in size. For n = 1 the single byte is 231, which also covers values with the
        // high bit set.
        for (int i = 0; i < n; ++i)
            data.append(char((i * 97 + n * 31 + 200) & 0xFF));
        const QString text = Base64Encode(data);
        // Integer division rounds the number of groups up: 4 bytes give (4 + 2) / 3 = 2 groups, so
        // 8 characters, and 0 bytes give none.
        QCOMPARE(text.size(), 4 * ((n + 2) / 3));
        const std::optional<QByteArray> back = Base64Decode(text);
        QVERIFY(back.has_value());
        QCOMPARE(*back, data);
    }
    // All 256 byte values in one buffer. 256 is 85 groups of three and one byte over, so the long
    // text also ends in "==".
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const std::optional<QByteArray> back = Base64Decode(Base64Encode(all));
    QVERIFY(back.has_value());
    QCOMPARE(*back, all);
}

// ---- CollapseBlanksUpper ----

void TestUFunction::collapseBlanksUpper_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << QString();
    // Trimming takes tabs and line ends as well as blanks, so nothing is left of this line.
    QTest::newRow("only blanks and controls") << QStringLiteral(" \t\r\n ") << QString();
    QTest::newRow("trim and upper") << QStringLiteral("\r\n  select * from t;\t ")
                                    << QStringLiteral("SELECT * FROM T;");
    // Tabs go last, so blank-tab-blank leaves two blanks.
    QTest::newRow("blank tab blank") << QStringLiteral(" a \t b ") << QStringLiteral("A  B");
    // The tab is deleted, not turned into a blank, so the two words run together.
    QTest::newRow("inner tab only") << QStringLiteral("a\tb") << QStringLiteral("AB");
    QTest::newRow("2 blanks") << QStringLiteral("a  b") << QStringLiteral("A B");
    QTest::newRow("5 blanks") << QStringLiteral("a     b") << QStringLiteral("A B");
    // This row and the next pin the limit of the shrinking: 28 blanks still end as one, 29 already
    // as two. A result may therefore hold double blanks, and code that compares it must not count
    // on single ones.
    QTest::newRow("28 blanks become one") << (QStringLiteral("a") + QString(28, u' ') + QStringLiteral("b")) << QStringLiteral("A B");
    QTest::newRow("29 blanks become two") << (QStringLiteral("a") + QString(29, u' ') + QStringLiteral("b")) << QStringLiteral("A  B");
    // Upper-casing is not limited to ASCII: U+00E9 becomes U+00C9, while the Korean letter, which
    // has no case, stays the same.
    QTest::newRow("Unicode lower case") << QStringLiteral("s\u00e9oul \uac00") << QStringLiteral("S\u00c9OUL \uac00");
    // A non-breaking space is not a blank here: it is neither trimmed nor collapsed.
    QTest::newRow("nbsp kept") << QStringLiteral("\u00a0a\u00a0") << QStringLiteral("\u00a0A\u00a0");
}

void TestUFunction::collapseBlanksUpper()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(CollapseBlanksUpper(line), expected);
}

// ---- quote counters and builders ----

void TestUFunction::quoteCounters()
{
    QCOMPARE(CountQuotes(QString()), qsizetype(0));
    // Only single quotes count: one opens, two stand inside the name and one closes, which makes
    // 4. The double quotes around x add nothing.
    QCOMPARE(CountQuotes(QStringLiteral("'O''Brien' \"x\"")), qsizetype(4));

    // The result holds one quote more than the level, so level 0 gives one and level 2 gives
    // three. Level -1 is the boundary at which none is left.
    QCOMPARE(QuotesForLevel(-1), QString());
    QCOMPARE(QuotesForLevel(0), QStringLiteral("'"));
    QCOMPARE(QuotesForLevel(2), QStringLiteral("'''"));

    // Here the argument is the count itself, so 0 gives nothing where QuotesForLevel(0) gives one
    // quote. A negative count also gives an empty string.
    QCOMPARE(RepeatQuote(-1), QString());
    QCOMPARE(RepeatQuote(0), QString());
    QCOMPARE(RepeatQuote(3), QStringLiteral("'''"));
}

// ---- QuoteListItems / UnquoteListItems ----

void TestUFunction::quoteListItems_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("expected");

    // An empty list counts as one empty item, so the result is a pair of quotes and not an empty
    // string.
    QTest::newRow("empty list") << QString() << QStringLiteral("''");
    QTest::newRow("one item") << QStringLiteral("x") << QStringLiteral("'x'");
    QTest::newRow("two items") << QStringLiteral("a,b") << QStringLiteral("'a','b'");
    QTest::newRow("blank after comma stays inside") << QStringLiteral("a, b") << QStringLiteral("'a',' b'");
    // A trailing comma is followed by one more, empty item. Dropping it would lose the comma on
    // the way back.
    QTest::newRow("trailing comma") << QStringLiteral("a,") << QStringLiteral("'a',''");
    QTest::newRow("empty middle item") << QStringLiteral("a,,b") << QStringLiteral("'a','','b'");
    QTest::newRow("inner quote doubled") << QStringLiteral("O'Brien") << QStringLiteral("'O''Brien'");
    // Quotes already around an item are treated as part of its text: each is doubled and a new
    // pair is wrapped around, which makes three on either side.
    QTest::newRow("quoted item") << QStringLiteral("'a'") << QStringLiteral("'''a'''");
    // One quote becomes two by doubling, and the wrapping pair makes it four.
    QTest::newRow("lone quote") << QStringLiteral("'") << QStringLiteral("''''");
    QTest::newRow("Korean") << QStringLiteral("\ud55c\uad6d,\uac12") << QStringLiteral("'\ud55c\uad6d','\uac12'");
}

void TestUFunction::quoteListItems()
{
    QFETCH(QString, list);
    QFETCH(QString, expected);
    QCOMPARE(QuoteListItems(list), expected);
}

void TestUFunction::unquoteListItems_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("expected");

    // An empty text and an empty literal both give an empty list, so unquoting cannot be reversed
    // in general. The round trips below therefore quote first and unquote second.
    QTest::newRow("empty list") << QString() << QString();
    QTest::newRow("empty literal") << QStringLiteral("''") << QString();
    QTest::newRow("one item") << QStringLiteral("'a'") << QStringLiteral("a");
    QTest::newRow("quoted item") << QStringLiteral("'''a'''") << QStringLiteral("'a'");
    QTest::newRow("doubled quote") << QStringLiteral("'O''Brien'") << QStringLiteral("O'Brien");
    // A single inner quote is kept, not deleted with the wrapping ones.
    QTest::newRow("single inner quote") << QStringLiteral("'O'Brien'") << QStringLiteral("O'Brien");
    QTest::newRow("several items") << QStringLiteral("'a','b','c'") << QStringLiteral("a,b,c");
    QTest::newRow("trailing empty item") << QStringLiteral("'a',''") << QStringLiteral("a,");
    // The comma inside the literal does not end the item, yet it comes out looking like a
    // separator: the result no longer shows that there were two items and not three.
    QTest::newRow("comma inside literal") << QStringLiteral("'a,b','c'") << QStringLiteral("a,b,c");
    // Read as one literal: the outermost quotes wrap it, and the two doubled quotes inside become
    // one each, on either side of the comma.
    QTest::newRow("quoted comma item") << QStringLiteral("''','''") << QStringLiteral("','");
    QTest::newRow("blank inside literal") << QStringLiteral("' a '") << QStringLiteral(" a ");
    // Items that are not wrapped in quotes stay exactly as they are.
    QTest::newRow("bare items") << QStringLiteral("a,b") << QStringLiteral("a,b");
    // The second item starts with a blank and not with a quote, so it does not count as wrapped
    // and keeps both its blank and its quotes.
    QTest::newRow("blank before literal") << QStringLiteral("'a', 'b'") << QStringLiteral("a, 'b'");
    // A single quote cannot be the opening and the closing one at once, so it is left alone.
    QTest::newRow("lone quote") << QStringLiteral("'") << QStringLiteral("'");
    QTest::newRow("Korean") << QStringLiteral("'\ud55c''\uad6d','\uac12'") << QStringLiteral("\ud55c'\uad6d,\uac12");
}

void TestUFunction::unquoteListItems()
{
    QFETCH(QString, list);
    QFETCH(QString, expected);
    QCOMPARE(UnquoteListItems(list), expected);
}

void TestUFunction::listRoundTrip_data()
{
    QTest::addColumn<QString>("list");

    QTest::newRow("empty") << QString();
    QTest::newRow("one comma") << QStringLiteral(",");
    QTest::newRow("plain") << QStringLiteral("small,medium,large");
    QTest::newRow("blanks") << QStringLiteral(" a , b ,  ");
    QTest::newRow("inner quote") << QStringLiteral("O'Brien,x");
    QTest::newRow("quoted item") << QStringLiteral("'a'");
    QTest::newRow("quotes only") << QStringLiteral("',''','''");
    QTest::newRow("quotes around comma") << QStringLiteral("'a,b'");
    QTest::newRow("empty items") << QStringLiteral("a,,b,");
    QTest::newRow("Korean") << QStringLiteral("\ud55c\uad6d\uc5b4, \uac12's,\ub05d");
    // The first character lies outside the basic plane and takes two UTF-16 code units, which have
    // to come back together and in order.
    QTest::newRow("astral and tab") << QStringLiteral("\U0001F600\t,x");
}

void TestUFunction::listRoundTrip()
{
    QFETCH(QString, list);
    QCOMPARE(UnquoteListItems(QuoteListItems(list)), list);
}

void TestUFunction::listRoundTripExhaustive()
{
    // Every list of up to six characters from a small alphabet that holds all the characters
    // the quoting rules care about.
    const QString alphabet = QStringLiteral("a ,'");
    // Starts with the empty list as its one entry, so length 0 is tested too. With the lengths 1
    // to 6 this makes 1 + 4 + 16 + 64 + 256 + 1024 + 4096 = 5461 lists.
    QStringList lists{QString()};
    // Holds the lists of the length before. It must begin with one empty string, because an empty
    // QStringList would give the loop no prefix to extend and no further lists would arise.
    QStringList current{QString()};
    for (int len = 1; len <= 6; ++len) {
        QStringList next;
        for (const QString &prefix : std::as_const(current))
            for (QChar c : alphabet)
                next.append(prefix + c);
        lists += next;
        current = next;
    }
    for (const QString &list : std::as_const(lists)) {
        const QString quoted = QuoteListItems(list);
        const QString back = UnquoteListItems(quoted);
        // Compared by hand so that a failure can show the list, its quoted form and what came
        // back. QFAIL leaves the test at the first mismatch.
        if (back != list)
            QFAIL(qPrintable(QStringLiteral("[%1] -> [%2] -> [%3]").arg(list, quoted, back)));
    }
}

// ---- PadRight ----

void TestUFunction::padRight_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");

    // The padding goes to width + 1: two letters and four blanks make six characters for width 5.
    QTest::newRow("shorter: one wider than width") << QStringLiteral("ab") << 5 << QStringLiteral("ab    ");
    QTest::newRow("one short") << QStringLiteral("abcd") << 5 << QStringLiteral("abcd  ");
    // Only a text shorter than the width is padded, so the length jumps: four characters grow to
    // six, while five stay five.
    QTest::newRow("equal: unchanged") << QStringLiteral("abcde") << 5 << QStringLiteral("abcde");
    QTest::newRow("longer: unchanged") << QStringLiteral("abcdefg") << 5 << QStringLiteral("abcdefg");
    // An empty text is not shorter than 0, so even the extra blank is left out.
    QTest::newRow("empty, width 0") << QString() << 0 << QString();
    QTest::newRow("empty, width 3") << QString() << 3 << QStringLiteral("    ");
    QTest::newRow("negative width") << QStringLiteral("ab") << -4 << QStringLiteral("ab");
    QTest::newRow("Korean counts characters") << QStringLiteral("\uac12") << 3 << QStringLiteral("\uac12   ");
}

void TestUFunction::padRight()
{
    QFETCH(QString, s);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(PadRight(s, width), expected);
}

// ---- FetchToken ----

void TestUFunction::fetchToken_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("delimiters");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("rest");

    QTest::newRow("leading delimiters skipped, rest keeps delimiter")
        << QStringLiteral("  select x") << QStringLiteral(" ") << QStringLiteral("select") << QStringLiteral(" x");
    QTest::newRow("token to the end") << QStringLiteral("select") << QStringLiteral(" ")
                                      << QStringLiteral("select") << QString();
    // When there is nothing but delimiters, they are all consumed: the token is empty and so is
    // the rest. The loop test below relies on this to come to an end.
    QTest::newRow("only delimiters") << QStringLiteral(" \t ") << QStringLiteral(" \t") << QString() << QString();
    QTest::newRow("empty text") << QString() << QStringLiteral(" ") << QString() << QString();
    // Without delimiters nothing can end the token, so the whole text is taken, blanks included.
    QTest::newRow("no delimiters") << QStringLiteral("a b") << QString() << QStringLiteral("a b") << QString();
    // The delimiters are a set of single characters, not one string to match: three different ones
    // are skipped before "a", and the comma alone ends it.
    QTest::newRow("delimiter set") << QStringLiteral(";\n(a,b)") << QStringLiteral(";\n(,)")
                                   << QStringLiteral("a") << QStringLiteral(",b)");
    QTest::newRow("Korean") << QStringLiteral(" \ud55c\uad6d \uac12") << QStringLiteral(" ")
                            << QStringLiteral("\ud55c\uad6d") << QStringLiteral(" \uac12");
}

void TestUFunction::fetchToken()
{
    QFETCH(QString, s);
    QFETCH(QString, delimiters);
    QFETCH(QString, token);
    QFETCH(QString, rest);

    // FetchToken removes what it has read from s, so the rest can be checked only after this call,
    // and s must not be const.
    QCOMPARE(FetchToken(s, delimiters), token);
    QCOMPARE(s, rest);
}

void TestUFunction::fetchTokenLoop_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("delimiters");
    QTest::addColumn<QStringList>("tokens");

    QTest::newRow("statement") << QStringLiteral("  select *\tfrom  t ;") << QStringLiteral(" \t;")
                               << QStringList{QStringLiteral("select"), QStringLiteral("*"),
                                              QStringLiteral("from"), QStringLiteral("t")};
    // After "a" and "b" the rest is ",,". A third call uses it up and returns an empty token,
    // which the loop does not collect.
    QTest::newRow("trailing delimiters give no empty token")
        << QStringLiteral("a,b,,") << QStringLiteral(",") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
}

void TestUFunction::fetchTokenLoop()
{
    QFETCH(QString, s);
    QFETCH(QString, delimiters);
    QFETCH(QStringList, tokens);

    QStringList got;
    // The guard stops after 100 calls. Should FetchToken ever leave s as it was, the test then
    // fails at the check for an empty s and does not run forever.
    for (int guard = 0; !s.isEmpty() && guard < 100; ++guard) {
        const QString token = FetchToken(s, delimiters);
        if (!token.isEmpty())
            got.append(token);
    }
    QVERIFY(s.isEmpty());
    QCOMPARE(got, tokens);
}

// No application object is created, which is enough for functions that work on text and bytes
// alone. The moc include has to follow because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_APPLESS_MAIN(TestUFunction)
#include "tst_ufunction.moc"
