// The main window's child windows: the SQL window factory, names and numbers, the window tab
// bar in step with the MDI area, its menu, the windows list, and the session switch that
// activating a window makes.

#include "app/MdiTabBar.h"
#include "app/UDM.h"
#include "app/UIngShow.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/USQL.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <Qsci/qsciscintilla.h>

#include <memory>

using namespace halvora;

// Tests how the main window keeps its SQL windows, their tabs, the windows list, the command
// states and the active session in step. Each test starts with a fresh main window and no session;
// connecting a slot opens that session's first SQL window, and New_BtnClick() adds more. The tests
// then act from one side, such as a tab, a subwindow, a menu entry or a key, and check that the
// other sides followed. Effects that arrive through the event loop are awaited with QTRY macros or
// a short wait, the others are read at once.
class TestChildWindows : public test::UiTestCase {
    Q_OBJECT

    SessionSlot *connectSlot(int n) { return harness.connect(n); }

    QList<TFSQL *> sqlWindows() const
    {
        // The order of childWindows() is kept, and the tests rely on it being the order of
        // creation: index 0 is the oldest window still open and last() the newest.
        QList<TFSQL *> out;
        for (QWidget *w : window->childWindows())
            if (auto *s = qobject_cast<TFSQL *>(w))
                out << s;
        return out;
    }

    // The tabs whose place in the bar shows no text (nothing darker than mid grey): a tab
    // another tab was painted over.
    static QList<int> tabsNotShown(MdiTabBar *bar)
    {
        const QImage shot = bar->grab().toImage();
        QList<int> hidden;
        for (int i = 0; i < bar->count(); ++i) {
            // Clipping to the image keeps pixel() within bounds. A tab lying wholly outside gives
            // an empty rectangle, so the loops below do not run and the tab counts as hidden.
            const QRect r = bar->tabRect(i) & shot.rect();
            bool text = false;
            // One pixel with a grey value below 80, on the scale of 0 to 255, proves that text is
            // visible and ends both loops.
            for (int y = r.top(); y <= r.bottom() && !text; ++y)
                for (int x = r.left(); x <= r.right() && !text; ++x)
                    text = qGray(shot.pixel(x, y)) < 80;
            if (!text)
                hidden << i;
        }
        return hidden;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpProgram()); }

    void init() { QVERIFY(startWindow()); }
    void cleanup() { stopWindow(); }

    void noSessionNoWindow()
    {
        window->New_BtnClick();
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(0)});
        QVERIFY(window->childWindows().isEmpty());
        // The refused command must not use up a number: the first window opened later still has to
        // be SQL1.
        QCOMPARE(window->NextSQLNumber, 1);
    }

    void namesNumbersCaptions()
    {
        QVERIFY(connectSlot(1));  // the connect opens the first SQL window
        window->New_BtnClick();
        QList<TFSQL *> sql = sqlWindows();
        QCOMPARE(sql.size(), 2);
        const QString login = server.user;
        QCOMPARE(sql[0]->objectName(), QStringLiteral("FSQL"));
        QCOMPARE(sql[0]->windowTitle(), login + QStringLiteral("@ / SQL1"));
        QCOMPARE(sql[0]->documentName(), QStringLiteral("SQL1"));
        QCOMPARE(sql[0]->windowNumber(), 1);
        QCOMPARE(sql[1]->objectName(), QStringLiteral("FSQL_1"));
        QCOMPARE(sql[1]->windowTitle(), login + QStringLiteral("@ / SQL2"));
        QCOMPARE(window->MDITab->count(), 2);
        QCOMPARE(window->MDITab->currentIndex(), 1);
        QCOMPARE(window->ActiveEditor.data(), sql[1]->SQL_RichEdit);
        QVERIFY(sql[0]->SessionTab.alive());

        // A closed window's number is never reused; its name may be.
        window->subWindowOf(sql[0])->close();
        // Lets the event loop finish what the close left pending before tabs and windows are
        // counted.
        QTest::qWait(10);
        QCOMPARE(window->MDITab->count(), 1);
        window->New_BtnClick();
        sql = sqlWindows();
        QCOMPARE(sql.size(), 2);
        // The remaining window is FSQL_1, so the plain name FSQL is free again. Numbers 1 and 2
        // have been given out, so the new window gets 3 although only two are open, and the
        // counter moves on to 4.
        QCOMPARE(sql[1]->objectName(), QStringLiteral("FSQL"));
        QCOMPARE(sql[1]->windowNumber(), 3);
        QCOMPARE(window->NextSQLNumber, 4);
    }

    void tabBarFollowsTheWindowsBothWays()
    {
        QVERIFY(connectSlot(1));
        window->New_BtnClick();
        window->New_BtnClick();
        const QList<TFSQL *> sql = sqlWindows();
        QCOMPARE(window->MDITab->count(), 3);

        window->MDITab->setCurrentIndex(0);  // a tab chosen activates its window
        QCOMPARE(window->activeChild(), sql[0]);
        window->MDIArea->setActiveSubWindow(window->subWindowOf(sql[2]));  // and the other way
        QCOMPARE(window->MDITab->currentIndex(), 2);

        // A minimized window is restored when its tab is chosen.
        window->subWindowOf(sql[1])->showMinimized();
        // Tab 0 is chosen first so that choosing tab 1 is a real change: a tab bar does not signal
        // when the index it is given is already current.
        window->MDITab->setCurrentIndex(0);
        window->MDITab->setCurrentIndex(1);
        QVERIFY(!window->subWindowOf(sql[1])->isMinimized());

        // A right click on a tab that is not selected selects it first.
        window->MDITab->setCurrentIndex(0);
        const QPoint onThird = window->MDITab->tabRect(2).center();
        // The signal is raised directly with a position inside the third tab, which tests its
        // handler without depending on mouse delivery.
        QMetaObject::invokeMethod(window->MDITab, "customContextMenuRequested", Q_ARG(QPoint, onThird));
        QCOMPARE(window->MDITab->currentIndex(), 2);
        QCOMPARE(window->activeChild(), sql[2]);
        window->Tab_PopupMenu->close();
    }

    void tabMenuAndRename()
    {
        QVERIFY(connectSlot(1));
        TFSQL *sql = sqlWindows().first();
        QMdiSubWindow *sub = window->subWindowOf(sql);
        sub->showMaximized();
        // The popup handler is called directly, and again after the state has changed, because the
        // enabled states and the rename box are checked as it leaves them.
        window->Tab_PopupMenuPopup();
        QVERIFY(!window->action("TabMaxmize_Btn")->isEnabled());
        QVERIFY(window->action("TabNormal_Btn")->isEnabled());
        QVERIFY(window->action("TabMinimize_Btn")->isEnabled());
        window->action("TabNormal_Btn")->trigger();
        window->Tab_PopupMenuPopup();
        QVERIFY(!window->action("TabNormal_Btn")->isEnabled());
        QVERIFY(window->action("TabMaxmize_Btn")->isEnabled());
        QCOMPARE(window->Rename_Btn->text(), sql->windowTitle());

        // An empty name is no rename: the tab must go on showing the window's title.
        window->Rename_Btn->setText(QString());
        window->Rename_BtnChange();
        QCOMPARE(window->MDITab->tabText(0), sql->windowTitle());

        window->Rename_Btn->setText(QStringLiteral("보고서 쿼리"));
        window->Rename_BtnChange();
        QCOMPARE(window->MDITab->tabText(0), QStringLiteral("보고서 쿼리"));
        QCOMPARE(sql->windowTitle(), QStringLiteral("보고서 쿼리"));
        QCOMPARE(sql->documentName(), QStringLiteral("보고서 쿼리"));
        // The list is filled on request, so it is filled after the rename in order to show the new
        // name.
        window->WindowsList_MemuGetData();
        QCOMPARE(window->WindowsList_Memu->actions().first()->text(), QStringLiteral("보고서 쿼리"));
    }

    void windowsList()
    {
        QVERIFY(connectSlot(1));
        window->New_BtnClick();
        const QList<TFSQL *> sql = sqlWindows();
        window->WindowsList_MemuGetData();
        const QList<QAction *> entries = window->WindowsList_Memu->actions();
        QCOMPARE(entries.size(), 2);
        QVERIFY(!entries[0]->isChecked());
        QVERIFY(entries[1]->isChecked());  // the active window is marked
        // Triggering an entry must move both the active window and the current tab, which stood on
        // the second window until now.
        entries[0]->trigger();
        QCOMPARE(window->activeChild(), sql[0]);
        QCOMPARE(window->MDITab->currentIndex(), 0);
    }

    void commandsFollowTheSituation()
    {
        QTRY_VERIFY(window->firstPaintCounter > 2);  // enabling starts after the first paint
        const auto enabled = [this](const char *name) { return window->action(name)->isEnabled(); };
        // Only the first check after a change of situation waits. Once it has passed, the update
        // of the commands has run and the others can be read directly.
        QTRY_VERIFY(!enabled("Excute_Btn"));
        QVERIFY(!enabled("New_Btn"));
        QVERIFY(!enabled("Commit_Btn"));
        QVERIFY(enabled("Login_Btn"));
        QVERIFY(enabled("ProgramOption1"));

        QVERIFY(connectSlot(1));  // opens an SQL window
        QTRY_VERIFY(enabled("Excute_Btn"));
        QVERIFY(enabled("New_Btn"));
        QVERIFY(enabled("Uppercase_Btn"));
        // The options need no session: enabled before and after the connect.
        QVERIFY(enabled("ProgramOption1"));
        QVERIFY(enabled("Export_Btn"));
        QVERIFY(enabled("RunEdit_Btn"));
        QVERIFY(enabled("Usermanager_Btn"));

        // Closing the only SQL window leaves the session connected: commands that need an editor
        // go off, while New and Disconnect stay on.
        window->CloseTab_BtnClick();
        QTRY_VERIFY(!enabled("Excute_Btn"));
        QVERIFY(enabled("New_Btn"));
        QVERIFY(enabled("Disconnect_Btn"));

        // With its session gone, New must be disabled as well, so the state is checked a second
        // time without any window being opened or closed.
        DM->disconnectSlot(DM->OraSession(1));
        QTRY_VERIFY(!enabled("New_Btn"));
        QVERIFY(!enabled("Disconnect_Btn"));
    }

    void activationSwitchesTheSession()
    {
        SessionSlot *first = connectSlot(1);
        QVERIFY(first);
        TFSQL *ofFirst = sqlWindows().first();
        SessionSlot *second = connectSlot(2);
        QVERIFY(second);
        QCOMPARE(window->ActiveSession.data(), second);
        // The second connect made its own session active; activating the older window must bring
        // back slot 1, whose page has index 0.
        window->MDIArea->setActiveSubWindow(window->subWindowOf(ofFirst));
        QCOMPARE(window->ActiveSession.data(), first);
        QCOMPARE(window->Session_PageControl->currentIndex(), 0);

        // A window whose session is gone switches nothing.
        DM->disconnectSlot(second);
        QTest::qWait(10);
        // The second session was disconnected while the first was active, so a new window must
        // belong to the first one.
        window->New_BtnClick();
        TFSQL *another = sqlWindows().last();
        QVERIFY(another->SessionTab.sameAs(first));
    }

    void tabBarTakesRowsInsteadOfScrolling()
    {
        QVERIFY(connectSlot(1));
        for (int i = 0; i < 14; ++i)
            window->New_BtnClick();
        MdiTabBar *bar = window->MDITab;
        // The connect opened one window and the loop 14 more, which makes 15 tabs with indexes 0
        // to 14.
        QCOMPARE(bar->count(), 15);
        QTRY_VERIFY(bar->rowCount() > 1);
        // Rows are laid out over later event-loop turns, so the height is awaited until it matches
        // the row count exactly.
        QTRY_COMPARE(bar->height(), bar->rowCount() * bar->rowHeight());
        QVERIFY(bar->height() > 40);
        // Every tab is in view, without scroll buttons.
        for (int i = 0; i < bar->count(); ++i)
            QVERIFY2(bar->rect().contains(bar->tabRect(i)), qPrintable(QString::number(i)));
        // A QTabBar may own its scroll buttons as hidden children, so finding one is accepted as
        // long as it is not visible.
        QVERIFY(bar->findChildren<QToolButton *>().isEmpty() ||
                !bar->findChildren<QToolButton *>().constFirst()->isVisible());

        // A click on a tab of the last row and one of the first activate their windows.
        const QList<TFSQL *> sql = sqlWindows();
        test::click(bar, Qt::LeftButton, bar->tabRect(14).center());
        QCOMPARE(window->activeChild(), sql[14]);
        QCOMPARE(bar->currentIndex(), 14);
        test::click(bar, Qt::LeftButton, bar->tabRect(1).center());
        QCOMPARE(window->activeChild(), sql[1]);

        // With few windows left the bar is one row again.
        for (int i = 2; i < sql.size(); ++i)
            window->subWindowOf(sql[i])->close();
        QTRY_COMPARE(bar->count(), 2);
        QTRY_COMPARE(bar->rowCount(), 1);
        QTRY_VERIFY(bar->height() <= 40);
    }

    // Whichever tab is current, in any row, the tabs of the rows below it stay in view; also
    // after windows in the middle have closed and the rows have been laid out again.
    void everyTabStaysVisibleWithTheCurrentTabInAnyRow()
    {
        QVERIFY(connectSlot(1));
        for (int i = 0; i < 19; ++i)
            window->New_BtnClick();
        MdiTabBar *bar = window->MDITab;
        QTRY_VERIFY(bar->rowCount() > 2);
        QTRY_COMPARE(bar->height(), bar->rowCount() * bar->rowHeight());
        const auto clickEachRowsFirstTab = [&] {
            for (int i = 0; i < bar->count(); ++i) {
                // A tab with the same top as the one before it is in the same row and is skipped,
                // so one tab per row is clicked. The rectangles are read anew on each pass because
                // choosing a tab may move the rows.
                if (i > 0 && bar->tabRect(i).top() == bar->tabRect(i - 1).top())
                    continue;
                test::click(bar, Qt::LeftButton, bar->tabRect(i).center());
                QCOMPARE(bar->currentIndex(), i);
                const QList<int> hidden = tabsNotShown(bar);
                // value(0) gives the first hidden tab for the message, and a harmless 0 when the
                // list is empty, since the message is built even if the check passes.
                QVERIFY2(hidden.isEmpty(), qPrintable(QStringLiteral("with tab %1 current, tab %2 is hidden").arg(i).arg(hidden.value(0))));
            }
        };
        clickEachRowsFirstTab();
        // A failed check inside the lambda returns only from the lambda, so the test has to stop
        // here by itself.
        if (QTest::currentTestFailed())
            return;
        const QList<TFSQL *> sql = sqlWindows();
        // Both indexes refer to the list taken before the first close, so the windows closed are
        // the 8th and the 12th of the 20, leaving 18.
        window->subWindowOf(sql[7])->close();
        window->subWindowOf(sql[11])->close();
        QTRY_COMPARE(bar->count(), 18);
        QTRY_COMPARE(bar->height(), bar->rowCount() * bar->rowHeight());
        clickEachRowsFirstTab();
    }

    void rightClickOutsideTheTabsOpensTheTabMenu()
    {
        QVERIFY(connectSlot(1));
        window->New_BtnClick();
        const QList<TFSQL *> sql = sqlWindows();
        MdiTabBar *bar = window->MDITab;
        const QRect last = bar->tabRect(1);
        // The click below lands 20 pixels to the right of the last tab; this makes sure that the
        // point is still inside the bar and on no tab.
        QVERIFY(bar->width() > last.right() + 30);
        // The first window is made active so that the selected tab is not the one nearest the
        // click; a handler picking the nearest tab would then fail the checks.
        window->MDIArea->setActiveSubWindow(window->subWindowOf(sql[0]));
        test::click(bar, Qt::RightButton, QPoint(last.right() + 20, last.center().y()));
        QTRY_VERIFY(window->Tab_PopupMenu->isVisible());
        // It acts on the selected tab, which stays selected.
        QCOMPARE(bar->currentIndex(), 0);
        QCOMPARE(window->Rename_Btn->text(), sql[0]->windowTitle());
        window->Tab_PopupMenu->close();

        // A right click on another tab selects it for the menu.
        test::click(bar, Qt::RightButton, bar->tabRect(1).center());
        QTRY_VERIFY(window->Tab_PopupMenu->isVisible());
        QCOMPARE(bar->currentIndex(), 1);
        QCOMPARE(window->activeChild(), sql[1]);
        window->Tab_PopupMenu->close();
    }

    void newWindowTakesTheActiveWindowsState_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("the active window is maximized: the new one too") << true;
        QTest::newRow("the active window is normal: the new one is normal") << false;
    }

    void newWindowTakesTheActiveWindowsState()
    {
        QFETCH(bool, maximized);
        QVERIFY(connectSlot(1));
        QMdiSubWindow *first = window->subWindowOf(sqlWindows().first());
        // Both states are set explicitly, so the case does not depend on the state in which the
        // first window opens.
        if (maximized)
            first->showMaximized();
        else
            first->showNormal();
        QTRY_VERIFY(window->action("New_Btn")->isEnabled());  // the commands follow the session
        // The shortcut goes to the widget that has the focus, as a real key press would, and
        // thereby also tests that the command is bound to Ctrl+N.
        QTest::keyClick(test::focusedOr(window), Qt::Key_N, Qt::ControlModifier);
        const QList<TFSQL *> sql = sqlWindows();
        QCOMPARE(sql.size(), 2);
        QMdiSubWindow *second = window->subWindowOf(sql[1]);
        QCOMPARE(window->MDIArea->activeSubWindow(), second);
        QCOMPARE(second->isMaximized(), maximized);
    }

    void closeQuestionIsAWarning()
    {
        QVERIFY(connectSlot(1));
        TFSQL *sql = sqlWindows().first();
        sql->SQL_RichEdit->setFocus();
        QTest::keyClicks(sql->SQL_RichEdit, "SELECT 1");
        // Earlier boxes are dropped so that the list compared below holds the close question
        // alone. The answer is queued before the key press because the question is asked while
        // that key is being handled.
        Dialogs::clearShown();
        Dialogs::queueAnswers({Dialogs::Answer::Cancel});
        QTRY_VERIFY(window->action("CloseTab_Btn")->isEnabled());
        QTest::keyClick(test::focusedOr(window), Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(36) + sql->documentName() + window->message(37)});
        QCOMPARE(Dialogs::lastShownKind(), Dialogs::Kind::Warning);
        // Gives a close that was wrongly left pending the time to happen before the windows are
        // counted.
        QTest::qWait(10);
        QCOMPARE(sqlWindows().size(), 1);  // Cancel keeps it open
        // Cancel left the text unsaved, so closing asks again; this time the close goes through
        // the subwindow instead of the command, and the answer No must let the window go.
        Dialogs::queueAnswers({Dialogs::Answer::No});
        window->subWindowOf(sql)->close();
        QTRY_VERIFY(sqlWindows().isEmpty());
    }
};

QTEST_MAIN(TestChildWindows)
#include "tst_childwindows.moc"
