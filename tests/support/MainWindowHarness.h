#pragma once
// The main window as the program starts it, offscreen, with the data module and the busy
// window, for the UI tests; and sessions on the test server.

#include "support/TestServer.h"

#include <QString>
#include <memory>

namespace halvora {
class SessionSlot;
class TFmain;
}

namespace halvora::test {

class MainWindowHarness {
public:
    MainWindowHarness();
    ~MainWindowHarness();

    // Once per test program: message boxes answered from a script, the data module with its
    // keep-alive stopped (tests run it by hand).
    static void setUpOnce();

    // A fresh user folder and a new main window, shown; null when it could not be shown.
    TFmain *start();
    // Disconnects every session and closes the window.
    void stop();
    TFmain *window() const { return m_window.get(); }

    // Connects slot n to the test server; null (and a warning with the reason) on failure.
    SessionSlot *connect(int n, const QString &database = QStringLiteral("mysql"), bool autoCommit = false);

    const ServerInfo &server() const { return m_server; }

private:
    ServerInfo m_server;
    std::unique_ptr<TFmain> m_window;
};

} // namespace halvora::test
