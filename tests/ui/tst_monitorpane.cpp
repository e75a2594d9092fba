// The monitor pane as a user works with it: its menu, Ctrl+Enter on a logged line, the gutter,
// saving its text, closing the area and the stored splitter height.

#include "app/Umain.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "sql/USQL.h"
#include "support/UiTestCase.h"
#include "support/WindowSteps.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

// Each test starts with a running session and an active SQL window. Statements run there through
// runInSqlWindow() are logged to the monitor pane, and the tests read the result through pane()
// and lineOf() or work the pane's menu through item().
class TestMonitorPane : public test::UiTestCase {
    Q_OBJECT

    // The first pane, with what was logged so far in it.
    QsciScintilla *pane() const
    {
        // Logged text is collected and reaches the pane in batches. Without the flush, a statement
        // that has just run might not be in the pane yet.
        window->flushMonitorPanes();
        return window->monitorPanes.at(0);
    }
    QAction *item(const char *name) const
    {
        // Looked up by object name, so the tests do not depend on the menu's language. An unknown
        // name gives null.
        return window->Monitor_PopupMenu->findChild<QAction *>(QString::fromLatin1(name));
    }
    int lineOf(const QString &text) const
    {
        // Gives the first line that contains the text, or -1. text(i) includes the line break, so
        // an equality test would fail on every line but the last.
        for (int i = 0; i < pane()->lines(); ++i)
            if (pane()->text(i).contains(text))
                return i;
        return -1;
    }
    // Runs a statement in the active SQL window, as the user does with F5.
    void runInSqlWindow(const QString &sql)
    {
        // Null when the active child is not an SQL window. The QVERIFY below leaves only this
        // helper; the calling test runs on with the failure recorded.
        auto *w = qobject_cast<TFSQL *>(window->activeChild());
        QVERIFY(w);
        test::runByKey(w, sql);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpProgram()); }

    void init()
    {
        QVERIFY(startWindow("mysql"));
    }

    void cleanup() { stopWindow(); }

    void menuFollowsTheSelection()
    {
        runInSqlWindow("SELECT 'menu' AS m");
        test::click(pane()->viewport(), Qt::RightButton, QPoint(20, 5));
        QTRY_VERIFY(window->Monitor_PopupMenu->isVisible());
        // Nothing is selected yet, so the two commands that need a selection are off, while Clear
        // and Save work on the whole text.
        QVERIFY(!item("mSelectEditRun_Btn")->isEnabled());
        QVERIFY(!item("mSelectEdit_Btn")->isEnabled());
        QVERIFY(item("mClear_Btn")->isEnabled() && item("mSave_Btn")->isEnabled());
        // An open popup takes the next mouse press for itself, so it has to go before the click in
        // the gutter.
        window->Monitor_PopupMenu->hide();
        // A click in the gutter selects the line, without its line break.
        const int line = lineOf("SELECT 'menu'");
        QVERIFY(line >= 0);
        // Asks the editor where the line is drawn, so the test does not depend on font or line
        // height. The message ignores its first argument; 2 is added below to land inside the line
        // and not on its edge.
        const int y = int(pane()->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL,
                                                pane()->positionFromLineIndex(line, 0)));
        QTest::mouseClick(pane()->viewport(), Qt::LeftButton, {}, QPoint(3, y + 2));
        QCOMPARE(pane()->selectedText(), QStringLiteral("SELECT 'menu' AS m"));
        // At x = 60 the click is on the text of the selected line. The selection has to survive
        // the right click, or the menu would open with the command disabled.
        test::click(pane()->viewport(), Qt::RightButton, QPoint(60, y + 2));
        QTRY_VERIFY(window->Monitor_PopupMenu->isVisible());
        QVERIFY(item("mSelectEdit_Btn")->isEnabled());
        // Copy To SQL Window: a new SQL window holding the selection.
        const int windows = window->childWindows().size();
        item("mSelectEdit_Btn")->trigger();
        window->Monitor_PopupMenu->hide();
        QCOMPARE(window->childWindows().size(), windows + 1);
        QCOMPARE(qobject_cast<TFSQL *>(window->activeChild())->SQL_RichEdit->text(), QStringLiteral("SELECT 'menu' AS m"));
    }

    void ctrlEnterRunsTheCaretLine()
    {
        runInSqlWindow("SELECT 4242 AS answer");
        const int line = lineOf("SELECT 4242");
        QVERIFY(line >= 0);
        pane()->setFocus();
        // Column 3 is inside the word SELECT: the whole line must be run, not the part after the
        // caret.
        pane()->setCursorPosition(line, 3);
        const int windows = window->childWindows().size();
        QTest::keyClick(pane(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(window->childWindows().size(), windows + 1);
        auto *w = qobject_cast<TFSQL *>(window->activeChild());
        QCOMPARE(w->SQL_RichEdit->text(), QStringLiteral("SELECT 4242 AS answer"));
        // The statement was really run, unlike with Copy To SQL Window, which only fills the
        // editor. The grid looked up next carries the window's number and the result's number in
        // its name.
        QCOMPARE(w->statementCount, 1);
        QVERIFY(w->findChild<QWidget *>(QStringLiteral("dbgrid_%1_1").arg(w->windowNumber())));
        // The new window is the active child, yet the keyboard stays with the pane, so the user
        // can go on to the next line.
        QCOMPARE(QApplication::focusWidget(), pane());
        QVERIFY(!window->CtrlEnterRun);

        // An empty line: message 133 and no window; Ctrl+Shift+Enter does nothing.
        pane()->append("\n");
        // The appended line break leaves an empty last line, and the caret goes there.
        pane()->setCursorPosition(pane()->lines() - 1, 0);
        Dialogs::clearShown();
        const int now = window->childWindows().size();
        QTest::keyClick(pane(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(133)});
        // Back on a line with a statement, so that if nothing opens it is because of Shift and not
        // because the line is empty.
        pane()->setCursorPosition(line, 0);
        QTest::keyClick(pane(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        // Covers both key presses, since the count was taken before the first of them.
        QCOMPARE(window->childWindows().size(), now);
    }

    void save_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        // No question is expected here, so the queued Cancel is a trap: if the program asked
        // anyway, nothing would be written and the row would fail.
        QTest::newRow("new name gets .sql") << false << int(Dialogs::Answer::Cancel) << true;
        QTest::newRow("overwrite: yes") << true << int(Dialogs::Answer::Yes) << true;
        QTest::newRow("overwrite: no") << true << int(Dialogs::Answer::No) << false;
        QTest::newRow("overwrite: cancel") << true << int(Dialogs::Answer::Cancel) << false;
    }
    void save()
    {
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(bool, written);
        runInSqlWindow("SELECT 'saved' AS s");
        QTemporaryDir dir;
        const QString path = dir.filePath("history.sql");
        if (exists) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        Dialogs::clearShown();
        // The name is given without its extension, while the existing file is history.sql. The
        // program has to add .sql before it looks for a file to overwrite, or the question would
        // never come.
        Dialogs::queueFileNames({dir.filePath("history")});
        Dialogs::queueAnswers({Dialogs::Answer(answer)});
        pane()->setFocus();
        item("mSave_Btn")->trigger();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(f.readAll());
        // When the answer is No or Cancel, the file still holds "old", so it opens but lacks the
        // statement.
        QCOMPARE(content.contains("SELECT 'saved' AS s"), written);
        QCOMPARE(Dialogs::shownTexts().size(), exists ? 1 : 0);
    }

    void closeAndSplitterSurviveARestart()
    {
        // Dragging the splitter stores the new height once, when the mouse lets go.
        QWidget *handle = window->Monitor_Splitter->handle(1);
        const int before = window->Monitor_Panel->height();
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 2));
        // Eight moves of 5 pixels upwards, from y = 2 to y = -38. The positions are relative to
        // the handle, which moves along, so the check below asks only for growth and not for
        // exactly 40.
        for (int dy = 5; dy <= 40; dy += 5)
            QTest::mouseMove(handle, QPoint(10, 2 - dy));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, 2 - 40));
        const int after = window->Monitor_Panel->height();
        QVERIFY2(after > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        const IniFile ini(AppPaths::settingsFile());
        QCOMPARE(ini.readInteger("sqlhistory", "height", -1), after);

        item("Closehistory_Btn")->trigger();
        QVERIFY(window->Monitor_Panel->isHidden());
        // The default is true, so a missing key would fail. The same IniFile object sees a value
        // that the program wrote after the object was created.
        QVERIFY(!ini.readBool("system", "sqlresult", true));
        harness.stop();
        // harness.stop() ended the old window, so the pointer must be replaced before it is used
        // again. This start keeps the settings, which is what the test is about.
        QVERIFY((window = harness.startKeepingSettings()));
        QVERIFY(window->Monitor_Panel->isHidden());
        // Written while the program is still running: the close that follows must leave this key
        // alone, or the pane would stay hidden at the next start.
        IniFile(AppPaths::settingsFile()).writeBool("system", "sqlresult", true);
        harness.stop();
        QVERIFY((window = harness.startKeepingSettings()));
        QVERIFY(!window->Monitor_Panel->isHidden());
        // The height has survived two restarts, during one of which the pane was hidden.
        QCOMPARE(window->Monitor_Panel->height(), after);
    }

    // With the object browser on the right, dragging the splitter beside it stores its width.
    void browserWidthOnEitherSide_data()
    {
        // The number is both the option's value and the browser's expected index in the splitter:
        // 0 left, 1 right.
        QTest::addColumn<int>("align");
        QTest::newRow("left") << 0;
        QTest::newRow("right") << 1;
    }
    void browserWidthOnEitherSide()
    {
        QFETCH(int, align);
        window->resize(1200, 800);
        window->options.startDesktop = 1;
        window->options.objectAlign = align;
        // Setting the options changes nothing on the screen by itself; this call places the panel.
        window->applyObjectBrowserOptions();
        QVERIFY(!window->Object_Panel->isHidden());
        QCOMPARE(window->DivSplitter->indexOf(window->Object_Panel), align);
        QWidget *handle = window->DivSplitter->handle(1);
        const int before = window->Object_Panel->width();
        // Towards the window area: the browser grows.
        const int step = align == 0 ? 5 : -5;
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 10));
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(handle, QPoint(2 + i * step, 10));
        // The drag ends at x = 2 + 40 = 42 with the browser on the left and at x = 2 - 40 = -38
        // with it on the right.
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(2 + 8 * step, 10));
        const int after = window->Object_Panel->width();
        QVERIFY2(after > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        QCOMPARE(IniFile(AppPaths::settingsFile()).readInteger("objectbrowse", "width", -1), after);
    }

    // A run of many statements reaches the pane in one append, not one per statement, and
    // in the order the statements were sent.
    void aRunIsLoggedInOneAppend()
    {
        // Taken once and used directly from here on, because pane() flushes and would itself cause
        // the append that is being counted.
        QsciScintilla *first = pane();
        int inserts = 0;
        const auto spy = connect(first, &QsciScintillaBase::SCN_MODIFIED, this,
                                 [&inserts](int, int type, const char *, int, int, int, int, int, int, int) {
                                     // This notification comes once per insertion, however long
                                     // the text is. Counting only the "before" kind keeps one
                                     // insertion from being counted twice.
                                     if (type & QsciScintillaBase::SC_MOD_BEFOREINSERT)
                                         ++inserts;
                                 });
        QStringList statements;
        for (int i = 1; i <= 50; ++i)
            statements << QStringLiteral("DO %1;").arg(i);
        runInSqlWindow(statements.join(QLatin1Char('\n')));
        // Waits without forcing a flush, so the pane must receive the text on its own.
        QTRY_VERIFY(first->text().contains(QStringLiteral("DO 50")));
        // Ends the count before the checks; the lambda refers to a local variable that is gone
        // when the test returns.
        disconnect(spy);
        // One append per statement would give about 50 insertions; the limit of 2 leaves room for
        // one extra.
        QVERIFY2(inserts <= 2, qPrintable(QString::number(inserts)));
        QStringList logged;
        // Keeps only the statements, whatever else the pane may hold.
        for (const QString &line : first->text().split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("DO ")))
                logged << line;
        QCOMPARE(logged.size(), 50);
        // Entry i holds statement i + 1: entry 0 begins with DO 1 and entry 49 with DO 50.
        for (int i = 0; i < 50; ++i)
            QVERIFY2(logged.at(i).startsWith(QStringLiteral("DO %1").arg(i + 1)), qPrintable(logged.at(i)));
    }
};

QTEST_MAIN(TestMonitorPane)
#include "tst_monitorpane.moc"
