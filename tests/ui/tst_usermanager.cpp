// The user manager against the test server, driven with clicks and keys: accounts are added,
// changed, renamed and dropped through account statements; privileges on databases, tables and
// columns are granted and revoked; a typed password never shows up where it could be read.
// The server's general log shows what the manager's session sent: the statements for the
// account and the object the user chose and no other, the password only in the clause that
// sets it, nothing at all for a refused change. Every account a test creates is dropped
// again, also when the test fails.

#include "admin/UUser.h"
#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "support/CommandWindow.h"
#include "support/GeneralLog.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

namespace {

constexpr char kDb[] = "halvora_a_b";       // "_" would match any character in a grant
constexpr char kLookalike[] = "halvora_axb";

struct TestAccount {
    QString user, host;
};

// Every account the tests may create; dropped before and after each test.
const QList<TestAccount> kAccounts = {
    {"o'k", "%"}, {"o'k2", "%"}, {"bq`x", "10.0.%"}, {"bq`x2", "10.0.%"}, {"한글", "localhost"}, {"한글2", "localhost"},
    {"halvora_hash", "%"}, {"halvora_clear", "%"}, {"halvora_grantee", "%"}, {"a.b", "c"}, {"a", "b.c"},
    {"halvora_nomysql", "%"}, {"halvora_role", ""}, {"o'k3", "%"}, {"halvora_nopw", "%"}, {"halvora_up", "halvora-up"},
    {"halvora_up", "%"}, {"", "%"}, {"", "localhost"}, {"halvora_setnames", "%"}};

} // namespace

class TestUserManager : public test::UiTestCase {
    Q_OBJECT

    Session admin;

    ConnectParams params(const QString &user = {}, const QString &password = {}) const
    {
        ConnectParams p = test::connectParams(harness.server());
        p.database.clear();
        if (!user.isEmpty()) {
            p.user = user;
            p.password = password;
        }
        return p;
    }

    QString quote(const QString &v) const { return admin.quoteString(v); }
    QString account(const QString &user, const QString &host) const { return quote(user) + '@' + quote(host); }

    int count(const QString &sql) { return test::firstValue(admin, sql).toInt(); }
    QString hashOf(const QString &password) { return test::firstValue(admin, "SELECT PASSWORD(" + quote(password) + ")"); }
    QString storedHash(const QString &user, const QString &host)
    {
        return test::firstValue(admin, "SELECT Password FROM mysql.user WHERE User = " + quote(user) + " AND Host = " + quote(host));
    }
    bool exists(const QString &user, const QString &host)
    {
        return count("SELECT COUNT(*) FROM mysql.user WHERE User = " + quote(user) + " AND Host = " + quote(host)) == 1;
    }
    bool run(const QString &sql)
    {
        SqlError err;
        const bool ok = admin.exec(sql, &err).has_value();
        if (!ok)
            qWarning("%s: %s", qPrintable(sql), qPrintable(err.text));
        return ok;
    }

    // What the manager's session (slot 1) sends from now on.
    test::LogStretch logFromNow() const { return test::LogStretch(server, slot->session()->connectionId()); }
    static QString flush() { return QStringLiteral("FLUSH Privileges"); }
    // Every statement the stretch wrote is the flush or one about `accounts` (as the subject of
    // CREATE, ALTER, RENAME or DROP USER, or the grantee of GRANT and REVOKE); at least one was.
    void onlyAbout(const test::LogStretch &log, const QStringList &accounts)
    {
        const QStringList writes = log.writes();
        QVERIFY(!writes.filter(QRegularExpression(QStringLiteral("USER |GRANT |REVOKE "))).isEmpty());
        for (const QString &sql : writes) {
            bool about = sql == flush();
            for (const QString &who : accounts)
                about = about || sql.contains(QStringLiteral("USER ") + who) || sql.endsWith(QStringLiteral(" TO ") + who) ||
                        sql.contains(QStringLiteral(" TO ") + who + QStringLiteral(" WITH GRANT OPTION")) ||
                        sql.endsWith(QStringLiteral(" FROM ") + who);
            QVERIFY2(about, qPrintable(sql));
        }
    }

    void dropAccounts()
    {
        for (const TestAccount &a : kAccounts)
            admin.exec("DROP USER IF EXISTS " + account(a.user, a.host));
        admin.exec(QStringLiteral("DROP ROLE IF EXISTS halvora_role"));
    }

    // The manager from the Tools menu's command; null when it did not open.
    TFUser *open() { return test::openFromCommand<TFUser>(window, QStringLiteral("Usermanager_Btn")); }

    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, w->height() / 2)); }
    static void clickButton(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

    // Types text into an edit: ASCII as keys, other text (Hangul) as an input method commits it.
    static void typeText(QLineEdit *edit, const QString &text)
    {
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80) {
                QTest::keyClick(edit, ch.toLatin1());
                continue;
            }
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QApplication::sendEvent(edit, &commit);
        }
    }

    // Replaces an edit's text as a user does: click, select all, type.
    static void type(QLineEdit *edit, const QString &text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            typeText(edit, text);
    }

    // Clicks the grid row of an account.
    static bool selectUser(TFUser *w, const QString &user, const QString &host)
    {
        for (size_t i = 0; i < w->users().size(); ++i) {
            if (w->users()[i].user != user || w->users()[i].host != host)
                continue;
            QTableView *grid = w->User_DBGrid;
            const QModelIndex index = grid->model()->index(int(i), 0);
            grid->scrollTo(index);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
            return w->currentRow() == int(i);
        }
        return false;
    }

    // Toggles one privilege box of a panel and presses Grant.
    static void toggleAndGrant(TFUser::GrantPanel &p, int box)
    {
        click(p.boxes.at(box));
        clickButton(p.grantButton);
    }

    static void showPage(TFUser *w, int page)
    {
        QTabBar *tabs = w->Object_PageControl->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    }

    static QTreeWidgetItem *child(QTreeWidgetItem *parent, const QString &text)
    {
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == text)
                return parent->child(i);
        return nullptr;
    }

    static void clickNode(QTreeWidget *tree, QTreeWidgetItem *node)
    {
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }

    // The password must be nowhere a person or a file could read it.
    void checkPasswordHidden(const QString &password)
    {
        window->flushMonitorPanes();
        for (QsciScintilla *pane : std::as_const(window->monitorPanes))
            QVERIFY2(!pane->text().contains(password), "password in a monitor pane");
        for (const QString &shown : Dialogs::shownTexts())
            QVERIFY2(!shown.contains(password), qPrintable("password in a shown text: " + shown));
        QDirIterator files(qEnvironmentVariable("HALVORA_HOME"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains(password.toUtf8()), qPrintable("password in " + f.fileName()));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram());
        QVERIFY(test::connectSession(admin, params()));
        QVERIFY(test::enableGeneralLog(server));
        for (const QString &sql :
             {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(kDb), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(kLookalike),
              QStringLiteral("CREATE DATABASE %1").arg(kDb), QStringLiteral("CREATE DATABASE %1").arg(kLookalike),
              QStringLiteral("CREATE TABLE %1.t (id INT, `c``q` INT, `값` INT, secret INT)").arg(kDb),
              QStringLiteral("INSERT INTO %1.t VALUES (1, 2, 3, 4)").arg(kDb)})
            QVERIFY2(run(sql), qPrintable(sql));
    }

    void cleanupTestCase()
    {
        dropAccounts();
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(kDb));
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(kLookalike));
    }

    void init()
    {
        dropAccounts();
        QVERIFY(startWindow());
        window->options.ShowSQLHistory = true;
        QVERIFY((slot = harness.connect(1)));
        Dialogs::clearShown();
    }

    void cleanup()
    {
        if (auto *w = window ? window->findChild<TFUser *>() : nullptr)
            delete w;
        harness.stop();
        window = nullptr;
        dropAccounts();
    }

    // --- the user page --------------------------------------------------------------------

    void accountLifecycle_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("host");
        QTest::newRow("quote, any host") << "o'k" << "%";
        QTest::newRow("backquote, host pattern") << "bq`x" << "10.0.%";
        QTest::newRow("Hangul, localhost") << "한글" << "localhost";
    }
    void accountLifecycle()
    {
        QFETCH(QString, user);
        QFETCH(QString, host);
        const QString password = QStringLiteral("Pw-%1-secret").arg(QTest::currentDataTag()[0]);
        const QString who = account(user, host);
        TFUser *w = open();
        QVERIFY(w);
        test::LogStretch log = logFromNow();
        QVERIFY(w->Password_Check->isChecked());
        QVERIFY(!w->Ok_Btn->isEnabled());
        QVERIFY(w->AddUser_Panel->isHidden());
        QCOMPARE(w->Password_Edit->echoMode(), QLineEdit::Password);

        // Add: passwords that differ are refused, the new row kept.
        clickButton(w->AddUser_Btn);
        QCOMPARE(w->state(), TFUser::RowState::Insert);
        QCOMPARE(w->focusWidget(), w->Host_Edit);
        QVERIFY(w->AddUser_Panel->isVisible());
        typeText(w->Host_Edit, host);
        type(w->User_Edit, user);
        type(w->Password_Edit, password);
        type(w->ConfirmPW_Edit, password + "x");
        click(w->dxDBCheckEdit.at(0));  // Select
        clickButton(w->Ok_Btn);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(49)});
        QCOMPARE(w->focusWidget(), w->Password_Edit);
        QCOMPARE(w->state(), TFUser::RowState::Insert);
        QVERIFY(!exists(user, host));
        QCOMPARE(log.writes(), QStringList());

        Dialogs::clearShown();
        type(w->ConfirmPW_Edit, password);
        clickButton(w->Ok_Btn);
        // The account asked for, its one privilege and the flush; the password in the clause
        // that sets it and in no other statement.
        const QString created = "CREATE USER " + who + " IDENTIFIED BY " + quote(password);
        QCOMPARE(log.writes(), QStringList({created, "GRANT SELECT ON *.* TO " + who, flush()}));
        QCOMPARE(log.statements().filter(password), QStringList{created});
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(27) + " FLUSH Privileges"});
        QVERIFY(exists(user, host));
        QCOMPARE(w->state(), TFUser::RowState::Browse);
        const QString hash = storedHash(user, host);
        QCOMPARE(hash, hashOf(password));
        QCOMPARE(test::firstValue(admin, "SELECT Select_priv FROM mysql.user WHERE User = " + quote(user) + " AND Host = " + quote(host)),
                 QStringLiteral("Y"));
        if (host == QLatin1String("%")) {
            Session login;
            QVERIFY2(login.connect(params(user, password)), qPrintable(login.errorText()));
        }
        checkPasswordHidden(password);

        // Only a privilege changes: the hash stays byte for byte, no password is sent.
        QVERIFY(selectUser(w, user, host));
        click(w->dxDBCheckEdit.at(8));  // Process
        QCOMPARE(w->state(), TFUser::RowState::Edit);
        QVERIFY(w->Ok_Btn->isEnabled());
        log = logFromNow();
        clickButton(w->Ok_Btn);
        QCOMPARE(log.writes(), QStringList({"GRANT PROCESS ON *.* TO " + who, flush()}));
        QCOMPARE(storedHash(user, host), hash);
        QCOMPARE(test::firstValue(admin, "SELECT Process_priv FROM mysql.user WHERE User = " + quote(user) + " AND Host = " + quote(host)),
                 QStringLiteral("Y"));

        // Rename, with privileges held elsewhere that follow the account.
        QVERIFY(run("GRANT SELECT ON " + QString::fromLatin1(kDb) + ".* TO " + account(user, host)));
        QVERIFY(run("GRANT SELECT (id) ON " + QString::fromLatin1(kDb) + ".t TO " + account(user, host)));
        const QString renamed = user + "2";
        QVERIFY(selectUser(w, user, host));
        type(w->User_Edit, renamed);
        log = logFromNow();
        clickButton(w->Ok_Btn);
        const QString whoRenamed = account(renamed, host);
        QCOMPARE(log.writes(), QStringList({"RENAME USER " + who + " TO " + whoRenamed, flush()}));
        QVERIFY(!exists(user, host));
        QVERIFY(exists(renamed, host));
        QCOMPARE(storedHash(renamed, host), hash);

        // A new password.
        const QString second = password + "2";
        QVERIFY(selectUser(w, renamed, host));
        type(w->Password_Edit, second);
        log = logFromNow();
        clickButton(w->Ok_Btn);
        const QString altered = "ALTER USER " + whoRenamed + " IDENTIFIED BY " + quote(second);
        QCOMPARE(log.writes(), QStringList({altered, flush()}));
        QCOMPARE(log.statements().filter(second), QStringList{altered});
        QCOMPARE(storedHash(renamed, host), hashOf(second));
        checkPasswordHidden(second);

        // Drop: asked first; nothing of the account is left.
        QVERIFY(selectUser(w, renamed, host));
        Dialogs::clearShown();
        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        log = logFromNow();
        clickButton(w->DropUser_Btn);
        QCOMPARE(Dialogs::shownTexts().value(0), window->message(51) + "'" + renamed + "'@'" + host + "'" + window->message(52));
        QCOMPARE(log.writes(), QStringList({"DROP USER " + whoRenamed, flush()}));
        const QString where = " WHERE User = " + quote(renamed) + " AND Host = " + quote(host);
        for (const char *table : {"user", "db", "tables_priv", "columns_priv"})
            QCOMPARE(count("SELECT COUNT(*) FROM mysql." + QString::fromLatin1(table) + where), 0);
    }

    void passwordForms_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("typedHash");  // the text typed is the hash of "pw"
        QTest::newRow("a ready hash") << "halvora_hash" << true;
        QTest::newRow("clear text refused") << "halvora_clear" << false;
    }
    void passwordForms()
    {
        QFETCH(QString, user);
        QFETCH(bool, typedHash);
        const QString typed = typedHash ? hashOf(QStringLiteral("pw")) : QStringLiteral("Clear-Text-Secret");
        TFUser *w = open();
        QVERIFY(w);
        click(w->Password_Check);
        QVERIFY(!w->Password_Check->isChecked());
        clickButton(w->AddUser_Btn);
        QTest::keyClicks(w->Host_Edit, QStringLiteral("%"));
        type(w->User_Edit, user);
        type(w->Password_Edit, typed);
        type(w->ConfirmPW_Edit, typed);
        click(w->dxDBCheckEdit.at(0));
        const test::LogStretch log = logFromNow();
        clickButton(w->Ok_Btn);
        // The text typed goes as the hash it is, in that clause alone; after a refusal nothing
        // follows.
        const QString who = account(user, QStringLiteral("%"));
        const QString created = "CREATE USER " + who + " IDENTIFIED WITH mysql_native_password AS " + quote(typed);
        QCOMPARE(log.writes(), typedHash ? QStringList({created, "GRANT SELECT ON *.* TO " + who, flush()}) : QStringList{created});
        QCOMPARE(log.statements().filter(typed), QStringList{created});
        if (typedHash) {
            QVERIFY(exists(user, QStringLiteral("%")));
            QCOMPARE(storedHash(user, QStringLiteral("%")), typed);
            Session login;
            QVERIFY2(login.connect(params(user, QStringLiteral("pw"))), qPrintable(login.errorText()));
            return;
        }
        // The server's message alone; nothing created, the new row still there to correct.
        SqlError err;
        QVERIFY(!admin.exec("CREATE USER 'halvora_probe'@'%' IDENTIFIED WITH mysql_native_password AS 'x'", &err));
        QCOMPARE(err.number, 1372u);
        QCOMPARE(Dialogs::shownTexts(), QStringList{err.text});
        QVERIFY(!exists(user, QStringLiteral("%")));
        QCOMPARE(w->state(), TFUser::RowState::Insert);
        QVERIFY(w->Ok_Btn->isEnabled());
        QCOMPARE(w->User_Edit->text(), user);
        checkPasswordHidden(typed);
    }

    void questionsWhileEditing()
    {
        QVERIFY(run("CREATE USER " + account("halvora_grantee", "%") + " IDENTIFIED BY 'pw'"));
        TFUser *w = open();
        QVERIFY(w);
        QVERIFY(selectUser(w, QStringLiteral("halvora_grantee"), QStringLiteral("%")));
        const QString hash = storedHash(QStringLiteral("halvora_grantee"), QStringLiteral("%"));
        const test::LogStretch log = logFromNow();

        // Add User while a row is changed: No discards, then the flush; nothing added.
        click(w->dxDBCheckEdit.at(1));
        Dialogs::queueAnswers({Dialogs::Answer::No});
        clickButton(w->AddUser_Btn);
        QCOMPARE(Dialogs::shownTexts(), QStringList({window->message(47) + "'halvora_grantee'" + window->message(48),
                                                     window->message(27) + " FLUSH Privileges"}));
        QCOMPARE(w->state(), TFUser::RowState::Browse);
        QVERIFY(!w->dxDBCheckEdit.at(1)->isChecked());

        // Drop User while a row is changed: Yes saves it; nothing is dropped.
        Dialogs::clearShown();
        click(w->dxDBCheckEdit.at(1));
        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        clickButton(w->DropUser_Btn);
        QVERIFY(exists(QStringLiteral("halvora_grantee"), QStringLiteral("%")));
        QCOMPARE(test::firstValue(admin, "SELECT Insert_priv FROM mysql.user WHERE User = 'halvora_grantee'"), QStringLiteral("Y"));
        QCOMPARE(storedHash(QStringLiteral("halvora_grantee"), QStringLiteral("%")), hash);

        // Cancel asks, and discards on Yes; All Privileges sets the 14 boxes.
        Dialogs::clearShown();
        click(w->AllPrivileges_CheckEdit);
        for (QCheckBox *box : std::as_const(w->dxDBCheckEdit))
            QVERIFY(box->isChecked());
        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        clickButton(w->Cancel_Btn);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(50)});
        QCOMPARE(w->state(), TFUser::RowState::Browse);
        QVERIFY(!w->dxDBCheckEdit.at(0)->isChecked());
        QCOMPARE(test::firstValue(admin, "SELECT Reload_priv FROM mysql.user WHERE User = 'halvora_grantee'"), QStringLiteral("N"));
        // Only the change saved on Yes was sent (the flush after the discard sends no change),
        // and no password.
        QCOMPARE(log.writes(), QStringList({flush(), "GRANT INSERT ON *.* TO 'halvora_grantee'@'%'", flush()}));
    }

    void noNameNoPassword()
    {
        const int anonymous = count(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = ''"));
        TFUser *w = open();
        QVERIFY(w);
        test::LogStretch log = logFromNow();
        // Add User, then Ok on the empty form: refused, the new row kept.
        clickButton(w->AddUser_Btn);
        clickButton(w->Ok_Btn);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(181)});
        QCOMPARE(w->state(), TFUser::RowState::Insert);
        QCOMPARE(w->focusWidget(), w->User_Edit);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = ''")), anonymous);

        // A name but no password: asked, with No as the default; No saves nothing.
        Dialogs::clearShown();
        QTest::keyClicks(w->Host_Edit, QStringLiteral("%"));
        type(w->User_Edit, QStringLiteral("halvora_nopw"));
        clickButton(w->Ok_Btn);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(182).arg("'halvora_nopw'@'%'")});
        QVERIFY(Dialogs::lastQuestionDefaultsToNo());
        QCOMPARE(w->state(), TFUser::RowState::Insert);
        QCOMPARE(w->focusWidget(), w->Password_Edit);
        QVERIFY(!exists(QStringLiteral("halvora_nopw"), QStringLiteral("%")));
        QCOMPARE(log.writes(), QStringList());

        // Yes: the account the user asked for.
        Dialogs::clearShown();
        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        clickButton(w->Ok_Btn);
        QVERIFY(exists(QStringLiteral("halvora_nopw"), QStringLiteral("%")));
        QCOMPARE(w->state(), TFUser::RowState::Browse);

        // Renaming an account to no name is refused as well; clearing its password is asked.
        QVERIFY(selectUser(w, QStringLiteral("halvora_nopw"), QStringLiteral("%")));
        type(w->User_Edit, QString());
        Dialogs::clearShown();
        log = logFromNow();
        clickButton(w->Ok_Btn);
        QCOMPARE(log.writes(), QStringList());
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(181)});
        QCOMPARE(w->state(), TFUser::RowState::Edit);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = ''")), anonymous);
    }

    void serverSpellingOfTheHost_data()
    {
        QTest::addColumn<QString>("typedHost");
        QTest::addColumn<QString>("storedHost");
        QTest::newRow("upper case") << "HALVORA-UP" << "halvora-up";
        QTest::newRow("empty") << "" << "%";
    }
    void serverSpellingOfTheHost()
    {
        QFETCH(QString, typedHost);
        QFETCH(QString, storedHost);
        TFUser *w = open();
        QVERIFY(w);
        clickButton(w->AddUser_Btn);
        if (!typedHost.isEmpty())
            typeText(w->Host_Edit, typedHost);
        type(w->User_Edit, QStringLiteral("halvora_up"));
        type(w->Password_Edit, QStringLiteral("Up9pw"));
        type(w->ConfirmPW_Edit, QStringLiteral("Up9pw"));
        const test::LogStretch log = logFromNow();
        clickButton(w->Ok_Btn);
        QVERIFY(exists(QStringLiteral("halvora_up"), storedHost));
        onlyAbout(log, {account(QStringLiteral("halvora_up"), typedHost)});  // as typed: the server spells it
        // The account saved stays the current one, under the server's spelling.
        QVERIFY(w->currentRow() >= 0);
        QCOMPARE(w->users()[size_t(w->currentRow())].account(), (admin::Account{QStringLiteral("halvora_up"), storedHost}));
        QCOMPARE(w->User_Edit->text(), QStringLiteral("halvora_up"));
        QCOMPARE(w->Host_Edit->text(), storedHost);
        showPage(w, 1);
        QCOMPARE(w->AllObject_Tree->topLevelItem(0)->text(0), "halvora_up@" + storedHost);
    }

    // The server hashes a typed password from the bytes it receives: after the user's own SET
    // NAMES they still go in the set the program logs in with, so that the login works; the
    // user's sets, collation and results set as they were come back afterwards.
    void passwordInTheLoginSet_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("password");
        QTest::newRow("latin1") << QStringList{"SET NAMES latin1"} << "Pässwörd-1";
        QTest::newRow("koi8r") << QStringList{"SET NAMES koi8r"} << "Пароль-1";
        QTest::newRow("latin1, binary collation") << QStringList{"SET NAMES latin1 COLLATE latin1_bin"} << "Pässwörd-1";
        QTest::newRow("client set alone") << QStringList{"SET character_set_client = latin1"} << "Pässwörd-1";
        QTest::newRow("koi8r, results NULL") << QStringList{"SET NAMES koi8r", "SET character_set_results = NULL"} << "Пароль-1";
        QTest::newRow("latin1, ANSI quotes, no backslash escapes")
            << QStringList{"SET SESSION sql_mode = 'ANSI_QUOTES,NO_BACKSLASH_ESCAPES'", "SET NAMES latin1 COLLATE latin1_bin"}
            << "Pä\\ss'wö\"rd-1";
    }
    void passwordInTheLoginSet()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, password);
        const QString user = QStringLiteral("halvora_setnames");
        for (const QString &sql : statements)
            QVERIFY(slot->session()->exec(sql));
        const QString sets = QStringLiteral("SELECT CONCAT_WS('/', @@character_set_client, @@character_set_connection, "
                                            "@@collation_connection, IFNULL(@@character_set_results, 'NULL'))");
        const QString before = test::firstValue(*slot->session(), sets);
        TFUser *w = open();
        QVERIFY(w);
        clickButton(w->AddUser_Btn);
        QTest::keyClicks(w->Host_Edit, QStringLiteral("%"));
        type(w->User_Edit, user);
        type(w->Password_Edit, password);
        type(w->ConfirmPW_Edit, password);
        clickButton(w->Ok_Btn);
        QVERIFY(exists(user, QStringLiteral("%")));
        QCOMPARE(storedHash(user, QStringLiteral("%")), hashOf(password));
        Session login;
        QVERIFY2(login.connect(params(user, password)), qPrintable(login.errorText()));
        QCOMPARE(test::firstValue(*slot->session(), sets), before);
    }

    void failedSaveKeepsTheEdits()
    {
        QVERIFY(run("CREATE USER " + account("o'k", "%") + " IDENTIFIED BY 'old'"));
        QVERIFY(run("CREATE USER " + account("o'k2", "%") + " IDENTIFIED BY 'other'"));
        TFUser *w = open();
        QVERIFY(w);
        QVERIFY(selectUser(w, QStringLiteral("o'k"), QStringLiteral("%")));
        // A new password, a name that is taken, and a privilege: the password goes first and
        // is saved, the rename is refused.
        type(w->Password_Edit, QStringLiteral("New-pw1"));
        type(w->User_Edit, QStringLiteral("o'k2"));
        click(w->dxDBCheckEdit.at(1));  // Insert
        const test::LogStretch log = logFromNow();
        clickButton(w->Ok_Btn);
        // The server's refusal, then the flush of what did change.
        QCOMPARE(Dialogs::shownTexts().size(), 2);
        QVERIFY2(Dialogs::shownTexts().at(0).contains(QStringLiteral("RENAME USER")), qPrintable(Dialogs::shownTexts().at(0)));
        QCOMPARE(Dialogs::shownTexts().at(1), window->message(27) + " FLUSH Privileges");
        QCOMPARE(storedHash(QStringLiteral("o'k"), QStringLiteral("%")), hashOf(QStringLiteral("New-pw1")));
        // Still editing, with what the user typed.
        QCOMPARE(w->state(), TFUser::RowState::Edit);
        QCOMPARE(w->User_Edit->text(), QStringLiteral("o'k2"));
        QVERIFY(w->dxDBCheckEdit.at(1)->isChecked());
        QCOMPARE(w->users()[size_t(w->currentRow())].account(), (admin::Account{QStringLiteral("o'k"), QStringLiteral("%")}));

        // A free name: the rest of the change is saved.
        type(w->User_Edit, QStringLiteral("o'k3"));
        Dialogs::clearShown();
        clickButton(w->Ok_Btn);
        QVERIFY(!exists(QStringLiteral("o'k"), QStringLiteral("%")));
        QVERIFY(exists(QStringLiteral("o'k3"), QStringLiteral("%")));
        QCOMPARE(storedHash(QStringLiteral("o'k3"), QStringLiteral("%")), hashOf(QStringLiteral("New-pw1")));
        QCOMPARE(test::firstValue(admin, "SELECT Insert_priv FROM mysql.user WHERE User = 'o\\'k3'"), QStringLiteral("Y"));
        QCOMPARE(storedHash(QStringLiteral("o'k2"), QStringLiteral("%")), hashOf(QStringLiteral("other")));
        QCOMPARE(w->state(), TFUser::RowState::Browse);
        // The taken name was only ever the target of the refused rename.
        onlyAbout(log, {account("o'k", "%"), account("o'k3", "%")});
    }

    void rolesAndNameLengths()
    {
        QVERIFY(run(QStringLiteral("CREATE ROLE halvora_role")));
        TFUser *w = open();
        QVERIFY(w);
        for (const auto &row : w->users())
            QVERIFY(row.user != QLatin1String("halvora_role"));
        // The edits take names as long as the server's grant tables (no name is cut).
        QCOMPARE(w->User_Edit->maxLength(), count("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                                                  "WHERE TABLE_SCHEMA = 'mysql' AND TABLE_NAME = 'db' AND COLUMN_NAME = 'User'"));
        QVERIFY(w->User_Edit->maxLength() >= 80);
        QVERIFY(w->Host_Edit->maxLength() >= 255);
    }

    void loginWithoutReadOnMysql()
    {
        QVERIFY(run("CREATE USER " + account("halvora_nomysql", "%") + " IDENTIFIED BY 'pw'"));
        ConnectParams p = params(QStringLiteral("halvora_nomysql"), QStringLiteral("pw"));
        QVERIFY(harness.connect(2, p, true));
        Dialogs::clearShown();
        QVERIFY(!open());
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY(Dialogs::shownTexts().at(0).endsWith("\n\n" + window->message(46)));
        // Over the main window, not over the manager that was never shown.
        QCOMPARE(Dialogs::lastShownParent(), static_cast<QWidget *>(window));
        QVERIFY(!window->findChild<TFUser *>());
    }

    // --- the grant page --------------------------------------------------------------------

    void databaseGrant_data()
    {
        QTest::addColumn<bool>("plainRowFirst");
        QTest::newRow("new row, escaped name") << false;
        QTest::newRow("row made elsewhere under the plain name") << true;
    }
    void databaseGrant()
    {
        QFETCH(bool, plainRowFirst);
        const QString grantee = account("halvora_grantee", "%");
        QVERIFY(run("CREATE USER " + grantee + " IDENTIFIED BY 'pw'"));
        if (plainRowFirst)
            QVERIFY(run("GRANT SELECT ON " + QString::fromLatin1(kDb) + ".* TO " + grantee));
        const QString where = " FROM mysql.db WHERE User = 'halvora_grantee'";
        TFUser *w = open();
        QVERIFY(w);
        QVERIFY(selectUser(w, QStringLiteral("halvora_grantee"), QStringLiteral("%")));
        showPage(w, 1);
        const test::LogStretch log = logFromNow();
        QTreeWidgetItem *root = w->AllObject_Tree->topLevelItem(0);
        QVERIFY(root);
        QCOMPARE(root->text(0), QStringLiteral("halvora_grantee@%"));
        QTreeWidgetItem *db = child(root, QString::fromLatin1(kDb));
        QVERIFY(db);
        clickNode(w->AllObject_Tree, db);
        TFUser::GrantPanel &p = w->panel(admin::Level::Database);
        QVERIFY(child(db, QStringLiteral("t")));
        if (plainRowFirst) {
            QCOMPARE(p.pages->currentIndex(), 1);
            QVERIFY(!p.insertMode);
            QVERIFY(p.boxes.at(0)->isChecked());
            QCOMPARE(w->Grant_Panel->text(), QStringLiteral("Modify Privileges of 'halvora_a_b' Database"));
        } else {
            QCOMPARE(p.pages->currentIndex(), 0);
            QCOMPARE(w->Grant_Panel->text(), QStringLiteral("No Privileges  of 'halvora_a_b' Database"));
            clickButton(p.addButton);
            QCOMPARE(p.pages->currentIndex(), 1);
            QVERIFY(p.insertMode);
            click(p.boxes.at(0));
            clickButton(p.grantButton);
            QCOMPARE(test::firstValue(admin, "SELECT Db" + where), QStringLiteral("halvora\\_a\\_b"));
            QVERIFY(!p.insertMode);
        }
        // Update mode: one more privilege, the row under the spelling found.
        toggleAndGrant(p, 1);
        QCOMPARE(count("SELECT COUNT(*)" + where), 1);
        QCOMPARE(test::firstValue(admin, "SELECT CONCAT(Select_priv, Insert_priv, Update_priv)" + where), QStringLiteral("YYN"));
        // The look-alike database gets nothing from a grant made here (a plain row made
        // elsewhere is a pattern that covers it).
        {
            Session login;
            QVERIFY(login.connect(params(QStringLiteral("halvora_grantee"), QStringLiteral("pw"))));
            QVERIFY(login.exec("SELECT * FROM " + QString::fromLatin1(kDb) + ".t"));
            QCOMPARE(login.exec("USE " + QString::fromLatin1(kLookalike)).has_value(), plainRowFirst);
        }
        // Grant option given and taken back.
        toggleAndGrant(p, 6);
        QCOMPARE(test::firstValue(admin, "SELECT Grant_priv" + where), QStringLiteral("Y"));
        toggleAndGrant(p, 6);
        QCOMPARE(test::firstValue(admin, "SELECT Grant_priv" + where), QStringLiteral("N"));
        // Revoke: the row is gone, the boxes unchecked, the insert page shown.
        toggleAndGrant(p, 6);
        clickButton(p.revokeButton);
        QCOMPARE(count("SELECT COUNT(*)" + where), 0);
        QCOMPARE(p.pages->currentIndex(), 0);
        QVERIFY(p.insertMode);
        for (QCheckBox *box : std::as_const(p.boxes))
            QVERIFY(!box->isChecked());
        QVERIFY(!p.allBox->isChecked());
        // Every grant and revoke named the grantee and the database as its row spells it.
        onlyAbout(log, {grantee});
        const QString on = plainRowFirst ? QStringLiteral(" ON `halvora_a_b`.* ") : QStringLiteral(" ON `halvora\\_a\\_b`.* ");
        for (const QString &sql : log.writes())
            QVERIFY2(sql == flush() || sql.contains(on), qPrintable(sql));
    }

    void tableAndColumnGrants()
    {
        const QString grantee = account("halvora_grantee", "%");
        QVERIFY(run("CREATE USER " + grantee + " IDENTIFIED BY 'pw'"));
        const QString table = QString::fromLatin1(kDb) + ".t";
        QVERIFY(run("GRANT SHOW VIEW ON " + table + " TO " + grantee));
        const QString where = " FROM mysql.tables_priv WHERE User = 'halvora_grantee' AND Table_name = 't'";
        TFUser *w = open();
        QVERIFY(w);
        QVERIFY(selectUser(w, QStringLiteral("halvora_grantee"), QStringLiteral("%")));
        showPage(w, 1);
        const test::LogStretch log = logFromNow();
        QTreeWidgetItem *db = child(w->AllObject_Tree->topLevelItem(0), QString::fromLatin1(kDb));
        QVERIFY(db);
        clickNode(w->AllObject_Tree, db);
        QTreeWidgetItem *t = child(db, QStringLiteral("t"));
        QVERIFY(t);
        clickNode(w->AllObject_Tree, t);
        TFUser::GrantPanel &tp = w->panel(admin::Level::Table);
        QCOMPARE(tp.pages->currentIndex(), 1);  // the Show view row exists
        QCOMPARE(w->Grant_Panel->text(), QStringLiteral("Modify Privileges of `halvora_a_b`.`t` Table"));

        // All Privileges sets the table boxes only.
        click(tp.allBox);
        for (QCheckBox *box : std::as_const(tp.boxes))
            QVERIFY(box->isChecked());
        for (QCheckBox *box : std::as_const(w->panel(admin::Level::Database).boxes))
            QVERIFY(!box->isChecked());
        click(tp.allBox);
        click(tp.boxes.at(0));
        click(tp.boxes.at(2));
        clickButton(tp.grantButton);
        QCOMPARE(test::firstValue(admin, "SELECT Table_priv" + where), QStringLiteral("Select,Update,Show view"));
        toggleAndGrant(tp, 6);
        QCOMPARE(test::firstValue(admin, "SELECT Table_priv" + where), QStringLiteral("Select,Update,Grant,Show view"));
        toggleAndGrant(tp, 6);
        QCOMPARE(test::firstValue(admin, "SELECT Table_priv" + where), QStringLiteral("Select,Update,Show view"));

        // The table's Select taken back: the column grants below are what the user may read.
        toggleAndGrant(tp, 0);
        QCOMPARE(test::firstValue(admin, "SELECT Table_priv" + where), QStringLiteral("Update,Show view"));

        // Columns: a backquote and Hangul in the name; the user may read those, not another.
        const QStringList columns = {QStringLiteral("c`q"), QStringLiteral("값")};
        for (const QString &name : columns) {
            QTreeWidgetItem *c = child(t, name);
            QVERIFY2(c, qPrintable(name));
            clickNode(w->AllObject_Tree, c);
            TFUser::GrantPanel &cp = w->panel(admin::Level::Column);
            QCOMPARE(cp.pages->currentIndex(), 0);
            clickButton(cp.addButton);
            click(cp.boxes.at(0));
            clickButton(cp.grantButton);
            QCOMPARE(cp.pages->currentIndex(), 1);
            QVERIFY(cp.boxes.at(0)->isChecked());
        }
        {
            Session login;
            QVERIFY(login.connect(params(QStringLiteral("halvora_grantee"), QStringLiteral("pw"))));
            QVERIFY2(login.exec("SELECT `c``q`, `값` FROM " + table), qPrintable(login.errorText()));
            QVERIFY(!login.exec("SELECT secret FROM " + table));
        }
        // Revoke at the column and the table level.
        QTreeWidgetItem *c = child(t, columns.at(0));
        QVERIFY(c);
        clickNode(w->AllObject_Tree, c);
        TFUser::GrantPanel &cp = w->panel(admin::Level::Column);
        clickButton(cp.revokeButton);
        QCOMPARE(cp.pages->currentIndex(), 0);
        for (QCheckBox *box : std::as_const(cp.boxes))
            QVERIFY(!box->isChecked());
        QCOMPARE(count("SELECT COUNT(*) FROM mysql.columns_priv WHERE User = 'halvora_grantee' AND Column_name = 'c`q'"), 0);
        clickNode(w->AllObject_Tree, t);
        clickButton(tp.revokeButton);
        QCOMPARE(tp.pages->currentIndex(), 0);
        QCOMPARE(test::firstValue(admin, "SELECT Table_priv" + where).isEmpty(), true);
        QVERIFY(Dialogs::shownTexts().filter(window->message(7)).isEmpty());
        // Every grant and revoke named the grantee and the table.
        onlyAbout(log, {grantee});
        for (const QString &sql : log.writes())
            QVERIFY2(sql == flush() || sql.contains(QStringLiteral(" ON `halvora_a_b`.`t` ")), qPrintable(sql));
    }

    void panelFollowsTheKeys()
    {
        QVERIFY(run("CREATE USER " + account("halvora_grantee", "%") + " IDENTIFIED BY 'pw'"));
        TFUser *w = open();
        QVERIFY(w);
        QVERIFY(selectUser(w, QStringLiteral("halvora_grantee"), QStringLiteral("%")));
        showPage(w, 1);
        QTreeWidgetItem *db = child(w->AllObject_Tree->topLevelItem(0), QString::fromLatin1(kDb));
        QVERIFY(db);
        clickNode(w->AllObject_Tree, db);
        QCOMPARE(w->Grant_Panel->text(), QStringLiteral("No Privileges  of 'halvora_a_b' Database"));

        // Grant with nothing checked: said, nothing sent.
        TFUser::GrantPanel &dp = w->panel(admin::Level::Database);
        clickButton(dp.addButton);
        Dialogs::clearShown();
        const test::LogStretch log = logFromNow();
        clickButton(dp.grantButton);
        QCOMPARE(log.writes(), QStringList());
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(183)});
        QCOMPARE(count("SELECT COUNT(*) FROM mysql.db WHERE User = 'halvora_grantee'"), 0);

        // Down moves onto the table below: the panel and Grant follow the highlighted node.
        QTest::keyClick(w->AllObject_Tree, Qt::Key_Down);
        QCOMPARE(w->AllObject_Tree->currentItem()->text(0), QStringLiteral("t"));
        QCOMPARE(w->Grant_Panel->text(), QStringLiteral("No Privileges  of `halvora_a_b`.`t` Table"));
        TFUser::GrantPanel &tp = w->panel(admin::Level::Table);
        clickButton(tp.addButton);
        click(tp.boxes.at(0));
        clickButton(tp.grantButton);
        QCOMPARE(test::firstValue(admin, "SELECT Table_priv FROM mysql.tables_priv WHERE User = 'halvora_grantee' AND Table_name = 't'"),
                 QStringLiteral("Select"));
        QCOMPARE(count("SELECT COUNT(*) FROM mysql.db WHERE User = 'halvora_grantee'"), 0);

        // Up goes back to the database.
        QTest::keyClick(w->AllObject_Tree, Qt::Key_Up);
        QCOMPARE(w->Grant_Panel->text(), QStringLiteral("No Privileges  of 'halvora_a_b' Database"));
    }

    void treeFollowsTheAccountPair()
    {
        QVERIFY(run("CREATE USER " + account("a.b", "c") + " IDENTIFIED BY 'pw'"));
        QVERIFY(run("CREATE USER " + account("a", "b.c") + " IDENTIFIED BY 'pw'"));
        TFUser *w = open();
        QVERIFY(w);
        QVERIFY(selectUser(w, QStringLiteral("a.b"), QStringLiteral("c")));
        showPage(w, 1);
        QCOMPARE(w->AllObject_Tree->topLevelItem(0)->text(0), QStringLiteral("a.b@c"));
        showPage(w, 0);
        QVERIFY(selectUser(w, QStringLiteral("a"), QStringLiteral("b.c")));
        showPage(w, 1);
        QCOMPARE(w->AllObject_Tree->topLevelItem(0)->text(0), QStringLiteral("a@b.c"));
        QCOMPARE(*w->treeAccount(), (admin::Account{QStringLiteral("a"), QStringLiteral("b.c")}));
    }
};

QTEST_MAIN(TestUserManager)
#include "tst_usermanager.moc"
