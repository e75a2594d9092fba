// The object browser in the main window against the test server: the trees and their images,
// the column and status lists, the All Object tree, refresh, copying and inserting names, the
// pop-up menus' selection, F2 on a table node, and the object-tree cache across session
// switches.
//
// The fixture has two databases whose names differ only in letter case and hold a backquote,
// a dot and Korean letters; the first has an InnoDB table, MyISAM tables whose names an
// unescaped LIKE pattern confuses (a_b, aXb, axb) and a view.

#include "app/ChildWindow.h"
#include "app/SessionRules.h"
#include "app/UDM.h"
#include "app/UIngShow.h"
#include "app/Umain.h"
#include "browser/BrowserTree.h"
#include "browser/ObjectBrowserRules.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include <memory>

using namespace halvora;
using test::childNamed;

namespace {

const QString kDbA = QStringLiteral("halvora_t_Ob`j.한글");
const QString kDbB = QStringLiteral("halvora_t_ob`j.한글");
// The tables of the first database in the server's order (by name, byte-wise).
const QStringList kTablesOfA{"Orders", "aXb", "a_b", "axb", "v_orders"};

// A stand-in for the SQL window: the browser only needs its name and its editor.
class FakeSqlWindow : public ChildWindow {
    Q_OBJECT
public:
    FakeSqlWindow()
    {
        setObjectName(QStringLiteral("FSQL_77"));
        editor = new QsciScintilla(this);
        editor->setObjectName(QStringLiteral("SQL_RichEdit"));
        (new QVBoxLayout(this))->addWidget(editor);
    }
    QsciScintilla *editor;
};

ConnectParams paramsFor(const test::ServerInfo &info, const QString &database, const QString &host = {})
{
    ConnectParams p = test::connectParams(info, database);
    if (!host.isEmpty())
        p.host = host;
    return p;
}

QStringList childTexts(const QTreeWidgetItem *parent)
{
    QStringList out;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        out << parent->child(i)->text(0);
    return out;
}

QString propertyValue(const QTreeWidget *list, const QString &property)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1) == property)
            return list->topLevelItem(i)->text(2);
    return QString();
}

QStringList column(const QTreeWidget *list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

void clickItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

void doubleClickItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestObjectBrowser : public test::UiTestCase {
    Q_OBJECT

    SessionSlot *connectSlot(int n, const QString &database, const QString &host = {})
    {
        return harness.connect(n, paramsFor(server, database, host), true);
    }

    QString monitor(int n) const
    {
        window->flushMonitorPanes();
        return window->monitorPanes.at(n - 1)->text();
    }
    void clearMonitor(int n)
    {
        window->flushMonitorPanes();
        window->monitorPanes.at(n - 1)->clear();
    }
    int usesSent(int n) const { return int(monitor(n).count(QStringLiteral("USE `"))); }

    QTreeWidgetItem *objectDatabaseNode() const
    {
        QTreeWidgetItem *root = window->Object_Tree->topLevelItem(0);
        return root && root->childCount() == 1 ? root->child(0) : nullptr;
    }
    QTreeWidgetItem *objectTable(const QString &name) const { return childNamed(objectDatabaseNode(), name); }
    QTreeWidgetItem *allDatabase(const QString &name) const
    {
        return childNamed(window->AllObject_Tree->topLevelItem(0), name);
    }

    QString cacheFile(const QString &host) const
    {
        return AppPaths::userFile(QStringLiteral("session")) + QLatin1Char('/') + treeCacheFileName(server.user, host);
    }

    FakeSqlWindow *openFakeSqlWindow()
    {
        auto *child = new FakeSqlWindow;
        QMdiSubWindow *sub = window->MDIArea->addSubWindow(child);
        sub->show();
        window->MDIArea->setActiveSubWindow(sub);
        return child;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram());
        Session admin;
        QVERIFY(admin.connect(paramsFor(server, QStringLiteral("mysql"))));
        const QString a = Session::quoteIdentifier(kDbA), b = Session::quoteIdentifier(kDbB);
        for (const QString &sql : {
                 QStringLiteral("DROP DATABASE IF EXISTS %1").arg(a),
                 QStringLiteral("DROP DATABASE IF EXISTS %1").arg(b),
                 QStringLiteral("CREATE DATABASE %1").arg(a),
                 QStringLiteral("CREATE DATABASE %1").arg(b),
                 QStringLiteral("CREATE TABLE %1.Orders (id INT PRIMARY KEY, name VARCHAR(20), qty INT, KEY (name)) "
                                "ENGINE=InnoDB COMMENT='orders'").arg(a),
                 QStringLiteral("CREATE TABLE %1.a_b (x INT) ENGINE=MyISAM COMMENT='the a_b table'").arg(a),
                 QStringLiteral("CREATE TABLE %1.aXb (x INT) ENGINE=MyISAM COMMENT='the aXb table'").arg(a),
                 QStringLiteral("CREATE TABLE %1.axb (x INT) ENGINE=MyISAM COMMENT='the axb table'").arg(a),
                 QStringLiteral("CREATE VIEW %1.v_orders AS SELECT id, qty FROM %1.Orders").arg(a),
                 QStringLiteral("CREATE TABLE %1.Other (ID INT, Name VARCHAR(9)) ENGINE=InnoDB").arg(b),
             }) {
            SqlError err;
            QVERIFY2(admin.exec(sql, &err).has_value(), qPrintable(sql + QStringLiteral(": ") + err.text));
        }
    }

    void init()
    {
        QVERIFY(startWindow());
        window->resize(1100, 800);
        QVERIFY(!window->Object_Panel->isHidden());  // start_desktop 1 shows the browser
        // The login dialog of the first paint is not needed: the tests connect themselves.
        QTest::qWait(10);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FLogin"))
                w->close();
    }

    void cleanup() { stopWindow(); }

    void cleanupTestCase() { test::dropDatabases(server, {kDbA, kDbB}); }

    void objectTreeShowsTheCurrentDatabase()
    {
        QVERIFY(connectSlot(1, kDbA));
        const QString login = server.user + QLatin1Char('@') + server.host;
        QTreeWidget *tree = window->Object_Tree;
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), login);
        QCOMPARE(nodeImage(root), TreeImage::Root);
        QTreeWidgetItem *db = objectDatabaseNode();
        QVERIFY(db);
        QCOMPARE(db->text(0), kDbA);  // not its namesake in other letter case
        QCOMPARE(nodeImage(db), TreeImage::Database);
        QCOMPARE(childTexts(db), kTablesOfA);
        QCOMPARE(nodeImage(objectTable("Orders")), TreeImage::InnoDBTable);
        QCOMPARE(nodeImage(objectTable("a_b")), TreeImage::Table);
        QCOMPARE(nodeImage(objectTable("v_orders")), TreeImage::Table);  // a view: no foreign keys
        QVERIFY(root->isExpanded() && db->isExpanded());

        // The name went to the server with its backquote doubled; filling the list ran no USE.
        QVERIFY(monitor(1).contains(QStringLiteral("SHOW TABLE STATUS FROM `halvora_t_Ob``j.한글`")));
        QCOMPARE(usesSent(1), 0);
        QCOMPARE(window->DatabaseComboBox->currentText(), kDbA);
        QVERIFY(window->DatabaseComboBox->findText(kDbB) >= 0);

        // Disconnecting empties the browser.
        clickItem(tree, objectTable("Orders"));
        DM->disconnectSlot(DM->OraSession(1));
        QCOMPARE(tree->topLevelItemCount(), 0);
        QCOMPARE(window->AllObject_Tree->topLevelItemCount(), 0);
        QCOMPARE(window->Object_List->topLevelItemCount(), 0);
        QCOMPARE(window->ObjectProperty_List->topLevelItemCount(), 0);
        QCOMPARE(window->DatabaseComboBox->count(), 0);
    }

    void columnsAndStatus_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("likePattern");
        QTest::newRow("InnoDB") << "Orders" << QStringList{"id", "name", "qty"} << "InnoDB" << "LIKE 'Orders'";
        // LIKE reads "_" as any character: aXb sorts before a_b and matches 'a_b' unescaped.
        QTest::newRow("underscore") << "a_b" << QStringList{"x"} << "MyISAM" << "LIKE 'a\\\\_b'";
        QTest::newRow("view") << "v_orders" << QStringList{"id", "qty"} << "" << "LIKE 'v\\\\_orders'";
    }

    void columnsAndStatus()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        QFETCH(QString, engine);
        QFETCH(QString, likePattern);
        QVERIFY(connectSlot(1, kDbA));
        clearMonitor(1);
        clickItem(window->Object_Tree, objectTable(table));
        QCOMPARE(window->Object_ListBand->text(), table);
        QCOMPARE(column(window->Object_List, 0), QStringList({"1", "2", "3"}).mid(0, fields.size()));
        QCOMPARE(column(window->Object_List, 1), fields);
        if (table == QLatin1String("Orders")) {
            QCOMPARE(column(window->Object_List, 3), QStringList({"PRI", "MUL", ""}));
            QCOMPARE(window->Object_List->topLevelItem(0)->text(2), QStringLiteral("int(11)"));
        }
        QCOMPARE(propertyValue(window->ObjectProperty_List, "Name"), table);
        QCOMPARE(propertyValue(window->ObjectProperty_List, "Engine"), engine);
        QCOMPARE(window->ObjectProperty_List->topLevelItem(0)->text(1), QStringLiteral("Name"));
        QVERIFY2(monitor(1).contains(likePattern), qPrintable(monitor(1)));
        QVERIFY(monitor(1).contains(QStringLiteral("SHOW FIELDS FROM `halvora_t_Ob``j.한글`.`%1`").arg(table)));
        QVERIFY(Dialogs::shownTexts().isEmpty());
    }

    void aStaleNodeClearsTheStatus()
    {
        QVERIFY(connectSlot(1, kDbA));
        Session *s = DM->OraSession(1)->session();
        const QString db = Session::quoteIdentifier(kDbA);
        QVERIFY(s->exec(QStringLiteral("CREATE TABLE %1.Stale (x INT)").arg(db)).has_value());
        window->refresh_BtnClick();
        QVERIFY(objectTable("Stale"));
        clickItem(window->Object_Tree, objectTable("Orders"));
        QVERIFY(window->ObjectProperty_List->topLevelItemCount() > 0);

        // Renamed behind the tree's back: no status row names it, and the list does not go on
        // showing the table clicked before.
        QVERIFY(s->exec(QStringLiteral("RENAME TABLE %1.Stale TO %1.stale").arg(db)).has_value());
        clickItem(window->Object_Tree, objectTable("Stale"));
        QCOMPARE(window->ObjectProperty_List->topLevelItemCount(), 0);
        QCOMPARE(window->Object_List->topLevelItemCount(), 0);
        QCOMPARE(Dialogs::shownTexts().size(), 1);  // the server's error, once
        QVERIFY(s->exec(QStringLiteral("DROP TABLE %1.stale").arg(db)).has_value());
    }

    void allObjectTree()
    {
        QVERIFY(connectSlot(1, kDbA));
        clickItem(window->Object_Tree, objectTable("Orders"));
        window->Object_PageControl->setCurrentIndex(1);
        QTreeWidget *all = window->AllObject_Tree;
        QCOMPARE(all->topLevelItemCount(), 1);
        QTreeWidgetItem *a = allDatabase(kDbA), *b = allDatabase(kDbB);
        QVERIFY(a && b);
        QCOMPARE(nodeImage(a), TreeImage::Database);
        QCOMPARE(a->childCount(), 0);  // loaded when opened
        QVERIFY(!a->isExpanded());
        QCOMPARE(a->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

        // A click on another database makes it current with one USE and loads its tables.
        clearMonitor(1);
        clickItem(all, b);
        QCOMPARE(usesSent(1), 1);
        QVERIFY(monitor(1).contains(QStringLiteral("USE `halvora_t_ob``j.한글`")));
        QCOMPARE(window->sessionTabHint(), kDbB);
        QCOMPARE(window->DatabaseComboBox->currentText(), kDbB);
        QCOMPARE(childTexts(b), QStringList({"Other"}));
        QCOMPARE(nodeImage(b->child(0)), TreeImage::InnoDBTable);
        QCOMPARE(objectDatabaseNode()->text(0), kDbB);  // the object tree follows

        // Its table: the database is current already; the column list fills, the property
        // list keeps the object tree's last table.
        clearMonitor(1);
        clickItem(all, b->child(0));
        QCOMPARE(usesSent(1), 0);
        QCOMPARE(column(window->AllObject_List, 1), QStringList({"ID", "Name"}));
        QCOMPARE(window->AllObject_ListBand->text(), QStringLiteral("Other"));
        QCOMPARE(propertyValue(window->ObjectProperty_List, "Name"), QStringLiteral("Orders"));

        // Opening the first database loads its tables (and makes it current).
        a->setExpanded(true);
        QCOMPARE(childTexts(a), kTablesOfA);
        QCOMPARE(window->sessionTabHint(), kDbA);

        // A table of another database: one USE, then its columns.
        clearMonitor(1);
        clickItem(all, b->child(0));
        QCOMPARE(usesSent(1), 1);
        QCOMPARE(window->sessionTabHint(), kDbB);
    }

    void refreshReopensTheDatabase()
    {
        QVERIFY(connectSlot(1, kDbA));
        window->Object_PageControl->setCurrentIndex(1);
        QTreeWidget *all = window->AllObject_Tree;
        QTreeWidgetItem *b = allDatabase(kDbB);
        b->setExpanded(true);
        clickItem(all, b->child(0));
        const int index = all->topLevelItem(0)->indexOfChild(b);

        window->refresh_BtnClick();
        QTreeWidgetItem *again = all->topLevelItem(0)->child(index);
        QCOMPARE(again->text(0), kDbB);
        QVERIFY(again->isExpanded());
        QCOMPARE(childTexts(again), QStringList({"Other"}));
        QCOMPARE(window->DatabaseComboBox->currentText(), kDbB);

        // With the root focused nothing is reopened; the list shows the current database.
        all->setCurrentItem(all->topLevelItem(0));
        clearMonitor(1);
        window->refresh_BtnClick();
        for (int i = 0; i < all->topLevelItem(0)->childCount(); ++i)
            QCOMPARE(all->topLevelItem(0)->child(i)->childCount(), 0);
        QCOMPARE(window->DatabaseComboBox->currentText(), window->sessionTabHint());
        QCOMPARE(usesSent(1), 0);

        // The refresh of the object tree's tab rebuilds it.
        window->Object_PageControl->setCurrentIndex(0);
        window->Object_Tree->clear();
        window->refresh_BtnClick();
        QCOMPARE(objectDatabaseNode()->text(0), kDbB);
    }

    void noCurrentDatabaseSendsNoEmptyName()
    {
        QVERIFY(connectSlot(1, QString()));
        QCOMPARE(window->sessionTabHint(), QString());
        window->Object_PageControl->setCurrentIndex(1);
        window->AllObject_Tree->setCurrentItem(window->AllObject_Tree->topLevelItem(0));
        window->refresh_BtnClick();
        QCOMPARE(window->DatabaseComboBox->currentIndex(), -1);  // no database is current
        window->Object_PageControl->setCurrentIndex(0);
        clearMonitor(1);
        window->refresh_BtnClick();
        QCOMPARE(window->Object_Tree->topLevelItemCount(), 1);
        QCOMPARE(window->Object_Tree->topLevelItem(0)->childCount(), 0);
        QVERIFY(!monitor(1).contains(QStringLiteral("SHOW TABLE")));
        QVERIFY(Dialogs::shownTexts().isEmpty());
        // A tree with its root only is not worth a cache file.
        QFile::remove(cacheFile(server.host));  // the first database's tree, kept at connect
        window->Object_TreeExit();
        QVERIFY(!QFile::exists(cacheFile(server.host)));
    }

    void aSessionFolderThatCannotBeMadeIsReported()
    {
        QFile blocker(AppPaths::userFile(QStringLiteral("session")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
        blocker.close();
        QVERIFY(connectSlot(1, kDbA));
        Dialogs::clearShown();
        window->Object_TreeExit();
        QTRY_COMPARE(Dialogs::shownTexts().size(), 1);
        QCOMPARE(Dialogs::shownTexts().first(), QDir::toNativeSeparators(blocker.fileName()));
    }

    void copyAndInsertNames()
    {
        QVERIFY(connectSlot(1, kDbA));
        FakeSqlWindow *sql = openFakeSqlWindow();
        QsciScintilla *editor = sql->editor;
        editor->clear();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));

        QTreeWidget *tree = window->Object_Tree;
        clickItem(tree, objectTable("Orders"));
        QVERIFY(tree->hasFocus());
        QCOMPARE(window->ActiveEditor.data(), editor);  // entering the tree picks the editor
        QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Orders"));

        // Ctrl+C on the column list: the selected field names in list order.
        QTreeWidget *list = window->Object_List;
        list->setCurrentItem(list->topLevelItem(2));
        list->topLevelItem(0)->setSelected(true);
        list->topLevelItem(1)->setSelected(true);
        list->topLevelItem(2)->setSelected(true);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("id,name,qty"));

        // Double clicks build a quoted column list; a selection is replaced by the name alone.
        doubleClickItem(list, list->topLevelItem(0));
        doubleClickItem(list, list->topLevelItem(1));
        QCOMPARE(editor->text(), QStringLiteral("`id`,`name`,"));
        editor->selectAll();
        doubleClickItem(list, list->topLevelItem(2));
        QCOMPARE(editor->text(), QStringLiteral("`qty`"));

        // The tree inserts the table's name at the caret.
        editor->clear();
        doubleClickItem(tree, objectTable("a_b"));
        QCOMPARE(editor->text(), QStringLiteral("a_b"));

        // While a query runs the editor is read-only: a message, nothing inserted.
        editor->setReadOnly(true);
        doubleClickItem(list, list->topLevelItem(0));
        doubleClickItem(tree, objectTable("Orders"));
        QCOMPARE(editor->text(), QStringLiteral("a_b"));
        QCOMPARE(Dialogs::shownTexts(), QStringList({window->message(24), window->message(10)}));
        editor->setReadOnly(false);

        // The All Object column list copies lower-cased when object_large is 1.
        window->options.LowerCaseSQL = 1;
        window->Object_PageControl->setCurrentIndex(1);
        QTreeWidgetItem *b = allDatabase(kDbB);
        b->setExpanded(true);
        clickItem(window->AllObject_Tree, b->child(0));
        QTreeWidget *allList = window->AllObject_List;
        allList->setCurrentItem(allList->topLevelItem(0));
        allList->selectAll();
        QTest::keyClick(allList, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("id,name"));
    }

    void popupMenusRecordTheSelection()
    {
        SessionSlot *slot = connectSlot(1, kDbA);
        QVERIFY(slot);
        // On the object browser tab the table is its node's text.
        window->Object_Tree->setCurrentItem(objectTable("Orders"));
        Q_EMIT window->Treeview_Popupmenu->aboutToShow();
        QCOMPARE(window->PopupTree, window->Object_Tree);
        QCOMPARE(window->SelectedTable, QStringLiteral("Orders"));
        QCOMPARE(window->SelectedOwner, slot->login());
        QCOMPARE(window->SelectedTableName, QStringLiteral("Orders"));
        QCOMPARE(window->SelectedTableRef, (TableRef{kDbA, QStringLiteral("Orders")}));
        QCOMPARE(window->action("Open1")->text(), window->message(53) + QStringLiteral("Orders"));
        QCOMPARE(window->action("Paste100_Btn")->text(),
                 window->message(58) + QStringLiteral(" | SELECT * FROM Orders LIMIT 0, 99"));

        // On the All Object tab: database "." table. The dot inside the database name splits
        // the text fields wrongly; the pair carries the table whole.
        window->Object_PageControl->setCurrentIndex(1);
        QTreeWidgetItem *a = allDatabase(kDbA);
        a->setExpanded(true);
        window->AllObject_Tree->setCurrentItem(childNamed(a, "a_b"));
        window->options.LowerCaseSQL = 1;
        Q_EMIT window->Treeview_Popupmenu->aboutToShow();
        QCOMPARE(window->PopupTree, window->AllObject_Tree);
        QCOMPARE(window->SelectedTable, kDbA + QStringLiteral(".a_b"));
        QCOMPARE(window->AllObjectTableName, QStringLiteral("a_b"));
        QCOMPARE(window->SelectedOwner, QStringLiteral("halvora_t_Ob`j"));
        QCOMPARE(window->SelectedTableRef, (TableRef{kDbA, QStringLiteral("a_b")}));
        QCOMPARE(qualifiedTableName(window->SelectedTableRef, window->IdentQuote),
                 QStringLiteral("`halvora_t_Ob``j.한글`.`a_b`"));
        QCOMPARE(window->action("NewField_Btn")->text(),
                 window->message(60).toLower() + QStringLiteral(" | select fields from ") + window->SelectedTable);

        // The database menu: its database, and Drop Database never on the root.
        window->AllObject_Tree->setCurrentItem(a);
        Q_EMIT window->Database_PopupMenu->aboutToShow();
        QCOMPARE(window->SelectedDatabase, kDbA);
        QTreeWidget *all = window->AllObject_Tree;
        window->AllObject_TreeContextMenu(all->visualItemRect(all->topLevelItem(0)).center());
        QVERIFY(window->Database_PopupMenu->isVisible());
        QVERIFY(!window->action("DropDatabase_Btn")->isEnabled());
        QVERIFY(!window->action("CreateTable_Btn")->isEnabled());
        window->Database_PopupMenu->close();
        window->AllObject_TreeContextMenu(all->visualItemRect(a).center());
        QVERIFY(window->action("DropDatabase_Btn")->isEnabled());
        QVERIFY(window->action("CreateTable_Btn")->isEnabled());
        QCOMPARE(window->SelectedDatabase, kDbA);
        window->Database_PopupMenu->close();
        window->AllObject_TreeContextMenu(all->visualItemRect(childNamed(a, "Orders")).center());
        QVERIFY(window->Treeview_Popupmenu->isVisible());
        QCOMPARE(window->AllObjectTableName, QStringLiteral("Orders"));
        window->Treeview_Popupmenu->close();
    }

    void f2RenamesTheFocusedTable_data()
    {
        QTest::addColumn<int>("page");          // 0 the object tree, 1 the All Object tree
        QTest::addColumn<QString>("database");  // the node's database; empty: the root node
        QTest::addColumn<QString>("table");     // empty: the database node
        QTest::addColumn<bool>("renames");
        QTest::newRow("object tree, root") << 0 << QString() << QString() << false;
        QTest::newRow("object tree, database") << 0 << kDbA << QString() << false;
        QTest::newRow("object tree, table") << 0 << kDbA << QStringLiteral("Orders") << true;
        QTest::newRow("all objects, root") << 1 << QString() << QString() << false;
        QTest::newRow("all objects, database") << 1 << kDbB << QString() << false;
        QTest::newRow("all objects, table") << 1 << kDbB << QStringLiteral("Other") << true;
        // Not only the tables of the first two databases of the list.
        QTest::newRow("all objects, table of a later database") << 1 << QStringLiteral("mysql")
                                                                << QStringLiteral("db") << true;
    }

    void f2RenamesTheFocusedTable()
    {
        QFETCH(int, page);
        QFETCH(QString, database);
        QFETCH(QString, table);
        QFETCH(bool, renames);
        QVERIFY(connectSlot(1, kDbA));
        window->Object_PageControl->setCurrentIndex(page);
        QTreeWidget *tree = page == 0 ? window->Object_Tree : window->AllObject_Tree;
        QTreeWidgetItem *node = tree->topLevelItem(0);
        if (!database.isEmpty())
            node = page == 0 ? objectDatabaseNode() : allDatabase(database);
        QVERIFY(node);
        if (!table.isEmpty()) {
            node->setExpanded(true);
            node = childNamed(node, table);
            QVERIFY(node);
        }
        tree->setCurrentItem(node);
        QApplication::setActiveWindow(window);
        tree->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), tree);

        // With the rename command disabled the key runs nothing.
        QAction *rename = window->action("RenameTable_Btn");
        QVERIFY(rename);
        rename->setEnabled(false);
        QSignalSpy triggered(rename, &QAction::triggered);
        window->SelectedTable.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QCOMPARE(triggered.count(), 0);
        QCOMPARE(window->SelectedTable, renames ? table : QString());

        rename->setEnabled(true);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QCOMPARE(triggered.count(), renames ? 1 : 0);
        if (renames) {
            QCOMPARE(window->SelectedTable, table);
            QCOMPARE(window->SelectedTableRef, (TableRef{database, table}));
            QCOMPARE(window->PopupTree, tree);
        }
        // The key also reaches the tree, which keeps its node.
        QCOMPARE(tree->currentItem(), node);
    }

    void panelShowHideAndSide()
    {
        QVERIFY(connectSlot(1, kDbA));
        QAction *f11 = window->action("UserObjectList1");
        QVERIFY(f11->isEnabled());
        QCOMPARE(f11->shortcut(), QKeySequence(Qt::Key_F11));
        f11->trigger();
        QVERIFY(window->Object_Panel->isHidden());
        QVERIFY(!f11->isChecked());

        // While hidden a change of database empties the tree; showing it loads it again.
        window->DatabaseComboBox->setCurrentIndex(window->DatabaseComboBox->findText(kDbB));
        window->DatabaseComboBoxChange();
        QCOMPARE(window->Object_Tree->topLevelItemCount(), 0);
        window->Object_PageControl->setCurrentIndex(1);
        f11->trigger();
        QVERIFY(!window->Object_Panel->isHidden());
        QVERIFY(f11->isChecked());
        QCOMPARE(window->Object_PageControl->currentIndex(), 0);
        QCOMPARE(objectDatabaseNode()->text(0), kDbB);
        QCOMPARE(window->DivSplitter->indexOf(window->Object_Panel), 0);

        window->Object_Btn->click();
        QVERIFY(window->Object_Panel->isHidden());
        window->options.objectAlign = 1;
        window->UserObjectList1Click();
        QCOMPARE(window->DivSplitter->indexOf(window->Object_Panel), 1);
        QVERIFY(window->Object_Panel->width() > 50);
    }

    void cacheFollowsTheSessionSwitch()
    {
        // Two logins: the file name is login@host, one file per host here.
        SessionSlot *first = connectSlot(1, kDbA);
        QVERIFY(first);
        const QString firstFile = cacheFile(server.host);
        window->Object_TreeExit();  // leaving the tree keeps it
        QVERIFY(QFile::exists(firstFile));
        QFile f(firstFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(8), QByteArray("HLVOTREE"));
        f.close();

        SessionSlot *second = connectSlot(2, kDbB, QStringLiteral("localhost"));
        QVERIFY(second);
        QCOMPARE(objectDatabaseNode()->text(0), kDbB);

        // A table made meanwhile is not in the cached tree: coming back shows the cache.
        Session admin;
        QVERIFY(admin.connect(paramsFor(server, kDbA)));
        QVERIFY(admin.exec(QStringLiteral("CREATE TABLE Later (x INT)")).has_value());
        clearMonitor(1);
        window->Session_PageControl->setCurrentIndex(0);
        QCOMPARE(window->ActiveSession.data(), first);
        QCOMPARE(objectDatabaseNode()->text(0), kDbA);
        QVERIFY(!objectTable("Later"));
        QVERIFY(!monitor(1).contains(QStringLiteral("SHOW TABLE STATUS")));
        QCOMPARE(nodeImage(objectTable("Orders")), TreeImage::InnoDBTable);
        // The switch kept the second session's tree in its own file.
        QVERIFY(QFile::exists(cacheFile(QStringLiteral("localhost"))));

        clearMonitor(2);
        window->Session_PageControl->setCurrentIndex(1);
        QCOMPARE(objectDatabaseNode()->text(0), kDbB);
        QVERIFY(!monitor(2).contains(QStringLiteral("SHOW TABLE STATUS")));
        QVERIFY(admin.exec(QStringLiteral("DROP TABLE Later")).has_value());
    }

    void aCacheOfAnotherDatabaseIsRebuilt()
    {
        // Same login@host, other current databases: the shared file holds the other tree.
        SessionSlot *first = connectSlot(1, kDbA);
        QVERIFY(first && connectSlot(2, kDbB));
        clearMonitor(1);
        window->Session_PageControl->setCurrentIndex(0);
        QCOMPARE(window->ActiveSession.data(), first);
        QCOMPARE(objectDatabaseNode()->text(0), kDbA);
        QVERIFY(objectTable("a_b"));
        QVERIFY(monitor(1).contains(QStringLiteral("SHOW TABLE STATUS FROM `halvora_t_Ob``j.한글`")));
    }

    void aBrokenCacheIsRebuilt_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("garbage") << 0;
        QTest::newRow("empty") << 1;
        QTest::newRow("truncated") << 2;
        QTest::newRow("flipped byte") << 3;
        QTest::newRow("unreadable") << 4;
    }

    void aBrokenCacheIsRebuilt()
    {
        QFETCH(int, damage);
        SessionSlot *first = connectSlot(1, kDbA);
        QVERIFY(first && connectSlot(2, kDbB, QStringLiteral("localhost")));
        const QString file = cacheFile(server.host);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        QVERIFY(bytes.size() > 60);
        switch (damage) {
        case 0: bytes = QByteArray("HLVOTREE but not a tree at all"); break;
        case 1: bytes.clear(); break;
        case 2: bytes.chop(40); break;
        case 3: bytes[40] = char(bytes[40] ^ 0x20); break;
        default: break;
        }
        if (damage == 4) {
            QVERIFY(QFile::remove(file));
            QVERIFY(QDir().mkdir(file));  // a folder where the file should be
        } else {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
        }
        clearMonitor(1);
        window->Session_PageControl->setCurrentIndex(0);
        QCOMPARE(window->ActiveSession.data(), first);
        QCOMPARE(objectDatabaseNode()->text(0), kDbA);
        QCOMPARE(childTexts(objectDatabaseNode()), kTablesOfA);
        QVERIFY(monitor(1).contains(QStringLiteral("SHOW TABLE STATUS")));
        QVERIFY(Dialogs::shownTexts().isEmpty());
    }
};

QTEST_MAIN(TestObjectBrowser)
#include "tst_objectbrowser.moc"
