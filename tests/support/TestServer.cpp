/*
 * Connects tests to the server described by an environment file, and prepares the databases and
 * files they work on. Connection data flows from testServer() through connectParams() into
 * connectSession(), which also runs the setup statements. Errors are mostly reported as a warning
 * plus false or an empty value, so a caller has to check the result. The file helpers need no
 * server, and FileSizeLimit changes process-wide state until it is destroyed.
 */
#include "support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace halvora::test {

ServerInfo testServer()
{
    ServerInfo info;
    QFile f(qEnvironmentVariable("HALVORA_TEST_SERVER_ENV"));
    if (!f.open(QIODevice::ReadOnly))
        return info;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // The first '=' splits the line, so a value may itself contain one: "K=a=b" gives the key
        // "K" and the value "a=b". Lines without '=' are skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString k = line.left(eq), v = line.mid(eq + 1);
        if (k == QLatin1String("HALVORA_TEST_HOST")) info.host = v;
        else if (k == QLatin1String("HALVORA_TEST_PORT")) info.port = v.toInt();
        else if (k == QLatin1String("HALVORA_TEST_USER")) info.user = v;
        else if (k == QLatin1String("HALVORA_TEST_PASSWORD")) info.password = v;
        else if (k == QLatin1String("HALVORA_TEST_SOCKET")) info.socket = v;
    }
    return info;
}

ConnectParams connectParams(const ServerInfo &info, const QString &database)
{
    ConnectParams p;
    p.host = info.host;
    p.port = info.port;
    p.user = info.user;
    p.password = info.password;
    p.database = database;
    return p;
}

bool connectSession(Session &session, const ConnectParams &params, const QStringList &statements)
{
    if (params.port <= 0 || params.user.isEmpty()) {
        qWarning("no test server: run the tests through ctest (fixture 'mariadb')");
        return false;
    }
    SqlError err;
    if (!session.connect(params, &err)) {
        qWarning("cannot connect to the test server: %s", qPrintable(err.text));
        return false;
    }
    // Stops at the first failing statement; what the earlier ones did stays in place.
    for (const QString &sql : statements) {
        if (!session.exec(sql, &err)) {
            qWarning("%s: %s", qPrintable(sql.left(300)), qPrintable(err.text));
            return false;
        }
    }
    return true;
}

bool freshDatabases(const ServerInfo &info, const QStringList &databases, const QStringList &statements)
{
    QStringList steps;
    // Each database is dropped and created before the next one is touched. The order of the list
    // therefore matters when a foreign key in one database points into another: the one with the
    // referencing table has to come first.
    for (const QString &db : databases)
        steps << QStringLiteral("DROP DATABASE IF EXISTS ") + Session::quoteIdentifier(db)
              << QStringLiteral("CREATE DATABASE ") + Session::quoteIdentifier(db) +
                     QStringLiteral(" CHARACTER SET utf8mb4");
    Session admin;
    return connectSession(admin, connectParams(info), steps + statements);
}

void dropDatabases(const ServerInfo &info, const QStringList &databases)
{
    Session admin;
    if (!info.valid() || !admin.connect(connectParams(info)))
        return;
    for (const QString &db : databases)
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + Session::quoteIdentifier(db));
}

void resetUserFolder()
{
    const QString home = qEnvironmentVariable("HALVORA_HOME");
    if (home.isEmpty())
        return;
    QDir(home).removeRecursively();
    QDir().mkpath(home);
}

void writeText(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // The macros return from this function only. The caller runs on after a failure, though the
    // test is already marked as failed.
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(f.errorString()));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

int unixMode(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

QString freshPath(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile::remove(path);
    return path;
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    struct rlimit saved {};
    if (::getrlimit(RLIMIT_FSIZE, &saved) != 0)
        return;
    // An unlimited value (all bits set on Linux) becomes -1 here and turns back into the same
    // limit when the destructor casts it to rlim_t.
    m_savedCur = qint64(saved.rlim_cur);
    m_savedMax = qint64(saved.rlim_max);
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write that
    // crosses the limit returns an error instead, which is what a test wants to see.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit goes down. The hard limit stays, so the destructor may raise the soft
    // one again without privileges.
    small.rlim_cur = rlim_t(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) {
        std::signal(SIGXFSZ, m_oldHandler);
        return;
    }
    m_active = true;
}

FileSizeLimit::~FileSizeLimit()
{
    if (!m_active)
        return;
    struct rlimit saved {};
    saved.rlim_cur = rlim_t(m_savedCur);
    saved.rlim_max = rlim_t(m_savedMax);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The handler comes back after the limit, so no write meets the small limit with the old
    // signal action.
    std::signal(SIGXFSZ, m_oldHandler);
}

QString firstValue(Session &session, const QString &sql, int column)
{
    SqlError err;
    const std::optional<ResultSet> rs = session.open(sql, &err);
    if (!rs) {
        qWarning().noquote() << sql << "failed:" << err.text;
        return {};
    }
    return rs->rowCount() > 0 && column < rs->columnCount() ? rs->text(0, column) : QString();
}

QString firstValue(const ServerInfo &info, const QString &sql, const QString &database)
{
    Session s;
    SqlError err;
    if (!s.connect(connectParams(info, database), &err)) {
        qWarning().noquote() << "no connection to" << database << "for" << sql << ":" << err.text;
        return {};
    }
    return firstValue(s, sql);
}

} // namespace halvora::test
