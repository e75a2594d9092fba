// The SQL window's Code Generator against the test server: pages from a real result of odd
// types and names, the refusals, and (when php with mysqli is installed) the PHP page run
// against the server.

#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/HalvDBGrid.h"
#include "sql/USQL.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

namespace {
// Each test gets a new window on one shared table, runs a statement in the editor, puts the focus
// in the result grid and triggers a generator command. The page goes to a file name queued
// beforehand and is read back as text for the checks. Running and focusing must come before
// generating, since a command triggered with the focus last in the editor is refused. The last
// test goes further and executes the page it generated.
const QString kDb = QStringLiteral("halvora_t_pages");
// The statement holds a double quote, a backslash, a placeholder's name and a line comment
// (the page joins the lines: the comment must not hide the lines after it).
const QString kSelect = QStringLiteral("SELECT id, `na me`, price, `class`, `$YourDB`, big, note, -- all of them\n"
                                       "'say \"$RsStr\\\\' AS q\nFROM odd ORDER BY id");
}

class TestWebPages : public test::UiTestCase {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> files;

    // Returns null when no grid turned up, so callers wrap the call in QVERIFY. The key press
    // needs an editor that really has the focus, hence the wait before F5.
    THalvDBGrid *runAndFocus(const QString &text)
    {
        TFSQL *w = sqlWindow();
        w->SQL_RichEdit->setText(text);
        w->SQL_RichEdit->setFocus();
        QApplication::setActiveWindow(window);
        QTest::qWaitFor([w] { return w->SQL_RichEdit->hasFocus(); }, 2000);
        QTest::qWait(20);
        QTest::keyClick(w->SQL_RichEdit, Qt::Key_F5);
        // The name is built from the window number: window 1 gives "dbgrid_1_1". The lookup
        // follows the key press with no wait, so the result must be there when keyClick returns.
        auto *g = w->findChild<THalvDBGrid *>(QStringLiteral("dbgrid_%1_1").arg(w->windowNumber()));
        if (!g)
            return nullptr;
        g->setFocus();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 0)).center());
        return g;
    }

    // The file name is queued before the trigger because the save dialog takes it while the
    // command runs. The file is named after the command, so pages of different commands in one
    // test stay apart. An unreadable file gives an empty string, on which the callers' contains()
    // checks fail.
    QString makePage(const char *command)
    {
        const QString path = files->filePath(QString::fromLatin1(command) + QStringLiteral(".page"));
        Dialogs::queueFileNames({path});
        sqlWindow()->command(QString::fromLatin1(command))->trigger();
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString db = Session::quoteIdentifier(kDb);
        // The first row holds the largest BIGINT UNSIGNED, which no signed 64-bit integer can
        // hold, and markup that a page must escape. The second row is NULL in every column but id
        // and note.
        QVERIFY(setUpProgram({kDb}, {
                 QStringLiteral("CREATE TABLE %1.odd (id INT, `na me` VARCHAR(20), price DOUBLE, `class` VARCHAR(9), "
                                "`$YourDB` VARCHAR(9), big BIGINT UNSIGNED, note TEXT)").arg(db),
                 QStringLiteral("INSERT INTO %1.odd VALUES (1,'Ann',3.75,'c','d',18446744073709551615,"
                                "'<script>alert(1)</script>'),(2,NULL,NULL,NULL,NULL,NULL,'a&b')").arg(db),
             }));
    }

    void init()
    {
        files = std::make_unique<QTemporaryDir>();
        QVERIFY(startWindow(kDb, true));
        QVERIFY(sqlWindow());
    }

    void cleanup()
    {
        harness.stop();
    }

    void pagesOfARealResult()
    {
        QVERIFY(runAndFocus(kSelect));
        const QString jsp = makePage("jsp_btn");
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('|')));
        // int only for the signed INT; a double and an unsigned BIGINT read as text.
        const auto declared = [&jsp](const char *declaration, const char *init) {
            // Pads the declaration to 27 characters: "int id" gets 21 spaces before "= 0;".
            return jsp.contains(QString::fromLatin1(declaration).leftJustified(27) + QString::fromLatin1(init));
        };
        QVERIFY(declared("int id", "= 0;"));
        QVERIFY(declared("String price", "= \"\";"));
        QVERIFY(declared("String big", "= \"\";"));
        QVERIFY(jsp.contains(QStringLiteral("rs.getString(\"na me\")")));
        QVERIFY(jsp.contains(QStringLiteral("fclass")));
        QVERIFY(jsp.contains(QStringLiteral("= rs.getString(\"$YourDB\");")));  // never replaced
        QVERIFY(jsp.contains(QStringLiteral("\"" ) + QString::number(server.port) + QStringLiteral("\"")));
        // The statement holds one double quote and two backslashes. Inside a Java string the quote
        // gets a backslash and the two backslashes become four.
        QVERIFY(jsp.contains(QStringLiteral("'say \\\"$RsStr\\\\\\\\' AS q")));
        QVERIFY(jsp.contains(QStringLiteral("$YourPWD")));
        QVERIFY(jsp.contains(QStringLiteral("ALIGN=\"RIGHT\" BGCOLOR=\"FFFFFF\" CLASS=\"GROUP\"><%= h(price)%>")));

        const QString asp = makePage("asp_btn");
        // The space in the column name becomes an underscore in the variable. Joining with ""
        // turns a Null into an empty string in VBScript.
        QVERIFY(asp.contains(QStringLiteral("Server.HTMLEncode(\"\" & na_me)")));
        // VBScript doubles the quote, and its backslashes stay two because they escape nothing
        // there.
        QVERIFY(asp.contains(QStringLiteral("'say \"\"$RsStr\\\\' AS q")));
        QVERIFY(asp.contains(QStringLiteral("<TD WIDTH=\"80\">na me</TD>")));

        const QString php = makePage("php_btn");
        // As in Java, but the dollar sign is escaped too, or PHP would put a variable's value in
        // its place.
        QVERIFY(php.contains(QStringLiteral("'say \\\"\\$RsStr\\\\\\\\' AS q")));
        QVERIFY(php.contains(QStringLiteral("$f_YourDB")));
    }

    void emptyResultKeepsColumns()
    {
        // The ids are 1 and 2, so no row matches and the column names can't come from row data.
        QVERIFY(runAndFocus(QStringLiteral("SELECT id, `na me` FROM odd WHERE id < 0")));
        const QString php = makePage("php_btn");
        QVERIFY(php.contains(QStringLiteral(">na me</TD>")));
        QVERIFY(php.contains(QStringLiteral("$na_me")));
    }

    void refusals()
    {
        // The editor had the focus last: message 40, no file dialog.
        TFSQL *w = sqlWindow();
        w->SQL_RichEdit->setFocus();
        QTRY_VERIFY(w->SQL_RichEdit->hasFocus());
        const int dialogs = Dialogs::fileDialogsShown();
        w->command(QStringLiteral("php_btn"))->trigger();
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(40)});

        // A missing template: its own message with the path; no file dialog either.
        QVERIFY(runAndFocus(QStringLiteral("SELECT 1")));
        // Shown texts add up, so message 40 would still be in the next comparison.
        Dialogs::clearShown();
        const QByteArray dataDir = qgetenv("HALVORA_DATA_DIR");
        qputenv("HALVORA_DATA_DIR", files->path().toUtf8());
        w->command(QStringLiteral("php_btn"))->trigger();
        // Put back before the checks: a failing QCOMPARE leaves the function at once, and later
        // tests would look for templates in the temporary folder.
        qputenv("HALVORA_DATA_DIR", dataDir);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(144).arg(files->filePath("webscript/php.hvl"))});
        QCOMPARE(Dialogs::fileDialogsShown(), dialogs);

        // A cancelled save dialog writes nothing.
        Dialogs::clearShown();
        // No file name is queued here, which acts as the cancelled dialog. The count still rises
        // by one, so the dialog did open.
        w->command(QStringLiteral("asp_btn"))->trigger();
        QCOMPARE(Dialogs::fileDialogsShown(), dialogs + 1);
        QVERIFY(Dialogs::shownTexts().isEmpty());
    }

    void phpPageRunsAgainstTheServer()
    {
        const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
        if (php.isEmpty())
            QSKIP("php is not installed");
        QProcess modules;
        modules.start(php, {QStringLiteral("-m")});
        QVERIFY(modules.waitForFinished());
        if (!modules.readAllStandardOutput().contains("mysqli"))
            QSKIP("php has no mysqli");

        QVERIFY(runAndFocus(kSelect));
        QString page = makePage("php_btn");
        QVERIFY(page.contains(QStringLiteral("$YourPWD")));
        page.replace(QStringLiteral("$YourPWD"), server.password);
        const QString path = files->filePath(QStringLiteral("page.php"));
        test::writeText(path, page.toUtf8());

        QProcess lint;
        // Only parses the page, which tells a syntax error apart from a failure at run time.
        lint.start(php, {QStringLiteral("-l"), path});
        QVERIFY(lint.waitForFinished());
        QVERIFY2(lint.exitCode() == 0, lint.readAllStandardOutput().constData());

        // The page names no port: the server's goes in as PHP's default.
        QProcess run;
        run.start(php, {QStringLiteral("-d"), QStringLiteral("mysqli.default_port=%1").arg(server.port), path});
        QVERIFY(run.waitForFinished(20000));
        const QString out = QString::fromUtf8(run.readAllStandardOutput());
        QVERIFY2(run.exitCode() == 0, qPrintable(out + QString::fromUtf8(run.readAllStandardError())));
        QVERIFY2(out.contains(QStringLiteral(">Ann</TD>")), qPrintable(out));
        QVERIFY(out.contains(QStringLiteral(">3.75</TD>")));
        QVERIFY(out.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
        QVERIFY(!out.contains(QStringLiteral("<script>")));
        QVERIFY(out.contains(QStringLiteral(">a&amp;b</TD>")));
        // The server reads the two backslashes as one, so one comes back. The name after the
        // dollar sign survives only if PHP did not expand it.
        QVERIFY(out.contains(QStringLiteral("say &quot;$RsStr\\")));
    }
};

QTEST_MAIN(TestWebPages)
#include "tst_webpages.moc"
