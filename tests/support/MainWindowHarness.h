#pragma once
// The main window as the program starts it, offscreen, with the data module and the busy
// window, for the UI tests; and sessions on the test server.

#include "support/TestServer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

class QTreeWidgetItem;

namespace halvora {
class SessionSlot;
class TFmain;
class THalvDBGrid;
}

namespace halvora::test {

// For a box that a command shows with its own modal loop (exec()): from inside that loop,
// `act` is called with the application's modal window every 10 ms until it returns true (it
// found its box and answered it), for at most three seconds. The state `act` uses must outlive
// that time or be shared with it.
void whenModal(std::function<bool(QWidget *modal)> act);

// The widget that has the keyboard focus (where a user's keys go), else `fallback`.
QWidget *focusedOr(QWidget *fallback);

// A mouse click on `w` at `pos`; a right click is followed by the context-menu request, as the
// window system delivers it.
void click(QWidget *w, Qt::MouseButton button, const QPoint &pos);

// The child node of `parent` whose text is `text`, or null.
QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &text);

// The table node `table` of `database` on a browser tab (0 the object tree, 1 the All Object
// tree, whose database node is opened), its table menu opened with the right button and
// closed again, as a user who points at it; null when the node is missing or no menu opened.
QTreeWidgetItem *openTableMenu(TFmain *main, int page, const QString &database, const QString &table);

// Opens the cell editor of an editable grid with F2, types `text` over the cell's text (what
// is not ASCII committed as an input method does) and ends with Return; false (with a warning) when no editor opened or it did not close.
bool typeIntoCell(THalvDBGrid *grid, int row, int column, const QString &text);

// Runs one statement on a connection of its own to `database`; false (with the server's
// error as a warning) when it fails.
bool execOn(const ServerInfo &server, const QString &database, const QString &sql);

// Records the addresses the program hands to the desktop instead of opening them (install it
// with QDesktopServices::setUrlHandler(scheme, &catcher, "open")).
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

class MainWindowHarness {
public:
    MainWindowHarness();
    ~MainWindowHarness();

    // Once per test program: message boxes answered from a script, the data module with its
    // keep-alive stopped (tests run it by hand).
    static void setUpOnce();

    // What the start leaves of the login dialog that the first paint opens.
    enum class LoginDialog { Cancel, KeepOpen };

    // A fresh user folder and a new main window, shown, its first paint done and the login
    // dialog cancelled as a user would (Esc), so that keys reach the main window; null when
    // it could not be shown.
    TFmain *start(LoginDialog login = LoginDialog::Cancel);
    // The same on the user folder as it is (settings a test wrote before the start).
    TFmain *startKeepingSettings(LoginDialog login = LoginDialog::Cancel);
    // Disconnects every session and closes the window; then destroys it.
    void stop();
    TFmain *window() const { return m_window.get(); }

    // Connects slot n to the test server; null (and a warning with the reason) on failure.
    SessionSlot *connect(int n, const QString &database = QStringLiteral("mysql"), bool autoCommit = false);
    // The same with parameters of the test's own (another user, host or database); the
    // reason of a failure also in *error when given.
    SessionSlot *connect(int n, const ConnectParams &params, bool autoCommit, QString *error = nullptr);

    const ServerInfo &server() const { return m_server; }

    // Clicks the item `actionName` of the main window's menu `menuName` as a user would: the
    // menu opens, the item is clicked with the mouse. False when either is missing, the item
    // is disabled or the menu did not open.
    bool clickMenuItem(const QString &menuName, const QString &actionName);

private:
    ServerInfo m_server;
    std::unique_ptr<TFmain> m_window;
};

} // namespace halvora::test
