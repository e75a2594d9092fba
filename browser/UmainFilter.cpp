// The main window's filter-window commands: the factory and the two commands that open one
// (the main menu's and the object browser's, which also chooses the selected table).

#include "app/ChildWindow.h"
#include "app/Umain.h"
#include "app/WindowNames.h"
#include "browser/UFilterBox.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>

namespace halvora {

// Binds the new window to ActiveSession, not to the tab in front, so a caller has to set
// ActiveSession first. The result is null only after message 0, when no session tab is current.
TFFilterBox *TFmain::CreateFilterWindow(const QString &caption, const QString &hint, int number)
{
    Q_UNUSED(hint);
    NextFilterNumber = number;
    if (Session_PageControl->currentIndex() < 0) {
        Dialogs::showMessage(this, message(0));
        return nullptr;
    }
    // Read before addChildWindow, while the window that was in front is still the active one, so
    // that the new window can take over its maximized state.
    QMdiSubWindow *active = MDIArea->activeSubWindow();
    const bool maximized = active && active->isMaximized();
    auto *window = new TFFilterBox(nullptr);
    window->setObjectName(childWindowName(kFilterKind, childWindowNames()));
    window->SessionTab = SessionRef(ActiveSession);
    window->setWindowNumber(number);
    translateWindow(window, kFilterKind);
    addChildWindow(window, caption, kFilterKind, maximized);
    // With number 3 the counter was set to 3 above and becomes 4 here; a higher value it may have
    // reached meanwhile is kept.
    NextFilterNumber = qMax(NextFilterNumber, number + 1);
    return window;
}

TFFilterBox *TFmain::QueryFilter_BtnClick()
{
    const int tab = Session_PageControl->currentIndex();
    SessionSlot *slot = sessionOfTab(tab);
    if (tab < 0 || !slot) {
        Dialogs::showMessage(this, message(0));
        return nullptr;
    }
    // CreateFilterWindow takes the window's session from ActiveSession, so this must come before
    // the call.
    ActiveSession = slot;
    const int n = NextFilterNumber;
    return CreateFilterWindow(slot->login() + QStringLiteral("@ / Query Wizard") + QString::number(n), QString(), n);
}

void TFmain::QueryFilterTable_BtnClick()
{
    // Copied first, so the choice holds even if SelectedTableRef changes while the window opens.
    const TableRef table = SelectedTableRef;
    if (TFFilterBox *window = QueryFilter_BtnClick())
        window->chooseTable(table);
}

void TFmain::connectFilterCommands()
{
    if (QAction *a = action(QStringLiteral("QueryFilter_Btn"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this] { QueryFilter_BtnClick(); });
    }
    if (QAction *a = action(QStringLiteral("QueryFilterTable_Btn"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this] { QueryFilterTable_BtnClick(); });
    }
}

} // namespace halvora
