#pragma once
// The private test server that the CTest fixture started, and a fresh user folder per test.

#include "platform/mysql/Session.h"

#include <QByteArray>
#include <QString>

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

// Empties the user folder (HALVORA_HOME) so that a test starts without settings.
void resetUserFolder();

} // namespace halvora::test

// Skips (in a Qt Test function) when no test server is available.
#define HALVORA_REQUIRE_SERVER(info)                                                  \
    const auto info = ::halvora::test::testServer();                                  \
    if (!info.valid())                                                                \
        QFAIL("no test server: run the tests through ctest (fixture 'mariadb')")
