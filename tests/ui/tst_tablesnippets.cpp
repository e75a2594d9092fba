// The object browser's table menu writing SQL into editors, against the test server:
// snippets pasted at the caret of an SQL or script window (one undo step), replacing the text (no undo back to the old
// text), in a new SQL window; the field list of a table of another database chosen on the All
// Object tab; the generators with an SQL window and with another kind of window in front;
// lower-case keywords; a read-only (running) editor; a table that vanished (message, nothing
// inserted). The table's name holds a quote, a backquote and capitals.

#include "app/ChildWindow.h"
#include "app/Umain.h"
#include "browser/BrowserMenus.h"
#include "platform/Dialogs.h"
#include "sql/UScript.h"
#include "sql/USQL.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

using namespace halvora;
using test::FakeTableWindow;
using test::childNamed;

namespace {

const QString kDb = QStringLiteral("halvora_t_Snip");
const QString kOtherDb = QStringLiteral("halvora_t_Snip2");
const QString kTable = QStringLiteral("Or'd`ers");
const QString kRef = QStringLiteral("`Or'd``ers`");

} // namespace

class TestTableSnippets : public test::UiTestCase {
    Q_OBJECT

    // The user's way to a menu item: a right click on the table's node opens the table menu,
    // a click on the item (in its submenu for the generators).
    void chooseFromTableMenu(QTreeWidget *tree, QTreeWidgetItem *node, const char *item)
    {
        tree->scrollToItem(node);
        const QPoint at = tree->visualItemRect(node).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        test::click(tree->viewport(), Qt::RightButton, at);
        QMenu *menu = window->Treeview_Popupmenu;
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QAction *target = window->action(QString::fromLatin1(item));
        QVERIFY(target);
        if (!menu->actions().contains(target)) {
            QMenu *generators = window->menu(QStringLiteral("GeneratorScript_Sub"));
            const QPoint sub = menu->actionGeometry(generators->menuAction()).center();
            QTest::mouseMove(menu, sub);
            QTest::mouseClick(menu, Qt::LeftButton, {}, sub);
            QTRY_VERIFY(generators->isVisible());
            menu = generators;
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(target).center());
        QTest::qWait(1);
    }

    void chooseForTable(const char *item) { chooseFromTableMenu(window->Object_Tree, objectTreeTable(kTable), item); }

    TFSQL *newSqlWindow()
    {
        QApplication::setActiveWindow(window);
        QTest::keyClick(test::focusedOr(window), Qt::Key_N, Qt::ControlModifier);
        return qobject_cast<TFSQL *>(window->activeChild());
    }

    FakeTableWindow *openTableWindow()
    {
        auto *table = new FakeTableWindow;
        QMdiSubWindow *sub = window->MDIArea->addSubWindow(table);
        sub->show();
        window->MDIArea->setActiveSubWindow(sub);
        return table;
    }

    QString activeText() const
    {
        auto *sql = qobject_cast<TFSQL *>(window->activeChild());
        return sql ? sql->SQL_RichEdit->text() : QStringLiteral("<no SQL window>");
    }

    static void exec(Session &s, const QString &sql)
    {
        SqlError err;
        QVERIFY2(s.exec(sql, &err).has_value(), qPrintable(sql + ": " + err.text));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpProgram()); }

    void init()
    {
        QVERIFY(test::freshDatabases(server, {kDb, kOtherDb},
                                     {"CREATE TABLE " + Session::quoteIdentifier(kDb) + "." + kRef + " (Id INT, `Na\"me` TEXT, qty INT)",
                                      "CREATE TABLE " + Session::quoteIdentifier(kOtherDb) + ".T2 (a INT, b INT)"}));
        QVERIFY(startWindow(kDb, true, {1100, 800}));
        QVERIFY(objectTreeTable(kTable));
    }

    void cleanup() { stopWindow(); }

    void cleanupTestCase() { test::dropDatabases(server, {kDb, kOtherDb}); }

    void pasteInsertsAtTheCaretAsOneEdit()
    {
        TFSQL *sql = newSqlWindow();
        QVERIFY(sql);
        QsciScintilla *e = sql->SQL_RichEdit;
        QTest::keyClicks(e, "-- mine");
        QTest::keyClick(e, Qt::Key_Return);
        chooseForTable("pasteall_Btn");
        QCOMPARE(e->text(), "-- mine\nSELECT * FROM " + kRef + ";\n");
        QCOMPARE(QApplication::focusWidget(), e);
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e->text(), QStringLiteral("-- mine\n"));

        // Lower-case keywords; the field list in the server's order.
        window->options.LowerCaseSQL = 1;
        chooseForTable("PasteField_Btn");
        QCOMPARE(e->text(), "-- mine\nselect \n\t`Id`,\n\t`Na\"me`,\n\t`qty`\nfrom " + kRef + ";\n");
    }

    void replaceLeavesNoWayBack()
    {
        TFSQL *sql = newSqlWindow();
        QVERIFY(sql);
        QsciScintilla *e = sql->SQL_RichEdit;
        QTest::keyClicks(e, "old text");
        chooseForTable("Replace100_Btn");
        QCOMPARE(e->text(), "SELECT * FROM " + kRef + " LIMIT 0, 99;\n");
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!e->text().contains(QStringLiteral("old text")));
    }

    void newWindowAndOtherDatabase()
    {
        const qsizetype before = window->childWindows().size();
        chooseForTable("Newall_Btn");
        QCOMPARE(window->childWindows().size(), before + 1);
        QCOMPARE(activeText(), "SELECT * FROM " + kRef + ";\n");

        // The All Object tab: a table of another database, named with it; the columns come
        // from that database although the session's current one is another.
        window->Object_PageControl->tabBar()->setCurrentIndex(1);
        QTreeWidgetItem *db = childNamed(window->AllObject_Tree->topLevelItem(0), kOtherDb);
        QVERIFY(db);
        db->setExpanded(true);
        QTRY_VERIFY(childNamed(db, "T2"));
        chooseFromTableMenu(window->AllObject_Tree, childNamed(db, "T2"), "PasteField_Btn");
        QCOMPARE(window->childWindows().size(), before + 1);
        QCOMPARE(activeText(), "SELECT * FROM " + kRef + ";\nSELECT \n\t`a`,\n\t`b`\nFROM `halvora_t_Snip2`.`T2`;\n");
    }

    void generatorsPickTheirWindow()
    {
        // INSERT with no window: a window opens, nothing is generated.
        for (QMdiSubWindow *sub : window->MDIArea->subWindowList())
            sub->close();
        QVERIFY(window->childWindows().isEmpty());
        chooseForTable("InsertSQL_Btn");
        QCOMPARE(window->childWindows().size(), 1);
        QCOMPARE(activeText(), QString());
        chooseForTable("InsertSQL_Btn");
        QCOMPARE(activeText(), "INSERT INTO " + kRef + " (`Id`,`Na\"me`,`qty`)\nVALUES ( , , )\n");

        // With a table window in front: UPDATE only opens a window, INSERT also fills it.
        openTableWindow();
        chooseForTable("UpdateSQL_Btn");
        QCOMPARE(window->childWindows().size(), 3);
        QCOMPARE(activeText(), QString());
        openTableWindow();
        chooseForTable("InsertSQL_Btn");
        QCOMPARE(window->childWindows().size(), 5);
        QVERIFY(activeText().startsWith("INSERT INTO " + kRef));

        // UPDATE, DELETE and a lower-case DROP into the SQL window in front.
        TFSQL *sql = newSqlWindow();
        window->options.LowerCaseSQL = 1;
        chooseForTable("UpdateSQL_Btn");
        chooseForTable("DeleteSQL_Btn");
        chooseForTable("DropSQL_Btn");
        const QString where = "where " + window->message(114).toLower() + "\n";
        QCOMPARE(sql->SQL_RichEdit->text(), "update " + kRef + "\nset `Id`='',`Na\"me`='',`qty`=''\n" + where +
                                                "delete from " + kRef + "\n" + where + "drop table " + kRef + "\n");

        // DELETE with a table window in front goes into the last SQL window's editor.
        openTableWindow();
        sql->SQL_RichEdit->clear();
        chooseForTable("DeleteSQL_Btn");
        QCOMPARE(sql->SQL_RichEdit->text(), "delete from " + kRef + "\n" + where);
    }

    void scriptWindowTakesTheSnippet()
    {
        QApplication::setActiveWindow(window);
        QTest::qWaitFor([this] { return window->action(QStringLiteral("plsqlNew_Btn"))->isEnabled(); });
        QTest::keyClick(test::focusedOr(window), Qt::Key_M, Qt::ControlModifier);
        auto *script = qobject_cast<TFScript *>(window->activeChild());
        QVERIFY(script);
        const qsizetype before = window->childWindows().size();
        chooseForTable("Paste100_Btn");
        QCOMPARE(window->childWindows().size(), before);
        QCOMPARE(script->SQL_RichEdit->text(), "SELECT * FROM " + kRef + " LIMIT 0, 99;\n");
        chooseForTable("DropSQL_Btn");
        QCOMPARE(script->SQL_RichEdit->text(), "SELECT * FROM " + kRef + " LIMIT 0, 99;\nDROP TABLE " + kRef + "\n");
    }

    void runningEditorStillTakesTheText()
    {
        TFSQL *sql = newSqlWindow();
        QVERIFY(sql);
        sql->SQL_RichEdit->setReadOnly(true);  // as while a run has it
        chooseForTable("pasteall_Btn");
        QCOMPARE(sql->SQL_RichEdit->text(), "SELECT * FROM " + kRef + ";\n");
        QVERIFY(sql->SQL_RichEdit->isReadOnly());
    }

    void vanishedTableInsertsNothing()
    {
        TFSQL *sql = newSqlWindow();
        QVERIFY(sql);
        Session admin;
        QVERIFY(admin.connect(test::connectParams(harness.server(), QStringLiteral("mysql"))));
        exec(admin, "DROP TABLE " + Session::quoteIdentifier(kDb) + "." + kRef);
        Dialogs::clearShown();
        chooseForTable("PasteField_Btn");
        QCOMPARE(sql->SQL_RichEdit->text(), QString());
        // (Choosing the node also tried to list its columns and said so.)
        QVERIFY(!Dialogs::shownTexts().isEmpty());
        QVERIFY(Dialogs::shownTexts().last().startsWith(window->message(7)));
        QVERIFY(Dialogs::shownTexts().last().contains(QStringLiteral("doesn't exist")));
    }
};

QTEST_MAIN(TestTableSnippets)
#include "tst_tablesnippets.moc"
