// Unit tests of the host-language source forms (sql/HostSource):
// - the exact text of each form: padding to a common width taken from the written lines,
//   the prefixes, the quote escapes of each language, tabs as four blanks, an empty editor;
// - lines that end in a comment or inside a string keep their line break;
// - with php-cli installed: the PHP form passes "php -l", and echoing $SQL gives the editor's
//   lines in order, joined by blanks, with a line break only where one is needed.

#include "sql/HostSource.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace halvora;

Q_DECLARE_METATYPE(halvora::HostLanguage)

class TestHostSource : public QObject {
    Q_OBJECT

    static QString runPhp(const QStringList &args, int *exitCode)
    {
        QProcess php;
        php.start(QStandardPaths::findExecutable(QStringLiteral("php")), args);
        php.waitForFinished(20000);
        *exitCode = php.exitStatus() == QProcess::NormalExit ? php.exitCode() : -1;
        return QString::fromUtf8(php.readAllStandardOutput() + php.readAllStandardError());
    }

private Q_SLOTS:
    void forms_data()
    {
        QTest::addColumn<HostLanguage>("language");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");

        const auto L = [](const char *s) { return QString::fromUtf8(s); };
        // Two lines of 8 and 6 characters: both padded to 13.
        QTest::newRow("delphi two lines") << HostLanguage::Delphi << L("SELECT *\nFROM t")
            << L("\tClose;\n\tSQL.Clear;\n\tSQL.Add(' SELECT *     ');\n\tSQL.Add(' FROM t       ');\n");
        QTest::newRow("delphi doubles its quote, width after doubling") << HostLanguage::Delphi << L("'a'\nbb")
            << L("\tClose;\n\tSQL.Clear;\n\tSQL.Add(' ''a''     ');\n\tSQL.Add(' bb        ');\n");
        QTest::newRow("delphi empty editor") << HostLanguage::Delphi << QString()
            << L("\tClose;\n\tSQL.Clear;\n");
        QTest::newRow("basic one line") << HostLanguage::VisualBasic << L("x") << L("\tSQL =       \"x     \"\n");
        QTest::newRow("basic doubles double quotes, keeps single ones") << HostLanguage::VisualBasic
            << L("say \"hi\"\nit's")
            << L("\tSQL =       \"say \"\"hi\"\"     \"\n\tSQL = SQL + \"it's           \"\n");
        QTest::newRow("asp continuation and a script end inside the text") << HostLanguage::Asp
            << L("a\nb LIKE '%>'")
            << L("\tSQL =       \"a                    \"\n\tSQL = SQL & \"b LIKE '%\" & \">'     \"\n");
        QTest::newRow("php escapes backslash, quote and dollar") << HostLanguage::Php
            << L("select '\\n', \"$x\"\nfrom t")
            << L("\t$SQL  = \"select '\\\\n', \\\"\\$x\\\"     \";\n\t$SQL .= \"from t                    \";\n");
        QTest::newRow("jsp escapes backslash and quote, splits a script end") << HostLanguage::Jsp
            << L("a\\\"b%>")
            << L("\tSQL =       \"a\\\\\\\"b%\" + \">     \";\n");
        QTest::newRow("empty editor gives nothing") << HostLanguage::Php << QString() << QString();
        QTest::newRow("a trailing line break starts no line") << HostLanguage::VisualBasic << L("x\n")
            << L("\tSQL =       \"x     \"\n");
        // The tabbed line is the longest once its tabs are blanks: every line still ends in
        // a blank.
        QTest::newRow("tab-indented longest line") << HostLanguage::VisualBasic << L("select\n\t\tabcdef")
            << L("\tSQL =       \"select             \"\n\tSQL = SQL + \"        abcdef     \"\n");
        QTest::newRow("comment line keeps its break (basic)") << HostLanguage::VisualBasic
            << L("select 1 -- one\nfrom t")
            << L("\tSQL =       \"select 1 -- one     \" & vbLf\n\tSQL = SQL + \"from t              \"\n");
        QTest::newRow("hash comment keeps its break (jsp)") << HostLanguage::Jsp
            << L("select 1 # one\nfrom t")
            << L("\tSQL =       \"select 1 # one     \\n\";\n\tSQL = SQL + \"from t             \";\n");
        // A line break inside a string is kept, without padding blanks inside the value.
        QTest::newRow("break inside a string (php)") << HostLanguage::Php << L("select 'a\nb'")
            << L("\t$SQL  = \"select 'a\\n\";\n\t$SQL .= \"b'            \";\n");
        QTest::newRow("break inside a string (asp)") << HostLanguage::Asp << L("select 'a\nb'")
            << L("\tSQL =       \"select 'a\" & vbLf\n\tSQL = SQL & \"b'            \"\n");
        QTest::newRow("a comment on the last line needs no break") << HostLanguage::Php << L("select 1 -- end")
            << L("\t$SQL  = \"select 1 -- end     \";\n");
    }

    void forms()
    {
        QFETCH(HostLanguage, language);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(hostSource(language, sql), expected);
    }

    void phpRunsTheForm_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("echoed");  // a pattern: " +" stands for the padding

        QTest::newRow("plain lines") << QStringLiteral("SELECT *\nFROM t\nWHERE a = 1")
                                     << QStringLiteral("SELECT \\* +FROM t +WHERE a = 1 +");
        QTest::newRow("quotes, backslash, dollar, braces")
            << QStringLiteral("select \"a\\b\", '$x', '{$y}'\nfrom t")
            << QStringLiteral("select \"a\\\\b\", '\\$x', '\\{\\$y\\}' +from t +");
        QTest::newRow("tabs as four blanks") << QStringLiteral("select\n\ta,\n\t\tb")
                                             << QStringLiteral("select +    a, +        b +");
        QTest::newRow("comments and a string across lines")
            << QStringLiteral("select 1 -- one\n, 'x\ny' # two\nfrom t")
            << QStringLiteral("select 1 -- one +\n, 'x\ny' # two +\nfrom t +");
        QTest::newRow("script end and php tags") << QStringLiteral("select '?>', '<?php'")
                                                 << QStringLiteral("select '\\?>', '<\\?php' +");
    }

    void phpRunsTheForm()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("php")).isEmpty())
            QSKIP("php-cli is not installed");
        QFETCH(QString, sql);
        QFETCH(QString, echoed);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("form.php"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?php\n" + hostSource(HostLanguage::Php, sql).toUtf8() + "echo $SQL;\n");
        f.close();
        int code = 0;
        const QString lint = runPhp({QStringLiteral("-l"), file}, &code);
        QVERIFY2(code == 0, qPrintable(lint));
        const QString out = runPhp({QStringLiteral("-n"), file}, &code);
        QCOMPARE(code, 0);
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(echoed));
        QVERIFY2(pattern.match(out).hasMatch(), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestHostSource)
#include "tst_hostsource.moc"
