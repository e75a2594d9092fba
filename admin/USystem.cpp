#include "admin/USystem.h"

#include "admin/AdminCatalog.h"
#include "admin/AdminTexts.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/GridLines.h"
#include "platform/Icons.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace halvora {

namespace {

constexpr int kIdColumn = 0;
constexpr int kTimeColumn = 5;

// A process row: Id and Time sort as numbers, the other columns as text.
class ProcessItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == kIdColumn || column == kTimeColumn)
            return admin::numericLess(text(column), other.text(column));
        return QTreeWidgetItem::operator<(other);
    }
};

QTreeWidget *makeList(QWidget *parent, const char *name, const QStringList &captions)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setColumnCount(int(captions.size()));
    list->setHeaderLabels(captions);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(true);
    list->sortByColumn(-1, Qt::AscendingOrder);  // rows in the server's order until a header is clicked
    list->header()->setSectionsClickable(true);
    showGridLines(list);
    return list;
}

void fillList(QTreeWidget *list, const admin::TextRows &rows, bool processes)
{
    list->setUpdatesEnabled(false);
    const bool sorting = list->isSortingEnabled();
    list->setSortingEnabled(false);
    list->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const QStringList &row : rows)
        items << (processes ? new ProcessItem(row) : new QTreeWidgetItem(row));
    list->addTopLevelItems(items);
    list->setSortingEnabled(sorting);
    for (int c = 0; c < list->columnCount(); ++c)
        list->resizeColumnToContents(c);
    list->setUpdatesEnabled(true);
}

QStringList captionsOf(const QTreeWidget *list)
{
    QStringList out;
    for (int c = 0; c < list->columnCount(); ++c)
        out << list->headerItem()->text(c);
    return out;
}

} // namespace

TFSystem::TFSystem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FSystem"));
    setWindowTitle(QStringLiteral("Host Status"));
    if (Fmain)
        setFont(Fmain->font());
    resize(720, 520);

    auto *outer = new QVBoxLayout(this);
    Process_PageControl = new QTabWidget(this);
    Process_PageControl->setObjectName(QStringLiteral("Process_PageControl"));
    Variable_TabSheet = new QWidget;
    Variable_TabSheet->setObjectName(QStringLiteral("Variable_TabSheet"));
    Process_TabSheet = new QWidget;
    Process_TabSheet->setObjectName(QStringLiteral("Process_TabSheet"));
    Variable_TreeList = makeList(Variable_TabSheet, "Variable_TreeList", {QStringLiteral("Variable Name"), QStringLiteral("Value")});
    Process_TreeList = makeList(Process_TabSheet, "Process_TreeList",
                                {QStringLiteral("Id"), QStringLiteral("User"), QStringLiteral("Host"), QStringLiteral("db"),
                                 QStringLiteral("Command"), QStringLiteral("Time"), QStringLiteral("State"),
                                 QStringLiteral("Infor")});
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
        return admin::rowButton(this, buttons, name, caption);
    };
    Refresh_Btn = button("Refresh_Btn", "Refresh");
    Clipboard_Btn = button("Clipboard_Btn", "Copy Clipboard");
    buttons->addStretch(1);
    Close_Btn = button("Close_Btn", "Close");
    outer->addLayout(buttons);

    Host_PopupMenu = new QMenu(this);
    Host_PopupMenu->setObjectName(QStringLiteral("Host_PopupMenu"));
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
    connect(Process_PageControl, &QTabWidget::currentChanged, this, [this] {
        if (m_shown)
            FormShow();
    });
    Process_TreeList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Process_TreeList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { Host_PopupMenu->popup(Process_TreeList->viewport()->mapToGlobal(pos)); });
    translate();
    Variable_TreeList->setFocus(Qt::OtherFocusReason);  // the keys start in the list
}

void TFSystem::translate()
{
    admin::translateAdminWindow(this, {Process_PageControl}, {Variable_TreeList, Process_TreeList});
    const QString section = objectName();
    Kill_btn->setText(admin::windowText(section, QStringLiteral("Kill_btn.Caption"), Kill_btn->text()));
    Refresh_MenuItem->setText(admin::windowText(section, QStringLiteral("RefreshMenu_Btn.Caption"), Refresh_MenuItem->text()));
}

void TFSystem::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TFSystem::FormShow()
{
    if (!Fmain)
        return;
    const bool processes = Process_PageControl->currentWidget() == Process_TabSheet;
    const auto rows = Fmain->OpenQuery(this, processes ? admin::processListSql() : admin::variablesSql());
    if (!rows)
        return;  // the error window has been shown; the list keeps what it showed
    fillList(processes ? Process_TreeList : Variable_TreeList,
             processes ? admin::readProcesses(*rows) : admin::readVariables(*rows), processes);
}

void TFSystem::RefreshMenu_BtnClick() { FormShow(); }

void TFSystem::Kill_btnClick()
{
    if (!Fmain || Process_PageControl->currentWidget() != Process_TabSheet)
        return;
    // Only a row the user picked: after a reload the list may give its first row the focus
    // without anyone choosing it.
    QTreeWidgetItem *row = Process_TreeList->currentItem();
    if (!row || !row->isSelected())
        return;
    const QString idText = row->text(kIdColumn);
    // The Id comes from the server's list; only a plain unsigned number goes into KILL.
    const auto id = admin::parseProcessId(idText);
    if (!id)
        return;
    if (Dialogs::askNoByDefault(this, Fmain->message(134).arg(idText.trimmed())) != Dialogs::Answer::Yes)
        return;
    if (Fmain->ExecSQLText(this, admin::killStatement(*id)))
        FormShow();
}

void TFSystem::Clipboard_BtnClick()
{
    admin::TextRows rows;
    rows.reserve(Variable_TreeList->topLevelItemCount());
    for (int r = 0; r < Variable_TreeList->topLevelItemCount(); ++r) {
        const QTreeWidgetItem *item = Variable_TreeList->topLevelItem(r);
        QStringList values;
        for (int c = 0; c < Variable_TreeList->columnCount(); ++c)
            values << item->text(c);
        rows << values;
    }
    QApplication::clipboard()->setText(admin::tabSeparatedText(captionsOf(Variable_TreeList), rows));
}

} // namespace halvora
