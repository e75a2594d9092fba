// The host-language forms of SQL text, run: each form is compiled or run with the language's
// own tool where it is installed (php, javac and java, fpc; Visual Basic and ASP through a
// small evaluator of their string expressions), and the statement it builds is sent to the
// test server next to the original. Both must give the same columns and values: tabs and
// line breaks inside strings, quoted names across lines, executable comments with a "-- "
// inside, quotes, backslashes, "$" and Korean.

#include "sql/HostSource.h"
#include "support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace halvora;

// Lets the enum be a column of the test's data table, written by addColumn and read back by
// QFETCH.
Q_DECLARE_METATYPE(halvora::HostLanguage)

namespace {

// One statement to try; the name appears only in failure messages, so that a mismatch among many
// texts can be placed.
struct Case {
    const char *name;
    QString sql;
};

// The list is built once and its order matters: rebuilt() gives back plain texts, and the test
// pairs text i with case i by position alone.
const QList<Case> &cases()
{
    static const QList<Case> list = {
        {"tab inside a string", QStringLiteral("SELECT 'tab\there' AS s")},
        {"string across lines", QStringLiteral("SELECT 'line1\nline2' AS s,\n  'x' AS t")},
        {"string across lines with a tab", QStringLiteral("SELECT 'a\nb\tc\nd' AS s")},
        {"quoted name across lines", QStringLiteral("SELECT 1 AS `al\nias`, 2 AS `t\tb`")},
        {"executable comment with a line comment", QStringLiteral("SELECT 1 /*!100000 + 1 -- one\n*/ + 2 AS v")},
        {"quotes, backslash, dollar", QStringLiteral("SELECT \"dq\" AS s, 'it''s' AS t, 'back\\\\slash' AS b,\n"
                                                     "'$x {$y} %>' AS d")},
        {"line comments", QStringLiteral("SELECT 1 -- comment\n, 2 # hash\n, 3")},
        {"indented with tabs", QStringLiteral("SELECT\n\t'a' AS x,\n\tCONCAT('x\t', '\ty') AS y")},
        {"Korean", QStringLiteral("SELECT '한글\t값' AS s")},
    };
    return list;
}

// The values of a result as text (NULL apart), with its column names first.
QStringList resultOf(Session &session, const QString &sql, QString *error)
{
    // On failure the list is empty and *error is set, never to an empty text since " in: " and the
    // statement are appended. On success *error is left as it was, so callers pass an empty one
    // and test it.
    SqlError err;
    const auto rows = session.open(sql, &err);
    if (!rows) {
        *error = err.text + QStringLiteral(" in: ") + sql;
        return {};
    }
    // The "v:" prefix keeps the string 'NULL' apart from a real NULL. The case indented with tabs
    // gives name:x, name:y, v:a and then v: with x, two tabs and y.
    QStringList out;
    for (const Field &f : rows->fields())
        out << QStringLiteral("name:") + f.name;
    for (int r = 0; r < rows->rowCount(); ++r)
        for (int c = 0; c < rows->columnCount(); ++c)
            out << (rows->isNull(r, c) ? QStringLiteral("NULL") : QStringLiteral("v:") + rows->text(r, c));
    return out;
}

// Visual Basic and ASP: the value of SQL after lines of the form
//   SQL = <term> [& or + <term>]...
// where a term is SQL, a "literal" ("" inside it is one quote), vbLf, vbCr, vbCrLf or vbTab.
std::optional<QString> evaluateVb(const QString &source)
{
    QString sql;
    // Splitting at line feeds first means that a literal can't span lines: a raw line break inside
    // one leaves it without its closing quote, and the source is refused below.
    for (QString line : source.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line = line.trimmed();
        if (!line.startsWith(QLatin1String("SQL =")))
            return std::nullopt;
        // Built apart from sql, so that SQL on the right-hand side still means the value before
        // this line.
        QString value;
        // 5 is the length of "SQL =", so reading starts just after the equals sign.
        qsizetype i = 5;
        // Terms and operators must alternate: two terms in a row, or an operator where a term is
        // due, end in nullopt rather than in a guess.
        bool expectTerm = true;
        while (i < line.size()) {
            const QChar c = line.at(i);
            if (c == QLatin1Char(' ')) {
                ++i;
            } else if (!expectTerm && (c == QLatin1Char('&') || c == QLatin1Char('+'))) {
                expectTerm = true;
                ++i;
            } else if (expectTerm && c == QLatin1Char('"')) {
                ++i;
                for (;;) {
                    if (i >= line.size())
                        return std::nullopt;
                    if (line.at(i) == QLatin1Char('"')) {
                        // A doubled quote is one quote of the text and the literal goes on:
                        // "SELECT ""dq"" AS s" gives SELECT "dq" AS s. A single one closes the
                        // literal.
                        if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                            value += QLatin1Char('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    value += line.at(i++);
                }
                expectTerm = false;
            } else if (expectTerm) {
                // A character that is neither letter nor digit gives an empty word, which matches
                // none of the names and is refused; a line continuation "_" ends here too.
                qsizetype j = i;
                while (j < line.size() && line.at(j).isLetterOrNumber())
                    ++j;
                const QString word = line.mid(i, j - i);
                if (word == QLatin1String("SQL"))
                    value += sql;
                else if (word == QLatin1String("vbLf"))
                    value += QLatin1Char('\n');
                else if (word == QLatin1String("vbCr"))
                    value += QLatin1Char('\r');
                else if (word == QLatin1String("vbCrLf"))
                    value += QStringLiteral("\r\n");
                else if (word == QLatin1String("vbTab"))
                    value += QLatin1Char('\t');
                else
                    return std::nullopt;
                i = j;
                expectTerm = false;
            } else {
                return std::nullopt;
            }
        }
        // Still waiting for a term means that nothing followed the equals sign or the line ended
        // in an operator.
        if (expectTerm)
            return std::nullopt;
        sql = value;
    }
    return sql;
}

// Runs a program; its standard output split at NUL characters (one text per case).
std::optional<QStringList> outputsOf(const QString &program, const QStringList &args, const QString &folder,
                                     QString *error)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    // Two minutes at most for each program. A program that can't start, runs out of time, crashes
    // or returns a code other than 0 counts as failed; both its streams go into the message, as
    // some compilers report errors on standard output.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QStringLiteral(": ") + QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
        return std::nullopt;
    }
    // The generated programs write a NUL after each text, so "a\0b\0" splits into a, b and an
    // empty piece, and just that last piece is dropped. A program that prints nothing gives an
    // empty list, which is still a success.
    QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(0));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// Opened without the Text flag, so line feeds reach the tool unchanged. The file is closed on
// return, before the tool reads it.
bool writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

// The path of a language's tool; empty, with the reason to skip, when it is not installed
// (CI installs php only).
QString tool(const char *name, QString *skip)
{
    // *skip is left alone when the tool is found, so two lookups can share it, as they do for
    // javac and java.
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty())
        *skip = QString::fromLatin1(name) + QStringLiteral(" is not installed");
    return path;
}

} // namespace

// The test sends both forms of a statement over one session, so they are read under the same
// settings. The folder holds the sources and compiled programs and goes away with the object.
class TestHostSourceRun : public QObject {
    Q_OBJECT
    Session session;
    QTemporaryDir dir;

    // The SQL each case's source builds, in the order of cases(); empty with a reason when the
    // language's tool is not installed.
    std::optional<QStringList> rebuilt(HostLanguage language, QString *skip, QString *error)
    {
        // Collects the fragments of all cases into one source, so that a compiler or interpreter
        // starts once per language and not once per case.
        QString program;
        const QString folder = dir.path();
        switch (language) {
        case HostLanguage::VisualBasic:
        case HostLanguage::Asp: {
            QStringList out;
            for (const Case &c : cases()) {
                const auto sql = evaluateVb(hostSource(language, c.sql));
                if (!sql) {
                    *error = QStringLiteral("not a string expression: ") + hostSource(language, c.sql);
                    return std::nullopt;
                }
                out << *sql;
            }
            return out;
        }
        case HostLanguage::Php: {
            const QString php = tool("php", skip);
            if (php.isEmpty())
                return std::nullopt;
            // Each fragment must leave its statement in $SQL. PHP reads "\0" in double quotes as a
            // NUL, the separator outputsOf() splits at.
            for (const Case &c : cases())
                program += hostSource(language, c.sql) + QStringLiteral("echo $SQL, \"\\0\";\n");
            if (!writeFile(folder + QStringLiteral("/t.php"), QStringLiteral("<?php\n") + program))
                return std::nullopt;
            return outputsOf(php, {QStringLiteral("t.php")}, folder, error);
        }
        case HostLanguage::Jsp: {
            const QString javac = tool("javac", skip), java = tool("java", skip);
            if (javac.isEmpty() || java.isEmpty())
                return std::nullopt;
            for (const Case &c : cases())
                program += hostSource(language, c.sql) + QStringLiteral("out.print(SQL); out.print('\\0');\n");
            // SQL is declared once, so a fragment that declared it again wouldn't compile. The
            // local "out" prints UTF-8 whatever the platform's default, which the Korean case
            // needs, and its constructor is why main has "throws Exception".
            const QString source = QStringLiteral("public class T { public static void main(String[] a) throws Exception {\n"
                                                  "java.io.PrintStream out = new java.io.PrintStream(System.out, true, \"UTF-8\");\n"
                                                  "String SQL;\n") +
                                   program + QStringLiteral("}}\n");
            if (!writeFile(folder + QStringLiteral("/T.java"), source))
                return std::nullopt;
            // Compiling matters only as success or failure: a silent compiler's empty list still
            // counts as a value here.
            if (!outputsOf(javac, {QStringLiteral("-encoding"), QStringLiteral("UTF-8"), QStringLiteral("T.java")}, folder, error))
                return std::nullopt;
            return outputsOf(java, {QStringLiteral("-cp"), folder, QStringLiteral("T")}, folder, error);
        }
        case HostLanguage::Delphi: {
            const QString fpc = tool("fpc", skip);
            if (fpc.isEmpty())
                return std::nullopt;
            // SQL is a TStringList here, and its Text ends each line with LineBreak, the last one
            // too. The rebuilt statement may thus end in a line feed the original lacks, which
            // doesn't matter as results are compared and not texts.
            for (const Case &c : cases())
                program += hostSource(language, c.sql) + QStringLiteral("\tWrite(SQL.Text, #0);\n");
            // LineBreak is set to a line feed so that 'line1\nline2' doesn't come back with the
            // platform's CR LF. The list is created once and not emptied between cases here, so
            // each fragment has to clear it. The empty Close lets a bare call of that name
            // compile.
            const QString source = QStringLiteral("program t;\n{$mode delphi}{$H+}\nuses Classes;\n"
                                                  "var SQL: TStringList;\nprocedure Close; begin end;\n"
                                                  "begin\n\tSQL := TStringList.Create;\n\tSQL.LineBreak := #10;\n") +
                                   program + QStringLiteral("end.\n");
            if (!writeFile(folder + QStringLiteral("/t.pas"), source))
                return std::nullopt;
            if (!outputsOf(fpc, {QStringLiteral("-v0"), QStringLiteral("t.pas")}, folder, error))
                return std::nullopt;
            return outputsOf(folder + QStringLiteral("/t"), {}, folder, error);
        }
        }
        // Reached for a language without a case above; a new one needs its case here and its row
        // in the _data function.
        return std::nullopt;
    }

private Q_SLOTS:
    // When a check fails here, Qt Test runs none of the test functions, so they can rely on the
    // session and the folder.
    void initTestCase()
    {
        const auto server = test::testServer();
        QVERIFY2(server.valid(), "no test server");
        QVERIFY2(session.connect(test::connectParams(server)), qPrintable(session.errorText()));
        QVERIFY(dir.isValid());
    }

    void serverGetsTheSameStatement_data()
    {
        QTest::addColumn<HostLanguage>("language");
        QTest::newRow("Delphi") << HostLanguage::Delphi;
        QTest::newRow("Visual Basic") << HostLanguage::VisualBasic;
        QTest::newRow("ASP") << HostLanguage::Asp;
        QTest::newRow("PHP") << HostLanguage::Php;
        QTest::newRow("JSP") << HostLanguage::Jsp;
    }
    void serverGetsTheSameStatement()
    {
        QFETCH(HostLanguage, language);
        QString skip, error;
        const auto built = rebuilt(language, &skip, &error);
        // Tested before the result, because a missing tool also gives nullopt and would otherwise
        // count as a failure.
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        QVERIFY2(built, qPrintable(error));
        // Guards built->at(i) below, and shows a program that printed too few or too many texts.
        QCOMPARE(built->size(), cases().size());
        for (qsizetype i = 0; i < cases().size(); ++i) {
            QString originalError, rebuiltError;
            // The original runs first and must succeed: an error there means that the case itself
            // doesn't suit the server, not that the host-language form is wrong.
            const QStringList expected = resultOf(session, cases().at(i).sql, &originalError);
            QVERIFY2(originalError.isEmpty(), qPrintable(originalError));
            const QStringList actual = resultOf(session, built->at(i), &rebuiltError);
            QVERIFY2(rebuiltError.isEmpty(), qPrintable(QString::fromLatin1(cases().at(i).name) + ": " + rebuiltError));
            QVERIFY2(actual == expected, qPrintable(QString::fromLatin1(cases().at(i).name) + ": " + actual.join('|') +
                                                    " instead of " + expected.join('|')));
        }
    }
};

QTEST_GUILESS_MAIN(TestHostSourceRun)
#include "tst_hostsourcerun.moc"
