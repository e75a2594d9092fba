// Sessions in the main window against the test server: tabs, the switch, monitor panes,
// disconnect, commit and rollback, the current database, the keep-alive.

#include "app/ChildWindow.h"
#include "app/UDM.h"
#include "app/UIngShow.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/USQL.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QTreeWidget>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include <Qsci/qsciscintilla.h>

#include <memory>

using namespace halvora;

namespace {

// A bare child window that stands in for the program's own ones. Its object name decides what a
// disconnect does with it: "FSQL" windows are closed, while an "FScript" window stays open without
// a session.
class BoundChild : public ChildWindow {
    Q_OBJECT
public:
    using ChildWindow::ChildWindow;
};

} // namespace

// Slots count from 1 and panes from 0, so slot 1 writes to monitorPanes.at(0), while a tab's index
// follows the order of connecting. The server outlives each test, so a test that leaves rows in t
// has to delete them and commit, or the row counts of later tests are wrong.
class TestSessions : public test::UiTestCase {
    Q_OBJECT

    SessionSlot *connectSlot(int n, const QString &database = QStringLiteral("mysql"), bool autoCommit = false)
    {
        // Gives null when the connection fails, so callers check the slot first. Auto-commit is
        // off by default, so inserted rows stay in an open transaction until a commit.
        return harness.connect(n, database, autoCommit);
    }

    // Counts the committed rows of t through a connection of its own, which cannot see the open
    // work of the session under test. It returns -1 when connecting or reading fails, so that a
    // failure is not taken for an empty table.
    int rowsSeenByAnotherConnection()
    {
        Session other;
        if (!other.connect(test::connectParams(server, "halvora_t_sessions")))
            return -1;
        auto r = other.open("SELECT COUNT(*) FROM t");
        return r ? r->text(0, 0).toInt() : -1;
    }

    // Binds the new window to the session that is active at the moment of the call, so a test
    // opens a session's windows before it connects the next one.
    BoundChild *openChild(const QString &name)
    {
        auto *child = new BoundChild;
        child->setObjectName(name);
        child->SessionTab = SessionRef(window->ActiveSession);
        window->MDIArea->addSubWindow(child)->show();
        return child;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests run the keep-alive by hand (the harness stops its timer).
        QVERIFY(setUpProgram({"halvora_t_sessions"}, {"CREATE DATABASE IF NOT EXISTS `halvora_t_back``quote`",
                                                      "CREATE TABLE halvora_t_sessions.t (a INT) ENGINE=InnoDB"}));
    }

    void init() { QVERIFY(startWindow()); }
    void cleanup() { stopWindow(); }

    void twoSessionsTabsAndMonitors()
    {
        SessionSlot *first = connectSlot(1);
        QVERIFY(first);
        QCOMPARE(window->Session_PageControl->count(), 1);
        QCOMPARE(window->ActiveSession.data(), first);
        QCOMPARE(window->IdentQuote, QStringLiteral("`"));
        QCOMPARE(first->Tag, 1);
        const QString login = server.user + QLatin1Char('@') + server.host;
        QCOMPARE(window->Session_PageControl->tabText(0), login);
        // Both sessions log in as the same user on the same host, so the tab texts are alike. The
        // tab data is what tells the slots apart.
        QCOMPARE(window->Session_PageControl->tabData(0).toString(), QStringLiteral("_OraSession1"));
        QCOMPARE(window->Session_PageControl->tabToolTip(0), QStringLiteral("mysql"));
        QVERIFY(window->windowTitle().startsWith(login + QStringLiteral("    -")));
        // Monitor text is collected first and reaches the panes with this call, so it comes before
        // each reading of a pane.
        window->flushMonitorPanes();
        QVERIFY(window->monitorPanes.at(0)->text().contains("SELECT VERSION()"));
        QVERIFY(window->DatabaseComboBox->findText("halvora_t_sessions") >= 0);
        QCOMPARE(window->DatabaseComboBox->currentText(), QStringLiteral("mysql"));

        SessionSlot *second = connectSlot(2, "halvora_t_sessions");
        QVERIFY(second);
        QCOMPARE(window->Session_PageControl->count(), 2);
        QCOMPARE(window->ActiveSession.data(), second);
        // Connecting makes the new session the active one and brings its pane to the front, with
        // no click on its tab.
        QCOMPARE(window->Monitor_Panel->currentWidget(), window->monitorPanes.at(1));
        QCOMPARE(window->DatabaseComboBox->currentText(), QStringLiteral("halvora_t_sessions"));

        // A statement of the inactive session counts as activity but is not logged.
        window->flushMonitorPanes();
        // Taken after a flush, so that only the statement sent next could make the text differ.
        const QString firstPane = window->monitorPanes.at(0)->text();
        QVERIFY(first->session()->exec("SELECT 42").has_value());
        window->flushMonitorPanes();
        QCOMPARE(window->monitorPanes.at(0)->text(), firstPane);
        QVERIFY(DM->lastActivity(1).secsTo(QDateTime::currentDateTimeUtc()) < 5);

        // Switching back brings the first session's pane and database.
        window->Session_PageControl->setCurrentIndex(0);
        QCOMPARE(window->ActiveSession.data(), first);
        QCOMPARE(window->Monitor_Panel->currentWidget(), window->monitorPanes.at(0));
        QCOMPARE(window->DatabaseComboBox->currentText(), QStringLiteral("mysql"));
        // The same kind of statement is logged now, because its session has become the active one
        // again.
        QVERIFY(first->session()->exec("SELECT 43").has_value());
        window->flushMonitorPanes();
        QVERIFY(window->monitorPanes.at(0)->text().contains("SELECT 43"));
    }

    void switchWithoutACacheFolder()
    {
        // A file where the cache folder should be: no cache, but the switch still happens.
        QFile blocker(qEnvironmentVariable("HALVORA_HOME") + QStringLiteral("/session"));
        // An empty file is enough: no folder can be made under a name that a file holds. It has to
        // exist before the first session is connected.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SessionSlot *first = connectSlot(1);
        SessionSlot *second = connectSlot(2, "halvora_t_sessions");
        QVERIFY(first && second);
        window->Session_PageControl->setCurrentIndex(0);
        QCOMPARE(window->ActiveSession.data(), first);
        QCOMPARE(window->Monitor_Panel->currentWidget(), window->monitorPanes.at(0));
        QCOMPARE(window->DatabaseComboBox->currentText(), QStringLiteral("mysql"));
        // Switches back as well, so both directions are covered: leaving each session once with
        // nowhere to cache it.
        window->Session_PageControl->setCurrentIndex(1);
        QCOMPARE(window->ActiveSession.data(), second);
    }

    void monitorMasksPasswords()
    {
        SessionSlot *slot = connectSlot(1);
        QVERIFY(slot);
        // Removes a user left by a run that stopped before the last line of this test. The result
        // is not checked, since the user normally does not exist.
        slot->session()->exec("DROP USER IF EXISTS 'halvora_t_mask'@'localhost'");
        // The server must get the real password for this to succeed; only the text written to the
        // pane is masked.
        QVERIFY(slot->session()->exec("CREATE USER 'halvora_t_mask'@'localhost' IDENTIFIED BY 'Sekr3t!'").has_value());
        window->flushMonitorPanes();
        const QString pane = window->monitorPanes.at(0)->text();
        QVERIFY(pane.contains("IDENTIFIED BY '****'"));
        QVERIFY(!pane.contains("Sekr3t!"));
        slot->session()->exec("DROP USER 'halvora_t_mask'@'localhost'");
    }

    void disconnectClosesItsWindowsAndRemovesItsOwnTab()
    {
        SessionSlot *first = connectSlot(1);
        QVERIFY(first);
        // QPointer turns null when the window is destroyed, which lets the checks below ask
        // whether a window is still there. Both of these are opened while the first session is
        // active and so belong to it.
        QPointer<BoundChild> sqlOfFirst = openChild("FSQL");
        QPointer<BoundChild> scriptOfFirst = openChild("FScript");
        SessionSlot *second = connectSlot(2);
        QVERIFY(second);
        QPointer<BoundChild> sqlOfSecond = openChild("FSQL_1");

        // No keeps everything.
        window->Session_PageControl->setCurrentIndex(0);
        Dialogs::queueAnswers({Dialogs::Answer::No});
        window->Disconnect_BtnClick();
        QVERIFY(first->connected());
        // The question starts with the login of the session concerned and ends with message 5.
        QVERIFY(Dialogs::shownTexts().last().startsWith(server.user + QLatin1Char('@') + server.host));
        QVERIFY(Dialogs::shownTexts().last().endsWith(window->message(5)));

        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        window->Disconnect_BtnClick();
        // A closed window may be destroyed only when control returns to the event loop, so the
        // loop runs once before the pointers are checked.
        QTest::qWait(10);
        QVERIFY(!first->inUse());
        QCOMPARE(window->Session_PageControl->count(), 1);
        QCOMPARE(window->Session_PageControl->tabData(0).toString(), QStringLiteral("_OraSession2"));
        QCOMPARE(window->ActiveSession.data(), second);
        QVERIFY(sqlOfFirst.isNull());
        // The script window outlives its session. Its reference is cleared, so it does not keep
        // pointing to a slot that a later login can take.
        QVERIFY(!scriptOfFirst.isNull());
        QVERIFY(scriptOfFirst->SessionTab.isNull());
        QVERIFY(!sqlOfSecond.isNull());

        // Disconnecting a session that is not the active one removes its own tab only.
        SessionSlot *third = connectSlot(1);
        QVERIFY(third);
        QCOMPARE(window->ActiveSession.data(), third);
        // Called directly, so no question is asked. The session to go owns the first tab and the
        // active one the second; removing the current tab instead would leave the wrong one.
        DM->disconnectSlot(second);
        QCOMPARE(window->Session_PageControl->count(), 1);
        QCOMPARE(window->Session_PageControl->tabData(0).toString(), QStringLiteral("_OraSession1"));
        QCOMPARE(window->ActiveSession.data(), third);
        // If the window is still there, the comma expression runs the event loop for a moment and
        // looks again.
        QVERIFY(sqlOfSecond.isNull() || (QTest::qWait(10), sqlOfSecond.isNull()));
        // The browser still shows the active session.
        QCOMPARE(window->DatabaseComboBox->currentText(), QStringLiteral("mysql"));
        QVERIFY(window->AllObject_Tree->topLevelItemCount() > 0);
        QCOMPARE(window->Object_Tree->topLevelItemCount(), 1);
    }

    // A SessionRef stands for one connection and not for the slot: once that connection ends it
    // stays dead, even when the same slot connects again, and session() then gives null. Holders
    // can thus never reach a stranger's session through an old reference.
    void aReusedSlotIsNotTheOldSession()
    {
        SessionSlot *slot = connectSlot(1);
        QVERIFY(slot);
        const SessionRef ref(slot);
        QVERIFY(ref.alive());
        DM->disconnectSlot(slot);
        QVERIFY(!ref.alive());
        QVERIFY(connectSlot(1));
        QVERIFY(!ref.alive());  // the same slot, another connection
        QVERIFY(!ref.session());
    }

    // A slot taken again by a new login: its monitor pane shows the new session only.
    void aReusedSlotStartsAnEmptyMonitor()
    {
        SessionSlot *slot = connectSlot(1);
        QVERIFY(slot);
        QVERIFY(slot->session()->exec("SELECT 'from the first login'"));
        window->flushMonitorPanes();
        QVERIFY(window->monitorPanes.at(0)->text().contains("from the first login"));
        DM->disconnectSlot(slot);
        QVERIFY(connectSlot(1));
        window->flushMonitorPanes();
        const QString pane = window->monitorPanes.at(0)->text();
        // Prints the whole pane on failure, so the leftover text can be seen.
        QVERIFY2(!pane.contains("from the first login"), qPrintable(pane));
        // Shows that the pane follows the new login and is not merely empty.
        QVERIFY(pane.contains("SELECT VERSION()"));
    }

    // Ctrl+N without a session: New SQL Window's message, once, and no window.
    void ctrlNWithoutASession()
    {
        // Enabled states are updated when the program falls idle, hence the retry. A disabled
        // action does not fire on its shortcut, yet the key still has to bring up the message.
        QTRY_VERIFY(!window->action("New_Btn")->isEnabled());
        QTest::keyClick(test::focusedOr(window), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(0)});
        QVERIFY(window->childWindows().isEmpty());
    }

    void commitAndRollback()
    {
        SessionSlot *slot = connectSlot(1, "halvora_t_sessions", false);
        QVERIFY(slot);
        Session other;
        QVERIFY(other.connect(test::connectParams(server, "halvora_t_sessions")));
        // Counts through the second connection, which sees committed rows only; -1 stands for a
        // failed query.
        const auto count = [&other] {
            auto r = other.open("SELECT COUNT(*) FROM t");
            return r ? r->text(0, 0).toInt() : -1;
        };
        QVERIFY(slot->session()->exec("INSERT INTO t VALUES (1)").has_value());
        window->RollBack_BtnClick();
        QCOMPARE(Dialogs::shownTexts().last(), window->message(14));
        QCOMPARE(count(), 0);
        // The other connection would show 0 for an uncommitted row too. Asking the session itself
        // proves that the row was undone.
        auto own = slot->session()->open("SELECT COUNT(*) FROM t");
        QCOMPARE(own->text(0, 0), QStringLiteral("0"));

        QVERIFY(slot->session()->exec("INSERT INTO t VALUES (2)").has_value());
        // The row of the second insert exists by now but stays hidden from the other connection
        // until the commit.
        QCOMPARE(count(), 0);
        window->Commit_BtnClick();
        QCOMPARE(Dialogs::shownTexts().last(), window->message(12));
        QCOMPARE(count(), 1);
        // Only COMMIT and ROLLBACK were sent for the two commands.
        window->flushMonitorPanes();
        const QString pane = window->monitorPanes.at(0)->text();
        QVERIFY(pane.contains("COMMIT"));
        QVERIFY(pane.contains("ROLLBACK"));
        // With auto-commit off the server opens a transaction by itself at the first statement, so
        // a BEGIN is not needed.
        QVERIFY(!pane.contains("BEGIN"));
        // Empties t and commits, since later tests count its rows from zero.
        QVERIFY(slot->session()->exec("DELETE FROM t").has_value());
        window->Commit_BtnClick();
    }

    void commandsWithoutASession()
    {
        window->Commit_BtnClick();
        window->RollBack_BtnClick();
        window->Disconnect_BtnClick();
        // Commit and rollback each show message 13, while a disconnect without a session says
        // nothing.
        QCOMPARE(Dialogs::shownTexts(), QStringList({window->message(13), window->message(13)}));
    }

    void currentDatabase()
    {
        SessionSlot *slot = connectSlot(1);
        QVERIFY(slot);
        QComboBox *list = window->DatabaseComboBox;
        list->setCurrentIndex(list->findText("halvora_t_back`quote"));
        // The change handler is called by hand here; databaseChosenInTheList goes through the
        // keyboard instead.
        window->DatabaseComboBoxChange();
        QCOMPARE(window->sessionTabHint(), QStringLiteral("halvora_t_back`quote"));
        // Asks the server, because the tab's hint alone would not show that the USE got through
        // with the backquote in the name.
        auto db = slot->session()->open("SELECT DATABASE()");
        QCOMPARE(db->text(0, 0), QStringLiteral("halvora_t_back`quote"));

        // A database that is gone: the USE fails, the error shows, the list goes back.
        list->addItem("halvora_t_missing");
        // The added entry exists in the list only, so choosing it makes the server refuse the USE.
        list->setCurrentIndex(list->findText("halvora_t_missing"));
        window->DatabaseComboBoxChange();
        QCOMPARE(list->currentText(), QStringLiteral("halvora_t_back`quote"));
        QCOMPARE(window->sessionTabHint(), QStringLiteral("halvora_t_back`quote"));
        QVERIFY(Dialogs::shownTexts().last().contains("halvora_t_missing"));
    }

    void keepAliveOnALostConnection()
    {
        SessionSlot *first = connectSlot(1);
        SessionSlot *second = connectSlot(2);
        QVERIFY(first && second);
        // The server's own number for the connection, which KILL takes. The client side learns
        // nothing of the kill until it next uses the connection.
        const unsigned long id = first->session()->connectionId();
        QVERIFY(second->session()->exec(QStringLiteral("KILL %1").arg(id)).has_value());
        // Long idle: the next tick pings, finds the connection gone, says so once and frees
        // the slot; the program and the other session go on.
        DM->setLastActivity(1, QDateTime::currentDateTimeUtc().addSecs(-100));
        // Only the first session is made to look idle for 100 seconds. The second counts as just
        // used, so this tick leaves it alone.
        DM->setLastActivity(2, QDateTime::currentDateTimeUtc());
        Dialogs::clearShown();
        DM->Timer1Timer();
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY(!first->inUse());
        QCOMPARE(window->Session_PageControl->count(), 1);
        QVERIFY(second->connected());
        // The slot is free now, so a second tick has nothing to report and the count of messages
        // stays at one.
        DM->Timer1Timer();
        QCOMPARE(Dialogs::shownTexts().size(), 1);

        // A recent statement means no ping.
        DM->setLastActivity(2, QDateTime::currentDateTimeUtc().addSecs(-10));
        const QDateTime before = DM->lastActivity(2);
        DM->Timer1Timer();
        // Ten seconds of idleness are too few for a ping, where the 100 above were enough. An
        // unchanged time of last activity shows that nothing was sent.
        QCOMPARE(DM->lastActivity(2), before);
    }

    void sessionMenuOrderAndRightClick()
    {
        SessionSlot *slot = connectSlot(1, "halvora_t_sessions");
        QVERIFY(slot);
        auto *menu = window->findChild<QMenu *>("Session_PopupMenu");
        QVERIFY(menu);
        QStringList order;
        // Separators have no name to compare, so they are written as "-" and the grouping is
        // checked along with the order.
        for (QAction *a : menu->actions())
            order << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QCOMPARE(order, (QStringList{"HostProperty_Btn", "-", "Commit_Btn", "RollBack_Btn", "-", "Disconnect_Btn"}));

        QTabBar *bar = window->Session_PageControl;
        QAction *commit = window->action("Commit_Btn");
        QTRY_VERIFY(commit->isEnabled());  // the commands follow the new session
        test::click(bar, Qt::RightButton, bar->tabRect(0).center());
        QTRY_VERIFY(menu->isVisible());
        // "&Commit" chosen in it commits the active session's work.
        QVERIFY(slot->session()->exec("INSERT INTO t VALUES (7)").has_value());
        // Clicks the entry at its place in the open menu, as a user would, instead of triggering
        // the action.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(commit).center());
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(Dialogs::shownTexts().last(), window->message(12));
        QCOMPARE(rowsSeenByAnotherConnection(), 1);
        // Sent through the session and not by a command, so that t is empty again for the next
        // test. The delete needs its own commit because auto-commit is off.
        QVERIFY(slot->session()->exec("DELETE FROM t").has_value());
        QVERIFY(slot->session()->commit());
    }

    // A commit shows message 12 and leaves 1 row for others to see; a rollback shows message 14
    // and leaves 0.
    void commitAndRollbackThroughTheirActions_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("rowsSeen");
        QTest::newRow("Commit") << "Commit_Btn" << 12 << 1;
        QTest::newRow("Rollback") << "RollBack_Btn" << 14 << 0;
    }

    void commitAndRollbackThroughTheirActions()
    {
        QFETCH(QString, command);
        QFETCH(int, message);
        QFETCH(int, rowsSeen);
        SessionSlot *slot = connectSlot(1, "halvora_t_sessions", false);
        QVERIFY(slot);
        QVERIFY(slot->session()->exec("INSERT INTO t VALUES (3)").has_value());
        // Triggering a disabled action does nothing, so the test waits until the commands have
        // followed the new session.
        QTRY_VERIFY(window->action(command)->isEnabled());
        window->action(command)->trigger();
        QCOMPARE(Dialogs::shownTexts().last(), window->message(message));
        QCOMPARE(rowsSeenByAnotherConnection(), rowsSeen);
        // After the rollback row there is nothing to delete; the statement succeeds all the same.
        QVERIFY(slot->session()->exec("DELETE FROM t").has_value());
        QVERIFY(slot->session()->commit());
    }

    void disconnectThroughTheMenuAndItsAction()
    {
        SessionSlot *slot = connectSlot(1);
        QVERIFY(slot);
        auto *menu = window->findChild<QMenu *>("Session_PopupMenu");
        QTabBar *bar = window->Session_PageControl;
        QTRY_VERIFY(window->action("Disconnect_Btn")->isEnabled());
        test::click(bar, Qt::RightButton, bar->tabRect(0).center());
        QTRY_VERIFY(menu->isVisible());
        // The click runs the whole command, question included, so the answer has to be waiting
        // beforehand.
        Dialogs::queueAnswers({Dialogs::Answer::No});
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(window->action("Disconnect_Btn")).center());
        QTRY_VERIFY(!menu->isVisible());
        QVERIFY(slot->connected());
        QVERIFY(Dialogs::shownTexts().last().endsWith(window->message(5)));

        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        window->action("Disconnect_Btn")->trigger();
        QVERIFY(!slot->inUse());
        QCOMPARE(bar->count(), 0);
        // With the last session gone, its databases leave the list too.
        QCOMPARE(window->DatabaseComboBox->count(), 0);
        QTRY_VERIFY(window->childWindows().isEmpty());
    }

    void databaseChosenInTheList()
    {
        SessionSlot *slot = connectSlot(1);
        QVERIFY(slot);
        QComboBox *list = window->DatabaseComboBox;
        QVERIFY(list->isVisible());
        const int from = list->currentIndex();
        // There must be an entry after the current one, or the Down key could not change anything.
        QVERIFY(from >= 0 && from + 1 < list->count());
        list->setFocus();
        // A key press counts as the user's choice and emits the combo box's activated signal,
        // which setCurrentIndex does not.
        QTest::keyClick(list, Qt::Key_Down);  // the user picks the next database
        const QString chosen = list->itemText(from + 1);
        QCOMPARE(list->currentText(), chosen);
        QCOMPARE(window->sessionTabHint(), chosen);
        auto db = slot->session()->open("SELECT DATABASE()");
        QVERIFY(db);
        QCOMPARE(db->text(0, 0), chosen);
        QTreeWidgetItem *root = window->Object_Tree->topLevelItem(0);
        // The object tree shows just the current database under its root, so the old one must be
        // gone.
        QVERIFY(root && root->childCount() == 1);
        QCOMPARE(root->child(0)->text(0), chosen);
    }

    void identQuoteKeptAcrossASwitch()
    {
        SessionSlot *first = connectSlot(1);
        SessionSlot *second = connectSlot(2);
        QVERIFY(first && second);
        QTabBar *bar = window->Session_PageControl;
        // The quote is the last connected server's, whichever session is active.
        window->IdentQuote.clear();  // as a 3.22 server connected last leaves it
        test::click(bar, Qt::LeftButton, bar->tabRect(0).center());
        QCOMPARE(window->ActiveSession.data(), first);
        // Switching to the first session must leave the quote empty. Had the switch set it from
        // the session, a backquote would be back here.
        QCOMPARE(window->IdentQuote, QString());
        window->IdentQuote = QStringLiteral("`");
        test::click(bar, Qt::LeftButton, bar->tabRect(1).center());
        QCOMPARE(window->ActiveSession.data(), second);
        QCOMPARE(window->IdentQuote, QStringLiteral("`"));
    }

    void waitCursorWhileAStatementRuns()
    {
        SessionSlot *slot = connectSlot(1);
        QVERIFY(slot);
        QVERIFY(!QGuiApplication::overrideCursor());
        auto *sql = qobject_cast<TFSQL *>(window->activeChild());
        QVERIFY(sql);
        sql->SQL_RichEdit->setText(QStringLiteral("SELECT 1"));
        // The session's statement hook hears the statement while it is under way (and still
        // logs it).
        QList<int> shapes;
        // A session holds one statement hook, so setting another replaces the program's logging.
        // This lambda does the logging in the meantime, under the first slot's monitor name.
        const auto log = [](const QString &text) { DM->LogMonitorEvent(text, QStringLiteral("Monitor1")); };
        slot->session()->setStatementHook([&shapes, log](const QString &text) {
            const QCursor *c = QGuiApplication::overrideCursor();
            // Records -1 when no override cursor is set, so a statement sent without the wait
            // cursor makes the comparison below fail.
            shapes << (c ? int(c->shape()) : -1);
            log(text);
        });
        QTRY_VERIFY(window->action("Excute_Btn")->isEnabled());
        window->action("Excute_Btn")->trigger();
        // The recording hook holds a reference to the local list, so it is replaced before the
        // list goes out of scope; statements sent during the cleanup would otherwise write to a
        // dead object.
        slot->session()->setStatementHook(log);
        // Needed before the next check: two empty lists are equal, so without a recorded statement
        // that one would pass for nothing.
        QVERIFY(!shapes.isEmpty());
        QCOMPARE(shapes, QList<int>(shapes.size(), int(Qt::WaitCursor)));
        QVERIFY(!QGuiApplication::overrideCursor());  // and it is gone afterwards
    }
};

QTEST_MAIN(TestSessions)
#include "tst_sessions.moc"
