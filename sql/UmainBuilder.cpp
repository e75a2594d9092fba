// The main window's query-builder commands: a new window, and the object browser's command
// that sends the selected table to the active one (opening one first when none is active).

#include "app/Umain.h"
#include "app/WindowNames.h"
#include "platform/Dialogs.h"
#include "sql/UQueryBuilder.h"

#include <QAction>
#include <QMdiArea>
#include <QTabBar>

namespace halvora {

// Opens a builder window on the session of the current session tab and makes that session the
// active one. Without such a tab it shows message 6 and returns null, which callers must test.
TFQueryBuilder *TFmain::QueryBuilder_BtnClick()
{
    const int tab = Session_PageControl->currentIndex();
    SessionSlot *slot = sessionOfTab(tab);
    if (tab < 0 || !slot) {
        Dialogs::showMessage(this, message(6));
        return nullptr;
    }
    ActiveSession = slot;
    const int n = NextBuilderNumber;
    auto *window = new TFQueryBuilder(nullptr);
    // The object name carries the window's kind, which copyAsHostSource() reads back through
    // windowKind().
    window->setObjectName(childWindowName(kBuilderKind, childWindowNames()));
    window->SessionTab = SessionRef(slot);
    window->setWindowNumber(n);
    translateWindow(window, kBuilderKind);
    // For login "root" and number 2 the title is "root@ / Builder2". The counter moves on only
    // after the window is added.
    addChildWindow(window, slot->login() + QStringLiteral("@ / Builder") + QString::number(n), kBuilderKind, false);
    NextBuilderNumber = n + 1;
    return window;
}

void TFmain::QueryBuilderAdd_BtnClick()
{
    // Copied before a window may be opened, so the table added is the one selected when the
    // command was given.
    const TableRef table = SelectedTableRef;
    auto *window = qobject_cast<TFQueryBuilder *>(activeChild());
    if (!window)
        window = QueryBuilder_BtnClick();
    if (window)
        window->AddSelectedTable(table);
}

void TFmain::connectBuilderCommands()
{
    if (QAction *a = action(QStringLiteral("QueryBuilder_Btn"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this] { QueryBuilder_BtnClick(); });
    }
    if (QAction *a = action(QStringLiteral("QueryBuilderAdd_Btn"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this] { QueryBuilderAdd_BtnClick(); });
    }
}

} // namespace halvora
