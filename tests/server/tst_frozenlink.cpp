// A link that goes silent: a server of this test's own that the test stops (SIGSTOP) and
// resumes, the keep-alive options on the socket, and a long statement that no timeout cuts.
// The server is started by the test (it must be stopped without disturbing the shared one)
// and resumed and shut down at the end, also when a check fails.

#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/mysql/Session.h"
#include "sql/USQL.h"
#include "support/MainWindowHarness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QProcess>
#include <QTabBar>
#include <QTest>
#include <QThread>

#include <Qsci/qsciscintilla.h>

#include <mysql.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/types.h>

using namespace halvora;

namespace {

const QString kScript = QStringLiteral(HALVORA_SOURCE_DIR "/scripts/private-mariadb.sh");
// The connect timeout of the sessions under test, and the bound a call on a frozen server
// must return within.
constexpr int kTimeoutSeconds = 2;
constexpr int kBoundMs = kTimeoutSeconds * 1000 + 2000;
constexpr int kFrozenLimitMs = kBoundMs + 4000;

// The process state letter of /proc/PID/stat ('T' when stopped); 0 when unreadable.
char processState(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    const qsizetype close = stat.lastIndexOf(')');  // the command name may hold blanks
    return close >= 0 && close + 2 < stat.size() ? stat.at(close + 2) : 0;
}

bool waitForState(pid_t pid, bool stopped)
{
    for (int i = 0; i < 500; ++i) {
        const char state = processState(pid);
        if ((state == 'T') == stopped)
            return true;
        QThread::msleep(2);
    }
    return false;
}

// While it lives, the server process is stopped: it keeps its sockets open, the kernel takes
// what clients send, and nothing answers. It resumes by itself after `limitMs` at the latest,
// so that a call that does not give up fails the test instead of hanging it.
class Frozen {
public:
    Frozen(pid_t pid, int limitMs) : m_pid(pid)
    {
        m_ok = ::kill(pid, SIGSTOP) == 0 && waitForState(pid, true);
        m_resumer = std::thread([this, limitMs] {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return m_done; });
            ::kill(m_pid, SIGCONT);
        });
    }
    ~Frozen()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_resumer.join();
        waitForState(m_pid, false);
    }
    Frozen(const Frozen &) = delete;
    Frozen &operator=(const Frozen &) = delete;
    bool ok() const { return m_ok; }

private:
    pid_t m_pid;
    bool m_ok = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_resumer;
};

int intOption(int fd, int level, int name)
{
    int value = -1;
    socklen_t size = sizeof value;
    return ::getsockopt(fd, level, name, &value, &size) == 0 ? value : -1;
}

} // namespace

class TestFrozenLink : public QObject {
    Q_OBJECT

    QString m_dir;  // the private server's folder
    test::ServerInfo m_server;
    pid_t m_pid = 0;
    test::MainWindowHarness m_harness;

    // Short timeouts keep the test short; the defaults are checked apart.
    ConnectParams quickParams() const
    {
        ConnectParams p = test::connectParams(m_server);
        p.connectTimeoutSeconds = kTimeoutSeconds;
        p.keepAliveIdleSeconds = 1;
        p.keepAliveIntervalSeconds = 1;
        p.keepAliveProbes = 1;
        p.userTimeoutMs = 1000;
        return p;
    }

    static int runScript(const QStringList &args, QString *output = nullptr)
    {
        QProcess script;
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral("bash"), QStringList{kScript} + args);
        if (!script.waitForFinished(180000))
            script.kill();
        if (output)
            *output = QString::fromLocal8Bit(script.readAll());
        return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Beside the test's user folder (which the harness empties), so that a run after a
        // crashed one finds the old server and the start script stops it.
        const QString home = qEnvironmentVariable("HALVORA_HOME");
        QVERIFY2(!home.isEmpty(), "run through ctest: HALVORA_HOME is not set");
        m_dir = QDir::cleanPath(home + QStringLiteral("/../frozenlink-server"));
        QString output;
        QVERIFY2(runScript({QStringLiteral("start"), m_dir, QStringLiteral("auto")}, &output) == 0,
                 qPrintable(output));
        qputenv("HALVORA_TEST_SERVER_ENV", QFile::encodeName(m_dir + QStringLiteral("/server.env")));
        m_server = test::testServer();
        QVERIFY(m_server.valid());
        QFile pidFile(m_dir + QStringLiteral("/mysqld.pid"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        m_pid = pid_t(pidFile.readAll().trimmed().toLongLong());
        QVERIFY(m_pid > 0);
        test::MainWindowHarness::setUpOnce();
    }

    void cleanupTestCase()
    {
        m_harness.stop();
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
        if (!m_dir.isEmpty())
            runScript({QStringLiteral("stop"), m_dir});
    }

    void socketOptionsAfterConnect_data()
    {
        QTest::addColumn<bool>("quick");
        QTest::addColumn<int>("idle");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("probes");
        QTest::addColumn<int>("userTimeoutMs");
        QTest::newRow("defaults") << false << 15 << 5 << 3 << 45000;
        QTest::newRow("short timeouts") << true << 1 << 1 << 1 << 1000;
    }

    void socketOptionsAfterConnect()
    {
        QFETCH(bool, quick);
        QFETCH(int, idle);
        QFETCH(int, interval);
        QFETCH(int, probes);
        QFETCH(int, userTimeoutMs);
        Session s;
        SqlError err;
        QVERIFY2(s.connect(quick ? quickParams() : test::connectParams(m_server), &err), qPrintable(err.text));
        const int fd = int(mysql_get_socket(s.handle()));
        QVERIFY(fd >= 0);
        QCOMPARE(intOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
        QCOMPARE(intOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), idle);
        QCOMPARE(intOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), interval);
        QCOMPARE(intOption(fd, IPPROTO_TCP, TCP_KEEPCNT), probes);
        QCOMPARE(intOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT), userTimeoutMs);
    }

    void longStatementIsNotCut()
    {
        // Longer than the connect timeout (which bounds a ping), the keep-alive's idle time
        // and probes, and the user timeout together: a live server's slow answer still comes.
        Session s;
        SqlError err;
        QVERIFY2(s.connect(quickParams(), &err), qPrintable(err.text));
        QElapsedTimer timer;
        timer.start();
        const auto rs = s.open(QStringLiteral("SELECT SLEEP(4), 'done'"), &err);
        QVERIFY2(rs, qPrintable(err.text));
        QVERIFY(timer.elapsed() >= 3900);
        QCOMPARE(rs->text(0, 0), QStringLiteral("0"));  // not interrupted
        QCOMPARE(rs->text(0, 1), QStringLiteral("done"));
        QVERIFY(s.isConnected());
        QVERIFY2(s.ping(&err), qPrintable(err.text));
    }

    void frozenServer_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("ping") << "ping";
        QTest::newRow("connect") << "connect";
    }

    void frozenServer()
    {
        QFETCH(QString, call);
        const ConnectParams p = quickParams();
        Session s;
        SqlError err;
        if (call == "ping")
            QVERIFY2(s.connect(p, &err), qPrintable(err.text));
        bool ok = true;
        qint64 elapsed = 0;
        {
            Frozen frozen(m_pid, kFrozenLimitMs);
            QVERIFY(frozen.ok());
            QElapsedTimer timer;
            timer.start();
            ok = call == "ping" ? s.ping(&err) : s.connect(p, &err);
            elapsed = timer.elapsed();
        }
        QVERIFY(!ok);
        // Given up at the connect timeout, not when the server came back.
        QVERIFY2(elapsed >= p.connectTimeoutSeconds * 1000 - 100, qPrintable(QString::number(elapsed)));
        QVERIFY2(elapsed < kBoundMs, qPrintable(QString::number(elapsed)));
        QVERIFY(err.number >= 2000);
        if (call == "ping")
            QCOMPARE(err.number, 2013u);
        QVERIFY(!err.text.isEmpty());
        QVERIFY(!s.isConnected());
        QVERIFY(!s.exec(QStringLiteral("SELECT 1"), &err));  // no silent reconnect

        // The server is fine again once it runs, and the same session object connects.
        QVERIFY2(s.connect(p, &err), qPrintable(err.text));
        QVERIFY2(s.ping(&err), qPrintable(err.text));
    }

    void keepAliveRetiresAFrozenSession()
    {
        TFmain *window = m_harness.start();
        QVERIFY(window);
        QString reason;
        SessionSlot *frozenSlot = m_harness.connect(1, quickParams(), true, &reason);
        QVERIFY2(frozenSlot, qPrintable(reason));
        const SessionRef ref(frozenSlot);
        auto *sql = qobject_cast<TFSQL *>(window->activeChild());
        QVERIFY(sql);
        // A second session on the same server, used a moment ago: the tick leaves it alone.
        SessionSlot *other = m_harness.connect(2, quickParams(), true, &reason);
        QVERIFY2(other, qPrintable(reason));
        QCOMPARE(window->Session_PageControl->count(), 2);

        qint64 elapsed = 0;
        {
            Frozen frozen(m_pid, kFrozenLimitMs);
            QVERIFY(frozen.ok());
            DM->setLastActivity(1, QDateTime::currentDateTimeUtc().addSecs(-100));
            DM->setLastActivity(2, QDateTime::currentDateTimeUtc());
            Dialogs::clearShown();
            QElapsedTimer timer;
            timer.start();
            DM->Timer1Timer();
            elapsed = timer.elapsed();
        }
        QVERIFY2(elapsed < kBoundMs, qPrintable(QString::number(elapsed)));
        // Said once, the session retired and its tab gone; the other session goes on.
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY2(Dialogs::shownTexts().first().contains(m_server.user + QLatin1Char('@') + m_server.host),
                 qPrintable(Dialogs::shownTexts().first()));
        QVERIFY(!frozenSlot->inUse());
        QVERIFY(!ref.alive());
        QCOMPARE(window->Session_PageControl->count(), 1);
        QVERIFY(other->connected());
        QVERIFY(other->session()->ping());
        DM->Timer1Timer();
        QCOMPARE(Dialogs::shownTexts().size(), 1);

        // The window of the retired session refuses to run, even with another session active.
        window->MDIArea->setActiveSubWindow(window->subWindowOf(sql));
        sql->SQL_RichEdit->setFocus();
        QTest::keyClicks(sql->SQL_RichEdit, QStringLiteral("SELECT 1"));
        QTest::qWait(50);  // the commands' enabling follows on idle
        Dialogs::clearShown();
        QTest::keyClick(sql->SQL_RichEdit, Qt::Key_F5);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(13) + "\n\n" + window->message(168)});

        // The slot takes a new connection once the server runs again.
        QVERIFY2(m_harness.connect(1, quickParams(), true, &reason), qPrintable(reason));
    }
};

QTEST_MAIN(TestFrozenLink)
#include "tst_frozenlink.moc"
