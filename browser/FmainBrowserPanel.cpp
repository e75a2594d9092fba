// Building the object browser panel of the main window and connecting its handlers: the
// database list with the refresh and "x" buttons, the three tabs (object tree with its column
// and property lists, All Object tree with its column list, reserved words), and the table
// and database pop-up menus.

#include "app/Umain.h"
#include "browser/BrowserMenus.h"
#include "browser/BrowserTree.h"
#include "platform/Icons.h"

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace halvora {

namespace {

QString str(const char *s) { return QString::fromUtf8(s); }

// A tab page whose caption the language files set (as the page's window title).
QWidget *addPage(QTabWidget *tabs, const char *name, const char *caption)
{
    auto *page = new QWidget(tabs);
    page->setObjectName(str(name));
    page->setWindowTitle(str(caption));
    tabs->addTab(page, str(caption));
    // The tab is looked up by page each time the title changes, so the right one is renamed even
    // if tabs have moved. Changing the window title is therefore enough to translate a tab.
    QObject::connect(page, &QWidget::windowTitleChanged, tabs, [tabs, page](const QString &title) {
        tabs->setTabText(tabs->indexOf(page), title);
    });
    return page;
}

BrowserTree *makeTree(QWidget *parent, const char *name)
{
    auto *tree = new BrowserTree(parent);
    tree->setObjectName(str(name));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // With this policy a right click emits customContextMenuRequested, which connectObjectBrowser
    // routes to the tree's own menu handler.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    return tree;
}

// A tree list used as a grid: "#" and its columns, sortable by a header click.
BrowserTree *makeList(QWidget *parent, const char *name, const QStringList &suffixes, const QStringList &captions,
                      bool multiSelect)
{
    auto *list = new BrowserTree(parent);
    // The name has to be set before addHeaderCaptions runs, since the caption actions are named
    // after it: Object_List with the suffix Type gives Object_List_Type.
    list->setObjectName(str(name));
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setAlternatingRowColors(true);
    list->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Undoes the dragging that the BrowserTree constructor turns on, so only the two trees are
    // drag sources.
    list->setDragEnabled(false);
    addHeaderCaptions(list, suffixes, captions);
    // Clearing the indicator comes before sorting is enabled, because enabling it sorts at once by
    // whatever column the header names. With -1, rows stay in the order they were added until a
    // header is clicked.
    list->header()->setSortIndicator(-1, Qt::AscendingOrder);
    list->setSortingEnabled(true);
    list->header()->setStretchLastSection(true);
    list->header()->setSectionResizeMode(QHeaderView::Interactive);
    list->setColumnWidth(0, 28);
    return list;
}

// Wraps a list and a new band in one box, so that a splitter or page layout can treat them as a
// single widget. The band is handed back through the pointer, the list is moved into the box, and
// the caller still has to place the box. The list takes all the spare height.
QWidget *bandedList(QWidget *parent, QLabel **band, const char *bandName, QTreeWidget *list)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    *band = addBand(box, str(bandName), QStringLiteral("Column list"));
    list->setParent(box);
    layout->addWidget(*band);
    layout->addWidget(list, 1);
    return box;
}

} // namespace

// Creates the widgets and stores them in the window's members. It must run before
// connectObjectBrowser, which uses those members without checking them for null. No handlers of
// the window are connected here; only the caption links made by the helpers are.
void TFmain::buildObjectBrowser(QWidget *parent)
{
    Object_Panel = new QWidget(parent);
    Object_Panel->setObjectName(QStringLiteral("Object_Panel"));
    Object_Panel->hide();  // shown by the Object Window command
    auto *panelLayout = new QVBoxLayout(Object_Panel);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->setSpacing(2);

    // The database list with the refresh and close buttons beside it.
    auto *top = new QWidget(Object_Panel);
    top->setObjectName(QStringLiteral("ObjectTop_Panel"));
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(1);
    Database_Panel = new QWidget(top);
    Database_Panel->setObjectName(QStringLiteral("Database_Panel"));
    auto *dbLayout = new QHBoxLayout(Database_Panel);
    dbLayout->setContentsMargins(0, 0, 0, 0);
    DatabaseComboBox = new QComboBox(Database_Panel);
    DatabaseComboBox->setObjectName(QStringLiteral("DatabaseComboBox"));
    DatabaseComboBox->setEditable(false);
    // The width hint comes from the minimum length of 8 characters instead of the longest entry,
    // so a long database name does not force the panel wider.
    DatabaseComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    DatabaseComboBox->setMinimumContentsLength(8);
    DatabaseComboBox->setToolTip(QStringLiteral("Current database"));
    dbLayout->addWidget(DatabaseComboBox);
    refresh_Btn = new QToolButton(top);
    refresh_Btn->setObjectName(QStringLiteral("refresh_Btn"));
    refresh_Btn->setAutoRaise(true);
    refresh_Btn->setIcon(themeIcon(QStringLiteral("view-refresh")));
    refresh_Btn->setToolTip(QStringLiteral("Load the tree of this tab again"));
    Object_Btn = new QToolButton(top);
    Object_Btn->setObjectName(QStringLiteral("Object_Btn"));
    Object_Btn->setAutoRaise(true);
    Object_Btn->setText(QStringLiteral("x"));
    Object_Btn->setToolTip(QStringLiteral("Close the object browser"));
    // Only the database part stretches; the two buttons keep their natural width at the right
    // edge.
    topLayout->addWidget(Database_Panel, 1);
    topLayout->addWidget(refresh_Btn);
    topLayout->addWidget(Object_Btn);
    panelLayout->addWidget(top);

    Object_PageControl = new QTabWidget(Object_Panel);
    Object_PageControl->setObjectName(QStringLiteral("Object_PageControl"));
    Object_PageControl->setDocumentMode(true);
    Object_PageControl->setElideMode(Qt::ElideNone);
    // Compact tabs in a font a point smaller, so that the three of them fit the panel's
    // default width in either language instead of hiding behind scroll arrows, with room
    // between each text and its tab's borders.
    Object_PageControl->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 3px; margin: 0px; }"));
    {
        QFont small = Object_PageControl->tabBar()->font();
        // Never goes below 7 points: a 9 point font becomes 8, a 7.5 point font becomes 7. A font
        // sized in pixels reports -1 points and also ends up at 7.
        small.setPointSizeF(qMax(7.0, small.pointSizeF() - 1));
        Object_PageControl->tabBar()->setFont(small);
    }
    panelLayout->addWidget(Object_PageControl, 1);
    // The order of these calls fixes the page indexes 0, 1 and 2.
    Table_Sheet = addPage(Object_PageControl, "Table_Sheet", "Object browser");
    AllTable_Sheet = addPage(Object_PageControl, "AllTable_Sheet", "All Object");
    Keyword_Tabsheet = addPage(Object_PageControl, "Keyword_Tabsheet", "Reserved Words");
    (new QVBoxLayout(Keyword_Tabsheet))->setContentsMargins(0, 0, 0, 0);  // the template list goes here

    // Both column lists share these two lists, which are matched by position. The suffixes become
    // parts of action names that the language files refer to, so they are not display text and
    // must stay stable.
    const QStringList columnSuffixes{QStringLiteral("No"), QStringLiteral("FieldName"), QStringLiteral("Type"),
                                     QStringLiteral("PK")};
    const QStringList columnCaptions{QStringLiteral("#"), QStringLiteral("Field Name"), QStringLiteral("Type"),
                                     QStringLiteral("PK")};

    // Page 0: the object tree above its column and property lists.
    auto *tableLayout = new QVBoxLayout(Table_Sheet);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    auto *tableSplit = new QSplitter(Qt::Vertical, Table_Sheet);
    tableSplit->setObjectName(QStringLiteral("ObjectTree_Splitter"));
    // Keeps the user from dragging the handle until one half disappears.
    tableSplit->setChildrenCollapsible(false);
    tableLayout->addWidget(tableSplit);
    Object_Tree = makeTree(tableSplit, "Object_Tree");
    Property_PageControl = new QTabWidget(tableSplit);
    Property_PageControl->setObjectName(QStringLiteral("Property_PageControl"));
    Property_PageControl->setDocumentMode(true);
    Property_PageControl->setTabPosition(QTabWidget::South);
    Colum_TabSheet = addPage(Property_PageControl, "Colum_TabSheet", "Columns");
    Table_TabSheet = addPage(Property_PageControl, "Table_TabSheet", "Status");
    // Several columns can be selected at once here, while the property list below allows one row.
    // The list gets the page as its first parent, then bandedList moves it into its box.
    Object_List = makeList(Colum_TabSheet, "Object_List", columnSuffixes, columnCaptions, true);
    auto *columnLayout = new QVBoxLayout(Colum_TabSheet);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(bandedList(Colum_TabSheet, &Object_ListBand, "Object_ListBand", Object_List));
    ObjectProperty_List = makeList(Table_TabSheet, "ObjectProperty_List",
                                   {QStringLiteral("No"), QStringLiteral("Property"), QStringLiteral("Value")},
                                   {QStringLiteral("#"), QStringLiteral("Property"), QStringLiteral("Value")}, false);
    ObjectProperty_List->setColumnWidth(1, 120);
    auto *statusLayout = new QVBoxLayout(Table_TabSheet);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(ObjectProperty_List);
    // Adding the widgets explicitly puts the tree first and the tabs second, whatever order they
    // were created in. The stretch factors below address them by that index.
    tableSplit->addWidget(Object_Tree);
    tableSplit->addWidget(Property_PageControl);
    tableSplit->setStretchFactor(0, 3);
    tableSplit->setStretchFactor(1, 2);

    // Page 1: every database of the server, its tables loaded when first opened.
    auto *allLayout = new QVBoxLayout(AllTable_Sheet);
    allLayout->setContentsMargins(0, 0, 0, 0);
    auto *allSplit = new QSplitter(Qt::Vertical, AllTable_Sheet);
    allSplit->setObjectName(QStringLiteral("AllObject_Splitter"));
    allSplit->setChildrenCollapsible(false);
    allLayout->addWidget(allSplit);
    AllObject_Tree = makeTree(allSplit, "AllObject_Tree");
    // The list starts as a child of the splitter but does not stay one of its panes: bandedList
    // moves it into a box, and that box becomes the second pane.
    AllObject_List = makeList(allSplit, "AllObject_List", columnSuffixes, columnCaptions, true);
    allSplit->addWidget(AllObject_Tree);
    allSplit->addWidget(bandedList(allSplit, &AllObject_ListBand, "AllObject_ListBand", AllObject_List));
    allSplit->setStretchFactor(0, 3);
    allSplit->setStretchFactor(1, 2);

    // Gives the name and type columns the same widths in both column lists. Column 0 already has
    // its width from makeList.
    for (QTreeWidget *list : {Object_List, AllObject_List}) {
        list->setColumnWidth(1, 96);
        list->setColumnWidth(2, 84);
    }

    // The pop-up menus, from their table. Commands are connected as they arrive; until then
    // they stay disabled. CreateTable_Btn and RefreshMenu_Btn are the main window's own.
    const auto command = [this](const char *name, const char *caption) {
        // An action already known under this name is used as it is, keeping its own caption and
        // enabled state; the caption in the row counts only for an action created here. New ones
        // are registered under the lower-case name.
        QAction *a = action(str(name));
        if (!a) {
            a = new QAction(str(caption), this);
            a->setObjectName(str(name));
            a->setEnabled(false);
            m_actions.insert(str(name).toLower(), a);
        }
        return a;
    };
    // Collects the menus made during this call by exact name, so that rows naming the same menu
    // all add to one object.
    QHash<QString, QMenu *> built;
    const auto menuNamed = [this, &built](const char *name) {
        // The hash inserts a null pointer for a new name, and the reference lets the assignment
        // below fill that entry. Nothing may be added to the hash while the reference is in use.
        QMenu *&m = built[str(name)];
        if (!m) {
            m = new QMenu(this);
            m->setObjectName(str(name));
            m_menus.insert(str(name).toLower(), m);
        }
        return m;
    };
    // Menus come into being at their first mention. The row for GeneratorScript_Sub creates that
    // menu and attaches it to the table menu; the rows that follow with it as their menu find the
    // same object and append their commands to it.
    for (const BrowserMenuRow &row : browserMenuRows()) {
        QMenu *m = menuNamed(row.menu);
        switch (row.kind) {
        case BrowserMenuRow::Separator:
            m->addSeparator();
            break;
        case BrowserMenuRow::Command:
            m->addAction(command(row.name, row.caption));
            break;
        case BrowserMenuRow::Submenu: {
            QMenu *child = menuNamed(row.name);
            child->setTitle(str(row.caption));
            // The entry that opens the submenu gets its own name, such as TableSub_Btn_Menu, so it
            // can be told apart from the menu object named TableSub_Btn.
            child->menuAction()->setObjectName(str(row.name) + QStringLiteral("_Menu"));
            m->addMenu(child);
            break;
        }
        }
    }
    // Both were built by the loop, so this only looks them up for the members that
    // connectObjectBrowser uses.
    Treeview_Popupmenu = menuNamed(kTableMenu);
    Database_PopupMenu = menuNamed(kDatabaseMenu);
}

void TFmain::connectObjectBrowser()
{
    // These two commands are looked up by name and skipped if absent. They are enabled here
    // because this is where they get their handler.
    if (QAction *a = action(QStringLiteral("UserObjectList1"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this] {
            UserObjectList1Click();
            // Shown from the keyboard or the menu, the browser takes the focus: with child
            // windows open, Tab never leaves them.
            if (!Object_Panel->isHidden())
                Object_Tree->setFocus(Qt::ShortcutFocusReason);
        });
    }
    // The menu command and the refresh button lead to the same handler, so both reload in the same
    // way.
    if (QAction *a = action(QStringLiteral("RefreshMenu_Btn"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this] { refresh_BtnClick(); });
    }
    connect(Object_Btn, &QToolButton::clicked, this, [this] { Object_BtnClick(); });
    connect(refresh_Btn, &QToolButton::clicked, this, [this] { refresh_BtnClick(); });
    // Connected after the pages were added, so the change signal sent when the first page goes in
    // does not reach the handler.
    connect(Object_PageControl, &QTabWidget::currentChanged, this, [this] { Object_PageControlChange(); });

    // The copy and focus signals exist only on BrowserTree. The cast is unchecked and relies on
    // makeTree and makeList having created these widgets; another widget class in their place
    // would make it invalid.
    auto *objectTree = static_cast<BrowserTree *>(Object_Tree);
    connect(objectTree, &QTreeWidget::itemClicked, this, [this] { Object_TreeClick(); });
    connect(objectTree, &QTreeWidget::itemDoubleClicked, this, [this] { Object_TreeDblClick(); });
    connect(objectTree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &p) { Object_TreeContextMenu(p); });
    // Moving to another node runs the same handler as gaining the focus, so keyboard navigation is
    // followed as well as clicks.
    connect(objectTree, &QTreeWidget::currentItemChanged, this, [this] { Object_TreeEnter(); });
    connect(objectTree, &BrowserTree::copyRequested, this, [this] { Object_TreeCopy(); });
    connect(objectTree, &BrowserTree::entered, this, [this] { Object_TreeEnter(); });
    connect(objectTree, &BrowserTree::exited, this, [this] { Object_TreeExit(); });

    auto *allTree = static_cast<BrowserTree *>(AllObject_Tree);
    connect(allTree, &QTreeWidget::itemClicked, this, [this] { AllObject_TreeClick(); });
    connect(allTree, &QTreeWidget::itemDoubleClicked, this, [this] { AllObject_TreeDblClick(); });
    connect(allTree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &p) { AllObject_TreeContextMenu(p); });
    connect(allTree, &QTreeWidget::currentItemChanged, this, [this] { AllObject_TreeChangeNode(); });
    // This handler needs the node itself, because a node can be expanded without being the current
    // one.
    connect(allTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) { AllObject_TreeExpanded(node); });
    connect(allTree, &BrowserTree::copyRequested, this, [this] { AllObject_TreeCopy(); });
    // Shares the enter handler with the object tree, so that handler has to work for either tree.
    // Losing the focus is not connected for this one.
    connect(allTree, &BrowserTree::entered, this, [this] { Object_TreeEnter(); });

    // The column lists report double clicks and copying only; their focus signals are left
    // unconnected.
    auto *objectList = static_cast<BrowserTree *>(Object_List);
    connect(objectList, &QTreeWidget::itemDoubleClicked, this, [this] { Object_ListDblClick(); });
    connect(objectList, &BrowserTree::copyRequested, this, [this] { Object_ListCopy(); });
    auto *allList = static_cast<BrowserTree *>(AllObject_List);
    connect(allList, &QTreeWidget::itemDoubleClicked, this, [this] { AllObject_ListDblClick(); });
    connect(allList, &BrowserTree::copyRequested, this, [this] { AllObject_ListCopy(); });

    // The signal comes just before the menu appears, which lets the handlers adjust its entries in
    // time for each showing.
    connect(Treeview_Popupmenu, &QMenu::aboutToShow, this, [this] { Treeview_PopupmenuPopup(); });
    connect(Database_PopupMenu, &QMenu::aboutToShow, this, [this] { Database_PopupMenuPopup(); });
}

} // namespace halvora
