// The main window's object browser: the loaders of the database list and the two trees, the
// column and property lists, the handlers of the trees and lists, the pop-up menus' selection
// and the object tree's cache file.

#include "app/SessionRules.h"
#include "app/UDM.h"
#include "app/Umain.h"
#include "browser/BrowserTree.h"
#include "browser/ObjectBrowserRules.h"
#include "browser/ObjectTreeCache.h"
#include "platform/AppPaths.h"
#include "platform/EditorFactory.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

namespace halvora {

namespace {

// Tab indexes of Object_PageControl, compared with currentIndex() in the refresh, page change and
// pop-up handlers; they have to follow the order of the tabs.
constexpr int kObjectPage = 0;
constexpr int kAllObjectPage = 1;
// Last resort for the panel's width, used when neither shownWidth nor designWidth holds a positive
// number.
constexpr int kDefaultPanelWidth = 220;

// Tests for a part of the object name, so names with a prefix or suffix around FSQL pass too. A
// null widget gives false.
bool isSqlWindow(const QWidget *w) { return w && w->objectName().contains(QLatin1String("FSQL")); }

// Searches the window's whole widget tree; null when there is no window or it holds no editor of
// that name.
QsciScintilla *editorOf(QWidget *child)
{
    return child ? child->findChild<QsciScintilla *>(QStringLiteral("SQL_RichEdit")) : nullptr;
}

// Selects the item whose text is `name`, compared with letter case (database names are
// case-sensitive on Linux servers); none when the list lacks it. The change handler does not
// run: this is not the user's choice.
void selectDatabaseItem(QComboBox *list, const QString &name)
{
    const QSignalBlocker block(list);
    int found = -1;
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i) == name) {
            found = i;
            break;
        }
    }
    list->setCurrentIndex(found);
}

// The session's login, host and port are stored on the root itself, because saveObjectTreeCache
// later reads them from there rather than from the active session. The slot must not be null. The
// tree owns the new item.
QTreeWidgetItem *newRootNode(QTreeWidget *tree, const SessionSlot *slot, const QString &label)
{
    auto *root = new QTreeWidgetItem(tree, {label});
    root->setData(0, BrowserRole::Login, slot->login());
    root->setData(0, BrowserRole::Host, slot->host());
    root->setData(0, BrowserRole::Port, slot->port());
    setNodeImage(root, TreeImage::Root);
    return root;
}

QTreeWidgetItem *newDatabaseNode(QTreeWidgetItem *root, const QString &name)
{
    auto *node = new QTreeWidgetItem(root, {name});
    setNodeImage(node, TreeImage::Database);
    return node;
}

// The number goes into column 0 and the cells start at column 1: {name, type, key} fills columns
// 1, 2 and 3. That is why the field name is read with text(1) elsewhere. Rows are appended, so
// callers clear the list first.
void addRow(QTreeWidget *list, int number, const QStringList &cells)
{
    auto *row = new QTreeWidgetItem(list);
    row->setData(0, Qt::DisplayRole, number);  // an integer, so that it sorts as one
    for (int c = 0; c < cells.size(); ++c)
        row->setText(c + 1, cells.at(c));
}

// Walks the rows from top to bottom, so the names come out in the order shown and not in the order
// they were selected.
QStringList selectedFieldNames(const QTreeWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem *row = list->topLevelItem(i); row->isSelected())
            names << row->text(1);
    return names;
}

// Lets a loader go on after a failure and still report the first one: the error is stored only
// while ok is true, and a second failure finds it false. The err pointer may be null.
void keepFirstError(SqlError *err, const SqlError &e, bool &ok)
{
    if (ok && err)
        *err = e;
    ok = false;
}

} // namespace

// ------------------------------------------------------------------------------------------
// Loaders

namespace {

// Adds the table nodes of `database` under `parent`: the status of its tables on servers that
// quote names (engine and view tell the image), the bare list elsewhere.
bool addTableNodes(TFmain *main, Session *s, const QString &database, QTreeWidgetItem *parent, SqlError *err)
{
    // The same flag must go to the statement and to readTableEntries, since the two statements
    // answer with different columns.
    const bool withStatus = main->IdentQuote == QLatin1String("`");
    SqlError e;
    const auto rows = s->open(tableListSql(database, main->IdentQuote, withStatus), &e);
    if (!rows) {
        if (err)
            *err = e;
        return false;
    }
    for (const TableEntry &entry : readTableEntries(*rows, withStatus))
        setNodeImage(new QTreeWidgetItem(parent, {entry.name}), entry.image);
    return true;
}

// The databases into the list and under the All Object tree's root, collapsed and marked as
// having children. Neither the list's change handler nor the tree's handlers run meanwhile.
bool fillDatabases(TFmain *main, Session *s, SqlError *err)
{
    const QSignalBlocker blockTree(main->AllObject_Tree);
    const QSignalBlocker blockList(main->DatabaseComboBox);
    // Cleared before the statement is sent, so a failure leaves this tree empty. The database list
    // is cleared only after the answer has arrived and keeps its names on failure.
    main->AllObject_Tree->clear();
    SqlError e;
    const auto rows = s->open(QStringLiteral("SHOW DATABASES"), &e);
    if (!rows) {
        if (err)
            *err = e;
        return false;
    }
    QTreeWidgetItem *root = newRootNode(main->AllObject_Tree, main->ActiveSession, main->sessionLabel(main->ActiveSession));
    main->DatabaseComboBox->clear();
    for (const QString &name : readDatabaseNames(*rows)) {
        main->DatabaseComboBox->addItem(name);
        QTreeWidgetItem *node = newDatabaseNode(root, name);
        // The node has no children yet; this policy draws the expand arrow all the same. Without
        // it the user could not open the node, and AllObject_TreeExpanded would get no chance to
        // load the tables.
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    root->setExpanded(true);
    return true;
}

} // namespace

// No connection counts as success, since there is nothing to report. The selection below is made
// even when the statement failed, because the list may still hold its earlier names.
bool TFmain::LoadDatabaseList(SqlError *err)
{
    Session *s = activeConnection();
    if (!s)
        return true;
    const bool ok = fillDatabases(this, s, err);
    // The session's current database, or the first one.
    selectDatabaseItem(DatabaseComboBox, sessionTabHint());
    if (DatabaseComboBox->currentIndex() < 0 && DatabaseComboBox->count() > 0) {
        // Blocked, so that falling back to the first name does not run the change handler: only
        // the display changes here.
        const QSignalBlocker block(DatabaseComboBox);
        DatabaseComboBox->setCurrentIndex(0);
    }
    return ok;
}

// The database comes from the text of DatabaseComboBox, so that list has to be filled and
// positioned before this runs. Without a connection the tree is left empty and the result is true.
bool TFmain::LoadObjectTree(SqlError *err)
{
    if (!ActiveSession)
        return true;
    if (Object_Panel->isHidden()) {
        // Loaded when the panel is shown; a tree of another session or database must not
        // wait there to be shown instead.
        const QSignalBlocker block(Object_Tree);
        Object_Tree->clear();
        return true;
    }
    const QSignalBlocker block(Object_Tree);
    Object_Tree->clear();
    Session *s = activeConnection();
    if (!s)
        return true;
    QTreeWidgetItem *root = newRootNode(Object_Tree, ActiveSession, sessionLabel(ActiveSession));
    const QString database = DatabaseComboBox->currentText();
    bool ok = true;
    // No current database: the tree has its root only, and nothing is sent.
    if (!database.isEmpty())
        ok = addTableNodes(this, s, database, newDatabaseNode(root, database), err);
    Object_Tree->expandAll();
    return ok;
}

// Rebuilds the whole tree. Since that deletes the existing nodes, the database to open again is
// given as its index under the root, not as a pointer; a negative or too large index opens none.
bool TFmain::LoadAllObjectTree(int reopen, SqlError *err)
{
    Session *s = activeConnection();
    if (!s)
        return true;
    if (!fillDatabases(this, s, err))
        return false;
    QTreeWidgetItem *root = AllObject_Tree->topLevelItem(0);
    if (reopen < 0 || !root || reopen >= root->childCount()) {
        // The list shows the session's current database again.
        selectDatabaseItem(DatabaseComboBox, sessionTabHint());
        return true;
    }
    {
        // One index serves both the list and the tree because fillDatabases adds each name to the
        // two in the same loop. The list is moved silently; the session itself follows when the
        // node is expanded.
        const QSignalBlocker block(DatabaseComboBox);
        DatabaseComboBox->setCurrentIndex(reopen);
    }
    // Opening the node loads its tables (AllObject_TreeExpanded).
    root->child(reopen)->setExpanded(true);
    // A failure to load the reopened node's tables is shown by AllObject_TreeClick and does not
    // come back through err.
    return true;
}

// Appends to whatever the node already holds, so the caller removes old children first, or each
// table would appear twice.
bool TFmain::LoadTableNodes(const QString &database, QTreeWidgetItem *databaseNode, SqlError *err)
{
    Session *s = activeConnection();
    if (!s || !databaseNode)
        return true;
    return addTableNodes(this, s, database, databaseNode, err);
}

// Sends up to two statements: the fields for either list and, for ColumnList::One, the table
// status as well. The second is sent even if the first failed, and the result is false when either
// did. Field rows are appended, so the caller clears that list; the status list is cleared here.
bool TFmain::LoadColumnLists(QTreeWidgetItem *node, ColumnList which, SqlError *err)
{
    if (!node)
        return true;
    QTreeWidget *list = which == ColumnList::One ? Object_List : AllObject_List;
    QTreeWidget *status = which == ColumnList::One ? ObjectProperty_List : nullptr;
    // Set before the level is tested, so a database node also puts its name on the band, though it
    // loads no rows.
    setBandText(which == ColumnList::One ? Object_ListBand : AllObject_ListBand, node->text(0));
    Session *s = activeConnection();
    if (!s || nodeLevel(node) != TreeLevel::Table)
        return true;
    // Safe to follow the parent only after the test above: a table node sits under its database
    // node.
    const TableRef table{node->parent()->text(0), node->text(0)};
    bool ok = true;

    // The table is named with its database, whatever the session's current database is.
    SqlError e;
    if (const auto fields = s->open(fieldListSql(table, IdentQuote), &e)) {
        int number = 0;
        for (const FieldEntry &f : readFieldEntries(*fields))
            addRow(list, ++number, {f.name, f.type, f.key});
    } else {
        keepFirstError(err, e, ok);
    }

    if (!status)
        return ok;
    // LIKE matches without letter case and reads "_" and "%" as wildcards: the pattern is
    // escaped, and only the row that names the table exactly is shown.
    const auto rows = s->open(tableStatusSql(table.database, IdentQuote, s->escapeLike(table.table)), &e);
    // Emptied whether or not the statement succeeded, so the properties of the table shown before
    // never stay under the new name.
    status->clear();
    if (!rows) {
        keepFirstError(err, e, ok);
        return ok;
    }
    // A negative index means that no row has exactly this name; the list then stays empty and this
    // is not reported as an error.
    const int match = exactNameRow(*rows, table.table);
    if (match < 0)
        return ok;
    // Turns the single matching row on its side: column 0 of the answer becomes row 1 of the list,
    // with the column's name and its value side by side.
    for (int c = 0; c < rows->columnCount(); ++c)
        addRow(status, c + 1, {rows->field(c).name, rows->text(match, c)});
    return ok;
}

// Empties the lists, trees and bands together so that nothing of a former session stays visible.
// Signals of the combo box and the trees are blocked meanwhile, because their handlers would
// otherwise react to each item that disappears.
void TFmain::clearObjectBrowser()
{
    {
        const QSignalBlocker block(DatabaseComboBox);
        DatabaseComboBox->clear();
    }
    for (QTreeWidget *tree : {Object_Tree, AllObject_Tree}) {
        const QSignalBlocker block(tree);
        tree->clear();
    }
    for (QTreeWidget *list : {Object_List, ObjectProperty_List, AllObject_List})
        clearBrowserList(list);
    setBandText(Object_ListBand, QString());
    setBandText(AllObject_ListBand, QString());
}

// ------------------------------------------------------------------------------------------
// The panel

void TFmain::UserObjectList1Click()
{
    // A toggle: a visible panel is hidden and the function ends there; a hidden one is placed,
    // sized, shown and, if its tree is empty, loaded. The menu action's check mark is kept in step
    // in both directions.
    QAction *check = action(QStringLiteral("UserObjectList1"));
    if (!Object_Panel->isHidden()) {
        // The width is remembered as a dynamic property, so that the next showing restores the
        // size the user gave the panel.
        Object_Panel->setProperty("shownWidth", Object_Panel->width());
        Object_Panel->hide();
        if (check)
            check->setChecked(false);
        return;
    }
    // Left of the window area, or right of it when object_align is not 0.
    const int index = options.objectAlign == 0 ? 0 : 1;
    // insertWidget moves a widget the splitter already contains, so the panel need not be taken
    // out first.
    if (DivSplitter->indexOf(Object_Panel) != index)
        DivSplitter->insertWidget(index, Object_Panel);
    int width = Object_Panel->property("shownWidth").toInt();
    if (width <= 0)
        width = Object_Panel->property("designWidth").toInt();
    if (width <= 0)
        width = kDefaultPanelWidth;
    Object_Panel->show();
    // Leaves at least 200 for the window area. A splitter 1000 wide with a panel of 220 gives 220
    // and 780; one that is only 300 wide is reckoned as 420, giving 220 and 200, which Qt then
    // scales to the space there is.
    const int total = qMax(DivSplitter->width(), width + 200);
    DivSplitter->setSizes(index == 0 ? QList<int>{width, total - width} : QList<int>{total - width, width});
    if (check)
        check->setChecked(true);
    Object_PageControl->setCurrentIndex(kObjectPage);
    // Has to come after show(): LoadObjectTree only clears the tree while the panel is hidden. A
    // tree that already has a root is kept as it is.
    if (Object_Tree->topLevelItemCount() == 0) {
        SqlError err;
        if (!LoadObjectTree(&err))
            Dialogs::showMessage(this, err.text, Dialogs::Kind::Error);
    }
}

// Brings the panel into line with the options by way of the toggle, so the current state is tested
// before each call. A startDesktop of 0 means hidden; other values mean shown on the side
// objectAlign selects. A panel on the wrong side is toggled twice, since the toggle places it only
// when showing it.
void TFmain::applyObjectBrowserOptions()
{
    if (options.startDesktop == 0) {
        if (!Object_Panel->isHidden())
            UserObjectList1Click();
        return;
    }
    const int index = options.objectAlign == 0 ? 0 : 1;
    if (!Object_Panel->isHidden() && DivSplitter->indexOf(Object_Panel) != index)
        UserObjectList1Click();  // hide, to show again on the other side
    if (Object_Panel->isHidden())
        UserObjectList1Click();
}

// Hides the panel and does nothing if it is hidden already, unlike the toggle, which would show
// it. The width is saved in the same property, so the toggle can restore it.
void TFmain::Object_BtnClick()
{
    if (Object_Panel->isHidden())
        return;
    Object_Panel->setProperty("shownWidth", Object_Panel->width());
    Object_Panel->hide();
    if (QAction *check = action(QStringLiteral("UserObjectList1")))
        check->setChecked(false);
}

void TFmain::refresh_BtnClick()
{
    SqlError err;
    bool ok = true;
    switch (Object_PageControl->currentIndex()) {
    case kObjectPage: ok = LoadObjectTree(&err); break;
    case kAllObjectPage: {
        // Must be worked out before the reload, which deletes the nodes. A current table counts as
        // its database; the root or no current item leaves -1, so nothing is reopened. nodeLevel
        // receives a null node in the latter case and has to accept it.
        int index = -1;
        QTreeWidgetItem *node = AllObject_Tree->currentItem();
        if (nodeLevel(node) == TreeLevel::Table)
            node = node->parent();
        if (nodeLevel(node) == TreeLevel::Database)
            index = node->parent()->indexOfChild(node);
        ok = LoadAllObjectTree(index, &err);
        break;
    }
    default: break;
    }
    if (!ok)
        Dialogs::showMessage(this, err.text, Dialogs::Kind::Error);
}

// Loads the All Object tree the first time its page is opened. Later visits find a root and send
// nothing; refresh_BtnClick is the way to read it again.
void TFmain::Object_PageControlChange()
{
    if (Object_PageControl->currentIndex() != kAllObjectPage || AllObject_Tree->topLevelItemCount() > 0)
        return;
    SqlError err;
    if (!LoadAllObjectTree(-1, &err))
        Dialogs::showMessage(this, err.text, Dialogs::Kind::Error);
}

// ------------------------------------------------------------------------------------------
// The trees

namespace {

// Makes `database` the session's current database through the list's change handler (one
// USE), unless it is current already.
void makeDatabaseCurrent(TFmain *main, const QString &database)
{
    // The selection is made with signals blocked and the handler is then called by hand, so it
    // runs once at most. If the list lacks the name its index is -1, and the session stays on its
    // database.
    selectDatabaseItem(main->DatabaseComboBox, database);
    if (database != main->sessionTabHint() && main->DatabaseComboBox->currentIndex() >= 0)
        main->DatabaseComboBoxChange();
}

} // namespace

void TFmain::Object_TreeClick()
{
    QTreeWidgetItem *node = Object_Tree->currentItem();
    if (!node || nodeLevel(node) == TreeLevel::Root)
        return;
    // Cleared here because LoadColumnLists appends. On a database node the list therefore ends up
    // empty, with the database's name on the band.
    clearBrowserList(Object_List);
    SqlError err;
    if (!LoadColumnLists(node, ColumnList::One, &err))
        Dialogs::showMessage(this, err.text, Dialogs::Kind::Error);
}

// A click on a database reads its tables afresh each time; a click on a table loads its columns.
// Both also make the database current. Errors are collected in err and shown once, after the
// switch.
void TFmain::AllObject_TreeClick()
{
    QTreeWidgetItem *node = AllObject_Tree->currentItem();
    if (!activeConnection() || !node)
        return;
    SqlError err;
    bool ok = true;
    switch (nodeLevel(node)) {
    case TreeLevel::Database: {
        const QString database = node->text(0);
        {
            const QSignalBlocker block(AllObject_Tree);
            // takeChildren hands the items over to the caller, so they have to be deleted here.
            // Signals are blocked because removing the current item would otherwise set off the
            // tree's handlers halfway through.
            qDeleteAll(node->takeChildren());
            ok = LoadTableNodes(database, node, &err);
        }
        makeDatabaseCurrent(this, database);
        break;
    }
    case TreeLevel::Table:
        clearBrowserList(AllObject_List);
        makeDatabaseCurrent(this, node->parent()->text(0));
        ok = LoadColumnLists(node, ColumnList::All, &err);
        break;
    default: break;
    }
    if (!ok)
        Dialogs::showMessage(this, err.text, Dialogs::Kind::Error);
}

// Only moves the session to the database of the current node; tables and columns are left to
// AllObject_TreeClick. Staying within one database sends nothing, since makeDatabaseCurrent
// compares the names first.
void TFmain::AllObject_TreeChangeNode()
{
    QTreeWidgetItem *node = AllObject_Tree->currentItem();
    if (!activeConnection() || !node)
        return;
    const int level = nodeLevel(node);
    if (level == TreeLevel::Database)
        makeDatabaseCurrent(this, node->text(0));
    else if (level == TreeLevel::Table)
        makeDatabaseCurrent(this, node->parent()->text(0));
}

void TFmain::AllObject_TreeExpanded(QTreeWidgetItem *node)
{
    // A database opened for the first time loads its tables.
    if (nodeLevel(node) != TreeLevel::Database || node->childCount() > 0)
        return;
    // AllObject_TreeClick works on the current item, and expanding a node does not make it
    // current. An empty database still has no children afterwards, so opening it again asks the
    // server again.
    AllObject_Tree->setCurrentItem(node);
    AllObject_TreeClick();
}

namespace {

// Replaces the editor's selection with the table's name, or inserts it at the cursor when nothing
// is selected. The target is ActiveEditor, which Object_TreeEnter sets. The message number is a
// parameter because the two trees use different texts.
void insertTableName(TFmain *main, QTreeWidget *tree, int readOnlyMessage)
{
    QWidget *child = main->activeChild();
    QTreeWidgetItem *node = tree->currentItem();
    if (!child || nodeLevel(node) != TreeLevel::Table || !isSqlWindow(child) || !main->ActiveEditor)
        return;
    if (main->ActiveEditor->isReadOnly()) {  // a query is running in it
        Dialogs::showMessage(main, main->message(readOnlyMessage));
        return;
    }
    main->ActiveEditor->replaceSelectedText(node->text(0));
}

// Looks the editor up in the active window at the time of the call, so unlike insertTableName it
// does not depend on ActiveEditor.
void insertFieldName(TFmain *main, QTreeWidget *list)
{
    QWidget *child = main->activeChild();
    QTreeWidgetItem *row = list->currentItem();
    if (!row || !isSqlWindow(child))
        return;
    QsciScintilla *editor = editorOf(child);
    if (!editor)
        return;
    if (editor->isReadOnly()) {
        Dialogs::showMessage(main, main->message(24));
        return;
    }
    editor->replaceSelectedText(columnInsertText(row->text(1), main->IdentQuote, hasSelection(editor)));
}

void copyNodeText(QTreeWidget *tree)
{
    if (QTreeWidgetItem *node = tree->currentItem())
        QGuiApplication::clipboard()->setText(node->text(0));
}

// A current row is required, but the names copied are those of the selected rows.
void copyFieldNames(QTreeWidget *list, bool lowerCase)
{
    if (!list->currentItem())
        return;
    QGuiApplication::clipboard()->setText(joinedFieldNames(selectedFieldNames(list), lowerCase));
}

} // namespace

void TFmain::Object_TreeDblClick() { insertTableName(this, Object_Tree, 10); }

void TFmain::AllObject_TreeDblClick() { insertTableName(this, AllObject_Tree, 30); }

void TFmain::Object_ListDblClick() { insertFieldName(this, Object_List); }

void TFmain::AllObject_ListDblClick() { insertFieldName(this, AllObject_List); }

void TFmain::Object_TreeCopy() { copyNodeText(Object_Tree); }

void TFmain::AllObject_TreeCopy() { copyNodeText(AllObject_Tree); }

void TFmain::Object_ListCopy() { copyFieldNames(Object_List, false); }

// This list follows the LowerCaseSQL option; Object_ListCopy passes false and keeps the names as
// shown.
void TFmain::AllObject_ListCopy() { copyFieldNames(AllObject_List, options.LowerCaseSQL == 1); }

// With no window open the pointer is reset. With a window of another kind active it stays
// unchanged, and insertTableName tests the active window again before using it.
void TFmain::Object_TreeEnter()
{
    // The editor the names go into: the active SQL window's.
    QWidget *child = activeChild();
    if (!child)
        ActiveEditor = nullptr;
    else if (isSqlWindow(child))
        ActiveEditor = editorOf(child);
}

// Writes the tree to the session folder whenever the focus leaves it. Success returns at once; a
// failure is shown from a timer.
void TFmain::Object_TreeExit()
{
    const QString folder = AppPaths::userSubDir(QStringLiteral("session"));
    // Serves as both text and flag: still empty after a failed save means there is nothing to
    // show. The timer's lambda takes a copy, since this variable is gone when it runs.
    QString error;
    if (!QFileInfo(folder).isDir())
        error = QDir::toNativeSeparators(folder);  // the folder could not be made
    else if (saveObjectTreeCache(folder, &error))
        return;
    if (error.isEmpty())
        return;
    // Not from inside the focus change: the box would take the focus while it moves.
    QTimer::singleShot(0, this, [this, error] { Dialogs::showMessage(this, error, Dialogs::Kind::Error); });
}

// ------------------------------------------------------------------------------------------
// Pop-up menus

namespace {

// The database menu's Drop Database and Create Table act on a database: not on the root.
void offerDatabaseCommand(QAction *a, bool onDatabase)
{
    if (a)
        a->setEnabled(onDatabase);
}

// Chooses the menu by the node's level: tables get Treeview_Popupmenu, the root and databases get
// Database_PopupMenu. An empty tree or one without a current node opens none.
void openTreeMenu(TFmain *main, QTreeWidget *tree, const QPoint &pos)
{
    if (tree->topLevelItemCount() == 0)
        return;
    // The pop-up handlers read currentItem(), so the node under the pointer must become current
    // before the menu opens. A click on empty space keeps the former node.
    if (QTreeWidgetItem *under = tree->itemAt(pos); under && under != tree->currentItem())
        tree->setCurrentItem(under);
    QTreeWidgetItem *node = tree->currentItem();
    if (!node)
        return;
    // The position is relative to the viewport, as itemAt expects, so it is the viewport that maps
    // it to the screen.
    const QPoint global = tree->viewport()->mapToGlobal(pos);
    const int level = nodeLevel(node);
    if (level == TreeLevel::Table) {
        main->Treeview_Popupmenu->popup(global);
        return;
    }
    offerDatabaseCommand(main->action(QStringLiteral("DropDatabase_Btn")), level == TreeLevel::Database);
    offerDatabaseCommand(main->action(QStringLiteral("CreateTable_Btn")), level == TreeLevel::Database);
    main->Database_PopupMenu->popup(global);
}

} // namespace

void TFmain::Object_TreeContextMenu(const QPoint &pos) { openTreeMenu(this, Object_Tree, pos); }

void TFmain::AllObject_TreeContextMenu(const QPoint &pos) { openTreeMenu(this, AllObject_Tree, pos); }

// Takes the current node's text whatever its level. On the root that is the session's label and
// not a database, which is why openTreeMenu disables the two database commands there.
void TFmain::Database_PopupMenuPopup()
{
    QTreeWidget *tree = Object_PageControl->currentIndex() == kAllObjectPage ? AllObject_Tree : Object_Tree;
    if (QTreeWidgetItem *node = tree->currentItem())
        SelectedDatabase = node->text(0);
}

// Does by hand what the pop-up menu's handler does before a command: it records the table and its
// tree, then triggers the rename action, which must find these members already set.
void TFmain::renameTableFromTree(QTreeWidget *tree)
{
    // The object tree needs its session connected; the All Object tree holds what it loaded.
    // A table of any database is taken, not only of the first two.
    if (tree == Object_Tree && !activeConnection())
        return;
    QTreeWidgetItem *node = tree->currentItem();
    if (!node || nodeLevel(node) != TreeLevel::Table)
        return;
    SelectedTable = node->text(0);
    // Keeps database and table apart, while SelectedTable holds the bare name only.
    SelectedTableRef = {node->parent()->text(0), node->text(0)};
    if (tree == AllObject_Tree)
        AllObjectTableName = node->text(0);
    PopupTree = tree;
    if (QAction *rename = action(QStringLiteral("RenameTable_Btn")); rename && rename->isEnabled())
        rename->trigger();
}

// Runs before the table menu's commands: first the current node is copied into the Selected
// members, then the captions are rewritten to name that table. On a node that is not a table,
// SelectedTable keeps its earlier value and the captions use that.
void TFmain::Treeview_PopupmenuPopup()
{
    const int page = Object_PageControl->currentIndex();
    if (page == kObjectPage || page == kAllObjectPage) {
        PopupTree = page == kObjectPage ? Object_Tree : AllObject_Tree;
        // An empty tree leaves the selection and the captions as they were.
        if (PopupTree->topLevelItemCount() == 0)
            return;
        QTreeWidgetItem *node = PopupTree->currentItem();
        const int level = nodeLevel(node);
        if (page == kObjectPage && level == TreeLevel::Table) {
            SelectedTable = node->text(0);
            SelectedTableRef = {node->parent()->text(0), node->text(0)};
        } else if (page == kAllObjectPage && level == TreeLevel::Database) {
            SelectedDatabase = node->text(0);
        } else if (page == kAllObjectPage && level == TreeLevel::Table) {
            // In this tree the name carries its database: table orders of shop becomes
            // shop.orders. For a table called a.b the joined text is shop.a.b, which no longer
            // shows where the database ends; SelectedTableRef holds the two parts separately.
            SelectedTable = node->parent()->text(0) + QLatin1Char('.') + node->text(0);
            AllObjectTableName = node->text(0);
            SelectedTableRef = {node->parent()->text(0), node->text(0)};
        }
    }
    // Must follow the assignments above, as it derives owner and table name from the SelectedTable
    // they leave. Without a session the login passed is empty.
    const OwnerAndTable parts = splitSelectedTable(SelectedTable, ActiveSession ? ActiveSession->login() : QString());
    SelectedOwner = parts.owner;
    SelectedTableName = parts.table;

    const QString &t = SelectedTable;
    // Skips an action that does not exist, so a missing menu entry does no harm.
    const auto caption = [this](const char *name, const QString &text) {
        if (QAction *a = action(QString::fromLatin1(name)))
            a->setText(text);
    };
    caption("Open1", message(53) + t);
    caption("EditTable_Btn", message(54) + t);
    caption("Drop_Btn", message(55) + t);
    caption("RenameTable_Btn", message(56) + t);
    caption("CreateTable_Btn", message(57));
    if (QMenu *generators = menu(QStringLiteral("GeneratorScript_Sub")))
        generators->setTitle(message(116));
    caption("QueryBuilderAdd_Btn", message(115));
    caption("QueryFilterTable_Btn", message(123) + QLatin1Char(' ') + t);

    const bool lower = options.LowerCaseSQL == 1;
    // Each of the three message prefixes is combined with the same three snippets. Paste100_Btn,
    // for example, joins message 58 with the FirstRows snippet of the selected table. The names
    // must match the actions' names exactly, or the caption is not changed.
    const struct {
        const char *name;
        int prefix;
        Snippet snippet;
    } snippets[] = {
        {"pasteall_Btn", 58, Snippet::AllRows},    {"Paste100_Btn", 58, Snippet::FirstRows},
        {"PasteField_Btn", 58, Snippet::FieldList}, {"ReplaceAll_Btn", 59, Snippet::AllRows},
        {"Replace100_Btn", 59, Snippet::FirstRows}, {"ReplaceField_Btn", 59, Snippet::FieldList},
        {"Newall_Btn", 60, Snippet::AllRows},      {"New100_Btn", 60, Snippet::FirstRows},
        {"NewField_Btn", 60, Snippet::FieldList},
    };
    for (const auto &s : snippets)
        caption(s.name, snippetCaption(message(s.prefix), s.snippet, t, lower));
}

// ------------------------------------------------------------------------------------------
// The object tree's cache

bool TFmain::saveObjectTreeCache(const QString &folder, QString *error)
{
    // A tree without a root or without a database node returns true and writes nothing, so a file
    // saved earlier stays as it is.
    QTreeWidgetItem *root = Object_Tree->topLevelItem(0);
    if (!root || root->childCount() == 0)
        return true;  // nothing below the root: nothing worth keeping
    ObjectTreeSnapshot snapshot;
    snapshot.login = root->data(0, BrowserRole::Login).toString();
    snapshot.host = root->data(0, BrowserRole::Host).toString();
    snapshot.port = root->data(0, BrowserRole::Port).toInt();
    // LoadObjectTree puts one database node at most under the root, so the first child is the
    // database. The loader in turn rejects a snapshot whose root does not have exactly one child.
    snapshot.database = root->child(0)->text(0);
    snapshot.root = toCachedNode(root);
    // The name is made from login and host alone; the port is kept inside the snapshot, where
    // loadObjectTreeCache compares it.
    const QString file = folder + QLatin1Char('/') + treeCacheFileName(snapshot.login, snapshot.host);
    return ObjectTreeCache::write(file, snapshot, error);
}

// False means that nothing was shown and the tree is untouched: no session, an unreadable file or
// a snapshot that does not fit. The tree is cleared only after all checks have passed.
bool TFmain::loadObjectTreeCache(const QString &file)
{
    SessionSlot *slot = ActiveSession;
    if (!slot)
        return false;
    const auto snapshot = ObjectTreeCache::read(file);
    // Two sessions of one login@host share the file: a tree of another server or of another
    // database than the session's current one is not shown; the caller rebuilds it.
    if (!snapshot || snapshot->login != slot->login() || snapshot->host != slot->host() ||
        snapshot->port != slot->port() || snapshot->database != sessionTabHint() ||
        snapshot->root.children.size() != 1 || snapshot->root.children.first().text != snapshot->database)
        return false;
    const QSignalBlocker block(Object_Tree);
    Object_Tree->clear();
    QTreeWidgetItem *root = fromCachedNode(snapshot->root);
    // Put back on the root because the next saveObjectTreeCache reads login, host and port from
    // these roles.
    root->setData(0, BrowserRole::Login, snapshot->login);
    root->setData(0, BrowserRole::Host, snapshot->host);
    root->setData(0, BrowserRole::Port, snapshot->port);
    // The tree takes ownership here. Expanding has to wait for this, since an item outside a tree
    // has no view to expand in.
    Object_Tree->addTopLevelItem(root);
    Object_Tree->expandAll();
    return true;
}

} // namespace halvora
