// The main window's schema commands: the schema script of a table, the window that shows it,
// the DDL print of a database, the foreign-key dialog and the table window.

#include "app/Umain.h"
#include "app/WindowNames.h"
#include "browser/BrowserTree.h"
#include "browser/SchemaScript.h"
#include "browser/UForiegn.h"
#include "browser/UTable.h"
#include "browser/UingDDL.h"
#include "platform/Dialogs.h"
#include "sql/USQL.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

namespace halvora {

// Adds the main window's IdentQuote to what the caller passes. OpenSchemaWindow takes an empty
// result as failure and then shows the text left in `err`.
std::optional<QString> TFmain::BuildTableScript(Session &session, const TableRef &table, const ScriptNames &names,
                                                bool drop, SqlError *err)
{
    return readTableScript(session, table, names, IdentQuote, drop, err);
}

void TFmain::OpenSchemaWindow()
{
    SessionSlot *slot = sessionOfTab(Session_PageControl->currentIndex());
    if (!slot) {
        Dialogs::showMessage(this, message(6));
        return;
    }
    // The tab's session stays the active one even when a later step gives up.
    ActiveSession = slot;
    Session *s = activeConnection();
    if (!s) {
        Dialogs::showMessage(this, message(6));
        return;
    }
    // The script is read first: when the server refuses, no window opens.
    const bool fromAllObjects = PopupTree == AllObject_Tree;
    SqlError err;
    const std::optional<QString> script =
        BuildTableScript(*s, SelectedTableRef, scriptNames(SelectedTableRef, fromAllObjects, IdentQuote, slot->login()),
                         true, &err);
    if (!script) {
        Dialogs::showMessage(this, err.text, Dialogs::Kind::Error);
        return;
    }
    // For table orders in database shop this gives "shop.orders" when the menu came from the
    // all-objects tree, and plain "orders" otherwise.
    const QString shown = fromAllObjects ? SelectedTableRef.database + QLatin1Char('.') + SelectedTableRef.table
                                         : SelectedTableRef.table;
    if (!CreateSQLWindow(slot->login() + QStringLiteral("@ / ") + shown, shown, NextSQLNumber))
        return;
    // The new window is reached through activeChild(), so this relies on it being in front by now;
    // if the active child is of another kind, the cast gives null and no text is written.
    if (auto *window = qobject_cast<TFSQL *>(activeChild())) {
        window->SQL_RichEdit->setText(*script);
        window->SQL_RichEdit->setModified(true);
    }
}

void TFmain::ViewScript_BtnClick() { OpenSchemaWindow(); }

void TFmain::PrintDDL_BtnClick()
{
    if (!activeConnection()) {
        Dialogs::showMessage(this, message(6));
        return;
    }
    // The dialog lives on the stack: exec() blocks until it is closed, and it is destroyed on
    // return.
    TFingDDL dialog(this);
    dialog.exec();
}

void TFmain::foreignKey_BtnClick()
{
    // The current node only decides whether the command is allowed; the table handed to the dialog
    // is SelectedTableRef. No popup tree, no current node or a node that is not an InnoDB table
    // all end in message 129.
    QTreeWidgetItem *node = PopupTree ? PopupTree->currentItem() : nullptr;
    if (!node || nodeImage(node) != TreeImage::InnoDBTable) {
        Dialogs::showMessage(this, message(129));
        return;
    }
    TFForiegn::open(this, SelectedTableRef, SessionRef(ActiveSession));
}

void TFmain::Open1Click()
{
    SessionSlot *slot = sessionOfTab(Session_PageControl->currentIndex());
    if (!slot) {
        Dialogs::showMessage(this, message(6));
        return;
    }
    // Page 1 holds the all-objects tree, which keeps its table name in AllObjectTableName.
    // SelectedTable serves only the header and caption below; the window itself works on
    // SelectedTableRef.
    if (Object_PageControl->currentIndex() == 1)
        SelectedTable = AllObjectTableName;
    ActiveSession = slot;
    if (SelectedTableRef.isNull())
        return;
    QMdiSubWindow *active = MDIArea->activeSubWindow();
    const bool maximized = active && active->isMaximized();
    auto *window = new TFTable(SessionRef(slot), SelectedTableRef);
    window->setObjectName(childWindowName(kTableKind, childWindowNames()));
    window->setWindowNumber(NextTableNumber);
    window->setHeader(SelectedTable, slot->login());
    addChildWindow(window, slot->login() + QStringLiteral("@ / ") + SelectedTable, kTableKind, maximized);
    // Raised only once a window exists, so a command that gives up early uses no number: after
    // window 5 the next one is 6.
    ++NextTableNumber;
}

void TFmain::connectSchemaCommands()
{
    // Takes only members without arguments or result. A name for which action() finds nothing is
    // skipped, and its command stays unconnected.
    const auto on = [this](const char *name, void (TFmain::*slot)()) {
        if (QAction *a = action(QString::fromLatin1(name))) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, slot);
        }
    };
    on("Open1", &TFmain::Open1Click);
    on("ViewScript_Btn", &TFmain::ViewScript_BtnClick);
    on("foreignKey_Btn", &TFmain::foreignKey_BtnClick);
    on("PrintDDL_Btn", &TFmain::PrintDDL_BtnClick);
}

} // namespace halvora
