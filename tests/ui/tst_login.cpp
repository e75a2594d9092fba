// The login dialog against the test server: logins into the session pool, the refusals
// (same login, no free session), failed attempts, the test connection, the history it keeps
// (never a password in clear or plain Base64), the commands on history rows, Help, and the
// translated texts.

#include "app/LoginHistory.h"
#include "app/UDM.h"
#include "app/UFunction.h"
#include "app/UIngShow.h"
#include "app/Ulogin.h"
#include "app/Umain.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QScopeGuard>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace halvora;

namespace {

QString historyPath() { return AppPaths::userFile(QStringLiteral("db/dblogin.ini")); }

// Raw bytes and not values read through IniFile, so that a search for a password covers the whole
// file, whatever key it might stand under.
QByteArray historyBytes() { return test::readText(historyPath()); }

// Reads the rows from top to bottom as they are sorted at the moment, so comparing the result
// checks the order and the number of rows too.
QStringList columnTexts(const QTreeWidget *list, int column)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

// Owner, group and other bits (Qt adds "user" bits for the current user).
QFileDevice::Permissions modeBits(const QString &path)
{
    // The mask keeps the owner (0x7000), group (0x0070) and other (0x0007) digits and drops the
    // user digit (0x0700). A file with mode 0600 comes from Qt as 0x6600 and leaves here as
    // 0x6000, which is ReadOwner | WriteOwner.
    return QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077);
}

// A second address for the test server, as a second server on the same host is reached: a
// relay on another port of 127.0.0.1 that passes every connection through to the server's
// port, on a thread of its own (the program's connects block the test's thread).
class Relay {
public:
    // Any failing step returns before the thread starts and leaves the port at 0, which the test
    // checks through port() before it relies on the relay.
    explicit Relay(int target) : m_target(target)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        // The address was zeroed, so the port asked for is 0 and the system picks a free one.
        // getsockname() then writes the chosen port back into the same structure, which is why it
        // comes after bind().
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            ::listen(m_listen, 8) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &length) != 0)
            return;
        m_port = ntohs(a.sin_port);
        // Started last: the thread uses m_listen at once, so the socket has to be listening by
        // then.
        m_thread = std::thread([this] { pass(); });
    }
    // The order matters. The flag ends the loop at its next turn, at most about 50 ms later when
    // the relay is idle. The join waits for that, and the listening socket is closed once no
    // thread polls it any more. After a failed start there is no thread to join.
    ~Relay()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            ::close(m_listen);
    }
    // The descriptors and the thread have one owner, and the thread holds this object's address,
    // so a copy or a move would break both.
    Relay(const Relay &) = delete;
    Relay &operator=(const Relay &) = delete;
    int port() const { return m_port; }

private:
    // Returns a connected socket that the caller has to close, or -1. On failure the half-made
    // socket is closed here.
    int connectTarget() const
    {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(m_target));
        if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
            return s;
        if (s >= 0)
            ::close(s);
        return -1;
    }

    // One thread serves all links. In each round it builds the poll list anew, takes at most one
    // new connection, moves at most one buffer per direction of each link, and keeps the links
    // that are still alive.
    void pass()
    {
        std::vector<std::pair<int, int>> links;  // client side, server side
        while (!m_stop) {
            // The listening socket is entry 0. Link i then has its client side at 1 + 2i and its
            // server side at 2 + 2i, which the loop below relies on.
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (const auto &[c, s] : links) {
                fds.push_back({c, POLLIN, 0});
                fds.push_back({s, POLLIN, 0});
            }
            // The 50 ms limit is there for m_stop, which is looked at between rounds. A timeout
            // (0) and an error such as an interrupted call (-1) both just start the next round.
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                const int s = c >= 0 ? connectTarget() : -1;
                // If the server cannot be reached, the client's connection is closed right away,
                // so the program sees a lost connection and does not wait for a greeting.
                if (s >= 0)
                    links.emplace_back(c, s);
                else if (c >= 0)
                    ::close(c);
            }
            std::vector<std::pair<int, int>> open;
            for (size_t i = 0; i < links.size(); ++i) {
                bool alive = true;
                for (int side = 0; side < 2 && alive; ++side) {
                    // A link accepted in this round was not polled yet.
                    const size_t at = 1 + 2 * i + size_t(side);
                    // Hang-up and error count as readable too: the read below then returns the
                    // remaining data, 0 or -1, and that is how a closed side is noticed.
                    if (at >= fds.size() || !(fds[at].revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    const int from = side ? links[i].second : links[i].first;
                    const int to = side ? links[i].first : links[i].second;
                    char buffer[16384];
                    const ssize_t n = ::read(from, buffer, sizeof buffer);
                    // End of data, a read error and an incomplete send all end the link.
                    // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it
                    // SIGPIPE would end the whole test program.
                    alive = n > 0 && ::send(to, buffer, size_t(n), MSG_NOSIGNAL) == n;
                }
                if (alive) {
                    open.push_back(links[i]);
                } else {
                    ::close(links[i].first);
                    ::close(links[i].second);
                }
            }
            // Links that ended have had both descriptors closed and are left out here, so neither
            // is polled or closed again.
            links = std::move(open);
        }
        // The descriptors of open links are known to this function alone, so they have to be
        // closed before the thread ends.
        for (const auto &[c, s] : links) {
            ::close(c);
            ::close(s);
        }
    }

    int m_target;
    int m_listen = -1;
    int m_port = 0;
    // Set by the test's thread and read by the relay's, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// History entries are stored with commas between their fields, so a login with commas in its name
// and password cannot be written as one. initTestCase() creates this user on the server.
const QString kCommaUser = QStringLiteral("halvora_t,comma");
const QString kCommaPassword = QStringLiteral("pw,with,commas");

} // namespace

// init() gives each test a new main window. The test opens login dialogs on it, fills the fields,
// calls the handlers or clicks the buttons, and then looks at the dialog's result, the session
// slots in DM, the texts recorded by Dialogs and the history file on disk.
class TestLogin : public test::UiTestCase {
    Q_OBJECT

    std::unique_ptr<Tflogin> dialog()
    {
        // The dialog has the window as its parent but is owned by the returned pointer, so it is
        // gone at the end of its scope, before cleanup() stops the window.
        auto d = std::make_unique<Tflogin>(window);
        d->show();  // fills it from the history
        return d;
    }

    // Has to run after show(), which puts the recent login into these fields and would overwrite
    // them. The server field is an editable combo box: setEditText() changes its text without
    // adding an entry to its list.
    static void fill(Tflogin *d, const QString &user, const QString &password, const QString &host, const QString &port,
                     const QString &database)
    {
        d->edUsername->setText(user);
        d->edPassword->setText(password);
        d->edServer->setEditText(host);
        d->edPort->setText(port);
        d->edSid->setText(database);
    }

    // Without a host the test server's own is used. Another name for the same machine makes the
    // login count as a different one.
    void fillServer(Tflogin *d, const QString &database, const QString &host = {})
    {
        fill(d, server.user, server.password, host.isEmpty() ? server.host : host, QString::number(server.port), database);
    }

    // Logs in through a new dialog; true when the dialog closed with OK.
    bool login(const QString &database, const QString &host = {}, bool savePassword = true)
    {
        // The dialog ends with this function, but the session it opened stays in its slot in DM,
        // so callers can go on to check or disconnect it.
        auto d = dialog();
        fillServer(d.get(), database, host);
        d->password_check->setChecked(savePassword);
        d->Connect_BtnClick();
        return d->result() == QDialog::Accepted;
    }

    // Looks for the password as it is and in plain Base64, the form an older history has. QVERIFY2
    // leaves just this helper on failure: the test is marked as failed, but its remaining lines
    // still run.
    void verifyNoPasswordInHistory(const QString &password)
    {
        const QByteArray data = historyBytes();
        QVERIFY2(!data.contains(password.toUtf8()), data.constData());
        QVERIFY2(!data.contains(Base64Encode(password.toUtf8()).toUtf8()), data.constData());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The title checks in emptyHistoryAndLayout() and koreanTexts() expect this name at the
        // end of the dialog's title.
        QApplication::setApplicationDisplayName(QStringLiteral("Halvora for MySQL"));
        QVERIFY(setUpProgram());
        Session admin;
        QVERIFY(admin.connect(test::connectParams(server, QString())));
        const QString user = admin.quoteString(kCommaUser);
        // Removes the user an interrupted run may have left behind, which would make CREATE USER
        // fail.
        admin.exec(QStringLiteral("DROP USER IF EXISTS %1@'%'").arg(user));
        // The user gets no privileges. That is enough for information_schema, which MySQL opens to
        // any account.
        QVERIFY(admin.exec(QStringLiteral("CREATE USER %1@'%' IDENTIFIED BY %2").arg(user, admin.quoteString(kCommaPassword)))
                    .has_value());
    }

    void cleanupTestCase()
    {
        Session admin;
        if (admin.connect(test::connectParams(server, QString())))
            admin.exec(QStringLiteral("DROP USER IF EXISTS %1@'%'").arg(admin.quoteString(kCommaUser)));
    }

    void init()
    {
        window = harness.start(test::MainWindowHarness::LoginDialog::KeepOpen);
        QVERIFY(window);
        // The dialog of the first paint: left open for the test to look at, then closed.
        const auto opened = window->findChildren<Tflogin *>();
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0]->isVisible());
        opened[0]->close();
        // Closing just schedules the deletion, and no event loop runs here to carry it out.
        // Without this call the old dialog would still be among the window's children, and tests
        // that expect to find exactly one would find two.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window->findChildren<Tflogin *>().isEmpty());
    }

    void cleanup() { stopWindow(); }

    void emptyHistoryAndLayout()
    {
        auto d = dialog();
        QCOMPARE(d->objectName(), QStringLiteral("FLogin"));
        QCOMPARE(d->windowTitle(), QStringLiteral("Database login -Halvora for MySQL"));
        QCOMPARE(d->size(), QSize(729, 477));
        QCOMPARE(d->edPort->text(), QStringLiteral("3306"));
        QCOMPARE(d->edSid->text(), QStringLiteral("mysql"));
        QVERIFY(d->edUsername->text().isEmpty());
        QCOMPARE(d->edPassword->echoMode(), QLineEdit::Password);
        QVERIFY(!d->password_check->isChecked());
        QCOMPARE(d->Password_ListView->topLevelItemCount(), 0);
        QVERIFY(d->Connect_Btn->isDefault());
        QCOMPARE(d->attemptsLeft(), 3);
        QStringList headers;
        for (int c = 0; c < d->Password_ListView->columnCount(); ++c)
            headers << d->Password_ListView->headerItem()->text(c);
        QCOMPARE(headers, (QStringList{"#", "USER ID", "PASSWORD", "SERVER IP", "PORT", "DATABASE"}));
        QCOMPARE(d->N2->text(), QStringLiteral("Delete password  of selected row"));
        QCOMPARE(d->Password_ListView->selectionMode(), QAbstractItemView::ExtendedSelection);
        // An empty port and database take the defaults at Connect.
        d->edPort->clear();
        d->edSid->clear();
        // What the connection attempt itself gives is not checked here, just that the two cleared
        // fields have been filled in.
        d->Test_BtnClick();
        QCOMPARE(d->edPort->text(), QStringLiteral("3306"));
        QCOMPARE(d->edSid->text(), QStringLiteral("mysql"));
    }

    void koreanTexts()
    {
        // The language is switched before the dialog is made, so this checks the texts it opens
        // with.
        window->action("KoreanLanguage_Btn")->trigger();
        // Opened through the window's own command and not through dialog(), so the test has to
        // look it up among the window's children and close it itself.
        window->Login_BtnClick();
        const auto opened = window->findChildren<Tflogin *>();
        QCOMPARE(opened.size(), 1);
        Tflogin *d = opened[0];
        QCOMPARE(d->Connect_Btn->text(), QStringLiteral("연결(&C)"));
        QCOMPARE(d->password_check->text(), QStringLiteral("비밀번호 저장"));
        QCOMPARE(d->findChild<QLabel *>("Username_Label")->text(), QStringLiteral("사용자 ID"));
        QCOMPARE(d->LoginHistory_Band->text(), QStringLiteral("로그인 기록(&L)"));
        QCOMPARE(d->N1->text(), QStringLiteral("선택한 행 삭제"));
        QCOMPARE(d->Password_ListView->headerItem()->text(Tflogin::DatabaseColumn), QStringLiteral("데이터베이스"));
        QCOMPARE(d->windowTitle(), QStringLiteral("데이터베이스 로그인 -Halvora for MySQL"));
        d->close();
    }

    void twoLoginsTwoSessions()
    {
        QVERIFY(login("mysql"));
        QVERIFY(Dialogs::shownTexts().isEmpty());
        QVERIFY(login("information_schema", {}, false));
        QCOMPARE(window->Session_PageControl->count(), 2);
        // Slots are counted from 1 but tabs and monitor panes from 0: OraSession(1) goes with
        // monitorPanes.at(0).
        QCOMPARE(DM->OraSession(1)->database(), QStringLiteral("mysql"));
        QCOMPARE(DM->OraSession(2)->database(), QStringLiteral("information_schema"));
        window->flushMonitorPanes();
        const QString pane1 = window->monitorPanes.at(0)->text(), pane2 = window->monitorPanes.at(1)->text();
        QVERIFY(!pane1.isEmpty());
        QVERIFY(!pane2.isEmpty());
        QCOMPARE(window->Monitor_Panel->currentWidget(), window->monitorPanes.at(1));

        // The history: both logins, the newest first, the password only where it was saved.
        auto d = dialog();
        // The number is the row's place in the list and not the age of the entry: the newest login
        // is 1.
        QCOMPARE(columnTexts(d->Password_ListView, Tflogin::NumberColumn), (QStringList{"1", "2"}));
        QCOMPARE(columnTexts(d->Password_ListView, Tflogin::DatabaseColumn), (QStringList{"information_schema", "mysql"}));
        QCOMPARE(columnTexts(d->Password_ListView, Tflogin::PasswordColumn), (QStringList{"", "****"}));
        QCOMPARE(columnTexts(d->Password_ListView, Tflogin::PortColumn),
                 (QStringList{QString::number(server.port), QString::number(server.port)}));
        // One entry for each login and not for each host: both logins went to the same server.
        QCOMPARE(d->edServer->count(), 2);
        // Checked although the last login was made with the box off, so that choice is not carried
        // over to the next dialog.
        QVERIFY(d->password_check->isChecked());  // item_save defaults to 1
        // The recent login fills the fields; it was saved without its password.
        QCOMPARE(d->edUsername->text(), server.user);
        QCOMPARE(d->edSid->text(), QStringLiteral("information_schema"));
        QVERIFY(d->edPassword->text().isEmpty());
        // A click on the older row takes its values, the password included.
        d->Password_ListView->setCurrentItem(d->Password_ListView->topLevelItem(1));
        // The handler works on the current row, which therefore has to be set first.
        d->Password_ListView1Click();
        // The list shows just "****", so the real password has to come from the stored entry.
        QCOMPARE(d->edPassword->text(), server.password);
        QCOMPARE(d->edSid->text(), QStringLiteral("mysql"));

        // Read and write for the owner and nothing for group or others.
        QCOMPARE(modeBits(historyPath()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        verifyNoPasswordInHistory(server.password);
    }

    void sameLoginServerAndDatabase()
    {
        QVERIFY(login("mysql"));
        QVERIFY(login("information_schema"));
        auto d = dialog();
        // Equal to the second session, not the first, so the check has to go through the sessions
        // in use and not just look at one.
        fillServer(d.get(), QStringLiteral("INFORMATION_SCHEMA"));  // letter case ignored
        d->Connect_BtnClick();
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(83)});
        // 0 means that the dialog has not been closed with any result yet. A refusal leaves it
        // open and costs no attempt.
        QCOMPARE(d->result(), 0);
        QVERIFY(d->isVisible());
        QCOMPARE(d->attemptsLeft(), 3);
        QCOMPARE(window->Session_PageControl->count(), 2);

        // Once the first slot is free, the same login takes it.
        DM->disconnectSlot(DM->OraSession(1));
        fillServer(d.get(), QStringLiteral("mysql"));
        d->Connect_BtnClick();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(DM->OraSession(1)->connected());
    }

    // Two servers on one host (here the test server and a relay to it on another port): the
    // second login is not "already connected"; it connects, and both tabs show their ports.
    // The same port again is refused (message 83); once one session goes, the other tab shows
    // login@host again.
    void anotherPortIsAnotherServer()
    {
        // Has to outlive the session that runs through it. That session is disconnected near the
        // end of this test, while the relay is still passing data.
        Relay relay(server.port);
        QVERIFY(relay.port() > 0);
        QVERIFY(login("mysql"));
        auto d = dialog();
        // User, host and database are those of the first login; the port is the one difference.
        fill(d.get(), server.user, server.password, server.host, QString::number(relay.port()), QStringLiteral("mysql"));
        QTest::mouseClick(d->Connect_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        SessionSlot *second = DM->OraSession(2);
        QVERIFY(second->connected());
        QCOMPARE(second->port(), relay.port());
        // Both connections end at the same server, which gives each its own id. Different ids show
        // that a second connection was really made and the first was not reused.
        QVERIFY(second->session()->connectionId() != DM->OraSession(1)->session()->connectionId());
        const QString name = server.user + '@' + server.host + ':';
        QTabBar *tabs = window->Session_PageControl;
        QCOMPARE(tabs->count(), 2);
        // The first tab was opened before there was anything to tell it apart from, so its text
        // has to change when the second login arrives.
        QCOMPARE(tabs->tabText(0), name + QString::number(server.port));
        QCOMPARE(tabs->tabText(1), name + QString::number(relay.port()));
        // The caption, the object tree and the questions name the port as the tab does.
        const QString second_ = name + QString::number(relay.port());
        tabs->setCurrentIndex(1);
        // The space after the name closes the port number: without it, a title with port 33071
        // would also pass for 3307.
        QVERIFY2(window->windowTitle().startsWith(second_ + ' '), qPrintable(window->windowTitle()));
        // The tree is filled later, from the event loop. QTRY_VERIFY keeps the loop running until
        // the first item is there.
        QTRY_VERIFY(window->Object_Tree->topLevelItemCount() > 0);
        QCOMPARE(window->Object_Tree->topLevelItem(0)->text(0), second_);
        Dialogs::clearShown();
        window->Disconnect_BtnClick();  // answered No
        QCOMPARE(Dialogs::shownTexts(), QStringList{second_ + window->message(5)});
        QVERIFY(second->connected());

        // Both sessions have to block a repeated login, the one through the relay as well. The
        // database in capitals shows again that letter case makes no difference.
        for (const int port : {server.port, relay.port()}) {
            Dialogs::clearShown();
            auto again = dialog();
            fill(again.get(), server.user, server.password, server.host, QString::number(port), QStringLiteral("MYSQL"));
            QTest::mouseClick(again->Connect_Btn, Qt::LeftButton);
            QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(83)});
            QVERIFY(again->isVisible());
        }

        DM->disconnectSlot(second);
        QCOMPARE(tabs->count(), 1);
        // With a single session left there is nothing to tell apart, and the port disappears from
        // the tab.
        QCOMPARE(tabs->tabText(0), server.user + '@' + server.host);
    }

    void noFreeSession()
    {
        QVERIFY(login("mysql"));
        QVERIFY(login("information_schema"));
        QVERIFY(login("performance_schema"));
        // The database is that of the first login. The other host name keeps this from being
        // refused as the same login, so the fourth session can be filled.
        QVERIFY(login("mysql", QStringLiteral("localhost")));
        Dialogs::clearShown();
        auto d = dialog();
        // Differs from all four logins, so the refusal has to be the one for a full pool (84) and
        // not the one for a repeated login (83).
        fillServer(d.get(), QStringLiteral("test"));
        d->Connect_BtnClick();
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(84)});
        QCOMPARE(window->Session_PageControl->count(), 4);
        // A fifth slot exists in DM, but the login must not fall back on it when the four are
        // taken.
        QVERIFY(!DM->OraSession(5)->inUse());
        QCOMPARE(d->attemptsLeft(), 3);
    }

    void threeFailuresClose()
    {
        ConnectParams p;
        p.host = server.host;
        p.port = server.port;
        p.user = server.user;
        p.password = QStringLiteral("wrong");
        p.database = QStringLiteral("mysql");
        Session direct;
        SqlError expected;
        // A direct connection with the same wrong password supplies the server's own text, so the
        // comparison below does not depend on the server's wording.
        QVERIFY(!direct.connect(p, &expected));

        auto d = dialog();
        fill(d.get(), server.user, QStringLiteral("wrong"), server.host, QString::number(server.port), QStringLiteral("mysql"));
        d->Connect_BtnClick();
        QCOMPARE(d->attemptsLeft(), 2);
        QVERIFY(d->isVisible());
        QWidget *focus = d->focusWidget();
        // An editable combo box hands the focus to the line edit inside it, so a child of the
        // server field is accepted too.
        QVERIFY(focus == d->edServer || d->edServer->isAncestorOf(focus));
        d->Test_BtnClick();  // tests count too
        QCOMPARE(d->attemptsLeft(), 1);
        QVERIFY(d->isVisible());
        // The third failure uses up the last attempt: the dialog closes by itself, with Rejected.
        QTest::mouseClick(d->Connect_Btn, Qt::LeftButton);
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QVERIFY(!d->isVisible());
        // Each failure's text, unchanged.
        QCOMPARE(Dialogs::shownTexts(), (QStringList{expected.text, expected.text, expected.text}));
        QCOMPARE(window->Session_PageControl->count(), 0);
        QVERIFY(!DM->OraSession(1)->inUse());
        // Failed logins leave no trace in the history; not even the file is created.
        QVERIFY(!QFileInfo::exists(historyPath()));
    }

    void badPortIsAFailedAttempt()
    {
        auto d = dialog();
        fillServer(d.get(), QStringLiteral("mysql"));
        // The letter o in place of a zero. The message has to quote the text as it was typed, so
        // the user can find the mistake.
        d->edPort->setText(QStringLiteral("33o6"));
        d->Connect_BtnClick();
        QCOMPARE(d->attemptsLeft(), 2);
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY(Dialogs::shownTexts().at(0).contains(QStringLiteral("33o6")));
        QVERIFY(!DM->OraSession(1)->inUse());
    }

    void testConnection()
    {
        auto d = dialog();
        fillServer(d.get(), QStringLiteral("mysql"));
        d->Test_BtnClick();
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(87)});
        // The test connection belongs to the dialog and stays outside the pool, so there is no new
        // tab, no slot in use and no history entry. A test that succeeds costs no attempt either.
        QVERIFY(d->testSession() && d->testSession()->isConnected());
        QCOMPARE(window->Session_PageControl->count(), 0);
        QVERIFY(!DM->OraSession(1)->inUse());
        QVERIFY(!QFileInfo::exists(historyPath()));
        QCOMPARE(d->attemptsLeft(), 3);
        QVERIFY(d->isVisible());
    }

    void savePasswordOnAndOff()
    {
        QVERIFY(login("mysql", {}, true));
        // Has to be disconnected between the logins, or the next one would be refused as already
        // connected.
        DM->disconnectSlot(DM->OraSession(1));
        // The same login without its password is a different entry, so this one adds a second row.
        QVERIFY(login("mysql", {}, false));
        DM->disconnectSlot(DM->OraSession(1));
        QVERIFY(login("mysql", {}, true));  // equal to the first entry: no new row

        auto d = dialog();
        QCOMPARE(columnTexts(d->Password_ListView, Tflogin::PasswordColumn), (QStringList{"", "****"}));
        // Read straight from the file. The default of -1 tells a missing key from a count of 0.
        QCOMPARE(IniFile(historyPath()).readInteger("login", "item_Count", -1), 2);
        // The third login moved recent_login back to the older entry, while the list above kept
        // its order with the entry without password first.
        QCOMPARE(d->edPassword->text(), server.password);  // recent_login is the first entry again
        verifyNoPasswordInHistory(server.password);
    }

    void olderEntryIsUpgraded()
    {
        // What an older version (or the sandbox set-up) wrote: the plain Base64 of the password.
        const QString entry = server.user + QLatin1Char(',') + Base64Encode(server.password.toUtf8()) + QLatin1Char(',')
                              + server.host + QLatin1Char(',') + QString::number(server.port) + QStringLiteral(",mysql");
        // The folder may not exist yet, as no login has written a history in this test, and the
        // file below needs it.
        AppPaths::makePrivateDir(AppPaths::userFile(QStringLiteral("db")));
        IniFile ini(historyPath());
        // Items are numbered from 1 up to item_Count, and recent_login repeats a whole entry. The
        // fields of an entry are user, password, host, port and database, with commas between
        // them.
        QVERIFY(ini.writeMany({{"login", "item_Count", "1"}, {"login", "item_1", entry}, {"login", "recent_login", entry}}));

        auto d = dialog();
        QCOMPARE(d->edPassword->text(), server.password);
        QVERIFY(d->password_check->isChecked());
        QCOMPARE(d->Password_ListView->topLevelItemCount(), 1);
        // A double click on the row connects with it.
        d->Password_ListView->setCurrentItem(d->Password_ListView->topLevelItem(0));
        d->Password_ListViewDblClick();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(DM->OraSession(1)->connected());

        // The search covers the whole file, so the old Base64 form has to be gone from both item_1
        // and recent_login.
        verifyNoPasswordInHistory(server.password);
        LoginHistory h;
        const auto rows = h.rows();
        // One row: the old entry was rewritten in its place and not joined by a second one for the
        // same login.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].form, PasswordForm::Protected);
        // The stored form has changed, but reading it back still has to give the password the user
        // typed.
        QCOMPARE(rows[0].fields.password, server.password);
        QCOMPARE(modeBits(historyPath()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void loginWithCommaIsNotRecorded()
    {
        auto d = dialog();
        // This user was created without privileges, so the test logs in to information_schema and
        // not to mysql.
        fill(d.get(), kCommaUser, kCommaPassword, server.host, QString::number(server.port),
             QStringLiteral("information_schema"));
        Dialogs::clearShown();
        // Saving is asked for, so the empty history below is due to the commas and not to the box.
        d->password_check->setChecked(true);
        d->Connect_BtnClick();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(DM->OraSession(1)->login(), kCommaUser);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join(" / ")));
        QVERIFY(LoginHistory().rows().isEmpty());
        QVERIFY(!LoginHistory().recentLogin());
        // The user name and the password both contain "comma", so one search covers the two.
        QVERIFY(!historyBytes().contains("comma"));
    }

    // Settings that cannot be written are told once, in the language shown, with the file
    // and the reason; the login itself goes on: the dialog closes on the connected session.
    void unwritableSettingsAreToldOnce()
    {
        const QString db = AppPaths::userFile(QStringLiteral("db"));
        // The path may hold a folder or a file at this point; one of the two calls clears it
        // either way.
        QDir(db).removeRecursively();
        QFile::remove(db);
        // A file in place of a folder makes writing fail for any user. Taking away permissions
        // would not stop a test that runs as root.
        test::writeText(db, "a file where the history's folder belongs");
        const QString settings = AppPaths::settingsFile();
        QFile::remove(settings);
        QVERIFY(QDir().mkpath(settings));  // a folder where the settings file belongs
        // Runs on any way out, also when a check fails and returns early. Without it the blocked
        // paths would stay behind for the tests that follow. The paths are captured by value.
        const auto restore = qScopeGuard([db, settings] {
            QFile::remove(db);
            QDir(settings).removeRecursively();
        });
        Dialogs::clearShown();
        // Switching the language writes the settings file, so this is the first failure. It is
        // told in Korean, the language just chosen.
        window->action("KoreanLanguage_Btn")->trigger();
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        const QString language = Dialogs::shownTexts().constFirst();
        QVERIFY2(language.startsWith(QStringLiteral("설정을 ") + settings) && language.contains(QStringLiteral("폴더")),
                 qPrintable(language));
        window->action("EnglishLanguage_Btn")->trigger();
        QCOMPARE(Dialogs::shownTexts().size(), 1);  // the same file: not told again

        QVERIFY(login("mysql"));
        QCOMPARE(DM->OraSession(1)->database(), QStringLiteral("mysql"));
        // The list of shown texts is not cleared in between, so it counts up: one for the settings
        // file and now one for the history, which is another file and told separately.
        QCOMPARE(Dialogs::shownTexts().size(), 2);
        const QString history = Dialogs::shownTexts().at(1);
        QVERIFY2(history.contains(historyPath()) && history.contains(QStringLiteral("A part of the path is not a folder.")),
                 qPrintable(history));
        QVERIFY(login("information_schema"));
        // The second login could not be recorded either, but the history file has already been
        // reported.
        QCOMPARE(Dialogs::shownTexts().size(), 2);
    }

    void rowCommands()
    {
        // The list shows the newest login first, so the order in the file comes out as
        // performance_schema, information_schema, mysql.
        QVERIFY(login("mysql"));
        QVERIFY(login("information_schema"));
        QVERIFY(login("performance_schema"));
        auto d = dialog();
        QTreeWidget *list = d->Password_ListView;
        QCOMPARE(list->topLevelItemCount(), 3);

        // Sorting by a header, then the band restores the file's order.
        list->header()->sectionClicked(Tflogin::DatabaseColumn);
        QCOMPARE(columnTexts(list, Tflogin::DatabaseColumn), (QStringList{"information_schema", "mysql", "performance_schema"}));
        // Emitting the header's signal takes the place of a click on the column. The first one
        // sorted upwards; a second on the same column turns the order round.
        list->header()->sectionClicked(Tflogin::DatabaseColumn);
        QCOMPARE(columnTexts(list, Tflogin::DatabaseColumn), (QStringList{"performance_schema", "mysql", "information_schema"}));
        // The descending order just checked differs from the file's order, so the next comparison
        // fails if the band does nothing.
        QTest::mouseClick(d->LoginHistory_Band, Qt::LeftButton);
        QCOMPARE(columnTexts(list, Tflogin::DatabaseColumn), (QStringList{"performance_schema", "information_schema", "mysql"}));

        // First and last row but not the middle one: the command has to work on the selected rows
        // and not on the range between them.
        list->topLevelItem(0)->setSelected(true);
        list->topLevelItem(2)->setSelected(true);
        d->N2->trigger();
        QCOMPARE(columnTexts(list, Tflogin::PasswordColumn), (QStringList{"", "****", ""}));
        // The password of the recent login went with it.
        QVERIFY(LoginHistory().recentLogin()->fields.password.isEmpty());

        // The two rows are still selected from the step before and would be deleted along with the
        // middle one.
        list->clearSelection();
        list->topLevelItem(1)->setSelected(true);
        d->N1->trigger();
        QCOMPARE(columnTexts(list, Tflogin::DatabaseColumn), (QStringList{"performance_schema", "mysql"}));
        QCOMPARE(columnTexts(list, Tflogin::NumberColumn), (QStringList{"1", "2"}));
        // Two rows are left but the count stays at 3, so item_Count must not be read as the number
        // of rows.
        QCOMPARE(IniFile(historyPath()).readInteger("login", "item_Count", -1), 3);
        verifyNoPasswordInHistory(server.password);
    }

    void deleteAllHistory()
    {
        QVERIFY(login("mysql"));
        auto d = dialog();
        QCOMPARE(d->Password_ListView->topLevelItemCount(), 1);
        // A port that no login used, so that it can be recognised afterwards: deleting the history
        // has to leave the port and the database field as they are.
        d->edPort->setText(QStringLiteral("3399"));

        Dialogs::clearShown();
        // Answered No: the question is asked once and the row stays.
        Dialogs::queueAnswers({Dialogs::Answer::No});
        d->HistoryDelete_BtnClick();
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(85)});
        QCOMPARE(d->Password_ListView->topLevelItemCount(), 1);

        Dialogs::clearShown();
        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        // The menu command this time, where the button was used above. Yes brings a second message
        // after the question.
        d->N4->trigger();
        QCOMPARE(Dialogs::shownTexts(), (QStringList{window->message(85), window->message(86)}));
        QCOMPARE(d->Password_ListView->topLevelItemCount(), 0);
        QVERIFY(d->edUsername->text().isEmpty());
        QVERIFY(d->edPassword->text().isEmpty());
        QVERIFY(d->edServer->currentText().isEmpty());
        QCOMPARE(d->edServer->count(), 0);
        QCOMPARE(d->edPort->text(), QStringLiteral("3399"));
        QCOMPARE(d->edSid->text(), QStringLiteral("mysql"));
        // The whole section is emptied, the count and the recent login included.
        QVERIFY(IniFile(historyPath()).keys("login").isEmpty());

        // A new dialog reads the file again, which shows that the rows are gone from the disk and
        // not just from the open list.
        auto next = dialog();
        QVERIFY(next->edUsername->text().isEmpty());
        QCOMPARE(next->Password_ListView->topLevelItemCount(), 0);
    }

    void help_data()
    {
        QTest::addColumn<QString>("setting");  // null: none
        QTest::addColumn<QString>("opened");   // empty: nothing
        // A null string means that no setting is written, which is how the row gets the built-in
        // page.
        QTest::newRow("default: the help page") << QString() << window_helpPage();
        QTest::newRow("web address") << "https://example.org/login.html" << "https://example.org/login.html";
        QTest::newRow("local file refused") << "file:///etc/passwd" << "";
        QTest::newRow("mail refused") << "mailto:someone@example.org" << "";
    }
    void help()
    {
        QFETCH(QString, setting);
        QFETCH(QString, opened);
        // Tests for null and not for empty, so that a row could also write an empty setting.
        if (!setting.isNull())
            IniFile(AppPaths::settingsFile()).writeString("help", "loginhelp", setting);
        test::UrlCatcher catcher;
        // The refused schemes get a handler too. An address let through by mistake is then caught
        // and fails the test, and does not reach the desktop.
        for (const char *scheme : {"https", "http", "file", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
        auto d = dialog();
        QTest::mouseClick(d->Help_Btn, Qt::LeftButton);
        // The catcher lives on the stack, so Qt must not keep its address after this function.
        // There is no check between setting and unsetting the handlers that could return early.
        for (const char *scheme : {"https", "http", "file", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        // Compares the whole list, so opening the right page twice would fail as well.
        QCOMPARE(catcher.urls, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
    }

private:
    static QString window_helpPage() { return QStringLiteral("https://halvora.example.org/html/help/index.html?id=2"); }

    void ctrlLThenEnterOrEsc_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("connects");
        QTest::newRow("Enter connects") << int(Qt::Key_Return) << true;
        QTest::newRow("Esc cancels") << int(Qt::Key_Escape) << false;
    }

    void ctrlLThenEnterOrEsc()
    {
        QFETCH(int, key);
        QFETCH(bool, connects);
        window->activateWindow();
        QTest::keyClick(test::focusedOr(window), Qt::Key_L, Qt::ControlModifier);
        const auto opened = window->findChildren<Tflogin *>();
        QCOMPARE(opened.size(), 1);  // one key press, one dialog
        QPointer<Tflogin> d = opened[0];
        QVERIFY(d->isVisible());
        fillServer(d, "mysql");
        d->edPassword->setFocus();
        QTest::keyClick(d->edPassword, Qt::Key(key));
        QCOMPARE(d->result(), connects ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QTRY_VERIFY(d.isNull() || !d->isVisible());
        QCOMPARE(window->Session_PageControl->count(), connects ? 1 : 0);
        QCOMPARE(DM->OraSession(1)->connected(), connects);
        QVERIFY(Dialogs::shownTexts().isEmpty());
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
