// Unit tests of the statement splitter, the comment stripper and the classification
// (sql/StatementSplitter):
// - one table of scripts, each checked twice: the statements the splitter delivers (what the
//   script window and the export send) and what an SQL-window run files (stripped text,
//   returns rows or not, numbered in order);
// - the classification of first words;
// - the failure on a control character, with the statements found before it and the
//   position reported;
// - every script row also checks that a delivered statement, stripped alone, gives what the
//   run stripped in the source, as the same code tokens;
// - the position of each statement in the source, also after strings, names and comments
//   that span lines;
// - long input: many statements, and one statement holding a huge string.

#include "platform/mysql/SqlLexer.h"
#include "platform/mysql/StatementSplitter.h"
#include "support/QuotingModes.h"

#include <QtTest/QTest>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {

// "R " for a statement that returns rows, "X " for one that is executed, then its text.
QStringList runView(const RunSplit &run)
{
    QStringList out;
    // Only the flag and the text are shown; number, position and quoting mode are checked by the
    // tests that deal with them.
    for (const RunStatement &s : run.statements)
        out << (s.returnsRows ? u"R "_s : u"X "_s) + s.sql;
    return out;
}

// The texts of the tokens the server reads as code, comments and blanks aside.
QStringList codeTokens(const QString &text)
{
    // The token text is a view into the source, so it is copied into the list. Only texts are
    // compared, which is enough to notice two tokens that were joined or one that was split.
    QStringList out;
    SqlLexer lexer(text);
    SqlToken t;
    while (lexer.nextCode(t))
        out << t.text(text).toString();
    return out;
}

// The statements as delivered, with comments and inner blanks still in place.
QStringList deliveredView(const SplitResult &split)
{
    QStringList out;
    for (const SplitStatement &s : split.statements)
        out << s.text;
    return out;
}

} // namespace

// Checks two ways through the same splitting rules: SplitStatements gives each statement with its
// comments, and SplitForRun gives stripped text with a number, a returns-rows flag and the quoting
// mode. SplitForRun also takes a limit on kept statements and a starting mode. Most tests are
// tables of scripts; the last ones step through RunSplitter by hand, changing the mode between
// statements.
class TestSplitter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scripts_data();
    void scripts();
    void returnsRows_data();
    void returnsRows();
    void unknownSymbol_data();
    void unknownSymbol();
    void positions_data();
    void positions();
    void numbering();
    void quotingModes_data();
    void quotingModes();
    void modeChangesBetweenStatements();
    void oracleBlocks_data();
    void oracleBlocks();
    void versionedComments_data();
    void versionedComments();
    void quotingAfter_data();
    void quotingAfter();
    void manyStatements();
    void hugeStatement();
};

// Each row holds a script, the statements delivered from it and the view of its run as made by
// runView. Delivered text keeps comments and blanks; run text has comments removed and blank runs
// reduced. scripts() checks both and then compares them with each other.
void TestSplitter::scripts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("delivered");
    QTest::addColumn<QStringList>("run");

    const QStringList none;

    // ---- where a statement ends: strings, names and comments hide ";" ----
    QTest::newRow("two statements, blank after ;")
        << u"SELECT 1; SELECT 2"_s << QStringList{u"SELECT 1"_s, u"SELECT 2"_s}
        << QStringList{u"R SELECT 1"_s, u"R SELECT 2"_s};
    // The comment goes together with the blanks around it, leaving a single blank between 1 and
    // FROM.
    QTest::newRow("; inside a block comment")
        << u"SELECT 1 /* ; */ FROM t"_s << QStringList{u"SELECT 1 /* ; */ FROM t"_s}
        << QStringList{u"R SELECT 1 FROM t"_s};
    // Cutting at the ; inside the comment would send DELETE FROM t without its WHERE and empty the
    // table. In the run text the comment and the line break that ends it become one blank.
    QTest::newRow("# comment holding ; keeps the WHERE")
        << u"DELETE FROM t # old rows; all of them\nWHERE id < 10;\nSELECT 2"_s
        << QStringList{u"DELETE FROM t # old rows; all of them\nWHERE id < 10"_s, u"SELECT 2"_s}
        << QStringList{u"X DELETE FROM t WHERE id < 10"_s, u"R SELECT 2"_s};
    QTest::newRow("-- comment holding ;")
        << u"SELECT 1 -- note; more\nFROM t;"_s
        << QStringList{u"SELECT 1 -- note; more\nFROM t"_s} << QStringList{u"R SELECT 1 FROM t"_s};
    QTest::newRow("# comment line before a statement")
        << u"# note; more\nSELECT 1"_s << QStringList{u"# note; more\nSELECT 1"_s}
        << QStringList{u"R SELECT 1"_s};
    QTest::newRow("; in a single-quoted string")
        << u"SELECT 'a;b'; SELECT 2"_s << QStringList{u"SELECT 'a;b'"_s, u"SELECT 2"_s}
        << QStringList{u"R SELECT 'a;b'"_s, u"R SELECT 2"_s};
    QTest::newRow("; in a double-quoted string")
        << u"SELECT \"a;b\"; SELECT 2"_s << QStringList{u"SELECT \"a;b\""_s, u"SELECT 2"_s}
        << QStringList{u"R SELECT \"a;b\""_s, u"R SELECT 2"_s};
    // A doubled backquote is one backquote within the name, so the name goes on and its ; is
    // hidden.
    QTest::newRow("; in a quoted name with a doubled backquote")
        << u"SELECT `a``;b` FROM t; SELECT 2"_s
        << QStringList{u"SELECT `a``;b` FROM t"_s, u"SELECT 2"_s}
        << QStringList{u"R SELECT `a``;b` FROM t"_s, u"R SELECT 2"_s};
    QTest::newRow("backslash-escaped quote")
        << u"SELECT 'it\\'s'; SELECT 2"_s << QStringList{u"SELECT 'it\\'s'"_s, u"SELECT 2"_s}
        << QStringList{u"R SELECT 'it\\'s'"_s, u"R SELECT 2"_s};
    // In SQL this is 'a\\': the first backslash escapes the second, the quote then closes the
    // string and the ; after it counts.
    QTest::newRow("escaped backslash before the closing quote")
        << u"SELECT 'a\\\\'; SELECT 2"_s << QStringList{u"SELECT 'a\\\\'"_s, u"SELECT 2"_s}
        << QStringList{u"R SELECT 'a\\\\'"_s, u"R SELECT 2"_s};
    QTest::newRow("doubled quotes stay")
        << u"SELECT 'it''s; ok', \"x\"\";y\"; SELECT 2"_s
        << QStringList{u"SELECT 'it''s; ok', \"x\"\";y\""_s, u"SELECT 2"_s}
        << QStringList{u"R SELECT 'it''s; ok', \"x\"\";y\""_s, u"R SELECT 2"_s};
    // Everything between the quotes is kept exactly, including what looks like comments. Only the
    // two blanks after the closing quote shrink to one.
    QTest::newRow("string keeps its blanks, comment marks and line breaks")
        << u"UPDATE t SET a = 'x  -- y\n  /* z */ #w'  WHERE b = 1"_s
        << QStringList{u"UPDATE t SET a = 'x  -- y\n  /* z */ #w'  WHERE b = 1"_s}
        << QStringList{u"X UPDATE t SET a = 'x  -- y\n  /* z */ #w' WHERE b = 1"_s};
    // Nothing is repaired: the server refuses what the end of the text leaves open.
    QTest::newRow("unterminated string runs to the end, sent open")
        << u"SELECT 'abc; SELECT 2"_s << QStringList{u"SELECT 'abc; SELECT 2"_s}
        << QStringList{u"R SELECT 'abc; SELECT 2"_s};
    // The open string reaches to the end of the text, yet blanks and line breaks at that end are
    // trimmed as after any statement.
    QTest::newRow("unterminated double-quoted string over lines, trailing blanks dropped")
        << u"SELECT 1;\nSELECT \"a\nb  \n"_s << QStringList{u"SELECT 1"_s, u"SELECT \"a\nb"_s}
        << QStringList{u"R SELECT 1"_s, u"R SELECT \"a\nb"_s};
    QTest::newRow("unterminated string ending in a backslash")
        << u"SELECT 'abc\\"_s << QStringList{u"SELECT 'abc\\"_s} << QStringList{u"R SELECT 'abc\\"_s};
    QTest::newRow("unterminated name is left as written")
        << u"SELECT `abc"_s << QStringList{u"SELECT `abc"_s} << QStringList{u"R SELECT `abc"_s};
    // An open comment is not stripped even for the run. Removing it would turn a text the server
    // refuses into one it accepts.
    QTest::newRow("unterminated block comment runs to the end and stays")
        << u"SELECT ''/* --"_s << QStringList{u"SELECT ''/* --"_s} << QStringList{u"R SELECT ''/* --"_s};
    // With no code word to go by, the open comment is classed as executed rather than as returning
    // rows.
    QTest::newRow("a statement of an open comment alone is sent")
        << u"SELECT 1; /* abc"_s << QStringList{u"SELECT 1"_s, u"/* abc"_s}
        << QStringList{u"R SELECT 1"_s, u"X /* abc"_s};
    // The ; lies inside the open comment and ends nothing, so SELECT 3 is not run by itself.
    QTest::newRow("a ; inside an executable comment never closed cuts nothing")
        << u"SELECT 1 /*!40101 , 2; SELECT 3"_s << QStringList{u"SELECT 1 /*!40101 , 2; SELECT 3"_s}
        << QStringList{u"R SELECT 1 /*!40101 , 2; SELECT 3"_s};
    QTest::newRow("an open executable comment is sent open")
        << u"SELECT 1; /*!/*;'*/"_s << QStringList{u"SELECT 1"_s, u"/*!/*;'*/"_s}
        << QStringList{u"R SELECT 1"_s, u"X /*!"_s};

    // ---- comments: MySQL's rules ----
    QTest::newRow("5--1 is arithmetic, not a comment")
        << u"SELECT 5--1"_s << QStringList{u"SELECT 5--1"_s} << QStringList{u"R SELECT 5--1"_s};
    // MySQL takes -- as a comment only when a blank, a control character or the end of the text
    // follows. Here it is two minus signs, so the ; on the same line ends the statement.
    QTest::newRow("--x is no comment, ; after it ends the statement")
        << u"SELECT a --b FROM t; SELECT 2"_s
        << QStringList{u"SELECT a --b FROM t"_s, u"SELECT 2"_s}
        << QStringList{u"R SELECT a --b FROM t"_s, u"R SELECT 2"_s};
    // The tab makes the first -- a comment up to the line break, and the second one is a comment
    // because nothing follows it.
    QTest::newRow("-- with a tab, and -- at the very end")
        << u"SELECT 1 --\tc; x\n, 2 --"_s << QStringList{u"SELECT 1 --\tc; x\n, 2 --"_s}
        << QStringList{u"R SELECT 1 , 2"_s};
    QTest::newRow("// is division, not a comment")
        << u"SELECT 4 // 2; SELECT 2"_s << QStringList{u"SELECT 4 // 2"_s, u"SELECT 2"_s}
        << QStringList{u"R SELECT 4 // 2"_s, u"R SELECT 2"_s};
    // The comment must leave a blank behind, or the text would read 1FROM.
    QTest::newRow("a comment between two words leaves a blank")
        << u"SELECT 1/**/FROM t"_s << QStringList{u"SELECT 1/**/FROM t"_s}
        << QStringList{u"R SELECT 1 FROM t"_s};
    QTest::newRow("a comment between two minus signs does not make --")
        << u"SELECT 5-/* x */-1"_s << QStringList{u"SELECT 5-/* x */-1"_s}
        << QStringList{u"R SELECT 5- -1"_s};
    QTest::newRow("a comment after -- does not turn it into a comment")
        << u"SELECT 5--/* x */1, 5--/**/\n-1"_s << QStringList{u"SELECT 5--/* x */1, 5--/**/\n-1"_s}
        << QStringList{u"R SELECT 5- - 1, 5- -\n-1"_s};
    // Joined up, "-- - 1 AND keep = 0" would be a comment to the end of the line and the condition
    // would be lost from the query.
    QTest::newRow("a removed comment does not join -- and a following minus")
        << u"SELECT * FROM t WHERE id = 10--/**/- 1 AND keep = 0\n+ 0"_s
        << QStringList{u"SELECT * FROM t WHERE id = 10--/**/- 1 AND keep = 0\n+ 0"_s}
        << QStringList{u"R SELECT * FROM t WHERE id = 10- - - 1 AND keep = 0\n+ 0"_s};
    // The ; directly after 5-- makes it two signs, but the delivered text ends before that ; and
    // would then end in a comment. The signs are written apart in the delivered text too, so it is
    // not always an exact copy of the source. The last statement comes as written and loses its --
    // in the run.
    QTest::newRow("-- kept by the ; after it stays two signs, not at the end of the text")
        << u"SELECT 5--; SELECT 6--; \n;"_s << QStringList{u"SELECT 5- -"_s, u"SELECT 6--"_s}
        << QStringList{u"R SELECT 5- -"_s, u"R SELECT 6"_s};
    QTest::newRow("-- before a comment and the final ; stays two signs")
        << u"SELECT 5--/* x */;"_s << QStringList{u"SELECT 5--/* x */"_s} << QStringList{u"R SELECT 5- -"_s};
    QTest::newRow("-- before a trailing comment stays two signs")
        << u"SELECT 5--/* x */"_s << QStringList{u"SELECT 5--/* x */"_s} << QStringList{u"R SELECT 5- -"_s};
    // Without the blank, 4/ followed by *2 would open a block comment, and a- followed by > would
    // become the JSON arrow operator.
    QTest::newRow("a removed comment does not make /* or ->")
        << u"SELECT 4//**/*2, a-/**/>'$.b'"_s << QStringList{u"SELECT 4//**/*2, a-/**/>'$.b'"_s}
        << QStringList{u"R SELECT 4/ *2, a- >'$.b'"_s};
    // Put side by side, 'a''b' would be one string holding a quote; the blank keeps two literals.
    QTest::newRow("a removed comment does not join two strings into one")
        << u"SELECT 'a'/**/'b', \"c\"#x\n\"d\""_s
        << QStringList{u"SELECT 'a'/**/'b', \"c\"#x\n\"d\""_s}
        << QStringList{u"R SELECT 'a' 'b', \"c\" \"d\""_s};
    // Joined, 1 and e2 would be a number with an exponent, and x with .5 would change meaning as
    // well.
    QTest::newRow("a removed comment does not join a number and a word")
        << u"SELECT 1/**/e2, x/**/.5"_s << QStringList{u"SELECT 1/**/e2, x/**/.5"_s}
        << QStringList{u"R SELECT 1 e2, x .5"_s};
    QTest::newRow("/*/ does not end a comment")
        << u"SELECT 1 /*/ ; */ FROM t"_s << QStringList{u"SELECT 1 /*/ ; */ FROM t"_s}
        << QStringList{u"R SELECT 1 FROM t"_s};
    QTest::newRow("executable comments stay")
        << u"/*!40101 SET NAMES utf8 */;\nSELECT /*+ MAX_EXECUTION_TIME(5) */ a /*M!100100 , b */ FROM t"_s
        << QStringList{u"/*!40101 SET NAMES utf8 */"_s,
                       u"SELECT /*+ MAX_EXECUTION_TIME(5) */ a /*M!100100 , b */ FROM t"_s}
        << QStringList{u"X /*!40101 SET NAMES utf8 */"_s,
                       u"R SELECT /*+ MAX_EXECUTION_TIME(5) */ a /*M!100100 , b */ FROM t"_s};
    // The server refuses a ";" inside an executable comment; it cuts nothing, so that no
    // part of the statement runs alone.
    QTest::newRow("a ; inside an executable comment ends nothing")
        << u"SELECT /*!40101 1 AS a; SELECT 2 */;\n/*M! SELECT 3 */"_s
        << QStringList{u"SELECT /*!40101 1 AS a; SELECT 2 */"_s, u"/*M! SELECT 3 */"_s}
        << QStringList{u"R SELECT /*!40101 1 AS a; SELECT 2 */"_s, u"R /*M! SELECT 3 */"_s};
    // If the ; cut here, the DELETE would be sent as a statement of its own.
    QTest::newRow("a statement hidden behind a ; in an executable comment does not run alone")
        << u"SELECT 1 AS a /*!50100 ; DELETE FROM victim */;"_s
        << QStringList{u"SELECT 1 AS a /*!50100 ; DELETE FROM victim */"_s}
        << QStringList{u"R SELECT 1 AS a /*!50100 ; DELETE FROM victim */"_s};
    // Once the inner comment is taken away nothing is left to execute, so the statement is not
    // even delivered.
    QTest::newRow("an executable comment holding only a comment runs nothing")
        << u"/*!99999 /* x */ */; SELECT 1"_s << QStringList{u"SELECT 1"_s} << QStringList{u"R SELECT 1"_s};
    QTest::newRow("leading and trailing comments are delivered, stripped for the run")
        << u"/* x */ SELECT 1 -- y\n;"_s << QStringList{u"/* x */ SELECT 1 -- y"_s}
        << QStringList{u"R SELECT 1"_s};
    // A comment belongs to the statement after it. The one behind the last ; has no statement to
    // go with and is not delivered.
    QTest::newRow("comments between statements go with the next one")
        << u"SELECT 1;\n-- second\nSELECT 2; -- done\n"_s
        << QStringList{u"SELECT 1"_s, u"-- second\nSELECT 2"_s}
        << QStringList{u"R SELECT 1"_s, u"R SELECT 2"_s};

    // ---- empty statements ----
    QTest::newRow("SELECT 1;;SELECT 2; runs both")
        << u"SELECT 1;;SELECT 2;"_s << QStringList{u"SELECT 1"_s, u"SELECT 2"_s}
        << QStringList{u"R SELECT 1"_s, u"R SELECT 2"_s};
    QTest::newRow("leading ;")
        << u";SELECT 1"_s << QStringList{u"SELECT 1"_s} << QStringList{u"R SELECT 1"_s};
    // A piece between two semicolons that holds only comments counts as empty, just as nothing at
    // all would.
    QTest::newRow("comment-only statement between ;") << u"SELECT 1; /* a */ ; -- b\n;SELECT 2"_s
        << QStringList{u"SELECT 1"_s, u"SELECT 2"_s}
        << QStringList{u"R SELECT 1"_s, u"R SELECT 2"_s};
    QTest::newRow("blanks only") << u"  \n\t \r\n "_s << none << none;
    QTest::newRow("comments only") << u"-- a\n/* b; */ # c\n"_s << none << none;
    QTest::newRow("empty text") << QString() << none << none;

    // ---- blanks ----
    QTest::newRow("statement after a comment on the line, its line break kept")
        << u"SELECT 2; /* d */ SELECT\n3"_s << QStringList{u"SELECT 2"_s, u"/* d */ SELECT\n3"_s}
        << QStringList{u"R SELECT 2"_s, u"R SELECT\n3"_s};
    // The run text has \n for CRLF and one blank for the indent, while the delivered text keeps
    // both as written.
    QTest::newRow("CRLF, indented line")
        << u"SELECT a,\r\n  b FROM t"_s << QStringList{u"SELECT a,\r\n  b FROM t"_s}
        << QStringList{u"R SELECT a,\n b FROM t"_s};
    // Line breaks are not blanks to be merged: both of them stay, and so does the one blank that
    // starts the FROM line. Only the blanks in front of a line break disappear.
    QTest::newRow("blank runs and tabs become one blank, blanks before a line break go")
        << u"  SELECT\t\ta ,  b   \n\n FROM t  "_s
        << QStringList{u"SELECT\t\ta ,  b   \n\n FROM t"_s}
        << QStringList{u"R SELECT a , b\n\n FROM t"_s};
    // The slash line ends the procedure, and the ; after END stays because it belongs to the
    // block. SELECT 2 is an ordinary statement, so its ; is only a separator and is dropped.
    QTest::newRow("CRLF script with a slash line")
        << u"CREATE PROCEDURE p()\r\nBEGIN\r\n  SELECT 1;\r\nEND;\r\n/\r\nSELECT 2;\r\n"_s
        << QStringList{u"CREATE PROCEDURE p()\r\nBEGIN\r\n  SELECT 1;\r\nEND;"_s, u"SELECT 2"_s}
        << QStringList{u"X CREATE PROCEDURE p()\nBEGIN\n SELECT 1;\nEND;"_s, u"R SELECT 2"_s};
    // Taking the lone CR for a line end would bring DELETE FROM victim out of the comment and run
    // it. Only the \n ends the comment, and the text after it is code again.
    QTest::newRow("a lone CR does not end a -- or # comment")
        << u"SELECT 1 AS a;\n-- old:\rDELETE FROM victim;\nSELECT 3 AS c # c\r, 4 AS d\n, 5 AS e"_s
        << QStringList{u"SELECT 1 AS a"_s, u"-- old:\rDELETE FROM victim;\nSELECT 3 AS c # c\r, 4 AS d\n, 5 AS e"_s}
        << QStringList{u"R SELECT 1 AS a"_s, u"R SELECT 3 AS c , 5 AS e"_s};
    // Outside a comment a lone CR does end a line, so the / between two of them stands alone and
    // separates the statements.
    QTest::newRow("lone CR ends lines too")
        << u"SELECT 1\r/\rSELECT 2"_s << QStringList{u"SELECT 1"_s, u"SELECT 2"_s}
        << QStringList{u"R SELECT 1"_s, u"R SELECT 2"_s};

    // ---- "/" on a line of its own ----
    QTest::newRow("slash line ends a statement")
        << u"SELECT 1\n/\nSELECT 2"_s << QStringList{u"SELECT 1"_s, u"SELECT 2"_s}
        << QStringList{u"R SELECT 1"_s, u"R SELECT 2"_s};
    QTest::newRow("slash followed by blanks still ends it")
        << u"SELECT 1\n/  \t\nSELECT 2"_s << QStringList{u"SELECT 1"_s, u"SELECT 2"_s}
        << QStringList{u"R SELECT 1"_s, u"R SELECT 2"_s};
    // A separator slash must be in the first column; blanks may follow it, as in the row before,
    // but not come before it.
    QTest::newRow("slash after blanks is division")
        << u"SELECT 1\n  /\n2"_s << QStringList{u"SELECT 1\n  /\n2"_s}
        << QStringList{u"R SELECT 1\n /\n2"_s};
    // Anything but blanks after the slash makes it the division operator.
    QTest::newRow("slash in column 0 with more on its line is division")
        << u"SELECT 10\n/ 2"_s << QStringList{u"SELECT 10\n/ 2"_s}
        << QStringList{u"R SELECT 10\n/ 2"_s};
    QTest::newRow("'/' string in column 0 is a string")
        << u"INSERT INTO t VALUES (\n'/'\n)"_s << QStringList{u"INSERT INTO t VALUES (\n'/'\n)"_s}
        << QStringList{u"X INSERT INTO t VALUES (\n'/'\n)"_s};
    QTest::newRow("slash lines alone deliver nothing") << u"/\n/\n"_s << none << none;

    // ---- blocks ----
    QTest::newRow("procedure with inner ; and a slash line is sent whole")
        << u"CREATE PROCEDURE p()\nBEGIN\n  SELECT 1; -- first\n  UPDATE t SET a = 1;\nEND;\n/\nSELECT 2"_s
        << QStringList{u"CREATE PROCEDURE p()\nBEGIN\n  SELECT 1; -- first\n  UPDATE t SET a = 1;\nEND;"_s,
                       u"SELECT 2"_s}
        << QStringList{u"X CREATE PROCEDURE p()\nBEGIN\n SELECT 1; UPDATE t SET a = 1;\nEND;"_s,
                       u"R SELECT 2"_s};
    // No ; ends a block, so without a slash line it runs to the end of the text and keeps its
    // final "END;".
    QTest::newRow("procedure at the end of the text, no slash")
        << u"CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END;"_s
        << QStringList{u"CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END;"_s}
        << QStringList{u"X CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END;"_s};
    // When FUNCTION follows CREATE or OR REPLACE directly, the block is open even without BEGIN.
    // The later select is therefore part of it, and a slash line would be needed to separate the
    // two.
    QTest::newRow("the type word after CREATE opens a block by itself")
        << u"create or replace function f() returns int return 1; select f()"_s
        << QStringList{u"create or replace function f() returns int return 1; select f()"_s}
        << QStringList{u"X create or replace function f() returns int return 1; select f()"_s};
    // With a DEFINER clause in between it is BEGIN that keeps the inner semicolons from cutting;
    // the trigger row further down has no BEGIN and ends at its first one.
    QTest::newRow("DEFINER and BEGIN: one block")
        << u"CREATE DEFINER=`root`@`localhost` PROCEDURE p()\nBEGIN\n  DECLARE x INT;\n  SET x = 1;\nEND\n/\nSELECT 2"_s
        << QStringList{u"CREATE DEFINER=`root`@`localhost` PROCEDURE p()\nBEGIN\n  DECLARE x INT;\n  SET x = 1;\nEND"_s,
                       u"SELECT 2"_s}
        << QStringList{u"X CREATE DEFINER=`root`@`localhost` PROCEDURE p()\nBEGIN\n DECLARE x INT;\n SET x = 1;\nEND"_s,
                       u"R SELECT 2"_s};
    // The host 10.0.0.% is not quoted, so the head of the statement has to be read through
    // numbers, dots and a percent sign up to the type word.
    QTest::newRow("unquoted DEFINER host, AGGREGATE")
        << u"CREATE DEFINER = admin@10.0.0.% AGGREGATE FUNCTION f(x INT) RETURNS INT BEGIN RETURN 1; END\n/\nSELECT 2"_s
        << QStringList{u"CREATE DEFINER = admin@10.0.0.% AGGREGATE FUNCTION f(x INT) RETURNS INT BEGIN RETURN 1; END"_s,
                       u"SELECT 2"_s}
        << QStringList{u"X CREATE DEFINER = admin@10.0.0.% AGGREGATE FUNCTION f(x INT) RETURNS INT BEGIN RETURN 1; END"_s,
                       u"R SELECT 2"_s};
    QTest::newRow("event with DEFINER = CURRENT_USER() and a BEGIN body")
        << u"CREATE DEFINER = CURRENT_USER() EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN DELETE FROM t; END\n/\nSELECT 2"_s
        << QStringList{u"CREATE DEFINER = CURRENT_USER() EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN DELETE FROM t; END"_s,
                       u"SELECT 2"_s}
        << QStringList{u"X CREATE DEFINER = CURRENT_USER() EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN DELETE FROM t; END"_s,
                       u"R SELECT 2"_s};
    // There is no BEGIN keyword here: the begin after "NEW." is a column name and must not open a
    // block, which would swallow SELECT 2.
    QTest::newRow("stored program without BEGIN ends at ;")
        << u"CREATE DEFINER='a'@'%' TRIGGER tr BEFORE UPDATE ON t FOR EACH ROW SET NEW.begin = 1; SELECT 2"_s
        << QStringList{u"CREATE DEFINER='a'@'%' TRIGGER tr BEFORE UPDATE ON t FOR EACH ROW SET NEW.begin = 1"_s,
                       u"SELECT 2"_s}
        << QStringList{u"X CREATE DEFINER='a'@'%' TRIGGER tr BEFORE UPDATE ON t FOR EACH ROW SET NEW.begin = 1"_s,
                       u"R SELECT 2"_s};
    // NOT ATOMIC is what makes this BEGIN a block. The next two rows have a plain BEGIN and BEGIN
    // WORK, which start a transaction and end at their ;.
    QTest::newRow("BEGIN NOT ATOMIC block")
        << u"BEGIN NOT ATOMIC\n  SELECT 1;\n  SELECT 2;\nEND\n/\nSELECT 3"_s
        << QStringList{u"BEGIN NOT ATOMIC\n  SELECT 1;\n  SELECT 2;\nEND"_s, u"SELECT 3"_s}
        << QStringList{u"X BEGIN NOT ATOMIC\n SELECT 1;\n SELECT 2;\nEND"_s, u"R SELECT 3"_s};
    QTest::newRow("a transaction's BEGIN opens nothing")
        << u"BEGIN; UPDATE t SET a=1; COMMIT;"_s
        << QStringList{u"BEGIN"_s, u"UPDATE t SET a=1"_s, u"COMMIT"_s}
        << QStringList{u"X BEGIN"_s, u"X UPDATE t SET a=1"_s, u"X COMMIT"_s};
    QTest::newRow("BEGIN WORK")
        << u"begin work; select 1"_s << QStringList{u"begin work"_s, u"select 1"_s}
        << QStringList{u"X begin work"_s, u"R select 1"_s};
    QTest::newRow("begin as a name")
        << u"SELECT begin FROM t; SELECT 2"_s << QStringList{u"SELECT begin FROM t"_s, u"SELECT 2"_s}
        << QStringList{u"R SELECT begin FROM t"_s, u"R SELECT 2"_s};
    // CREATE alone is not enough to give BEGIN a meaning; the object must be of a kind that has a
    // body, and a view is not.
    QTest::newRow("DECLARE and BEGIN in a view are names")
        << u"CREATE VIEW v AS SELECT begin, `declare` FROM t; SELECT 2"_s
        << QStringList{u"CREATE VIEW v AS SELECT begin, `declare` FROM t"_s, u"SELECT 2"_s}
        << QStringList{u"X CREATE VIEW v AS SELECT begin, `declare` FROM t"_s, u"R SELECT 2"_s};
    QTest::newRow("type and body as names open nothing")
        << u"SELECT type body FROM t; SELECT 2"_s
        << QStringList{u"SELECT type body FROM t"_s, u"SELECT 2"_s}
        << QStringList{u"R SELECT type body FROM t"_s, u"R SELECT 2"_s};
    // Each END is followed by more of the package, so the splitter does not count BEGIN and END
    // pairs here but waits for the slash line.
    QTest::newRow("CREATE PACKAGE BODY")
        << u"CREATE OR REPLACE PACKAGE BODY pk AS PROCEDURE p AS BEGIN NULL; END; END\n/\nSELECT 2"_s
        << QStringList{u"CREATE OR REPLACE PACKAGE BODY pk AS PROCEDURE p AS BEGIN NULL; END; END"_s,
                       u"SELECT 2"_s}
        << QStringList{u"X CREATE OR REPLACE PACKAGE BODY pk AS PROCEDURE p AS BEGIN NULL; END; END"_s,
                       u"R SELECT 2"_s};
    // Words are compared whole, so the name procedure_log is not the keyword PROCEDURE.
    QTest::newRow("CREATE TABLE is no block")
        << u"CREATE TABLE procedure_log (begin INT); SELECT 2"_s
        << QStringList{u"CREATE TABLE procedure_log (begin INT)"_s, u"SELECT 2"_s}
        << QStringList{u"X CREATE TABLE procedure_log (begin INT)"_s, u"R SELECT 2"_s};

    // ---- other text ----
    QTest::newRow("Korean names, strings and comments")
        << u"SELECT 이름 FROM 사람 -- 주석; 더\nWHERE 별명 = '홍;길동'; SELECT '한글'"_s
        << QStringList{u"SELECT 이름 FROM 사람 -- 주석; 더\nWHERE 별명 = '홍;길동'"_s, u"SELECT '한글'"_s}
        << QStringList{u"R SELECT 이름 FROM 사람 WHERE 별명 = '홍;길동'"_s, u"R SELECT '한글'"_s};
    // Such a character takes two UTF-16 units, and neither may be mistaken for an unknown symbol.
    QTest::newRow("characters outside the BMP")
        << u"SELECT '😀;'; SELECT `😀`"_s << QStringList{u"SELECT '😀;'"_s, u"SELECT `😀`"_s}
        << QStringList{u"R SELECT '😀;'"_s, u"R SELECT `😀`"_s};
    // Within quotes and comments control characters are only content. The form feed after the last
    // ; is passed over too, whereas one between two statements is an error, as in
    // unknownSymbol_data.
    QTest::newRow("control character inside a string or comment is fine, trailing one ignored")
        << u"SELECT '\f' /* \x01 */;\f"_s << QStringList{u"SELECT '\f' /* \x01 */"_s}
        << QStringList{u"R SELECT '\f'"_s};
}

// Compares both views with the table, then checks in two ways that delivered and run statements
// mean the same.
void TestSplitter::scripts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, delivered);
    QFETCH(QStringList, run);

    const SplitResult split = SplitStatements(text);
    QVERIFY(!split.error);
    QCOMPARE(deliveredView(split), delivered);

    const RunSplit r = SplitForRun(text);
    QVERIFY(!r.error);
    QCOMPARE(runView(r), run);

    // A delivered statement sent alone (the script window) reads as it did in its source:
    // stripped alone it gives what the run stripped in the source, and the stripped text is
    // the same tokens as the delivered one, comments aside.
    QStringList alone, ran;
    for (const SplitStatement &d : split.statements) {
        // Texts that strip to nothing are left out, as a run leaves them out, so that the two
        // lists can be compared item by item.
        if (const QString stripped = StripComments(d.text); !stripped.isEmpty())
            alone << stripped;
    }
    for (const RunStatement &s : r.statements)
        ran << s.sql;
    QCOMPARE(alone, ran);
    // Walks the run's statements. A delivered text without code tokens is passed over without
    // advancing it.
    size_t k = 0;
    for (const SplitStatement &d : split.statements) {
        const QStringList code = codeTokens(d.text);
        if (code.isEmpty())
            continue;
        // Guards the index below and reports a run with too few statements as a failure.
        QVERIFY(k < r.statements.size());
        QCOMPARE(codeTokens(r.statements[k++].sql), code);
    }
}

// The first word of the code decides, after blanks, comments and opening parentheses, and its case
// does not matter.
void TestSplitter::returnsRows_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("rows");

    QTest::newRow("leading blanks, lower case") << u"   select 1"_s << true;
    QTest::newRow("in parentheses") << u"((SELECT 1))"_s << true;
    // The word ends at the first character that cannot belong to it, so no blank is needed after
    // SELECT.
    QTest::newRow("parenthesis after the word") << u"SELECT(1)"_s << true;
    QTest::newRow("operator after the word") << u"SELECT*FROM t"_s << true;
    QTest::newRow("after comments") << u"/* x */ -- y\n# z\nSELECT 1"_s << true;
    QTest::newRow("longer word") << u"SELECTX 1"_s << false;
    QTest::newRow("DESC") << u"DESC t"_s << true;
    QTest::newRow("DESCRIBE") << u"describe t"_s << true;
    QTest::newRow("SHOW") << u"SHOW TABLES"_s << true;
    QTest::newRow("EXPLAIN") << u"EXPLAIN SELECT 1"_s << true;
    QTest::newRow("CHECK") << u"CHECK TABLE t"_s << true;
    QTest::newRow("ANALYZE") << u"ANALYZE TABLE t"_s << true;
    QTest::newRow("REPAIR") << u"REPAIR TABLE t"_s << true;
    QTest::newRow("OPTIMIZE") << u"OPTIMIZE TABLE t"_s << true;
    QTest::newRow("EXEC") << u"EXEC p"_s << true;
    QTest::newRow("WITH") << u"WITH x AS (SELECT 1) SELECT * FROM x"_s << true;
    QTest::newRow("VALUES") << u"VALUES (1), (2)"_s << true;
    // The SELECT comes later in the statement and does not count, because an INSERT returns no
    // rows of its own.
    QTest::newRow("INSERT ... SELECT") << u"INSERT INTO t SELECT 1"_s << false;
    QTest::newRow("CALL") << u"CALL p()"_s << false;
    // In backquotes the word is a name and in quotes, as in the next row, a string; neither is a
    // keyword.
    QTest::newRow("quoted name") << u"`SELECT`"_s << false;
    QTest::newRow("string") << u"'SELECT'"_s << false;
    QTest::newRow("code of an executable comment, which the server runs")
        << u"/*!40101 SELECT 1 */"_s << true;
    // The dotless ı is a letter and continues the word, so this is not SELECT followed by
    // something else.
    QTest::newRow("non-ASCII word") << u"SELECTı"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestSplitter::returnsRows()
{
    QFETCH(QString, statement);
    QFETCH(bool, rows);
    QCOMPARE(StatementReturnsRows(statement), rows);
}

// The offset counts UTF-16 units from the start of the text; line and column count from 0. Before
// the error come only the statements already completed, and the one holding the symbol is not
// among them.
void TestSplitter::unknownSymbol_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    QTest::newRow("form feed between statements")
        << u"SELECT 1;\n\fSELECT 2"_s << QStringList{u"SELECT 1"_s}
        << u"Parser: The unknown symbol '\f'  $0C"_s << 10 << 1 << 0;
    QTest::newRow("control character inside a word, second line")
        << u"SELECT 1;\r\nSELECT a\x01" u"b; SELECT 3"_s << QStringList{u"SELECT 1"_s}
        << u"Parser: The unknown symbol '\x01'  $01"_s << 19 << 1 << 8;
    QTest::newRow("DEL in the first statement")
        << u"SELECT 1 \x7f"_s << QStringList{} << u"Parser: The unknown symbol '\x7f'  $7F"_s
        << 9 << 0 << 9;
    QTest::newRow("after a comment and a string over lines")
        << u"/* a\n */ SELECT 'x\r\ny', \x02 x"_s << QStringList{}
        << u"Parser: The unknown symbol '\x02'  $02"_s << 24 << 2 << 4;
    // The ; inside the block completes nothing, so nothing is delivered although the error comes
    // after it.
    QTest::newRow("vertical tab in a block")
        << u"BEGIN NOT ATOMIC SELECT 1;\v END"_s << QStringList{}
        << u"Parser: The unknown symbol '\v'  $0B"_s << 26 << 0 << 26;
}

void TestSplitter::unknownSymbol()
{
    QFETCH(QString, text);
    QFETCH(QStringList, before);
    QFETCH(QString, message);
    QFETCH(int, offset);
    QFETCH(int, line);
    QFETCH(int, column);

    const SplitResult split = SplitStatements(text);
    // The statements found before the error are returned along with it, not thrown away.
    QCOMPARE(deliveredView(split), before);
    QVERIFY(split.error);
    QCOMPARE(split.error->message, message);
    QCOMPARE(split.error->offset, qsizetype(offset));
    QCOMPARE(split.error->line, line);
    QCOMPARE(split.error->column, column);

    const RunSplit run = SplitForRun(text);
    QVERIFY(run.error);
    QCOMPARE(run.error->message, message);
}

// The expected entries are zero-based throughout and in the order of the statements.
void TestSplitter::positions_data()
{
    QTest::addColumn<QString>("text");
    // "offset line:column" of each statement.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("CRLF, comment lines, several on one line, slash line")
        << u"SELECT 1;\r\n  -- c\n  SELECT 2; /* d */ SELECT\n3\n/\n\tx"_s
        << QStringList{u"0 0:0"_s, u"13 1:2"_s, u"30 2:12"_s, u"50 5:1"_s};
    QTest::newRow("after a string over two lines")
        << u"SELECT 'a\nb'; SELECT 2"_s << QStringList{u"0 0:0"_s, u"14 1:4"_s};
    QTest::newRow("after a block comment and a quoted name over lines, CRLF inside")
        << u"SELECT `a\r\nb`; /* x\r\n\r\ny */ SELECT 2;\rSELECT 3"_s
        << QStringList{u"0 0:0"_s, u"15 1:4"_s, u"38 4:0"_s};
    QTest::newRow("a slash line after a multi-line string ends the statement")
        << u"INSERT INTO t VALUES ('a\nb')\n/\nSELECT 2"_s
        << QStringList{u"0 0:0"_s, u"31 3:0"_s};
}

void TestSplitter::positions()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    const SplitResult split = SplitStatements(text);
    QVERIFY(!split.error);
    QStringList got;
    for (const SplitStatement &s : split.statements) {
        got << u"%1 %2:%3"_s.arg(s.offset).arg(s.line).arg(s.column);
        // For these scripts the delivered text is an exact slice of the source, so offset and
        // length together can mark the statement there.
        QCOMPARE(text.mid(s.offset, s.text.size()), s.text);
    }
    QCOMPARE(got, expected);

    // A run reports the same positions for the statements it keeps.
    const RunSplit run = SplitForRun(text);
    QStringList ran;
    for (const RunStatement &s : run.statements)
        ran << u"%1 %2:%3"_s.arg(s.offset).arg(s.line).arg(s.column);
    // The run has stripped the leading comments, yet it still reports the start of the delivered
    // text, comment included.
    QCOMPARE(ran, expected);
}

void TestSplitter::numbering()
{
    // Of the pieces here only three hold code. Comment-only and empty ones take no number, so SHOW
    // TABLES is 3 and not 8.
    const RunSplit run = SplitForRun(u"-- only a comment;\n;SELECT 1;/**/;UPDATE t SET a=2;;;SHOW TABLES"_s);
    QVERIFY(!run.error);
    QCOMPARE(run.statements.size(), size_t(3));
    for (size_t i = 0; i < run.statements.size(); ++i)
        QCOMPARE(run.statements[i].number, int(i) + 1);
    QCOMPARE(run.count, qsizetype(3));
    QCOMPARE(runView(run), (QStringList{u"R SELECT 1"_s, u"X UPDATE t SET a=2"_s, u"R SHOW TABLES"_s}));

    // A run state of two statements: the third is counted, not kept.
    const RunSplit bounded = SplitForRun(u"SELECT 1;;SELECT 2; -- x\n;SELECT 3;"_s, 2);
    QCOMPARE(bounded.count, qsizetype(3));
    QCOMPARE(runView(bounded), (QStringList{u"R SELECT 1"_s, u"R SELECT 2"_s}));
}

// Splits a long script without giving a limit, so all 60,000 statements have to be kept.
void TestSplitter::manyStatements()
{
    // 60,000 statements of three kinds in about 6 MB; every one must come back whole.
    QString text;
    const int rounds = 20000;
    for (int i = 0; i < rounds; ++i) {
        // The first string holds a doubled quote, a ; and a backslash-escaped quote. The ; in the
        // trailing comment must not add a statement.
        text += u"INSERT INTO t VALUES (%1, 'a;b''c\\'d', \"x;y\"); -- row %1; more\n"_s.arg(i);
        // The first ; of the last part is hidden by the # comment, and the one on the next line
        // ends the statement.
        text += u"/* block ; */ SELECT `c;d` FROM t WHERE id = %1 # x;\n;\n"_s.arg(i);
        // The slash line is needed here: without it the block would take in everything that
        // follows.
        text += u"CREATE PROCEDURE p%1() BEGIN SELECT 1; SELECT 2; END;\n/\n"_s.arg(i);
    }
    const RunSplit run = SplitForRun(text);
    QVERIFY(!run.error);
    QCOMPARE(run.statements.size(), size_t(rounds) * 3);
    QCOMPARE(run.count, qsizetype(rounds) * 3);
    // Samples the first rounds, the middle and the last one. Round i fills positions 3i to 3i + 2,
    // so a single statement lost or added anywhere before would shift the later samples.
    for (int i : {0, 1, rounds / 2, rounds - 1}) {
        QCOMPARE(run.statements[3 * i].sql,
                 u"INSERT INTO t VALUES (%1, 'a;b''c\\'d', \"x;y\")"_s.arg(i));
        QCOMPARE(run.statements[3 * i + 1].sql, u"SELECT `c;d` FROM t WHERE id = %1"_s.arg(i));
        QVERIFY(run.statements[3 * i + 1].returnsRows);
        QCOMPARE(run.statements[3 * i + 2].sql,
                 u"CREATE PROCEDURE p%1() BEGIN SELECT 1; SELECT 2; END;"_s.arg(i));
        // Numbers start at 1, so the statement at index 3i + 2 has number 3i + 3.
        QCOMPARE(run.statements[3 * i + 2].number, 3 * i + 3);
    }
}

void TestSplitter::hugeStatement()
{
    // One statement with a 16 MB string full of ";", comment marks and line breaks.
    QString big;
    // The loop below can pass 16M characters by less than one chunk of 25, which the 64 spare ones
    // cover without another allocation.
    big.reserve(16 * 1024 * 1024 + 64);
    // Inside the string neither the ; nor the comment marks nor the line with a lone / may have an
    // effect. Each chunk ends in a backslash and a quote, so the string stays open into the next
    // one.
    const QString chunk = u"a;b -- c\n/* d */ # e\n/\n\\'"_s;
    while (big.size() < 16 * 1024 * 1024)
        big += chunk;
    const QString text = u"INSERT INTO t VALUES ('"_s + big + u"');\nSELECT 2"_s;
    const RunSplit run = SplitForRun(text);
    QVERIFY(!run.error);
    QCOMPARE(run.statements.size(), size_t(2));
    // Before the string content stand the 23 characters of "INSERT INTO t VALUES ('" and after it
    // the 2 of "')", without the final ;. The content itself must not shrink by a single blank.
    QCOMPARE(run.statements[0].sql.size(), big.size() + 25);
    QVERIFY(run.statements[0].sql.endsWith(u"\\'')"_s));
    QCOMPARE(run.statements[1].sql, u"SELECT 2"_s);
}

// Versioned comments are code or a comment as the server of the session reads them: the
// split follows, so that a comment the server skips hides its ";", "--" and quotes.
void TestSplitter::versionedComments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("run");

    const QString maria = u"10.11.19-MariaDB-0+deb12u1"_s;
    QTest::newRow("MySQL 5.7 comment skipped by MariaDB hides --")
        << u"SELECT 1 AS a /*!50700 -- */, 2 AS b;\nSELECT 3 AS c;"_s << maria
        << QStringList{u"R SELECT 1 AS a , 2 AS b"_s, u"R SELECT 3 AS c"_s};
    QTest::newRow("the same comment is code where the version is unknown, and never closed")
        << u"SELECT 1 AS a /*!50700 -- */, 2 AS b;\nSELECT 3 AS c;"_s << QString()
        << QStringList{u"R SELECT 1 AS a /*!50700 SELECT 3 AS c;"_s};
    QTest::newRow("MySQL reads its own 5.7 comment as code")
        << u"SELECT 1 /*!50700 ; SELECT 2 */"_s << u"8.0.36"_s
        << QStringList{u"R SELECT 1 /*!50700 ; SELECT 2 */"_s};
    // 110000 is version 11.0.0 and 101120 is 10.11.20, both newer than this server's 10.11.19. The
    // whole comment is skipped, and the single quote in the first one opens no string.
    QTest::newRow("a newer version is a comment; its quote and ; hide nothing")
        << u"SELECT /*!110000 '*/ 'a;b'; SELECT /*M!101120 ; */ 2"_s << maria
        << QStringList{u"R SELECT 'a;b'"_s, u"R SELECT 2"_s};
    // 101119 is exactly 10.11.19, and an equal version counts as code.
    QTest::newRow("this server's version and older are code")
        << u"SELECT 1 /*M!101119 , 2 */ /*!40101 , 3 */"_s << maria
        << QStringList{u"R SELECT 1 /*M!101119 , 2 */ /*!40101 , 3 */"_s};
    QTest::newRow("a skipped comment holds one comment of its own")
        << u"SELECT 1 /*!99999 a /* b */ c */ AS x; SELECT 2"_s << maria
        << QStringList{u"R SELECT 1 AS x"_s, u"R SELECT 2"_s};
    QTest::newRow("/*M! is a plain comment to MySQL")
        << u"SELECT 1 /*M!100000 ; */ AS x"_s << u"8.0.36"_s << QStringList{u"R SELECT 1 AS x"_s};
}

void TestSplitter::versionedComments()
{
    QFETCH(QString, text);
    QFETCH(QString, version);
    QFETCH(QStringList, run);
    SqlQuoting q;
    // The server version travels in the same SqlQuoting value as the quoting mode, and from there
    // it reaches the splitter.
    q.setServerVersion(version);
    const RunSplit r = SplitForRun(text, 1000, q);
    QVERIFY(!r.error);
    QCOMPARE(runView(r), run);
}

// The mode a statement leaves, as far as its text tells; the count of a run follows it.
void TestSplitter::quotingAfter_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("before");  // index into test::kQuotingModes
    QTest::addColumn<int>("after");
    // Index 0 is the default mode, 1 ANSI_QUOTES, 2 NO_BACKSLASH_ESCAPES and 3 both, so this row
    // goes from the default to ANSI_QUOTES.
    QTest::newRow("SET sql_mode") << u"SET sql_mode = 'ANSI_QUOTES'"_s << 0 << 1;
    // The value is a list: the mode that matters for quoting is picked out and the other one has
    // no effect here.
    QTest::newRow("SET SESSION, := and a comment")
        << u"SET /* c */ SESSION sql_mode := 'NO_BACKSLASH_ESCAPES,STRICT_TRANS_TABLES'"_s << 0 << 2;
    // The comma inside the parentheses does not start a new assignment, while the later ones do.
    // The variable is found behind its prefix and in any case.
    QTest::newRow("@@session. among other assignments")
        << u"SET @a = (1, 2), @@session.SQL_MODE = \"ANSI_QUOTES,NO_BACKSLASH_ESCAPES\", NAMES utf8mb4"_s << 0 << 3;
    QTest::newRow("@@sql_mode in an executable comment") << u"/*!40101 SET @@sql_mode='' */"_s << 3 << 0;
    QTest::newRow("DEFAULT") << u"SET LOCAL sql_mode = DEFAULT"_s << 3 << 0;
    // A global mode applies to sessions opened later, so the current one goes on reading as
    // before.
    QTest::newRow("GLOBAL changes nothing here") << u"SET GLOBAL sql_mode = 'ANSI_QUOTES'"_s << 0 << 0;
    QTest::newRow("@@global. changes nothing here") << u"SET @@global.sql_mode = 'ANSI_QUOTES'"_s << 0 << 0;
    QTest::newRow("a user variable") << u"SET @sql_mode = 'ANSI_QUOTES'"_s << 0 << 0;
    // The mode lasts only for the statement after FOR, so nothing is left behind for the next one.
    QTest::newRow("SET STATEMENT … FOR") << u"SET STATEMENT sql_mode = 'ANSI_QUOTES' FOR SELECT 1"_s << 0 << 0;
    // The result of CONCAT is not in the text, so the mode from before is kept, here 2, until the
    // server reports the new one.
    QTest::newRow("a computed value is the server's to tell")
        << u"SET sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES')"_s << 2 << 2;
    QTest::newRow("CALL") << u"CALL pn()"_s << 0 << 0;
    QTest::newRow("a SELECT naming sql_mode") << u"SELECT 'SET sql_mode = ''ANSI_QUOTES'''"_s << 0 << 0;
}

void TestSplitter::quotingAfter()
{
    QFETCH(QString, statement);
    QFETCH(int, before);
    QFETCH(int, after);
    SqlQuoting from = test::kQuotingModes[size_t(before)].quoting;
    from.setServerVersion(u"10.11.19-MariaDB"_s);
    SqlQuoting want = test::kQuotingModes[size_t(after)].quoting;
    // Both sides get the same version, so only the quoting itself can make them differ.
    want.setServerVersion(u"10.11.19-MariaDB"_s);
    QCOMPARE(QuotingAfter(statement, from), want);

    // A run counts its statements as it will cut them: after the SET, "a\" is a name.
    const RunSplit run = SplitForRun(u"SET sql_mode='ANSI_QUOTES'; SELECT 1 AS \"a\\\"; SELECT 2 AS two;"_s);
    QCOMPARE(run.count, qsizetype(3));
    QCOMPARE(QuotingPlan(u"SELECT 1;\nSET sql_mode='ANSI_QUOTES';\n\nSELECT \"a\\\";\nSET sql_mode=DEFAULT; SELECT 2"_s, {}),
             (std::vector<std::pair<int, SqlQuoting>>{{3, SqlQuoting{true, true}}, {4, SqlQuoting{}}}));
}

// Under sql_mode ORACLE a statement that begins with BEGIN or DECLARE is an anonymous block
// that runs to a "/" line, as the server reads it; the SET in the text sets the mode.
void TestSplitter::oracleBlocks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("run");
    QTest::newRow("BEGIN and DECLARE blocks after SET sql_mode=ORACLE")
        << u"SET sql_mode=ORACLE;\nBEGIN\n  SELECT 1 INTO @x FROM dual; SELECT 'p;q' INTO @y FROM dual;\nEND;\n/\n"
           "DECLARE\n  v INT := 7;\nBEGIN\n  SELECT v INTO @z FROM dual;\nEND;\n/\nSELECT @z"_s
        << QStringList{u"X SET sql_mode=ORACLE"_s,
                       u"X BEGIN\n SELECT 1 INTO @x FROM dual; SELECT 'p;q' INTO @y FROM dual;\nEND;"_s,
                       u"X DECLARE\n v INT := 7;\nBEGIN\n SELECT v INTO @z FROM dual;\nEND;"_s, u"R SELECT @z"_s};
    // Under ORACLE the ; after BEGIN ends nothing. With no slash line in the text, the block takes
    // in UPDATE and COMMIT up to the end.
    QTest::newRow("BEGIN alone is a block head too under ORACLE")
        << u"SET sql_mode='PIPES_AS_CONCAT,ORACLE'; BEGIN; UPDATE t SET a=1; COMMIT;"_s
        << QStringList{u"X SET sql_mode='PIPES_AS_CONCAT,ORACLE'"_s, u"X BEGIN; UPDATE t SET a=1; COMMIT;"_s};
    // The mode is followed in both directions: after DEFAULT, BEGIN and DECLARE are again words
    // that end at their ;.
    QTest::newRow("after the mode is set back, BEGIN starts a transaction")
        << u"SET sql_mode=ORACLE; SET sql_mode=DEFAULT; BEGIN; DECLARE"_s
        << QStringList{u"X SET sql_mode=ORACLE"_s, u"X SET sql_mode=DEFAULT"_s, u"X BEGIN"_s, u"X DECLARE"_s};
    // Only a first word opens the block; begin as a column name leaves the statement to end at its
    // ;.
    QTest::newRow("a statement that only names begin opens nothing")
        << u"SET sql_mode=ORACLE; SELECT begin FROM t; SELECT 2"_s
        << QStringList{u"X SET sql_mode=ORACLE"_s, u"R SELECT begin FROM t"_s, u"R SELECT 2"_s};
}

void TestSplitter::oracleBlocks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, run);
    const RunSplit r = SplitForRun(text);
    QVERIFY(!r.error);
    QCOMPARE(runView(r), run);
    // ORACLE has to be found at any place in the comma-separated list of modes, and its absence
    // must leave the flag off.
    QVERIFY(SqlQuoting::fromSqlMode(u"STRICT_TRANS_TABLES,ORACLE").oracle);
    QVERIFY(!SqlQuoting::fromSqlMode(u"ANSI_QUOTES").oracle);
}

// Runs the tests without any application object. The functions defined below it need only their
// declarations in the class.
QTEST_APPLESS_MAIN(TestSplitter)
#include "tst_splitter.moc"

// The same texts split in the four quoting modes.
void TestSplitter::quotingModes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("run");
    using L = std::array<QStringList, 4>;  // default, ANSI_QUOTES, NO_BACKSLASH_ESCAPES, both

    // With backslash escapes \' is part of the string, which then runs to the end as one open
    // statement. Without them the backslash is plain text, the quote closes and the ; gives two.
    const QStringList oneClosed{u"R SELECT 'a\\';SELECT 2"_s};
    const QStringList two{u"R SELECT 'a\\'"_s, u"R SELECT 2"_s};
    test::addModeRows("string ending in a backslash", u"SELECT 'a\\';SELECT 2"_s, L{oneClosed, oneClosed, two, two});
    const QStringList dqTwo{u"R SELECT \"a\\\""_s, u"R SELECT 2"_s};
    // ANSI_QUOTES makes "a\" a name, in which a backslash escapes nothing, so unlike the
    // single-quoted case this mode gives two statements as well.
    test::addModeRows("double-quoted text ending in a backslash", u"SELECT \"a\\\";SELECT 2"_s,
                      L{QStringList{u"R SELECT \"a\\\";SELECT 2"_s}, dqTwo, dqTwo, dqTwo});
    // With escapes the second quote closes the string and the last one opens another that stays
    // open. Without them '' is a doubled quote and it is all one string. Both readings must leave
    // the text exactly as written.
    const QStringList closed{u"X CREATE USER u IDENTIFIED BY 'Ab\\''Leak9'"_s};
    const QStringList password{u"X CREATE USER u IDENTIFIED BY 'Ab\\''Leak9'"_s};
    test::addModeRows("\\'' in a password", u"CREATE USER u IDENTIFIED BY 'Ab\\''Leak9'"_s,
                      L{closed, closed, password, password});
}

void TestSplitter::quotingModes()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QStringList, run);
    const SqlQuoting q = test::kQuotingModes[size_t(mode)].quoting;
    const RunSplit r = SplitForRun(text, 1000, q);
    QVERIFY(!r.error);
    QCOMPARE(runView(r), run);
    // Each statement carries the mode it was read in, so that code using it later can read it the
    // same way.
    for (const RunStatement &s : r.statements)
        QCOMPARE(s.quoting, q);
}

// A run reads each statement in the mode its session has when the statement is reached.
void TestSplitter::modeChangesBetweenStatements()
{
    const QString text = u"SET sql_mode='NO_BACKSLASH_ESCAPES'; SELECT 'a\\'; SELECT 'b\\'; SELECT 3"_s;
    RunSplitter splitter(text);
    RunStatement s;
    QVERIFY(splitter.next(s));
    QCOMPARE(s.sql, u"SET sql_mode='NO_BACKSLASH_ESCAPES'"_s);
    SqlQuoting noEscapes;
    noEscapes.backslashEscapes = false;
    // Takes effect from the next statement: 'a\' is now a complete string and its ; ends the
    // statement.
    splitter.setQuoting(noEscapes);
    QVERIFY(splitter.next(s));
    QCOMPARE(s.sql, u"SELECT 'a\\'"_s);
    QCOMPARE(s.quoting, noEscapes);
    // Back in the default mode \' no longer closes the string, so the rest of the text, SELECT 3
    // included, is one open statement.
    splitter.setQuoting({});
    QVERIFY(splitter.next(s));
    QCOMPARE(s.sql, u"SELECT 'b\\'; SELECT 3"_s);
    // Numbering goes on across mode changes. The last SELECT was taken into this statement, so no
    // fourth one follows.
    QCOMPARE(s.number, 3);
    QVERIFY(!splitter.next(s));
}
