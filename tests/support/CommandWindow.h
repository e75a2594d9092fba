#pragma once
// Opens a window of the main window through its menu command, as a user would, and makes it
// the active window so that its keys reach it.

#include "app/Umain.h"

#include <QAction>
#include <QApplication>
#include <QTest>

namespace halvora::test {

// The window of type W that the command opened; null when the command stayed disabled or no
// such window became active.
template <typename W>
W *openFromCommand(TFmain *main, const QString &command)
{
    QAction *action = main->action(command);
    // Enabling follows the connection within the event-loop turn after it.
    if (!action || !QTest::qWaitFor([action] { return action->isEnabled(); }, 2000))
        return nullptr;
    action->trigger();
    W *window = main->findChild<W *>();
    if (!window)
        return nullptr;
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window) ? window : nullptr;
}

} // namespace halvora::test
