/*
 * A dialog with one page for server variables and one for the process list, each filled from a
 * query run through the main window. FormShow() is the single load path: the first show, a page
 * change, both refresh commands and a successful kill lead to it, and it reloads only the page in
 * front. m_shown holds back page-change loads until the first show has happened. Killing goes from
 * the selected row through a strict id check and a question to the statement, then back to
 * FormShow().
 */
#include "admin/USystem.h"

#include "admin/AdminCatalog.h"
#include "app/WindowTexts.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "platform/RecordHeader.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace halvora {

namespace {

// Positions in the rows of readProcesses() and in the captions given to Process_TreeList; a column
// added before either one moves them.
constexpr int kIdColumn = 0;
constexpr int kTimeColumn = 5;

// A process cell: Id and Time sort as numbers, the other columns as text.
class ProcessItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    // The table widget sorts through this operator. Compared as text, process 10 would come before
    // process 9.
    bool operator<(const QTableWidgetItem &other) const override
    {
        if (column() == kIdColumn || column() == kTimeColumn)
            return admin::numericLess(text(), other.text());
        return QTableWidgetItem::operator<(other);
    }
};

QTableWidget *makeList(QWidget *parent, const char *name, const QStringList &captions)
{
    auto *list = new QTableWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    makeRecordList(list, captions);
    list->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);  // rows in the server's order until a header is clicked
    // Turning sorting on sorts at once by the header's current section, so the indicator has to be
    // cleared before this call.
    list->setSortingEnabled(true);
    return list;
}

} // namespace

// Builds the widgets and connections but runs no query; the data comes with the first show event.
TFSystem::TFSystem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FSystem"));
    setWindowTitle(QStringLiteral("Host Status"));
    // The main window may be absent. The dialog then keeps the default font, and the loading and
    // killing code returns early.
    if (Fmain)
        setFont(Fmain->font());
    resize(720, 520);

    auto *outer = new QVBoxLayout(this);
    // The object names set here and below are the keys for the language file, so renaming one
    // loses its translation.
    Process_PageControl = new QTabWidget(this);
    Process_PageControl->setObjectName(QStringLiteral("Process_PageControl"));
    // Made without a parent; addTab() below hands both pages to the tab widget, which then owns
    // them.
    Variable_TabSheet = new QWidget;
    Variable_TabSheet->setObjectName(QStringLiteral("Variable_TabSheet"));
    Process_TabSheet = new QWidget;
    Process_TabSheet->setObjectName(QStringLiteral("Process_TabSheet"));
    Variable_TreeList = makeList(Variable_TabSheet, "Variable_TreeList", {QStringLiteral("Variable Name"), QStringLiteral("Value")});
    Process_TreeList = makeList(Process_TabSheet, "Process_TreeList",
                                {QStringLiteral("Id"), QStringLiteral("User"), QStringLiteral("Host"), QStringLiteral("db"),
                                 QStringLiteral("Command"), QStringLiteral("Time"), QStringLiteral("State"),
                                 QStringLiteral("Infor")});
    // Each list fills its page to the edges and grows with it.
    for (auto [page, list] : {std::pair{Variable_TabSheet, Variable_TreeList}, std::pair{Process_TabSheet, Process_TreeList}}) {
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(list);
    }
    Process_PageControl->addTab(Variable_TabSheet, QStringLiteral("Variables"));
    Process_PageControl->addTab(Process_TabSheet, QStringLiteral("Process List"));
    outer->addWidget(Process_PageControl, 1);

    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char *name, const char *caption) {
        return rowButton(this, buttons, name, caption);
    };
    Refresh_Btn = button("Refresh_Btn", "Refresh");
    Clipboard_Btn = button("Clipboard_Btn", "Copy Clipboard");
    // Placed between the buttons, the stretch pushes Close to the right end.
    buttons->addStretch(1);
    Close_Btn = button("Close_Btn", "Close");
    outer->addLayout(buttons);

    Host_PopupMenu = new QMenu(this);
    Host_PopupMenu->setObjectName(QStringLiteral("Host_PopupMenu"));
    // Owned by the dialog and not by the menu, since the action also has to work from the
    // keyboard.
    Kill_btn = new QAction(QStringLiteral("&Kill Process"), this);
    Kill_btn->setObjectName(QStringLiteral("Kill_btn"));
    Kill_btn->setShortcut(QKeySequence(Qt::Key_Delete));
    Kill_btn->setIcon(imageIcon(5));
    Refresh_MenuItem = new QAction(QStringLiteral("&Refresh"), this);
    Refresh_MenuItem->setObjectName(QStringLiteral("RefreshMenu_Btn"));
    Refresh_MenuItem->setShortcut(QKeySequence(Qt::Key_F5));
    Refresh_MenuItem->setIcon(themeIcon(QStringLiteral("view-refresh")));
    for (QAction *a : {Kill_btn, Refresh_MenuItem}) {
        a->setShortcutContext(Qt::WindowShortcut);  // the keys work while the window is active
        // An action that is only in a popup menu does not react to its key, so both are added to
        // the dialog as well.
        addAction(a);
    }
    Host_PopupMenu->addAction(Kill_btn);
    Host_PopupMenu->addSeparator();
    Host_PopupMenu->addAction(Refresh_MenuItem);

    connect(Refresh_Btn, &QPushButton::clicked, this, &TFSystem::RefreshMenu_BtnClick);
    connect(Refresh_MenuItem, &QAction::triggered, this, &TFSystem::RefreshMenu_BtnClick);
    connect(Kill_btn, &QAction::triggered, this, &TFSystem::Kill_btnClick);
    connect(Clipboard_Btn, &QPushButton::clicked, this, &TFSystem::Clipboard_BtnClick);
    connect(Close_Btn, &QPushButton::clicked, this, &QDialog::accept);
    // Each page is read again whenever it comes to the front. Before the first show this does
    // nothing, as showEvent() does that load.
    connect(Process_PageControl, &QTabWidget::currentChanged, this, [this] {
        if (m_shown)
            FormShow();
    });
    // The menu opens on the rows and on their numbers; a right click on a number picks its row
    // first, as one on the row's cells does.
    Process_TreeList->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the position is relative to the viewport, so mapping it from the list
    // itself would misplace the menu by the size of the headers.
    connect(Process_TreeList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { Host_PopupMenu->popup(Process_TreeList->viewport()->mapToGlobal(pos)); });
    QHeaderView *numbers = Process_TreeList->verticalHeader();
    numbers->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(numbers, &QWidget::customContextMenuRequested, this, [this, numbers](const QPoint &pos) {
        // Below the last row this gives -1; the menu still opens and the selection stays as it
        // was.
        const int row = numbers->logicalIndexAt(pos);
        if (row >= 0)
            Process_TreeList->selectRow(row);
        Host_PopupMenu->popup(numbers->viewport()->mapToGlobal(pos));
    });
    // Has to come after the widgets and actions exist, since it looks for them and replaces their
    // texts.
    translate();
    Variable_TreeList->setFocus(Qt::OtherFocusReason);  // the keys start in the list
}

void TFSystem::translate()
{
    translateWindowTexts(this, {Process_PageControl}, {});
    const QString section = objectName();
    // The two actions get their texts here one by one. The present text is passed as the fallback,
    // so a missing entry leaves the English caption.
    Kill_btn->setText(windowText(section, QStringLiteral("Kill_btn.Caption"), Kill_btn->text()));
    Refresh_MenuItem->setText(windowText(section, QStringLiteral("RefreshMenu_Btn.Caption"), Refresh_MenuItem->text()));
}

void TFSystem::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events also come when a window is restored or shown again; those do not reload the
    // list.
    if (m_shown)
        return;
    // Set before the load, so that another show event arriving while the query or its error window
    // is open does not start a second one.
    m_shown = true;
    FormShow();
}

void TFSystem::FormShow()
{
    if (!Fmain)
        return;
    // Decides both the statement and the list to fill, so it is read once, before the query runs.
    const bool processes = Process_PageControl->currentWidget() == Process_TabSheet;
    const auto rows = Fmain->OpenQuery(this, processes ? admin::processListSql() : admin::variablesSql());
    if (!rows)
        return;  // the error window has been shown; the list keeps what it showed
    // The process cells are made as ProcessItem to get the numeric order for Id and Time; the
    // variable list needs no cell type of its own.
    if (processes)
        fillRecordList(Process_TreeList, admin::readProcesses(*rows), [](const QString &text) { return new ProcessItem(text); });
    else
        fillRecordList(Variable_TreeList, admin::readVariables(*rows));
}

void TFSystem::RefreshMenu_BtnClick() { FormShow(); }

void TFSystem::Kill_btnClick()
{
    // The Delete key works in the whole window, so it can arrive while the variables page is in
    // front and must then do nothing.
    if (!Fmain || Process_PageControl->currentWidget() != Process_TabSheet)
        return;
    // Only a row the user picked: after a reload the list may give its first row the focus
    // without anyone choosing it.
    const int row = Process_TreeList->currentRow();
    // The item test covers a row without an Id cell, which would otherwise be dereferenced just
    // below.
    if (row < 0 || !Process_TreeList->selectionModel()->isRowSelected(row, {}) || !Process_TreeList->item(row, kIdColumn))
        return;
    const QString idText = Process_TreeList->item(row, kIdColumn)->text();
    // The Id comes from the server's list; only a plain unsigned number goes into KILL.
    const auto id = admin::parseProcessId(idText);
    if (!id)
        return;
    // The question defaults to No, and any answer other than Yes leaves the process alone.
    if (Dialogs::askNoByDefault(this, Fmain->message(134).arg(idText.trimmed())) != Dialogs::Answer::Yes)
        return;
    // The statement is built from the parsed number and not from the cell's text. The list is
    // reloaded only on success; after a failure it stays as it was, selection included.
    if (Fmain->ExecSQLText(this, admin::killStatement(*id)))
        FormShow();
}

void TFSystem::Clipboard_BtnClick()
{
    QApplication::clipboard()->setText(
        admin::tabSeparatedText(recordListCaptions(Variable_TreeList), recordListRows(Variable_TreeList)));
}

} // namespace halvora
