#pragma once
// The private test server that the CTest fixture started, and a fresh user folder per test.

#include "platform/mysql/Session.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTemporaryDir;

namespace halvora::test {

struct ServerInfo {
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString socket;
    bool valid() const { return port > 0 && !user.isEmpty(); }
};

// Reads the file named by HALVORA_TEST_SERVER_ENV; an invalid result when there is none.
ServerInfo testServer();

// Parameters to connect to the test server's database.
ConnectParams connectParams(const ServerInfo &info, const QString &database = QStringLiteral("mysql"));

// Connects `session` with `params`, then runs `statements` on it in order. False, with the
// failing step and the server's text as a warning, when there is no test server or a step fails.
bool connectSession(Session &session, const ConnectParams &params, const QStringList &statements = {});

// The value in `column` of the first row of `sql` run on `session`; empty for SQL NULL and when
// the query returns no row or no result set. A failure gives an empty string too, with the
// statement and the server's text as a warning.
QString firstValue(Session &session, const QString &sql, int column = 0);
// The first value of the first row of `sql` on a fresh connection of its own to `database` of
// the test server; the same as above otherwise.
QString firstValue(const ServerInfo &info, const QString &sql, const QString &database = QStringLiteral("mysql"));

// Makes each of `databases` fresh and empty on the test server (dropped when it is there,
// then created with the character set utf8mb4), then runs `statements` in order, on a
// connection of its own. False, with the failing statement and the server's text as a
// warning, when there is no test server or a step fails.
bool freshDatabases(const ServerInfo &info, const QStringList &databases, const QStringList &statements = {});

// Drops the databases that a test program made; failures are ignored (the end of a program).
void dropDatabases(const ServerInfo &info, const QStringList &databases);

// Empties the user folder (HALVORA_HOME) so that a test starts without settings.
void resetUserFolder();

// Writes bytes to a file, replacing it; a failure fails the running test.
void writeText(const QString &path, const QByteArray &bytes);

// The whole content of a file; empty when it cannot be read.
QByteArray readText(const QString &path);

// The permission bits (07777) of a file; -1 when there is no such file.
int unixMode(const QString &path);

// The path of `name` in `dir`, with no file there (what an earlier test left is removed).
QString freshPath(const QTemporaryDir &dir, const QString &name);

// While it lives, files cannot grow beyond `bytes`: a write past it fails midway, the way a
// full disk makes it fail (root is subject to it too); SIGXFSZ is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    // False when the limit could not be set (then nothing was changed).
    bool active() const { return m_active; }

private:
    bool m_active = false;
    void (*m_oldHandler)(int) = nullptr;
    qint64 m_savedCur = 0;
    qint64 m_savedMax = 0;
};

} // namespace halvora::test

// Skips (in a Qt Test function) when no test server is available.
#define HALVORA_REQUIRE_SERVER(info)                                                  \
    const auto info = ::halvora::test::testServer();                                  \
    if (!info.valid())                                                                \
        QFAIL("no test server: run the tests through ctest (fixture 'mariadb')")
