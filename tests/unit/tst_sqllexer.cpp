// Unit tests of the MySQL lexer (sql/SqlLexer): one table of texts with the tokens they give,
// covering the comment forms (and what only looks like one: 5--1, //, /*/), string and name
// quoting (backslash escapes, doubled quotes, unterminated), executable comments, numbers
// versus names that begin with digits, multi-character operators (":=" apart from ":name"),
// line ends, non-ASCII words and invalid control characters. Every row also checks that the
// tokens cover the text exactly, end to end. A second table gives the line and column of each
// token after strings, names and comments that span lines.

#include "platform/mysql/SqlLexer.h"
#include "support/QuotingModes.h"

#include <QtTest/QTest>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {

QString kindName(SqlTokenKind k)
{
    switch (k) {
    case SqlTokenKind::Blank: return u"blank"_s;
    case SqlTokenKind::LineBreak: return u"br"_s;
    case SqlTokenKind::Word: return u"word"_s;
    case SqlTokenKind::QuotedName: return u"name"_s;
    case SqlTokenKind::String: return u"str"_s;
    case SqlTokenKind::Number: return u"num"_s;
    case SqlTokenKind::LineComment: return u"--"_s;
    case SqlTokenKind::HashComment: return u"#"_s;
    case SqlTokenKind::BlockComment: return u"/*"_s;
    case SqlTokenKind::ExecutableOpen: return u"/*!"_s;
    case SqlTokenKind::ExecutableClose: return u"!*/"_s;
    case SqlTokenKind::Hint: return u"/*+"_s;
    case SqlTokenKind::Semicolon: return u";"_s;
    case SqlTokenKind::Operator: return u"op"_s;
    case SqlTokenKind::Invalid: return u"bad"_s;
    }
    // Reached only by a value without a case above. No row expects "?", so a kind added to the
    // lexer but not here makes its row fail instead of passing unnoticed.
    return u"?"_s;
}

} // namespace

// Qt Test runs the slots in the order declared and calls each one that has a "_data" partner once
// per row of that partner's table. A new table therefore needs both slots, with exactly matching
// names.
class TestSqlLexer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokens_data();
    void tokens();
    void positions_data();
    void positions();
    void wordHelpers();
    void quotingModes_data();
    void quotingModes();
    void versionedComments_data();
    void versionedComments();
};

void TestSqlLexer::tokens_data()
{
    QTest::addColumn<QString>("text");
    // Each token as kind, a blank and its text; a "~" after the kind marks an unterminated one.
    // Blank tokens are listed as "blank".
    QTest::addColumn<QStringList>("expected");

    // Two minus signs open a comment only when a blank, a control character or the end of the text
    // follows. Here the second one is followed by "1", so both stay operators.
    QTest::newRow("5--1 is arithmetic")
        << u"SELECT 5--1"_s
        << QStringList{u"word SELECT"_s, u"blank"_s, u"num 5"_s, u"op -"_s, u"op -"_s, u"num 1"_s};
    QTest::newRow("-- comment stops before the line end")
        << u"a -- c;\nb"_s
        << QStringList{u"word a"_s, u"blank"_s, u"-- -- c;"_s, u"br \n"_s, u"word b"_s};
    // The tab is enough to open the comment and becomes part of its text. At the end of the text
    // "--" needs nothing after it.
    QTest::newRow("-- followed by a tab, and -- at the end")
        << u"a--\tc\n--"_s << QStringList{u"word a"_s, u"-- --\tc"_s, u"br \n"_s, u"-- --"_s};
    QTest::newRow("--x is two minus signs")
        << u"--x"_s << QStringList{u"op -"_s, u"op -"_s, u"word x"_s};
    QTest::newRow("# comment, CRLF")
        << u"a#c;d\r\nb"_s << QStringList{u"word a"_s, u"# #c;d"_s, u"br \r\n"_s, u"word b"_s};
    // The first comment runs through "\r;d" up to the line feed. The second stops before "\r\n",
    // which stays whole as one line break. In the last, the CR after "--" counts as the space that
    // opens the comment, and does not end it.
    QTest::newRow("a lone CR does not end a # or -- comment; the line feed does")
        << u"a#c\r;d\nb-- e\r;f\r\ng--\rh"_s
        << QStringList{u"word a"_s, u"# #c\r;d"_s, u"br \n"_s, u"word b"_s, u"-- -- e\r;f"_s, u"br \r\n"_s,
                       u"word g"_s, u"-- --\rh"_s};
    QTest::newRow("// is two slashes")
        << u"4//2"_s << QStringList{u"num 4"_s, u"op /"_s, u"op /"_s, u"num 2"_s};
    QTest::newRow("block comments")
        << u"/**/ /* a;\n b */"_s << QStringList{u"/* /**/"_s, u"blank"_s, u"/* /* a;\n b */"_s};
    QTest::newRow("/*/ opens a comment without closing it")
        << u"/*/ x */y"_s << QStringList{u"/* /*/ x */"_s, u"word y"_s};
    QTest::newRow("unterminated block comment")
        << u"a /* b"_s << QStringList{u"word a"_s, u"blank"_s, u"/*~ /* b"_s};
    // The version digits belong to the opening token, and what follows is lexed as ordinary code.
    // The semicolon is therefore a real Semicolon token, which a statement splitter would see.
    QTest::newRow("executable comments hold code; hints are one token")
        << u"/*!40101 a;*//*M!100100 b */ /*+ c */"_s
        << QStringList{u"/*! /*!40101"_s, u"blank"_s, u"word a"_s, u"; ;"_s, u"!*/ */"_s,
                       u"/*! /*M!100100"_s, u"blank"_s, u"word b"_s, u"blank"_s, u"!*/ */"_s, u"blank"_s,
                       u"/*+ /*+ c */"_s};
    QTest::newRow("executable comment without a version; */ in its string closes nothing")
        << u"/*! 'x*/' :p */*/"_s
        << QStringList{u"/*! /*!"_s, u"blank"_s, u"str 'x*/'"_s, u"blank"_s, u"op :"_s, u"word p"_s,
                       u"blank"_s, u"!*/ */"_s, u"op *"_s, u"op /"_s};
    QTest::newRow("inside an executable comment /* is a plain comment, a second marker opens nothing")
        << u"/*M! a /* b */ c /*! d */ e */"_s
        << QStringList{u"/*! /*M!"_s, u"blank"_s, u"word a"_s, u"blank"_s, u"/* /* b */"_s, u"blank"_s,
                       u"word c"_s, u"blank"_s, u"/*! /*!"_s, u"blank"_s, u"word d"_s, u"blank"_s, u"!*/ */"_s,
                       u"blank"_s, u"word e"_s, u"blank"_s, u"op *"_s, u"op /"_s};
    QTest::newRow("a line comment inside an executable comment runs to the line end")
        << u"/*! a -- b */\n*/"_s
        << QStringList{u"/*! /*!"_s, u"blank"_s, u"word a"_s, u"blank"_s, u"-- -- b */"_s, u"br \n"_s,
                       u"!*/ */"_s};
    // The opener takes at most six digits: from 1001001 it keeps 100100 and leaves "1" as a
    // number. The comment is never closed here, yet the opener carries no "~".
    QTest::newRow("six version digits; a seventh is code")
        << u"/*!1001001"_s << QStringList{u"/*! /*!100100"_s, u"num 1"_s};
    QTest::newRow("/*M without ! is a plain comment")
        << u"/*M x */"_s << QStringList{u"/* /*M x */"_s};

    // In these rows the C++ literal doubles each backslash: the lexer sees 'it\'s' with one
    // backslash, and below 'a\\' with two.
    QTest::newRow("backslash escapes the quote")
        << u"'it\\'s' x"_s << QStringList{u"str 'it\\'s'"_s, u"blank"_s, u"word x"_s};
    // The two backslashes pair up, so the quote after them is not escaped. Looking only at the
    // character before the quote would run the string on into " x".
    QTest::newRow("escaped backslash, then the quote ends")
        << u"'a\\\\' x"_s << QStringList{u"str 'a\\\\'"_s, u"blank"_s, u"word x"_s};
    // Nothing separates the two literals, yet they are two tokens: a doubled quote continues a
    // string only if it is the same quote character that opened it.
    QTest::newRow("doubled quotes")
        << u"'it''s'\"a\"\"b\""_s << QStringList{u"str 'it''s'"_s, u"str \"a\"\"b\""_s};
    QTest::newRow("other quote inside a string")
        << u"'a\"b' \"c'd\""_s << QStringList{u"str 'a\"b'"_s, u"blank"_s, u"str \"c'd\""_s};
    // A backslash is an ordinary character between backquotes, so the second name ends right after
    // it and "d" is a word of its own.
    QTest::newRow("quoted name, doubled backquote, no backslash escape")
        << u"`a``b` `c\\`d"_s
        << QStringList{u"name `a``b`"_s, u"blank"_s, u"name `c\\`"_s, u"word d"_s};
    // The text stops right after a backslash that has nothing left to escape. The token must end
    // with the text, not one character past it, and carry the unterminated mark.
    QTest::newRow("unterminated string and name")
        << u"'abc\\"_s << QStringList{u"str~ 'abc\\"_s};
    QTest::newRow("unterminated name")
        << u"`ab"_s << QStringList{u"name~ `ab"_s};
    // A character set prefix or an X is not merged with its literal: the word and the string are
    // two adjacent tokens with no blank between.
    QTest::newRow("prefixed string literals")
        << u"_utf8'a' X'41'"_s
        << QStringList{u"word _utf8"_s, u"str 'a'"_s, u"blank"_s, u"word X"_s, u"str '41'"_s};

    QTest::newRow("numbers")
        << u"1 1.5 2. 1e5 1.5E-3 0x1F 0b101"_s
        << QStringList{u"num 1"_s, u"blank"_s, u"num 1.5"_s, u"blank"_s, u"num 2."_s, u"blank"_s,
                       u"num 1e5"_s, u"blank"_s, u"num 1.5E-3"_s, u"blank"_s, u"num 0x1F"_s,
                       u"blank"_s, u"num 0b101"_s};
    // A run that starts like a number but does not finish as one is a single word. "1e" lacks the
    // exponent digits and "0xZZ" has no hex digit, so neither is split into a number and a rest.
    QTest::newRow("names that begin with digits")
        << u"1abc 0xZZ 1e 12_x"_s
        << QStringList{u"word 1abc"_s, u"blank"_s, u"word 0xZZ"_s, u"blank"_s, u"word 1e"_s,
                       u"blank"_s, u"word 12_x"_s};
    // The meaning of the dot depends on the token before it. After "(" it starts the number .5,
    // but right after a word or a quoted name it is a separator, and the 5 is a number of its own.
    QTest::newRow(".5 alone is a number, t.5 is a qualified name")
        << u"(.5) t.5 `t`.5"_s
        << QStringList{u"op ("_s, u"num .5"_s, u"op )"_s, u"blank"_s, u"word t"_s, u"op ."_s,
                       u"num 5"_s, u"blank"_s, u"name `t`"_s, u"op ."_s, u"num 5"_s};

    // ":=" is matched before the single ":". In ",:p" the colon stays a separate operator followed
    // by a word, which a parameter scanner has to put together itself.
    QTest::newRow("assignment versus parameter")
        << u"@a:=1,:p"_s
        << QStringList{u"op @"_s, u"word a"_s, u"op :="_s, u"num 1"_s, u"op ,"_s, u"op :"_s,
                       u"word p"_s};
    // The longest operator wins: "<=>" must not come out as "<=" and ">", nor "->>" as "->" and
    // ">".
    QTest::newRow("multi-character operators")
        << u"a<=>b<=c>=d<>e!=f<<g>>h&&i||j->k->>l"_s
        << QStringList{u"word a"_s, u"op <=>"_s, u"word b"_s, u"op <="_s, u"word c"_s,
                       u"op >="_s, u"word d"_s, u"op <>"_s, u"word e"_s, u"op !="_s,
                       u"word f"_s, u"op <<"_s, u"word g"_s, u"op >>"_s, u"word h"_s,
                       u"op &&"_s, u"word i"_s, u"op ||"_s, u"word j"_s, u"op ->"_s,
                       u"word k"_s, u"op ->>"_s, u"word l"_s};
    QTest::newRow("semicolons")
        << u";;"_s << QStringList{u"; ;"_s, u"; ;"_s};

    // A CR joins only with a line feed directly after it. The first CR is followed by another CR
    // and is a break alone, the second pairs with the line feed, and the last line feed stands
    // alone.
    QTest::newRow("line ends")
        << u"\r\r\n\n"_s << QStringList{u"br \r"_s, u"br \r\n"_s, u"br \n"_s};
    // The emoji is a surrogate pair of two UTF-16 units. Both must go into the same word, or the
    // token would cut the character in half.
    QTest::newRow("Korean and astral characters are word characters")
        << u"한글_이름$1 😀x"_s << QStringList{u"word 한글_이름$1"_s, u"blank"_s, u"word 😀x"_s};
    QTest::newRow("control characters and DEL")
        << u"a\fb\x7f"_s << QStringList{u"word a"_s, u"bad \f"_s, u"word b"_s, u"bad \x7f"_s};
}

// Lexes the row's text with the default quoting and turns each token into its tag and text for the
// comparison with the expected list.
void TestSqlLexer::tokens()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    QStringList got;
    qsizetype pos = 0;
    for (const SqlToken &t : TokenizeSql(text)) {
        // Starting exactly where the last token ended rules out gaps and overlaps. With the check
        // after the loop that the last end is the text size, it proves that no character is lost.
        QCOMPARE(t.start, pos);
        QVERIFY(t.length > 0);
        pos = t.end();
        QString kind = kindName(t.kind);
        if (t.unterminated)
            kind += u'~';
        // The text of a blank is left out, so a row does not show how many spaces there were.
        // Their extent is still covered by the position checks above.
        got << (t.kind == SqlTokenKind::Blank ? kind : kind + u' ' + t.text(text).toString());
    }
    QCOMPARE(pos, text.size());
    QCOMPARE(got, expected);
}

// Lines and columns count from zero. Blanks and line breaks are left out of the lists, but they
// still move the column and line of what follows.
void TestSqlLexer::positions_data()
{
    QTest::addColumn<QString>("text");
    // "line:column text" of every token that is not a blank or a line break.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("string over two lines")
        << u"SELECT 'a\nb'; SELECT 2"_s
        << QStringList{u"0:0 SELECT"_s, u"0:7 'a\nb'"_s, u"1:2 ;"_s, u"1:4 SELECT"_s, u"1:11 2"_s};
    QTest::newRow("CRLF, lone CR and LF inside a string")
        << u"x 'a\r\nb\rc\nd' y\r\nz"_s
        << QStringList{u"0:0 x"_s, u"0:2 'a\r\nb\rc\nd'"_s, u"3:3 y"_s, u"4:0 z"_s};
    QTest::newRow("quoted name and double-quoted string over lines")
        << u"`a\n\nb` \"c\nd\" e"_s
        << QStringList{u"0:0 `a\n\nb`"_s, u"2:3 \"c\nd\""_s, u"3:3 e"_s};
    // A single digit after the marker is too short for a version, so "1" is a number token of its
    // own at 1:11, behind a three-character opener at 1:8.
    QTest::newRow("block and executable comments over lines")
        << u"/* a\n b */ c /*!1 d\r\n*/ e"_s
        << QStringList{u"0:0 /* a\n b */"_s, u"1:6 c"_s, u"1:8 /*!"_s, u"1:11 1"_s, u"1:13 d"_s, u"2:0 */"_s,
                       u"2:3 e"_s};
    QTest::newRow("line comment keeps its line end out")
        << u"a -- b\nc # d\r\ne"_s
        << QStringList{u"0:0 a"_s, u"0:2 -- b"_s, u"1:0 c"_s, u"1:2 # d"_s, u"2:0 e"_s};
    QTest::newRow("unterminated string to the end")
        << u"a\n'b\nc"_s << QStringList{u"0:0 a"_s, u"1:0 'b\nc"_s};
    QTest::newRow("escaped line end inside a string")
        << u"'a\\\nb' c"_s << QStringList{u"0:0 'a\\\nb'"_s, u"1:3 c"_s};
    QTest::newRow("Korean and astral characters count as UTF-16 units")
        << u"'한\n😀' x"_s << QStringList{u"0:0 '한\n😀'"_s, u"1:4 x"_s};
}

void TestSqlLexer::positions()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    QStringList got;
    SqlLexer lexer(text);
    SqlToken t;
    while (lexer.next(t)) {
        if (!t.isSpace())
            got << u"%1:%2 "_s.arg(t.line).arg(t.column) + t.text(text).toString();
    }
    QCOMPARE(got, expected);
    // After the last token the lexer stands on the last line.
    QCOMPARE(lexer.line(), int(text.count(u'\n') + text.count(u'\r') - text.count(u"\r\n"_s)));
}

// The odd indexes of the token list are the blanks, so t[0], t[2], t[4] and t[6] are the four
// words. A word must match in full, and a name in backquotes is no keyword even when its letters
// match.
void TestSqlLexer::wordHelpers()
{
    const QString text = u"Select selectx `select` ı"_s;
    const std::vector<SqlToken> t = TokenizeSql(text);
    QVERIFY(t[0].isWord(text, "SELECT"_L1));
    QVERIFY(!t[2].isWord(text, "SELECT"_L1));
    QVERIFY(!t[4].isWord(text, "SELECT"_L1));
    // Only A to Z fold: the dotless i is no I.
    QVERIFY(!t[6].isWord(text, "I"_L1));
    QVERIFY(SqlWordEquals(u"nOt"_s, "NOT"_L1));

    // nextCode: what a reader of statements walks (a ":name" parameter scanner, say).
    const QString sql = u"SET @a:=1 /* c */ -- d\n# e\n, @b = :p /*!1 x */"_s;
    // nextCode passes over blanks, line ends and plain comments, but still hands out the markers
    // of an executable comment, since the code between them counts.
    SqlLexer lexer(sql);
    QStringList code;
    SqlToken tok;
    while (lexer.nextCode(tok))
        code << tok.text(sql).toString();
    // The extra parentheses keep the commas inside the braces from being read as further arguments
    // of the macro.
    QCOMPARE(code, (QStringList{u"SET"_s, u"@"_s, u"a"_s, u":="_s, u"1"_s, u","_s, u"@"_s,
                                u"b"_s, u"="_s, u":"_s, u"p"_s, u"/*!"_s, u"1"_s, u"x"_s, u"*/"_s}));
}

// The generated main creates no application object, so these tests must not need an event loop.
// The moc output has to come after the class definition; the slots defined further down are still
// in the same translation unit.
QTEST_APPLESS_MAIN(TestSqlLexer)
#include "tst_sqllexer.moc"

// The same texts read in the four quoting modes of a session.
void TestSqlLexer::quotingModes_data()
{
    // Each text is given with four expected lists, one per mode. The "mode" column is an index
    // into test::kQuotingModes, so the lists must keep the order of that table.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("expected");
    using L = std::array<QStringList, 4>;  // default, ANSI_QUOTES, NO_BACKSLASH_ESCAPES, both

    // The text is 'a\';b. Without backslash escapes the string ends at the second quote and the
    // semicolon splits. With them that quote is escaped, and everything to the end is one open
    // string.
    const QStringList aBackslash{u"str 'a\\'"_s, u"; ;"_s, u"word b"_s};
    const QStringList open{u"str~ 'a\\';b"_s};
    test::addModeRows("string ending in a backslash", u"'a\\';b"_s, L{open, open, aBackslash, aBackslash});
    // The text is 'Ab\''L'. With escapes, \' is a quote character, the next quote ends the string,
    // and the last one opens a new string that never closes. Without them, the two quotes in the
    // middle are a doubled quote and the whole is one string.
    const QStringList escaped{u"str 'Ab\\''"_s, u"word L"_s, u"str~ '"_s};
    const QStringList whole{u"str 'Ab\\''L'"_s};
    test::addModeRows("backslash and quote, then a doubled quote", u"'Ab\\''L'"_s, L{escaped, escaped, whole, whole});
    // All four modes agree, for different reasons: either one escaped backslash or two plain ones,
    // and the quote closes in both cases.
    const QStringList twoBackslashes{u"str '\\\\'"_s, u"; ;"_s};
    test::addModeRows("double backslash", u"'\\\\';"_s, L{twoBackslashes, twoBackslashes, twoBackslashes, twoBackslashes});
    // Under ANSI_QUOTES the text is a name, and names take no backslash escapes. It therefore ends
    // at the second quote even where strings would escape it; only the default mode runs on to the
    // end.
    const QStringList dqName{u"name \"a\\\""_s, u"; ;"_s, u"word x"_s};
    test::addModeRows("double-quoted text ending in a backslash", u"\"a\\\";x"_s,
                      L{QStringList{u"str~ \"a\\\";x"_s}, dqName, QStringList{u"str \"a\\\""_s, u"; ;"_s, u"word x"_s}, dqName});
    // Where the token ends does not depend on the mode here, only whether it is a string or a
    // name.
    test::addModeRows("doubled double quote", u"\"a\"\"b\""_s,
                      L{QStringList{u"str \"a\"\"b\""_s}, QStringList{u"name \"a\"\"b\""_s}, QStringList{u"str \"a\"\"b\""_s}, QStringList{u"name \"a\"\"b\""_s}});
    const QStringList backquote{u"name `a``-- b`"_s};
    test::addModeRows("backquotes never escape", u"`a``-- b`"_s, L{backquote, backquote, backquote, backquote});
}

// Versioned comments as the server of each version reads them: code when it runs them, else
// one comment (holding at most one "/* … */" of its own).
void TestSqlLexer::versionedComments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("expected");

    // The two servers read as 101119 and 80036, the numbers that the versions in the comments are
    // compared with.
    const QString maria = u"10.11.19-MariaDB-0+deb12u1"_s;
    const QString mysql = u"8.0.36"_s;
    const QStringList code{u"/*! /*!50700"_s, u"word a"_s, u"!*/ */"_s};
    const QStringList comment{u"/* /*!50700a*/"_s};
    QTest::newRow("MariaDB skips MySQL's 50700") << u"/*!50700a*/"_s << maria << comment;
    QTest::newRow("MySQL runs it") << u"/*!50700a*/"_s << mysql << code;
    QTest::newRow("an unknown version runs everything") << u"/*!50700a*/"_s << QString() << code;
    QTest::newRow("MariaDB runs 50699 and its own 100000")
        << u"/*!50699a*//*!100000b*/"_s << maria
        << QStringList{u"/*! /*!50699"_s, u"word a"_s, u"!*/ */"_s, u"/*! /*!100000"_s, u"word b"_s, u"!*/ */"_s};
    QTest::newRow("99999 is skipped, /*M!99999 runs")
        << u"/*!99999a*//*M!99999b*/"_s << maria
        << QStringList{u"/* /*!99999a*/"_s, u"/*! /*M!99999"_s, u"word b"_s, u"!*/ */"_s};
    // The comparison includes the server's own version. The lone quote in the skipped comment must
    // not open a string, or the rest of a script would be swallowed.
    QTest::newRow("this version runs, the next is a comment")
        << u"/*M!101119a*//*M!101120 ';*/"_s << maria
        << QStringList{u"/*! /*M!101119"_s, u"word a"_s, u"!*/ */"_s, u"/* /*M!101120 ';*/"_s};
    QTest::newRow("a skipped comment holds one comment of its own")
        << u"/*!110000 a /* b */ c */d"_s << maria << QStringList{u"/* /*!110000 a /* b */ c */"_s, u"word d"_s};
    QTest::newRow("a skipped comment left open")
        << u"/*!999999 a /* b */"_s << maria << QStringList{u"/*~ /*!999999 a /* b */"_s};
    QTest::newRow("a skipped comment inside an executable one")
        << u"/*!40101 /*!99999 x */ a */"_s << maria
        << QStringList{u"/*! /*!40101"_s, u"blank"_s, u"/* /*!99999 x */"_s, u"blank"_s, u"word a"_s, u"blank"_s,
                       u"!*/ */"_s};
    QTest::newRow("/*M! is a plain comment to MySQL") << u"/*M!100000 a */"_s << mysql
                                                        << QStringList{u"/* /*M!100000 a */"_s};
    // A version has at least five digits. With four the marker stands alone, the comment runs, and
    // 1234 is a number in its code.
    QTest::newRow("four digits are no version") << u"/*!1234*/"_s << maria
                                                 << QStringList{u"/*! /*!"_s, u"num 1234"_s, u"!*/ */"_s};
}

// Reads the row's text as a server of the given version would. The checks on version strings at
// the end do not use the row and simply repeat for each.
void TestSqlLexer::versionedComments()
{
    QFETCH(QString, text);
    QFETCH(QString, version);
    QFETCH(QStringList, expected);

    SqlQuoting q;
    q.setServerVersion(version);
    QStringList got;
    for (const SqlToken &t : TokenizeSql(text, q)) {
        QString kind = kindName(t.kind);
        if (t.unterminated)
            kind += u'~';
        got << (t.kind == SqlTokenKind::Blank ? kind : kind + u' ' + t.text(text).toString());
    }
    QCOMPARE(got, expected);

    SqlQuoting v;
    v.setServerVersion(u"10.11.19-MariaDB-0+deb12u1"_s);
    // Major times 10000, plus minor times 100, plus patch: 100000 + 1100 + 19. What follows the
    // first three numbers is ignored.
    QCOMPARE(v.serverVersion, 101119ul);
    QVERIFY(!v.mysqlServer);
    v.setServerVersion(u"8.0.36"_s);
    QCOMPARE(v.serverVersion, 80036ul);
    QVERIFY(v.mysqlServer);
    // The same object held 80036 just before, so this also checks that a string without a version
    // resets the number to 0 and does not leave the old one.
    v.setServerVersion(u"unknown"_s);
    QCOMPARE(v.serverVersion, 0ul);
}

// The column holds the mode as an int, hence the cast to size_t before it picks the entry of the
// mode table.
void TestSqlLexer::quotingModes()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QStringList, expected);

    QStringList got;
    for (const SqlToken &t : TokenizeSql(text, test::kQuotingModes[size_t(mode)].quoting)) {
        QString kind = kindName(t.kind);
        if (t.unterminated)
            kind += u'~';
        got << (t.kind == SqlTokenKind::Blank ? kind : kind + u' ' + t.text(text).toString());
    }
    QCOMPARE(got, expected);
    // Both quoting modes are found inside a longer comma-separated list. The outer parentheses
    // keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(SqlQuoting::fromSqlMode(u"STRICT_TRANS_TABLES,ANSI_QUOTES,NO_BACKSLASH_ESCAPES"), (SqlQuoting{false, true}));
}
