/*
 * Starts and stops the program around a UI test and performs the keyboard and window steps that
 * tests share. The server is checked and databases are made first; startWindow() then fills
 * `window` and, when a database is named, `slot`, and the other helpers dereference `window`, so
 * they belong between it and stopWindow(). Helpers that return a value report failure as false or
 * null, while the void ones use QTest macros, which record the failure and return from the helper
 * alone.
 */
#include "support/UiTestCase.h"

#include "app/Umain.h"
#include "browser/UTable.h"
#include "platform/Dialogs.h"
#include "sql/HalvDBGrid.h"
#include "sql/USQL.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

namespace halvora::test {

TFSQL *UiTestCase::sqlWindow() const { return window ? qobject_cast<TFSQL *>(window->activeChild()) : nullptr; }

void UiTestCase::chooseFromMenu(QWidget *from, Qt::Key letter, const char *actionName)
{
    QAction *target = window->action(QString::fromLatin1(actionName));
    QVERIFY(target && target->isEnabled());
    from->setFocus();
    QTRY_VERIFY(from->hasFocus());
    QTest::keyClick(from, letter, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // The limit of 60 Down presses ends the search when the action is not in the opened menu; the
    // comparison below then fails instead of the loop running forever.
    for (int i = 0; i < 60 && menu->activeAction() != target; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(menu->activeAction(), target);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

void UiTestCase::focusEditor(TFSQL *w, const QString &text)
{
    w->SQL_RichEdit->setText(text);
    w->SQL_RichEdit->setFocus();
    QApplication::setActiveWindow(window);
    QTRY_VERIFY(w->SQL_RichEdit->hasFocus());
    QTest::qWait(20);
}

void UiTestCase::press(TFSQL *w, const QString &text, Qt::Key key)
{
    focusEditor(w, text);
    QTest::keyClick(w->SQL_RichEdit, key);
}

bool UiTestCase::startOnThreeRows(const QString &database)
{
    // The chain stops at the first failure, so the window starts only once the table and its rows
    // exist.
    return test::execOn(server, database, "DROP TABLE IF EXISTS t")
        && test::execOn(server, database, "CREATE TABLE t (id INT NOT NULL PRIMARY KEY, v VARCHAR(20)) ENGINE=InnoDB")
        && test::execOn(server, database, "INSERT INTO t VALUES (1,'one'),(2,'two'),(3,'three')")
        && startWindow(database, false) && sqlWindow();
}

TFTable *UiTestCase::openTableWindow(const QString &database, const QString &table)
{
    window->Object_PageControl->setCurrentIndex(0);
    // Open1Click() takes no arguments: the table is handed over through these selection fields, so
    // they are set before the call.
    window->SelectedTableRef = TableRef{database, table};
    window->SelectedTable = table;
    window->Open1Click();
    auto *t = qobject_cast<TFTable *>(window->activeChild());
    if (!t || !QTest::qWaitForWindowExposed(t))
        return nullptr;
    QTest::qWait(20);
    return t;
}

QTreeWidgetItem *UiTestCase::objectTreeTable(const QString &name) const
{
    QTreeWidgetItem *root = window->Object_Tree->topLevelItem(0);
    return root && root->childCount() > 0 ? childNamed(root->child(0), name) : nullptr;
}

THalvDBGrid *UiTestCase::firstGrid(const TFSQL *w)
{
    // The name holds the window number and then the statement's, so window 3 is searched for
    // dbgrid_3_1.
    return w ? w->findChild<THalvDBGrid *>(QStringLiteral("dbgrid_%1_1").arg(w->windowNumber())) : nullptr;
}

QStringList UiTestCase::gridNames(const TFSQL *w)
{
    QStringList names;
    for (const THalvDBGrid *g : w->findChildren<THalvDBGrid *>())
        names << g->objectName();
    names.sort();
    return names;
}

bool UiTestCase::setUpProgram(const QStringList &databases, const QStringList &statements)
{
    if (!server.valid()) {
        qWarning("no test server: run the tests through ctest (fixture 'mariadb')");
        return false;
    }
    MainWindowHarness::setUpOnce();
    // With both lists empty no database is made, and the set-up already counts as a success.
    return (databases.isEmpty() && statements.isEmpty()) || freshDatabases(server, databases, statements);
}

bool UiTestCase::startWindow(const QString &database, bool autoCommit, QSize size)
{
    slot = nullptr;
    window = harness.start();
    if (!window) {
        qWarning("the main window did not show");
        return false;
    }
    if (size.isValid())
        window->resize(size);
    // The assignment inside the condition is intended: `slot` keeps the connected session, and
    // stays null when no database is named or the connection fails.
    if (!database.isEmpty() && !(slot = harness.connect(1, database, autoCommit)))
        return false;  // the harness said why
    // Cleared last, so that boxes shown during start and connect do not count in the test.
    Dialogs::clearShown();
    return true;
}

void UiTestCase::stopWindow()
{
    // The harness destroys the window, so both pointers are reset before the next test could use
    // them.
    harness.stop();
    window = nullptr;
    slot = nullptr;
}

} // namespace halvora::test
