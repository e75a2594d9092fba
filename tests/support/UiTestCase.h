#pragma once
// The frame of a UI test program: the harness, the main window it started, the test server and
// the session slot a test connected, with the steps before the program, before each test and
// after it, so that a test class says only what differs.

#include "app/ChildWindow.h"
#include "support/MainWindowHarness.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

class QTreeWidgetItem;

namespace halvora {
class SessionSlot;
class TFmain;
class TFSQL;
class TFTable;
class THalvDBGrid;
}

namespace halvora::test {

// A child window of a kind that is neither SQL nor script (it is named as a table window), for
// the commands that must leave such windows alone.
class FakeTableWindow : public ChildWindow {
public:
    FakeTableWindow() { setObjectName(QStringLiteral("FTable")); }
};

class UiTestCase : public QObject {
protected:
    MainWindowHarness harness;
    TFmain *window = nullptr;
    const ServerInfo &server = harness.server();
    SessionSlot *slot = nullptr;  // the slot startWindow connected, else null

    // The active child window when it is an SQL window; else null.
    TFSQL *sqlWindow() const;

    // The main window's command `actionName` chosen from the menu bar by keys pressed in
    // `from`: Alt and the menu's letter, Down until the item is highlighted, Return.
    void chooseFromMenu(QWidget *from, Qt::Key letter, const char *actionName);

    // `text` in the window's editor, and the editor focused in the active main window with the
    // commands' enabled state (which follows on the next event-loop turn) up to date.
    void focusEditor(TFSQL *w, const QString &text);
    // The same, then `key` pressed in the editor, as a user starts a command.
    void press(TFSQL *w, const QString &text, Qt::Key key);
    // The table window on `database`.`table`, opened as the table menu's Open command opens it
    // (set-up: the browser's own clicks are tested with the browser) and shown; null otherwise.
    TFTable *openTableWindow(const QString &database, const QString &table);
    // The node of table `name` on the object tree (the browser's first tab, which shows the
    // session's current database); null when there is none.
    QTreeWidgetItem *objectTreeTable(const QString &name) const;
    // `database`.t made afresh as a keyed table of three rows (1 one, 2 two, 3 three), then the
    // main window started on `database` with autocommit off and an SQL window open: the start
    // of the tests that edit through a grid's keys.
    bool startOnThreeRows(const QString &database);
    // The grid of the window's first statement (the one of Run & Edit); null when none.
    static THalvDBGrid *firstGrid(const TFSQL *w);
    // The names of the window's result grids, sorted.
    static QStringList gridNames(const TFSQL *w);

    // The program's first step (initTestCase): message boxes answered from a script, the data
    // module made, and `databases` made fresh with `statements` run after them (freshDatabases).
    // False, with a warning, without a test server or when a statement fails.
    bool setUpProgram(const QStringList &databases = {}, const QStringList &statements = {});

    // Before each test (init): a new main window, shown, its login dialog closed, of `size`
    // when one is given; with a database named, session slot 1 connected to it (`slot`); no
    // box shown so far. False, with a warning, when the window did not show or the
    // connection failed.
    bool startWindow(const QString &database = {}, bool autoCommit = false, QSize size = {});

    // After each test (cleanup): every session disconnected, the window closed and destroyed.
    void stopWindow();
};

} // namespace halvora::test
