// Password values never show outside the editor they were typed in: after runs of the
// password forms, successful and failing, and after a failing statement helper, no secret is
// in the run log, the error window, the error list, a tooltip, a title, any text of any
// widget, the program's own log output or any file under the user folder, while the
// statements the server received were the ones written (the passwords work).

#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/USQL.h"
#include "support/GeneralLog.h"
#include "support/UiTestCase.h"
#include "support/WindowSteps.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

namespace {

QStringList g_logged;

void captureLog(QtMsgType, const QMessageLogContext &, const QString &message) { g_logged << message; }

// Every text a widget shows or keeps for a tip, but the SQL editors' own text.
QStringList widgetTexts()
{
    QStringList out;
    for (QWidget *w : QApplication::allWidgets()) {
        out << w->toolTip() << w->windowTitle() << w->statusTip() << w->whatsThis() << w->accessibleName();
        if (auto *l = qobject_cast<QLabel *>(w))
            out << l->text();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            out << e->text();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            out << p->toPlainText();
        else if (auto *t = qobject_cast<QTextEdit *>(w))
            out << t->toPlainText();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            out << b->text();
        else if (auto *s = qobject_cast<QsciScintilla *>(w); s && s->objectName() != QLatin1String("SQL_RichEdit"))
            out << s->text();
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
        }
        if (auto *bar = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < bar->count(); ++i)
                out << bar->tabText(i) << bar->tabToolTip(i);
        }
        if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
            const QAbstractItemModel *m = view->model();
            for (int c = 0; c < m->columnCount(); ++c)
                out << m->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < qMin(m->rowCount(), 50); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    out << m->index(r, c).data().toString() << m->index(r, c).data(Qt::ToolTipRole).toString();
        }
    }
    return out;
}

} // namespace

class TestPasswords : public test::UiTestCase {
    Q_OBJECT

    // Every secret the runs below use starts with this, so one search finds them all.
    static constexpr const char *kMark = "Zq9";

    void runByKey(TFSQL *w, const QString &text)
    {
        w->SQL_RichEdit->setText(text);
        w->SQL_RichEdit->setFocus();
        QTest::qWait(10);  // the program falls idle, as between typing and a key, and enables its commands
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    }

    static void cleanServer(Session &admin)
    {
        for (const char *user : {"'h2pw_a'@'%'", "'h2pw_b'@'%'", "'h2pw_c'@'%'", "'h2=pw'@'%'", "'h2pw_m'@'%'"})
            admin.exec(QStringLiteral("DROP USER IF EXISTS %1").arg(QLatin1String(user)));
        admin.exec("DROP SERVER IF EXISTS h2pw_s");
    }

    // The places where a secret must not be, each with what of it was found.
    QStringList leaks() const
    {
        QStringList found;
        const auto check = [&found](const QString &where, const QStringList &texts) {
            for (const QString &t : texts) {
                if (t.contains(QLatin1String(kMark)))
                    found << where + ": " + t.left(300);
            }
        };
        check("widget", widgetTexts());
        check("shown", Dialogs::shownTexts());
        check("ErrorList", window->ErrorList);
        check("log output", g_logged);
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram());
        Session admin;
        QVERIFY(admin.connect(test::connectParams(server, "mysql")));
        cleanServer(admin);
        QVERIFY(test::enableGeneralLog(server));
        qInstallMessageHandler(captureLog);
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(nullptr);
        Session admin;
        if (admin.connect(test::connectParams(server, "mysql")))
            cleanServer(admin);
    }

    // A monitor line that shows **** in place of a password is not the statement that was
    // sent: Ctrl+Enter on it, and Run and Copy To SQL Window on a selection that holds the
    // mask, refuse it with a message; nothing reaches the server and the password stays.
    void maskedMonitorLineIsNeverRun()
    {
        QVERIFY(startWindow("mysql", true));
        const auto stop = qScopeGuard([this] { stopWindow(); });
        window->options.ShowSQLHistory = true;
        TFSQL *w = sqlWindow();
        QVERIFY(w);
        runByKey(w, "CREATE USER 'h2pw_m'@'%' IDENTIFIED BY 'ZQXfirst';\n"
                    "ALTER USER 'h2pw_m'@'%' IDENTIFIED BY 'ZQXw';\n"
                    "SELECT 'after' AS a");
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join("\n")));
        window->flushMonitorPanes();
        QsciScintilla *pane = window->monitorPanes.at(0);
        int masked = -1, plain = -1;
        for (int i = 0; i < pane->lines(); ++i) {
            if (pane->text(i).startsWith("ALTER USER 'h2pw_m'@'%' IDENTIFIED BY '****'"))
                masked = i;
            else if (pane->text(i).startsWith("SELECT 'after'"))
                plain = i;
        }
        QVERIFY2(masked >= 0 && plain >= 0, qPrintable(pane->text()));

        const qulonglong thread = slot->session()->connectionId();
        const QString mark = test::generalLogMark(server);
        QTest::qWait(2);  // what is sent next is logged after the mark
        const int windows = window->childWindows().size();
        const QStringList refused{window->message(187)};

        // Ctrl+Enter on the masked line.
        pane->setFocus();
        pane->setCursorPosition(masked, 5);
        QTest::keyClick(pane, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(Dialogs::shownTexts(), refused);
        Dialogs::clearShown();
        // Run and Copy To SQL Window on a selection from the unmasked line into the masked one.
        const auto menuItem = [this](const char *name) {
            return window->Monitor_PopupMenu->findChild<QAction *>(QString::fromLatin1(name));
        };
        for (const char *command : {"mSelectEditRun_Btn", "mSelectEdit_Btn"}) {
            pane->setSelection(masked, 20, masked, pane->text(masked).size() - 1);
            pane->ensureLineVisible(masked);
            const long inside = pane->positionFromLineIndex(masked, 30);
            const QPoint at(int(pane->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, inside)),
                            int(pane->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, inside)) + 2);
            test::click(pane->viewport(), Qt::RightButton, at);
            QTRY_VERIFY(window->Monitor_PopupMenu->isVisible());
            QVERIFY(menuItem(command)->isEnabled());
            menuItem(command)->trigger();
            window->Monitor_PopupMenu->hide();
            QCOMPARE(Dialogs::shownTexts(), refused);
            Dialogs::clearShown();
        }
        QCOMPARE(window->childWindows().size(), windows);
        const QStringList sent = test::generalLogStatements(server, thread, mark);
        QVERIFY2(sent.isEmpty(), qPrintable(sent.join("\n")));

        // A line without a mask still runs.
        pane->setFocus();
        pane->setCursorPosition(plain, 0);
        QTest::keyClick(pane, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(window->childWindows().size(), windows + 1);
        QCOMPARE(test::generalLogStatements(server, thread, mark), QStringList{"SELECT 'after' AS a"});

        // The password is the one set, not the mask.
        ConnectParams asUser = test::connectParams(server, QString());
        asUser.user = QStringLiteral("h2pw_m");
        asUser.password = QStringLiteral("ZQXw");
        Session user;
        QVERIFY2(user.connect(asUser), qPrintable(user.errorText()));
        asUser.password = QStringLiteral("****");
        Session masker;
        QVERIFY(!masker.connect(asUser));
    }

    void noSecretOutsideTheEditor()
    {
        QVERIFY(startWindow("mysql", true));
        TFSQL *w = sqlWindow();
        QVERIFY(w);

        // Forms that succeed.
        runByKey(w, "CREATE USER 'h2pw_a'@'%' IDENTIFIED BY 'Zq9_one';\n"
                    "ALTER USER 'h2pw_a'@'%' IDENTIFIED BY 'Zq9_two';\n"
                    "SET PASSWORD FOR 'h2pw_a'@'%' = PASSWORD('Zq9_three');\n"
                    "CREATE SERVER h2pw_s FOREIGN DATA WRAPPER mysql OPTIONS (HOST '127.0.0.1', USER 'x', "
                    "PASSWORD 'Zq9_four');\n"
                    "SELECT PASSWORD('Zq9_five') AS hashed, 1 AS n");
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join("\n")));
        QVERIFY(w->Message_Memo->toPlainText().contains("ALTER USER 'h2pw_a'@'%' IDENTIFIED BY '****'"));

        // The statements went to the server as written: the last password set works.
        ConnectParams asUser = test::connectParams(server, QString());
        asUser.user = QStringLiteral("h2pw_a");
        asUser.password = QStringLiteral("Zq9_three");
        Session user;
        QVERIFY2(user.connect(asUser), qPrintable(user.errorText()));

        // Forms that fail, some of them with the server quoting the statement back.
        runByKey(w, "CREATE USER 'h2pw_b'@'%' IDENTIFIED BY PASS 'Zq9_six';\n"
                    "CREATE USER 'h2pw_c'@'%' IDENTIFIED VIA no_such_plugin USING PASSWORD('Zq9_seven');\n"
                    "SET PASSWORD FOR 'h2=pw'@'%' = PASSWORD('Zq9_eight');\n"
                    "CHANGE MASTER 'h2pw' TO MASTER_PASSWORD='Zq9_nine', MASTER_PORT=x;\n"
                    "SET PASSWORD = PASSWORD(Zq9_ten);\n"
                    "ALTER USER 'h2pw_a'@'%' IDENTIFIED BY _utf8mb4'Zq9_eleven' 'Zq9_twelve' oops;\n"
                    "ALTER USER 'h2pw_a'@'%' IDENTIFIED BY N'Zq9_fourteen'");
        QCOMPARE(window->ErrorList.size(), 7);
        QVERIFY(Dialogs::shownTexts().join("\n").contains("'****'"));

        // A statement helper's failure.
        QVERIFY(!window->ExecSQLText(nullptr, "ALTER USER 'h2pw_a'@'%' IDENTIFIED BY\n'Zq9_thirteen' junk junk"));

        // Explain Plan's failure: the server quotes the SELECT from the password on.
        Dialogs::clearShown();
        w->SQL_RichEdit->setText("SELECT PASSWORD(oops 'Zq9_fifteen')");
        w->SQL_RichEdit->setFocus();
        QTest::qWait(10);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
        QVERIFY2(Dialogs::shownTexts().join("\n").contains("near ''****')"), qPrintable(Dialogs::shownTexts().join("\n")));

        const QStringList found = leaks();
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));

        // The settings and caches the program writes when it closes.
        harness.stop();
        QStringList files;
        QDirIterator it(qEnvironmentVariable("HALVORA_HOME"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files << path;
            QVERIFY2(!test::readText(path).contains(kMark), qPrintable(path));
        }
        QVERIFY2(!files.isEmpty(), "the program wrote no file: nothing was checked");
    }
};

QTEST_MAIN(TestPasswords)
#include "tst_passwords.moc"
