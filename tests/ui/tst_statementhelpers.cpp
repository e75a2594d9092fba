// The main window's statement helpers against the test server: what they run, what they
// return, the text of the error window when they fail; the error window itself, the Flush
// commands and the busy window.

#include "app/UDM.h"
#include "app/UError.h"
#include "app/UIngShow.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/LanguageSource.h"
#include "platform/Localizer.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace halvora;

namespace {

// The scratch database that initTestCase creates and cleanupTestCase drops. The SQL literals spell
// the name out instead of using this constant, so a rename has to reach them as well.
constexpr char kDb[] = "halvora_t_helpers";

// Selects the main window helper that call() runs and the error layout that errorText() expects.
// Used as a data column, it lets one test body cover all four helpers.
enum class Helper { Exec, Open, ExecAndFlush, OpenQuery };

// An empty user keeps the account that test::connectParams supplied, and then the password
// argument is ignored too. The database is kDb in either case.
ConnectParams paramsFor(const test::ServerInfo &info, const QString &user = {}, const QString &password = {})
{
    ConnectParams p = test::connectParams(info, QString::fromLatin1(kDb));
    if (!user.isEmpty()) {
        p.user = user;
        p.password = password;
    }
    return p;
}

// Calls one helper the way a tool window does; true when it reports success.
bool call(Helper helper, const QString &sql)
{
    // The two helpers that hand back a result are reduced to whether there is one; the rows are
    // not looked at. The return after the switch is reached only by a value outside the enum.
    switch (helper) {
    case Helper::Exec: return Fmain->ExecSQLText(nullptr, sql);
    case Helper::Open: return Fmain->OpenSQLText(nullptr, sql).has_value();
    case Helper::ExecAndFlush: return Fmain->ExecQueryAndFlush(nullptr, sql);
    case Helper::OpenQuery: return Fmain->OpenQuery(nullptr, sql).has_value();
    }
    return false;
}

// The separator between error and statement, 65 characters long. Tests compare whole error texts
// or their endings with it, so the length has to match exactly.
QString hyphens() { return QString(65, QLatin1Char('-')); }

// The error window's text for a failure of `helper` with this error text.
QString errorText(Helper helper, const QString &error, const QString &sql)
{
    const QString head = Fmain->message(7) + error + QLatin1Char('\n') + hyphens();
    // The layouts differ only after the hyphens. For "SELECT 1", Exec and Open add a line break
    // and the statement, ExecAndFlush adds one more line break at the end, and OpenQuery leaves
    // the statement out altogether.
    switch (helper) {
    case Helper::Exec:
    case Helper::Open: return head + QLatin1Char('\n') + sql;
    case Helper::ExecAndFlush: return head + QLatin1Char('\n') + sql + QLatin1Char('\n');
    case Helper::OpenQuery: break;
    }
    return head;
}

} // namespace

// Lets QVariant carry the enum, which addColumn<Helper> and QFETCH need. The macro specializes a
// Qt template, so it has to stand outside the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(Helper)

class TestStatementHelpers : public test::UiTestCase {
    Q_OBJECT

    QStringList sent;  // the statements the session sent, in order

    // Connects slot n and starts recording its statements. Gives null when the connection fails,
    // which callers catch by wrapping the call in QVERIFY.
    SessionSlot *connect(int n, const QString &user = {}, const QString &password = {})
    {
        SessionSlot *slot = harness.connect(n, paramsFor(server, user, password), true);
        if (!slot)
            return nullptr;
        // Watch what the session sends; the monitor pane goes on getting it.
        const QString monitor = QStringLiteral("Monitor%1").arg(n);
        // The hook outlives this call, so the monitor name is captured by value; for slot 1 it is
        // "Monitor1". It also holds `this`, since every statement lands in the shared `sent` list.
        slot->session()->setStatementHook([this, monitor](const QString &sql) {
            sent << sql;
            DM->LogMonitorEvent(sql, monitor);
        });
        // Both records start empty from here, so a test can compare them exactly with what it
        // causes itself, without anything left from connecting.
        sent.clear();
        Dialogs::clearShown();
        return slot;
    }

    // The error text the server gives for a statement, from a connection of its own.
    QString serverError(const QString &sql)
    {
        // This session has no hook, so the repeated statement does not show up in `sent`. The
        // statement really runs a second time, so pass only ones that fail: a valid INSERT would
        // add another row. When the connection fails, the placeholder text makes the caller's
        // comparison fail instead of matching by accident.
        Session admin;
        if (!admin.connect(paramsFor(server)))
            return QStringLiteral("(no admin connection)");
        SqlError err;
        admin.exec(sql, &err);
        return err.text;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.valid(), "no test server");
        QApplication::setApplicationDisplayName(QStringLiteral("Halvora for MySQL"));
        test::MainWindowHarness::setUpOnce();
        // The database may not exist yet, and a connection that names a missing one is refused, so
        // this one names none.
        ConnectParams noDatabase = paramsFor(server);
        noDatabase.database.clear();
        Session admin;
        QVERIFY(admin.connect(noDatabase));
        // The drops come first because CREATE fails on leftovers of an interrupted run. The
        // account is made for both hosts because MySQL tries the most specific host first, and an
        // anonymous local account would otherwise win over '%'. Its grants cover one database
        // only, so it lacks the global RELOAD privilege, which failedFlushStillReturnsTrue depends
        // on.
        for (const char *sql : {"DROP DATABASE IF EXISTS halvora_t_helpers", "CREATE DATABASE halvora_t_helpers",
                                "CREATE TABLE halvora_t_helpers.t (a INT)",
                                "DROP USER IF EXISTS 'halvora_noreload'@'%', 'halvora_noreload'@'localhost'",
                                "CREATE USER 'halvora_noreload'@'%' IDENTIFIED BY 'pw1'",
                                "CREATE USER 'halvora_noreload'@'localhost' IDENTIFIED BY 'pw1'",
                                "GRANT ALL ON halvora_t_helpers.* TO 'halvora_noreload'@'%'",
                                "GRANT ALL ON halvora_t_helpers.* TO 'halvora_noreload'@'localhost'"})
            QVERIFY2(admin.exec(QString::fromLatin1(sql)).has_value(), sql);
    }

    void cleanupTestCase()
    {
        Session admin;
        if (admin.connect(paramsFor(server))) {
            admin.exec(QStringLiteral("DROP USER IF EXISTS 'halvora_noreload'@'%', 'halvora_noreload'@'localhost'"));
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS halvora_t_helpers"));
        }
    }

    void init()
    {
        // QTest calls init before each data row as well as each plain test, while the test object
        // and its list live through the whole run. Tests that never call connect() rely on this
        // clearing.
        sent.clear();
        QVERIFY(startWindow());
    }

    void cleanup() { stopWindow(); }

    // --- the helpers on a connected session ---------------------------------------------

    void helpers_data()
    {
        QTest::addColumn<Helper>("helper");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("succeeds");
        // Both failing statements are well formed and refer to a missing table, so they change
        // nothing and give the same error when serverError() runs them again.
        const QString bad = QStringLiteral("SELECT * FROM no_such_table");
        const QString badInsert = QStringLiteral("INSERT INTO no_such_table VALUES (1)");
        QTest::newRow("exec") << Helper::Exec << QStringLiteral("INSERT INTO t VALUES (1)") << true;
        QTest::newRow("exec fails") << Helper::Exec << badInsert << false;
        QTest::newRow("open") << Helper::Open << QStringLiteral("SELECT 1") << true;
        QTest::newRow("open fails") << Helper::Open << bad << false;
        QTest::newRow("exec and flush") << Helper::ExecAndFlush << QStringLiteral("INSERT INTO t VALUES (2)") << true;
        QTest::newRow("exec and flush fails") << Helper::ExecAndFlush << badInsert << false;
        // The line break inside the statement has to reach the error window unchanged.
        QTest::newRow("exec and flush, two lines fail")
            << Helper::ExecAndFlush << QStringLiteral("INSERT INTO no_such_table\nVALUES (1)") << false;
        QTest::newRow("open query") << Helper::OpenQuery << QStringLiteral("SHOW TABLE STATUS") << true;
        QTest::newRow("open query fails") << Helper::OpenQuery << bad << false;
    }

    void helpers()
    {
        QFETCH(Helper, helper);
        QFETCH(QString, sql);
        QFETCH(bool, succeeds);
        QVERIFY(connect(1));

        QCOMPARE(call(helper, sql), succeeds);
        // No error window may remain after the helper returns, whether it succeeded or failed.
        QCOMPARE(FError, nullptr);
        // In the "exec and flush" row two statements are expected, the INSERT and then FLUSH
        // Privileges, with one dialog made of message 27 and the flush. In "exec and flush fails"
        // only the INSERT is sent and only its error is shown.
        const bool flushes = helper == Helper::ExecAndFlush && succeeds;
        // The flush runs only after the statement, and only when it succeeded.
        QCOMPARE(sent, flushes ? QStringList({sql, QStringLiteral("FLUSH Privileges")}) : QStringList({sql}));
        if (succeeds) {
            QCOMPARE(Dialogs::shownTexts(),
                     flushes ? QStringList({window->message(27) + QStringLiteral(" FLUSH Privileges")}) : QStringList());
        } else {
            const QString error = serverError(sql);
            // An empty server error would let a helper that loses the error text pass the
            // comparison below.
            QVERIFY(!error.isEmpty());
            QCOMPARE(Dialogs::shownTexts(), QStringList({errorText(helper, error, sql)}));
        }
    }

    void withoutConnectedSession_data()
    {
        QTest::addColumn<Helper>("helper");
        QTest::newRow("exec") << Helper::Exec;
        QTest::newRow("open") << Helper::Open;
        QTest::newRow("exec and flush") << Helper::ExecAndFlush;
        QTest::newRow("open query") << Helper::OpenQuery;
    }

    void withoutConnectedSession()
    {
        QFETCH(Helper, helper);
        const QString sql = QStringLiteral("SELECT 1");
        // No session was connected in this test, so message 13 stands where the server's error
        // would be. The layout around it still depends on the helper.
        QCOMPARE(call(helper, sql), false);
        QCOMPARE(Dialogs::shownTexts(), QStringList({errorText(helper, window->message(13), sql)}));
        QCOMPARE(FError, nullptr);
    }

    void lostConnectionFailsAndStaysFailed()
    {
        SessionSlot *slot = connect(1);
        QVERIFY(slot);
        Session admin;
        QVERIFY(admin.connect(paramsFor(server)));
        // The connection is ended from a second one, so the window's session learns of it only
        // when it next sends something.
        QVERIFY(admin.exec(QStringLiteral("KILL %1").arg(slot->session()->connectionId())).has_value());

        QVERIFY(!window->ExecSQLText(nullptr, QStringLiteral("SELECT 1")));
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        // Only the start and the end are compared, because the client library has more than one
        // wording for a lost connection.
        QVERIFY(Dialogs::shownTexts().at(0).startsWith(window->message(7)));
        QVERIFY(Dialogs::shownTexts().at(0).endsWith(hyphens() + QStringLiteral("\nSELECT 1")));
        // The session knows it is gone: the next call sends nothing.
        Dialogs::clearShown();
        sent.clear();
        QVERIFY(!window->OpenSQLText(nullptr, QStringLiteral("SELECT 2")));
        QVERIFY(sent.isEmpty());
        // From now on the report is the same as when no session was ever connected: message 13
        // instead of a client error.
        QCOMPARE(Dialogs::shownTexts(), QStringList({errorText(Helper::Open, window->message(13), QStringLiteral("SELECT 2"))}));
    }

    void multiLineStatementIsOneText()
    {
        QVERIFY(connect(1));
        const QString create = QStringLiteral("CREATE TABLE m (\n  a INT,\n  b INT\n)");
        QVERIFY(window->ExecSQLText(nullptr, create));
        const QString select = QStringLiteral("SELECT COUNT(*)\nFROM information_schema.COLUMNS\n"
                                              "WHERE TABLE_SCHEMA = 'halvora_t_helpers' AND TABLE_NAME = 'm'");
        const auto columns = window->OpenSQLText(nullptr, select);
        QVERIFY(columns);
        // The two columns a and b of the new table; this shows that the whole CREATE ran, not just
        // its first line.
        QCOMPARE(columns->text(0, 0), QStringLiteral("2"));
        // Each statement is one entry despite its line breaks; splitting by line would give seven.
        // The comparison comes before the DROP, which would add a third entry.
        QCOMPARE(sent, QStringList({create, select}));
        QVERIFY(window->ExecSQLText(nullptr, QStringLiteral("DROP TABLE m")));
        QVERIFY(Dialogs::shownTexts().isEmpty());
    }

    void eachCallKeepsItsOwnResult()
    {
        QVERIFY(connect(1));
        const auto first = window->OpenSQLText(nullptr, QStringLiteral("SELECT 1 AS a, 'one' AS b"));
        const auto second = window->OpenSQLText(nullptr, QStringLiteral("SELECT 'x' AS c UNION SELECT 'y'"));
        const auto third = window->OpenQuery(nullptr, QStringLiteral("SELECT 42"));
        // All three results are held at once and read only after the last call. If the helpers
        // shared one result, `first` would now have a single column holding 42.
        QVERIFY(first && second && third);
        QCOMPARE(first->columnCount(), 2);
        QCOMPARE(first->rowCount(), 1);
        QCOMPARE(first->text(0, 1), QStringLiteral("one"));
        QCOMPARE(second->rowCount(), 2);
        QCOMPARE(second->text(1, 0), QStringLiteral("y"));
        QCOMPARE(third->text(0, 0), QStringLiteral("42"));
    }

    void failedFlushStillReturnsTrue()
    {
        // A user who may write the table but not reload the server.
        QVERIFY(connect(2, QStringLiteral("halvora_noreload"), QStringLiteral("pw1")));
        const QString insert = QStringLiteral("INSERT INTO t VALUES (3)");
        // The return value speaks for the statement alone. A refused flush is visible only in its
        // own error window.
        QVERIFY(window->ExecQueryAndFlush(nullptr, insert));
        QCOMPARE(sent, QStringList({insert, QStringLiteral("FLUSH Privileges")}));
        // The flush's own error window, and no message 27.
        const QStringList shown = Dialogs::shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.at(0).startsWith(window->message(7)));
        // The text ends right after the statement, with no final line break, so the flush's
        // failure has the layout of Helper::Exec and not that of ExecAndFlush.
        QVERIFY(shown.at(0).endsWith(hyphens() + QStringLiteral("\nFLUSH Privileges")));
        QVERIFY(shown.at(0).contains(QLatin1String("RELOAD")));
    }

    // --- the Flush submenu --------------------------------------------------------------

    void flushCommands_data()
    {
        // The command is the action's object name, and the keyword is what must follow "FLUSH " in
        // the statement, for example HostFlush_Btn and "FLUSH Hosts".
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("keyword");
        QTest::newRow("hosts") << "HostFlush_Btn" << "Hosts";
        QTest::newRow("logs") << "LogsFlush_Btn" << "Logs";
        QTest::newRow("privileges") << "PrivilegesFlush_Btn" << "Privileges";
        QTest::newRow("tables") << "TablesFlush_Btn" << "Tables";
        QTest::newRow("tables with read lock") << "TablesWithReadlockFlush_Btn" << "Tables with read lock";
        QTest::newRow("status") << "statusflush_Btn" << "Status";
    }

    void flushCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, keyword);
        QVERIFY(connect(1));
        // The keyword does not follow the caption the language file gives the item.
        window->LangSource->setActive(1);
        QAction *item = window->action(command);
        QVERIFY(item);
        // Triggering a disabled QAction does nothing, so without this wait the statement might
        // never be sent.
        QTRY_VERIFY(item->isEnabled());  // the enabling pass follows the connect
        item->trigger();
        QCOMPARE(sent, QStringList({QStringLiteral("FLUSH ") + keyword}));
        QCOMPARE(Dialogs::shownTexts(), QStringList({window->message(27) + QStringLiteral(" FLUSH ") + keyword}));
    }

    void flushWithoutSessionShowsOnlyTheError()
    {
        // Without a session the command is disabled; its handler still reports, never crashes.
        QVERIFY(!window->action(QStringLiteral("TablesFlush_Btn"))->isEnabled());
        // The handler is called directly because a disabled action would swallow the trigger. It
        // builds the statement from its argument, so "Tables" gives FLUSH Tables in spite of the
        // handler's name.
        window->HostFlush_BtnClick(QStringLiteral("Tables"));
        QCOMPARE(Dialogs::shownTexts(),
                 QStringList({errorText(Helper::Exec, window->message(13), QStringLiteral("FLUSH Tables"))}));
    }

    // --- the error window ---------------------------------------------------------------

    void errorWindowShownModallyAndTranslated()
    {
        window->LangSource->setActive(1);  // Korean
        // With scripting off the real window opens and showErrorWindow blocks until it is closed.
        // Both timers therefore have to be set before that call.
        Dialogs::setScripted(false);
        // Filled in by the timer and checked afterwards, since a failing QVERIFY inside the lambda
        // would leave only the lambda. If no window was there, `found` stays false and the test
        // fails.
        struct Seen { bool found = false, modal = false; QString title, text; QSize size; } seen;
        // Fires once the modal window's event loop is running, when FError points to it. Clicking
        // Stop Query then lets showErrorWindow return.
        QTimer::singleShot(0, this, [&seen] {
            if (TFError *e = FError) {
                seen.found = e->isVisible();
                seen.modal = e->isModal();
                seen.title = e->windowTitle();
                seen.text = e->Error_Memo->toPlainText();
                seen.size = e->size();
                QTest::mouseClick(e->StopQueryBtn, Qt::LeftButton);
            }
        });
        // Never hang the run: whatever is still open after a while is closed.
        QTimer::singleShot(5000, this, [] { if (FError) FError->reject(); });
        window->showErrorWindow({QStringLiteral("first"), QStringLiteral("second\nthird")});
        // Restored before the checks, because a failing check leaves the function at once and
        // later tests would open real windows.
        Dialogs::setScripted(true);
        QVERIFY(seen.found);
        QVERIFY(seen.modal);
        QCOMPARE(seen.title, QStringLiteral("오류 메시지"));
        QCOMPARE(seen.text, QStringLiteral("first\nsecond\nthird"));
        QCOMPARE(seen.size, QSize(415, 320));
        QCOMPARE(FError, nullptr);
    }

    void errorWindowControls()
    {
        TFError e(window);
        QCOMPARE(e.objectName(), QStringLiteral("FError"));
        QCOMPARE(e.windowTitle(), QStringLiteral("Error message"));
        QVERIFY(e.Error_Memo->isReadOnly());
        // Tab skips the memo and moves between the buttons; the mouse may still give it focus.
        QVERIFY(!(e.Error_Memo->focusPolicy() & Qt::TabFocus));
        QCOMPARE(e.Error_Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(e.Clipboard_Btn->text(), QStringLiteral("&Copy Clipboard"));
        QCOMPARE(e.StopQueryBtn->text(), QStringLiteral("&Stop Query"));
        // The language files name the same objects.
        for (int language : {0, 1}) {
            window->LangSource->setActive(language);
            localize(&e, *window->LangSource, QStringLiteral("FError"));
            const LanguageFile &file = window->LangSource->file();
            QCOMPARE(e.windowTitle(), file.value(QStringLiteral("FError"), QStringLiteral("Caption")));
            QCOMPARE(e.Clipboard_Btn->text(), file.value(QStringLiteral("FError"), QStringLiteral("Clipboard_Btn.Caption")));
            QCOMPARE(e.StopQueryBtn->text(), file.value(QStringLiteral("FError"), QStringLiteral("StopQueryBtn.Caption")));
            // A key missing from the file could make both sides of the comparisons above empty and
            // equal.
            QVERIFY(!e.windowTitle().isEmpty());
        }
    }

    void copyClipboardCopiesTheWholeText()
    {
        TFError e(window);
        // The no-break space matters: QPlainTextEdit's plain text turns it into an ordinary space,
        // so a copy taken from the memo would differ. The indentation and the final line break
        // have to survive as well.
        const QString report = window->message(7) + QStringLiteral("Table 'x' doesn't exist\u00a0!\n") + hyphens()
                               + QStringLiteral("\nSELECT *\n  FROM x\n");
        e.setLines({report, QStringLiteral("second error")});
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::mouseClick(e.Clipboard_Btn, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), report + QStringLiteral("\nsecond error"));
        QCOMPARE(e.text(), report + QStringLiteral("\nsecond error"));
        QVERIFY(!e.isVisible());  // copying does not close or show anything
    }

    void closingKeys_data()
    {
        // The expected result is stored as int, the type QDialog::result() returns. Escape must
        // reject, while Stop Query must accept, by mouse or by its mnemonic.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("Esc in the memo") << "esc-memo" << int(QDialog::Rejected);
        QTest::newRow("Esc on a button") << "esc-button" << int(QDialog::Rejected);
        QTest::newRow("Stop Query") << "stop" << int(QDialog::Accepted);
        QTest::newRow("Alt+S") << "alt-s" << int(QDialog::Accepted);
    }

    void closingKeys()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        TFError e(window);
        e.setLines({QStringLiteral("text")});
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
        // open() shows the dialog without blocking, so the test can go on and send it keys; exec()
        // would not return until it closed.
        e.open();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        // The two Escape rows send the key to a child widget, which has to let it through to the
        // dialog. Alt+S, the last branch, comes from the "&S" in the button's caption.
        if (how == QLatin1String("esc-memo"))
            QTest::keyClick(e.Error_Memo, Qt::Key_Escape);
        else if (how == QLatin1String("esc-button"))
            QTest::keyClick(e.Clipboard_Btn, Qt::Key_Escape);
        else if (how == QLatin1String("stop"))
            QTest::mouseClick(e.StopQueryBtn, Qt::LeftButton);
        else
            QTest::keyClick(&e, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!e.isVisible());
        QCOMPARE(e.result(), result);
        QCOMPARE(e.text(), QStringLiteral("text"));
        // Chiefly for the Escape row on the copy button: the key must close the dialog without
        // pressing the button that has it.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    }

    // --- the busy window ----------------------------------------------------------------

    void busyWindow_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("design") << "Data loading..";
        QTest::newRow("Korean, executing") << "쿼리 실행 중..";
        QTest::newRow("Korean, loading") << "데이터 읽는 중..";
        // Long enough to test that the window and its label widen with the text instead of cutting
        // it off.
        QTest::newRow("long") << "Reading the rows of a rather large table, please wait..";
    }

    void busyWindow()
    {
        QFETCH(QString, caption);
        TFIngShow *busy = FIngShow;
        auto *label = busy->findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(label);
        {
            // The busy window is visible for as long as this object lives, so the inner braces
            // decide when it disappears.
            BusyShown shown(caption);
            QVERIFY(busy->isVisible());
            // As a child of the main window, it has a position relative to that window, which the
            // centring checks below rely on.
            QCOMPARE(busy->parentWidget(), window);
            QCOMPARE(label->text(), caption);
            // Only the width may grow with the caption; kWidth and kLabelWidth are lower limits,
            // while the height is fixed.
            QCOMPARE(busy->height(), TFIngShow::kHeight);
            QVERIFY(busy->width() >= TFIngShow::kWidth);
            QVERIFY(label->width() >= TFIngShow::kLabelWidth);
            QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(caption));
            QVERIFY(busy->rect().contains(label->geometry()));
            // Centred: the halves of both widths (and heights), each rounded toward zero.
            QCOMPARE(busy->x(), window->width() / 2 - busy->width() / 2);
            QCOMPARE(busy->y(), window->height() / 2 - busy->height() / 2);
        }
        QVERIFY(!busy->isVisible());
        QCOMPARE(busy->caption(), caption);  // the label keeps its last text
    }

    void busyWindowCaptionFromLanguageFile()
    {
        window->LangSource->setActive(1);
        // Switching the language must change the label of the existing window without showing it.
        // The comparison with the literal that follows rules out both sides being empty.
        QCOMPARE(FIngShow->caption(), window->LangSource->file().value(QStringLiteral("FIngShow"), QStringLiteral("Label1.Caption")));
        QCOMPARE(FIngShow->caption(), QStringLiteral("데이터 읽는 중.."));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file has to be included
// after the class because Q_OBJECT is used in a source file and not in a header.
QTEST_MAIN(TestStatementHelpers)
#include "tst_statementhelpers.moc"
