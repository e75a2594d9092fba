// The script window against the test server: a whole script runs in order on the window's own
// session while another session is active, one error window per failing statement at the
// failing line, no report for the compile-error view the server lacks; EXECUTE in ORACLE
// mode; a window whose session is gone refuses; a text the splitter cannot cut runs nothing;
// the close question.

#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/UScript.h"
#include "sql/USQL.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

#include <Qsci/qsciscintilla.h>

using namespace halvora;

// Each test opens a script window with newScript(), fills and runs it, then reads the outcome
// through admin. That is a connection of the test's own, outside the program, so the checks see
// only what the script really left on the server. init() drops no tables: each test that needs a
// table absent or empty sees to that itself.
class TestScriptWindow : public test::UiTestCase {
    Q_OBJECT

    Session admin;

    ConnectParams params(const QString &database) const { return test::connectParams(server, database); }

    // Opens the window with Ctrl+M as a user would. The result is null when the active child is
    // not a script window, so callers check it before use.
    TFScript *newScript()
    {
        QWidget *focus = test::focusedOr(window);
        QTest::keyClick(focus, Qt::Key_M, Qt::ControlModifier);
        return qobject_cast<TFScript *>(window->activeChild());
    }

    // Gives the first column of each row as text. A failed query returns the same empty list as a
    // query without rows. admin is connected to another database, so the SQL must name the test
    // database itself.
    QStringList column(const QString &sql)
    {
        QStringList out;
        const auto rs = admin.open(sql);
        if (rs)
            for (int r = 0; r < rs->rowCount(); ++r)
                out << rs->text(r, 0);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // rows_back() returns a result set, and the session must have read it to the end before
        // the server takes the next statement of the script.
        QVERIFY(setUpProgram({"halvora_t_script"},
                             {"CREATE PROCEDURE halvora_t_script.rows_back() SELECT 1 AS one UNION SELECT 2"}));
        QVERIFY(admin.connect(params("mysql")));
    }

    void init()
    {
        QVERIFY(startWindow("halvora_t_script", true));
    }

    void cleanup() { stopWindow(); }

    // The script mixes the cases that are hard to cut or run: a semicolon in a string and in a
    // comment, a failing statement, a CALL with rows, a prepared statement, a procedure body ended
    // by a slash, and a last statement without a semicolon.
    void wholeScriptOnItsOwnSession()
    {
        TFScript *w = newScript();
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("FScript"));
        QVERIFY(w->windowTitle().endsWith(QStringLiteral("@ / PLSQL1")));
        QCOMPARE(w->documentName(), QStringLiteral("PLSQL1"));
        QCOMPARE(window->ActiveEditor.data(), w->SQL_RichEdit);
        // It opens half the screen wide and 0.6 of it high, as far as the area holds it.
        QMdiSubWindow *sub = window->subWindowOf(w);
        QVERIFY(sub && w->screen());
        const QRect screen = w->screen()->geometry();
        // The space from the window's top left corner to the far edges of the area.
        const QSize room = sub->parentWidget()->size() - QSize(sub->x(), sub->y());
        // On a screen 1920 wide the wish is 960. With 800 of room the window gets 800; with 200 of
        // room and a minimum hint of 300 it gets 300.
        QTRY_COMPARE(sub->width(), qMin(qRound(screen.width() * 0.5), qMax(room.width(), sub->minimumSizeHint().width())));
        QCOMPARE(sub->height(), qMin(qRound(screen.height() * 0.6), qMax(room.height(), sub->minimumSizeHint().height())));
        w->SQL_RichEdit->setText(
            "DROP TABLE IF EXISTS s1;\n"
            "CREATE TABLE s1 (id INT, v VARCHAR(40)) ENGINE=InnoDB;\n"
            "INSERT INTO s1 VALUES (1, 'a;b'); -- a comment; with a semicolon\n"
            "INSERT INTO s1\n  VALUES (2, 'x'), (3 'missing comma');\n"
            "CALL rows_back();\n"
            "SET @a = 5;\n"
            "PREPARE st FROM 'INSERT INTO s1 VALUES (?, ''prepared'')';\n"
            "EXECUTE st USING @a;\n"
            "CREATE OR REPLACE PROCEDURE p9()\n"
            "BEGIN\n"
            "  INSERT INTO s1 VALUES (9, 'p9');\n"
            "END\n"
            "/\n"
            "CALL p9();\n"
            "INSERT INTO s1 VALUES (10, 'last')");

        // Another session becomes the active one; the script still runs on its own.
        QVERIFY(harness.connect(2, "mysql", true));
        // The active session is now on another database. Had the script run there, its unqualified
        // s1 would not be found in halvora_t_script below.
        QVERIFY(window->ActiveSession != w->SessionTab.slot);
        w->Run_BtnClick();

        // 5 comes from the prepared statement, 9 from the procedure, 10 from the unterminated last
        // line; all three stand after the failing INSERT, so the run went on past it.
        QCOMPARE(column("SELECT CONCAT(id, ':', v) FROM halvora_t_script.s1 ORDER BY id"),
                 QStringList({"1:a;b", "5:prepared", "9:p9", "10:last"}));
        // One error window, at the line of the failing part of the statement (its second
        // line), and none for the compile-error view this server does not have.
        const QStringList shown = Dialogs::shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(QStringLiteral("Error : ")), qPrintable(shown[0]));
        QVERIFY2(shown[0].contains(QStringLiteral("Error position : 5 Line , 1 Column")), qPrintable(shown[0]));
        QCOMPARE(w->CreatedObjectType, QStringLiteral("PROCEDURE"));
        // The name was written p9 in the script and is kept in capitals.
        QCOMPARE(w->CreatedObjectName, QStringLiteral("P9"));
        QCOMPARE(w->SQL_TreeList->topLevelItemCount(), 0);
        QCOMPARE(w->statusText(TFScript::RunStatusPanel), QStringLiteral(" Complete execute"));
        int line = -1, index = -1;
        w->SQL_RichEdit->getCursorPosition(&line, &index);
        QCOMPARE(line, 4);
    }

    // F5 must run the script even when the focus is in the list and not in the editor.
    void f5RunsFromTheErrorList()
    {
        TFScript *w = newScript();
        QVERIFY(w);
        w->SQL_RichEdit->setText("CREATE TABLE IF NOT EXISTS f5 (a INT);\nINSERT INTO f5 VALUES (42)");
        // Dropped before the run: with IF NOT EXISTS an old table would stay, and its rows would
        // add a second 42.
        admin.exec("DROP TABLE IF EXISTS halvora_t_script.f5");
        w->SQL_TreeList->setFocus();
        QTest::qWait(10);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(column("SELECT a FROM halvora_t_script.f5"), QStringList{"42"});
        QVERIFY(Dialogs::shownTexts().isEmpty());
    }

    // EXECUTE has two meanings here. EXECUTE op runs a stored procedure and inserts 7; EXECUTE ps
    // USING @b runs a prepared statement and inserts 8.
    void executeInOracleMode()
    {
        TFScript *w = newScript();
        QVERIFY(w);
        admin.exec("DROP TABLE IF EXISTS halvora_t_script.ora");
        admin.exec("CREATE TABLE halvora_t_script.ora (a INT)");
        w->SQL_RichEdit->setText("SET sql_mode = 'ORACLE';\n"
                                 "CREATE OR REPLACE PROCEDURE op AS\n"
                                 "BEGIN\n"
                                 "  INSERT INTO ora VALUES (7);\n"
                                 "END;\n"
                                 "/\n"
                                 "EXECUTE op;\n"
                                 "SET @b = 8;\n"
                                 "PREPARE ps FROM 'INSERT INTO ora VALUES (?)';\n"
                                 "EXECUTE ps USING @b;\n");
        // Switched on before the run, so that the monitor has the statements to look through.
        window->options.ShowSQLHistory = true;
        w->Run_BtnClick();
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('\n')));
        QCOMPARE(column("SELECT a FROM halvora_t_script.ora ORDER BY a"), QStringList({"7", "8"}));
        // The session knows its mode: no question of the program's own shows in the monitor.
        window->flushMonitorPanes();
        const QString monitor = window->monitorPanes.at(0)->text();
        // Shows that the monitor did record the script; without this the absence checked next
        // would prove nothing.
        QVERIFY2(monitor.contains(u"EXECUTE ps USING @b"_s), qPrintable(monitor));
        QVERIFY2(!monitor.contains(u"@@sql_mode"_s, Qt::CaseInsensitive), qPrintable(monitor));
    }

    // The text is cut once before the run; a statement that changes how the server reads
    // quotes changes how the rest is read, executable comments included, before and after
    // such a change.
    void modeSetByTheScript_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("rows");
        // Before the SET, \' is an escaped quote and the first literal is a';b. After it the
        // backslash is plain and 'x\' ends at its second quote; read by the old rule, the literal
        // would run on into the next statement.
        QTest::newRow("backslash no escape from the SET on")
            << u"INSERT INTO m (v) VALUES ('a\\';b');\n"
               "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\n"
               "INSERT INTO m (v) VALUES ('x\\');\n"
               "INSERT INTO m (v) VALUES ('y');"_s
            << QStringList{u"a';b"_s, u"x\\"_s, u"y"_s};
        // The server runs the inside of such a comment, and the semicolon in 'e;2' must not cut
        // it.
        QTest::newRow("executable comment, mode unchanged")
            << u"/*!40101 INSERT INTO m (v) VALUES ('e1'), ('e;2') */;\n"
               "INSERT INTO m (v) VALUES ('after');"_s
            << QStringList{u"e1"_s, u"e;2"_s, u"after"_s};
        // The SET is spelled differently but has the same effect, also inside the comment: 'e1\'
        // is a whole literal. DEFAULT brings back the server's global mode, so the last row needs
        // a server where the backslash escapes by default.
        QTest::newRow("executable comment after the SET")
            << u"INSERT INTO m (v) VALUES ('before');\n"
               "SET @@SESSION.SQL_MODE = 'NO_BACKSLASH_ESCAPES';\n"
               "/*!40101 INSERT INTO m (v) VALUES ('e1\\'), ('e2') */;\n"
               "SET sql_mode = DEFAULT;\n"
               "INSERT INTO m (v) VALUES ('z\\';z');"_s
            << QStringList{u"before"_s, u"e1\\"_s, u"e2"_s, u"z';z"_s};
    }
    void modeSetByTheScript()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, rows);
        TFScript *w = newScript();
        QVERIFY(w);
        admin.exec("DROP TABLE IF EXISTS halvora_t_script.m");
        // The AUTO_INCREMENT id keeps the order of the inserts, so sorting by it gives the rows in
        // script order.
        QVERIFY(admin.exec("CREATE TABLE halvora_t_script.m (id INT AUTO_INCREMENT PRIMARY KEY, v VARCHAR(20))"));
        w->SQL_RichEdit->setText(script);
        w->SQL_RichEdit->setFocus();
        QTest::qWait(10);
        QCOMPARE(QApplication::focusWidget(), w->SQL_RichEdit);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('\n')));
        QCOMPARE(column("SELECT v FROM halvora_t_script.m ORDER BY id"), rows);
    }

    void textThatCannotBeCutRunsNothing()
    {
        TFScript *w = newScript();
        QVERIFY(w);
        admin.exec("DROP TABLE IF EXISTS halvora_t_script.ff");
        w->SQL_RichEdit->setText("CREATE TABLE ff (a INT);\nSELECT 1;\n\fSELECT 2;");
        w->Run_BtnClick();
        const QStringList shown = Dialogs::shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(QStringLiteral("Error : Parser: The unknown symbol")), qPrintable(shown[0]));
        QVERIFY2(shown[0].contains(QStringLiteral("3 Line , 1 Column")), qPrintable(shown[0]));
        QVERIFY(column("SHOW TABLES FROM halvora_t_script LIKE 'ff'").isEmpty());
    }

    // A window that lost its session must not take up the new login, although that login sits in
    // the same slot.
    void orphanedWindowRefuses()
    {
        TFScript *w = newScript();
        QVERIFY(w);
        // Turns null if the disconnect destroys the window, which a plain pointer would not show.
        QPointer<TFScript> kept = w;
        w->SQL_RichEdit->setText("CREATE TABLE orphan (a INT)");
        admin.exec("DROP TABLE IF EXISTS halvora_t_script.orphan");
        // The disconnect leaves a script window open, bound to no session, without a question.
        DM->disconnectSlot(DM->OraSession(1));
        QVERIFY(kept);
        QVERIFY(Dialogs::shownTexts().isEmpty());
        // Another login fills the same slot.
        QVERIFY(harness.connect(1, "halvora_t_script", true));
        Dialogs::clearShown();
        kept->Run_BtnClick();
        // Message 13 is the whole answer, and the next line checks that nothing reached the
        // server.
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(13)});
        QVERIFY(column("SHOW TABLES FROM halvora_t_script LIKE 'orphan'").isEmpty());
    }

    // Four outcomes, each with and without a session. A file appears only after Yes with a name
    // chosen; cancelling Save As counts like Cancel and keeps the window.
    void closeQuestion_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("answer");   // Dialogs::Answer
        QTest::addColumn<bool>("fileChosen");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");

        for (bool connected : {true, false}) {
            const char *c = connected ? "connected" : "no session";
            QTest::addRow("%s: Yes, saved", c) << connected << int(Dialogs::Answer::Yes) << true << true << true;
            QTest::addRow("%s: Yes, Save As cancelled", c) << connected << int(Dialogs::Answer::Yes) << false << false << false;
            QTest::addRow("%s: No", c) << connected << int(Dialogs::Answer::No) << false << true << false;
            QTest::addRow("%s: Cancel", c) << connected << int(Dialogs::Answer::Cancel) << false << false << false;
        }
    }
    void closeQuestion()
    {
        QFETCH(bool, connected);
        QFETCH(int, answer);
        QFETCH(bool, fileChosen);
        QFETCH(bool, closes);
        QFETCH(bool, saved);

        TFScript *w = newScript();
        QVERIFY(w);
        QPointer<TFScript> kept = w;
        w->SQL_RichEdit->setFocus();
        // Typed, not set, so that the modified flag comes from an edit as a user makes it.
        QTest::keyClicks(w->SQL_RichEdit, "SELECT 1");
        QVERIFY(w->SQL_RichEdit->isModified());
        if (!connected) {
            // The window outlives its session, bound to nothing.
            DM->disconnectSlot(DM->OraSession(1));
            QVERIFY(kept);
            // The window is made the active one again before it is closed.
            window->MDIArea->setActiveSubWindow(window->subWindowOf(kept));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("closed.sql");
        Dialogs::clearShown();
        Dialogs::queueAnswers({Dialogs::Answer(answer)});
        // An empty optional stands for a Save As dialog that was cancelled.
        Dialogs::queueFileNames({fileChosen ? std::optional<QString>(path) : std::nullopt});
        // The window's close button.
        window->subWindowOf(kept)->close();
        // Gives the event loop a turn, as a closed window may be deleted only there, and kept
        // turns null only with the deletion.
        QTest::qWait(20);
        // value(0) gives an empty string when no question came, so the comparison fails cleanly
        // instead of reading past the list.
        QCOMPARE(Dialogs::shownTexts().value(0), QStringLiteral("Save change to PLSQL1 ?"));
        if (!connected && answer == int(Dialogs::Answer::Yes) && fileChosen)
            QEXPECT_FAIL("", "saving from the close question of a window without a session does not close it yet", Abort);
        QVERIFY2(kept.isNull() == closes, qPrintable(Dialogs::shownTexts().join(" | ")));
        QCOMPARE(QFile::exists(path), saved);
        // A window that stays open must still hold its text.
        if (!closes)
            QCOMPARE(kept->SQL_RichEdit->text(), QStringLiteral("SELECT 1"));
    }
};

QTEST_MAIN(TestScriptWindow)
#include "tst_scriptwindow.moc"
