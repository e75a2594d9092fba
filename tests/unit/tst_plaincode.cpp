// Unit tests of the splitter's quick paths (platform/mysql/SqlLexer, StatementSplitter):
// - SqlLexer::skipPlainCode against next(), token by token, from every token of a table of
//   texts in every quoting mode: it stops on a token boundary, reads only the kinds it may,
//   stops before the kinds it may not, reports the first and last code it read, and leaves
//   the line count as next() does;
// - the statement texts SplitStatements keeps in shared blocks: each reads alone, ends with a
//   NUL, and a change to one leaves the others and a later split alone.

#include "platform/mysql/SqlLexer.h"
#include "platform/mysql/StatementSplitter.h"
#include "support/QuotingModes.h"

#include <QtTest/QTest>

#include <vector>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {

// The kinds skipPlainCode reads: all but those that may begin a comment, end a statement or
// open an executable comment.
bool readsKind(const SqlToken &t, QStringView text)
{
    switch (t.kind) {
    case SqlTokenKind::Blank:
    case SqlTokenKind::Word:
    case SqlTokenKind::QuotedName:
    case SqlTokenKind::String:
    case SqlTokenKind::Number:
        return true;
    case SqlTokenKind::Operator:
        return text[t.start] != u'-' && text[t.start] != u'/';
    default:
        return false;
    }
}

} // namespace

class TestPlainCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void agreesWithNext_data();
    void agreesWithNext();
    void keptTextsStandAlone();
};

void TestPlainCode::agreesWithNext_data()
{
    QTest::addColumn<QString>("text");
    const char *texts[] = {
        "INSERT INTO t1 VALUES (1,'name 1','it''s');\nINSERT INTO t2 VALUES (2,'a;b',NULL); -- x",
        "SELECT a  ,\tb , c FROM t WHERE x <=> y AND z->>'$.a' AND q := 1 # hash\n;",
        // Exponents take their "-": the run before it is left to next().
        "SELECT 1e-3, .5E-2, a.5e-1, x.e-1, 0x1E-1, 1e--2, t.5, `t`.5 e-f;",
        // Strings and names that hold line ends, escapes and the other quotes.
        "SELECT 'a\nb', \"c\r\nd\", `e\rf`, 'g\\'h', 'i\\\\', \"j\"\"k\", `l``m` FROM t;",
        // Open at the end, on blanks.
        "SELECT 'open   ",
        "SELECT `open  \t",
        "SELECT x   ",
        // Comments, hints, executable comments and the control characters stop it.
        "SELECT 1 /* c */ 2 /*!50700 3 */ 4 /*+ hint */ 5 /*M!100000 6 */ 7;",
        "SELECT 1 */ 2 * 3 / 4 -- c\n- 5 -> 6 #x\r\n7\x0c 8\x7f 9;",
        "SELECT 서울, '부산', ${x}, @v, ?, :p, [a], {b}, ~c, ^d, %e, \\f;",
        "/*!40101 SELECT a, 'b */ c' */;",
    };
    for (const char *t : texts) {
        const QString text = QString::fromUtf8(t);
        QTest::newRow(qPrintable(text.left(24))) << text;
    }
}

void TestPlainCode::agreesWithNext()
{
    QFETCH(QString, text);
    for (const auto &mode : test::kQuotingModes) {
        const std::vector<SqlToken> tokens = TokenizeSql(text, mode.quoting);
        // From every token on, with blanks read as they come and as single " " only.
        for (size_t from = 0; from < tokens.size(); ++from) {
            for (bool singleBlanks : {false, true}) {
                const QString where = u"%1, from token %2 at %3%4"_s.arg(QLatin1String(mode.name)).arg(from)
                                          .arg(tokens[from].start).arg(singleBlanks ? u", single blanks"_s : QString());
                SqlLexer quick(text, mode.quoting);
                SqlToken t;
                for (size_t k = 0; k < from; ++k)
                    quick.next(t);
                const bool inExecutable = quick.inExecutableComment();
                qsizetype codeStart = 0;
                qsizetype codeEnd = 0;
                quick.skipPlainCode(codeStart, codeEnd, singleBlanks);
                const qsizetype stop = quick.position();
                if (inExecutable) { // where "*/" may end it, it reads nothing
                    QCOMPARE(stop, tokens[from].start);
                    QCOMPARE(codeStart, qsizetype(-1));
                    continue;
                }

                size_t k = from;
                qsizetype firstCode = -1;
                qsizetype lastCode = -1;
                while (k < tokens.size() && tokens[k].start < stop) {
                    const SqlToken &r = tokens[k];
                    QVERIFY2(readsKind(r, text), qPrintable(where + u": read a token of kind %1"_s.arg(int(r.kind))));
                    if (singleBlanks && r.kind == SqlTokenKind::Blank)
                        QVERIFY2(r.text(text) == u" ", qPrintable(where + u": read a blank run"_s));
                    if (r.kind != SqlTokenKind::Blank) {
                        if (firstCode < 0)
                            firstCode = r.start;
                        lastCode = r.end();
                    }
                    ++k;
                }
                QVERIFY2(k == tokens.size() ? stop == text.size() : tokens[k].start == stop,
                         qPrintable(where + u": stopped inside a token, at %1"_s.arg(stop)));
                QCOMPARE(codeStart, firstCode);
                QCOMPARE(codeEnd, lastCode);
                if (k < tokens.size()) {
                    // It stops before what it may not read; before what it may, only where the
                    // token holding a number's "-" begins further on in a run of word characters.
                    const SqlToken &s = tokens[k];
                    const bool blankRun = singleBlanks && s.kind == SqlTokenKind::Blank && s.text(text) != u" ";
                    if (readsKind(s, text) && !blankRun) {
                        qsizetype i = stop;
                        while (i < text.size() && (isSqlWordChar(text[i].unicode()) || text[i] == u'.'))
                            ++i;
                        QVERIFY2(i > stop && i < text.size() && text[i] == u'-' && (text[i - 1] == u'e' || text[i - 1] == u'E'),
                                 qPrintable(where + u": stopped early, at %1"_s.arg(stop)));
                    }
                    // The line count agrees with next()'s from the stop on.
                    QVERIFY(quick.next(t));
                    QCOMPARE(t.start, s.start);
                    QCOMPARE(t.line, s.line);
                    QCOMPARE(t.column, s.column);
                }
            }
        }
    }
}

void TestPlainCode::keptTextsStandAlone()
{
    // Enough statements to fill several blocks, and one larger than a block.
    QString text;
    QStringList expected;
    for (int i = 0; i < 5000; ++i) {
        const QString s = u"INSERT INTO t VALUES (%1, 'x;y', \"%1\")"_s.arg(i);
        text += s + u";\n"_s;
        expected << s;
    }
    const QString huge = u"SELECT '"_s + QString(100000, u'h') + u'\'';
    text += huge + u";\nSELECT 2"_s;
    expected << huge << u"SELECT 2"_s;

    QString kept;
    QString last;
    {
        SplitResult split = SplitStatements(text);
        QVERIFY(!split.error);
        QCOMPARE(qsizetype(split.statements.size()), expected.size());
        for (size_t i = 0; i < split.statements.size(); ++i) {
            const QString &s = split.statements[i].text;
            QCOMPARE(s, expected[qsizetype(i)]);
            QVERIFY2(s.utf16()[s.size()] == 0, "a kept text ends with a NUL");
        }
        // A change to one text changes no other.
        split.statements[10].text += u" -- changed"_s;
        split.statements[11].text[0] = u'i';
        split.statements[12].text.truncate(3);
        QCOMPARE(split.statements[9].text, expected[9]);
        QCOMPARE(split.statements[10].text, expected[10] + u" -- changed"_s);
        QCOMPARE(split.statements[11].text, u"iNSERT"_s + expected[11].mid(6));
        QCOMPARE(split.statements[12].text, u"INS"_s);
        QCOMPARE(split.statements[13].text, expected[13]);
        kept = split.statements[20].text;
        last = split.statements.back().text;
    }
    // Kept after the rest are gone; then grown on its own.
    QCOMPARE(kept, expected[20]);
    kept += u", (1, 'z', \"z\")"_s;
    QCOMPARE(kept, expected[20] + u", (1, 'z', \"z\")"_s);
    QCOMPARE(last, u"SELECT 2"_s);
    // A later split gives its own texts.
    const SplitResult again = SplitStatements(text);
    QCOMPARE(again.statements[20].text, expected[20]);
    QCOMPARE(again.statements[10].text, expected[10]);
}

QTEST_GUILESS_MAIN(TestPlainCode)
#include "tst_plaincode.moc"
