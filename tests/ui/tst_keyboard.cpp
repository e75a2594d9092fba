// Every command from the keyboard: pop-up menus open with the Menu key and Shift+F10 at the
// focused item, a lone Alt reaches the menu bar, a key moves between an SQL window's
// editor and its result grid, the focus comes back after a dialog, the table designer's grid
// and the table picker work from the keys alone.

#include "app/Umain.h"
#include "browser/TableDesignRules.h"
#include "browser/UDDLGen.h"
#include "platform/Dialogs.h"
#include "sql/HalvDBGrid.h"
#include "sql/USQL.h"
#include "support/CommandWindow.h"
#include "support/UiTestCase.h"
#include "support/WindowSteps.h"
#include "transfer/UTableObject_Form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

namespace {

const QString kDb = QStringLiteral("halvora_keyboard");

// The name of the pop-up menu open now, closed again with Esc as a user does (a menu of the
// menu bar: Esc until the menu bar lets go); empty when none opened.
QString openPopupName()
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return {};
    const QString name = menu->objectName();
    for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i)
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    if (QWidget *f = QApplication::focusWidget(); qobject_cast<QMenuBar *>(f))
        QTest::keyClick(f, Qt::Key_Escape);
    return name;
}

QWidget *focused() { return QApplication::focusWidget(); }

// What has the focus, for a failure message.
QByteArray focusName()
{
    QWidget *f = QApplication::focusWidget();
    return f ? (f->metaObject()->className() + QByteArray(" ") + f->objectName().toUtf8()) : QByteArray("nothing");
}

} // namespace

class TestKeyboard : public test::UiTestCase {
    Q_OBJECT

    void focusOn(QWidget *w)
    {
        QApplication::setActiveWindow(window);
        w->setFocus(Qt::OtherFocusReason);
        QTest::qWait(10);
        QCOMPARE(focused(), w);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram({kDb}, {QStringLiteral("CREATE TABLE %1.t1 (id INT PRIMARY KEY, name VARCHAR(20))").arg(kDb),
                                     QStringLiteral("INSERT INTO %1.t1 VALUES (1, 'one'), (2, 'two')").arg(kDb)}));
    }
    void init() { QVERIFY(startWindow(kDb)); }
    void cleanup() { stopWindow(); }

    void popupMenus_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("menu");
        for (const auto &[key, mods, keyName] : {std::tuple{int(Qt::Key_Menu), 0, "Menu"},
                                                 std::tuple{int(Qt::Key_F10), int(Qt::ShiftModifier), "Shift+F10"}}) {
            const auto row = [&](const char *place, const char *menu) {
                QTest::addRow("%s, %s", place, keyName) << QString::fromLatin1(place) << key << mods << QString::fromLatin1(menu);
            };
            row("table node", "Treeview_Popupmenu");
            row("database node", "Database_PopupMenu");
            row("SQL editor", "Rich_PopupMenu");
            row("result grid", "Grid_PopupMenu");
            row("window tabs", "Tab_PopupMenu");
            row("monitor pane", "Monitor_PopupMenu");
        }
    }

    // The pop-up menu of the focused control opens from the keyboard, at its focused item.
    void popupMenus()
    {
        QFETCH(QString, place);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, menu);
        QVERIFY(window->CreateSQLWindow(QStringLiteral("root@ / SQL1"), QStringLiteral("SQL1"), 1));
        auto *w = sqlWindow();
        QVERIFY(w);
        QWidget *target = nullptr;
        QRect item;  // the focused item, in global coordinates
        if (place == QLatin1String("table node") || place == QLatin1String("database node")) {
            window->Object_PageControl->setCurrentIndex(0);
            QTreeWidget *tree = window->Object_Tree;
            QTreeWidgetItem *database = test::childNamed(tree->topLevelItem(0), kDb);
            QVERIFY(database);
            QTreeWidgetItem *node = place == QLatin1String("table node") ? test::childNamed(database, QStringLiteral("t1")) : database;
            QVERIFY(node);
            tree->setCurrentItem(node);
            target = tree;
            item = QRect(tree->viewport()->mapToGlobal(tree->visualItemRect(node).topLeft()), tree->visualItemRect(node).size());
        } else if (place == QLatin1String("SQL editor")) {
            w->SQL_RichEdit->setText(QStringLiteral("SELECT 1"));
            target = w->SQL_RichEdit;
        } else if (place == QLatin1String("result grid")) {
            test::runByKey(w, QStringLiteral("SELECT * FROM t1"));
            QTRY_VERIFY(!w->isRunning());
            auto *grid = w->findChild<THalvDBGrid *>();
            QVERIFY(grid);
            grid->setCurrentIndex(grid->model()->index(1, 1));
            target = grid;
            const QRect r = grid->visualRect(grid->currentIndex());
            item = QRect(grid->viewport()->mapToGlobal(r.topLeft()), r.size());
        } else if (place == QLatin1String("window tabs")) {
            target = window->MDITab;
        } else if (place == QLatin1String("monitor pane")) {
            target = window->focusedMonitorPane() ? window->focusedMonitorPane() : window->monitorPanes.value(0);
            QVERIFY(target);
            target->show();
        }
        QVERIFY(target);
        focusOn(target);
        QTest::keyClick(focused(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY2(popup, "no pop-up menu opened");
        if (item.isValid()) {
            // Opened at the item, not at the mouse or a corner of the control.
            const QPoint at = popup->geometry().topLeft();
            QVERIFY2(item.adjusted(-2, -2, 2, item.height()).contains(at) || item.contains(at),
                     qPrintable(QStringLiteral("menu at %1,%2, item %3,%4 %5x%6").arg(at.x()).arg(at.y()).arg(item.x()).arg(item.y()).arg(item.width()).arg(item.height())));
        }
        // Its first item is highlighted: the first Return chooses it.
        QAction *first = nullptr;
        for (QAction *a : popup->actions())
            if (!first && a->isVisible() && a->isEnabled() && !a->isSeparator())
                first = a;
        QVERIFY(first);
        QCOMPARE(popup->activeAction(), first);
        QVERIFY(!first->menu() || !first->menu()->isVisible());
        QCOMPARE(openPopupName(), menu);
    }

    void menuBarKeys_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("English");
        QTest::newRow("Korean") << QStringLiteral("Korean");
    }

    // A lone Alt press and release opens the first menu of the menu bar (the arrows then go
    // from menu to menu); Esc gives the keys back to the editor. Alt with a
    // letter opens the menu of that mnemonic, the Create, Tools and Languages menus too.
    void menuBarKeys()
    {
        QFETCH(QString, language);
        window->action(language == QLatin1String("Korean") ? QStringLiteral("KoreanLanguage_Btn")
                                                           : QStringLiteral("EnglishLanguage_Btn"))->trigger();
        QVERIFY(window->CreateSQLWindow(QStringLiteral("root@ / SQL1"), QStringLiteral("SQL1"), 1));
        QWidget *editor = sqlWindow()->SQL_RichEdit;
        focusOn(editor);
        QTest::keyPress(focused(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(focused(), Qt::Key_Alt, Qt::NoModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() || window->menuBar()->activeAction());
        if (auto *first = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            QCOMPARE(first->objectName(), QStringLiteral("File1"));
            QTest::keyClick(first, Qt::Key_Right);
        } else {
            QTest::keyClick(window->menuBar(), Qt::Key_Right);
            QTest::keyClick(window->menuBar(), Qt::Key_Down);
        }
        QCOMPARE(openPopupName(), QStringLiteral("Edit1"));
        QTRY_COMPARE(focused(), editor);

        for (const auto &[letter, menu] : {std::pair{Qt::Key_Q, "Query1"}, std::pair{Qt::Key_C, "Create1"},
                                           std::pair{Qt::Key_T, "Tools1"}, std::pair{Qt::Key_L, "Languages1"}}) {
            QTest::keyClick(focused(), letter, Qt::AltModifier);
            QCOMPARE(openPopupName(), QString::fromLatin1(menu));
            QTRY_COMPARE(focused(), editor);
        }
    }

    // A key moves from the editor to the result grid and back; it stands in the View menu.
    // In a Run & Edit grid F2 or typing starts the cell editor, Enter posts, Esc cancels.
    void editorAndGrid()
    {
        QAction *swap = window->action(QStringLiteral("GridFocus_Btn"));
        QVERIFY(swap);
        QVERIFY(window->menu(QStringLiteral("View1"))->actions().contains(swap));
        QVERIFY(window->CreateSQLWindow(QStringLiteral("root@ / SQL1"), QStringLiteral("SQL1"), 1));
        TFSQL *w = sqlWindow();
        w->SQL_RichEdit->setText(QStringLiteral("SELECT * FROM t1"));
        focusOn(w->SQL_RichEdit);
        QTest::keyClick(focused(), Qt::Key_F6);  // Run & Edit
        QTRY_VERIFY(!w->isRunning());
        focusOn(w->SQL_RichEdit);
        QTest::keyClick(focused(), swap->shortcut()[0].key(), swap->shortcut()[0].keyboardModifiers());
        auto *grid = qobject_cast<THalvDBGrid *>(focused());
        QVERIFY2(grid, "the grid did not take the focus");
        QVERIFY(grid->currentIndex().isValid());

        // F2, a new text, Enter: the row is posted to the server.
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget *editor = focused();
        QVERIFY(editor && editor != grid);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("uno"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("uno"));
        // Typing starts the editor over the cell; Esc leaves the cell as it was.
        focusOn(grid);
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QTest::keyClicks(grid, QStringLiteral("x"));
        editor = focused();
        QVERIFY(editor && editor != grid);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(grid->model()->index(1, 1).data().toString(), QStringLiteral("two"));

        // And back to the editor.
        focusOn(grid);
        QTest::keyClick(grid, swap->shortcut()[0].key(), swap->shortcut()[0].keyboardModifiers());
        QCOMPARE(focused(), static_cast<QWidget *>(w->SQL_RichEdit));
    }

    // After a command whose dialog closes, the keys go to the control the user was in.
    void focusAfterDialog()
    {
        QVERIFY(window->CreateSQLWindow(QStringLiteral("root@ / SQL1"), QStringLiteral("SQL1"), 1));
        TFSQL *w = sqlWindow();
        focusOn(w->SQL_RichEdit);
        test::answerGoto(QStringLiteral("1"));
        QTest::keyClick(focused(), Qt::Key_G, Qt::ControlModifier);
        QTRY_VERIFY2(focused() == w->SQL_RichEdit, focusName().constData());

        // The about box, closed with Esc: the keys go to the object tree again.
        focusOn(window->Object_Tree);
        test::whenModal([](QWidget *modal) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return true;
        });
        window->action(QStringLiteral("About1"))->trigger();
        QTRY_COMPARE(focused(), static_cast<QWidget *>(window->Object_Tree));
        // The control the user was in is gone when the dialog closes (a tree that is filled
        // again): the keys go to another control of the main window, not nowhere.
        focusOn(w->SQL_RichEdit);
        auto *doomed = new QLineEdit(window->Object_Panel);
        doomed->show();
        focusOn(doomed);
        test::whenModal([doomed](QWidget *modal) {
            delete doomed;
            QTest::keyClick(modal, Qt::Key_Escape);
            return true;
        });
        window->action(QStringLiteral("About1"))->trigger();
        QTRY_VERIFY(focused() != nullptr);
        QVERIFY2(focused()->window() == window && focused()->isVisible(), focusName().constData());
    }

    // The designer grid: Enter and Tab move cell by cell, Space toggles a check cell, F2 or Alt+Down
    // opens a cell's list; "I" in Table Type picks InnoDB.
    void designerKeys()
    {
        TFDDLGen *d = test::openFromCommand<TFDDLGen>(window, QStringLiteral("CreateTable_Btn"));
        QVERIFY(d);
        DesignView *view = d->Table_TreeList;
        // The grid opens a cell's editor as soon as the cell is current.
        const auto settle = [view] {
            QTest::qWait(20);
            QApplication::setActiveWindow(view->window());
            if (view->isEditing() && QApplication::focusWidget())
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            view->setFocus();
            QTest::qWait(10);
        };
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, DesignColumn::Name));
        QTest::qWait(20);
        if (!view->isEditing())
            QTest::keyClick(view, Qt::Key_F2);
        QTest::keyClicks(focused(), QStringLiteral("id"));
        // Enter keeps the name and moves on in one press, to the data type, whose list
        // Alt+Down opens.
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_COMPARE(view->currentIndex().column(), int(DesignColumn::DataType));
        QCOMPARE(view->model()->index(0, DesignColumn::Name).data().toString(), QStringLiteral("id"));
        settle();
        QTest::keyClick(view, Qt::Key_Down, Qt::AltModifier);
        auto *box = qobject_cast<QComboBox *>(view->indexWidget(view->currentIndex()));
        QVERIFY2(box, focusName().constData());
        QTRY_VERIFY(box->view()->isVisible());
        // The first type of the list, chosen with the keys.
        QTest::keyClick(box->view(), Qt::Key_Down);
        QTest::keyClick(box->view(), Qt::Key_Return);
        QTRY_VERIFY(!view->model()->index(0, DesignColumn::DataType).data().toString().isEmpty());
        settle();

        // A check column: Space toggles it, twice back.
        const QModelIndex notNull = view->model()->index(0, DesignColumn::NotNull);
        view->setCurrentIndex(notNull);
        settle();
        QVERIFY2(focused() == view, focusName().constData());
        QVERIFY(view->model()->flags(notNull) & Qt::ItemIsUserCheckable);
        const int before = notNull.data(Qt::CheckStateRole).toInt();
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(notNull.data(Qt::CheckStateRole).toInt() != before);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(notNull.data(Qt::CheckStateRole).toInt(), before);

        // Its pop-up menu from the keyboard.
        QTest::keyClick(view, Qt::Key_Menu);
        QCOMPARE(openPopupName(), QStringLiteral("Grid_PopupMenu"));

        // The table type from the keyboard.
        d->TableType_Listbox->setFocus();
        QTest::keyClicks(d->TableType_Listbox, QStringLiteral("I"));
        QCOMPARE(d->TableType_Listbox->currentText(), QStringLiteral("INNODB"));
        d->Edited = 0;
        d->close();
    }

    // The table picker from the keyboard: Right loads a database's tables, Enter on a table
    // picks it and closes the picker.
    void tablePickerKeys()
    {
        TFTableObject_Form picker(window);
        picker.show();
        QTreeWidget *tree = picker.Tableobject_Tree1;
        QTreeWidgetItem *db = test::childNamed(tree->topLevelItem(0), kDb);
        QVERIFY(db);
        db->setExpanded(false);
        qDeleteAll(db->takeChildren());
        tree->setCurrentItem(db);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Right);
        QVERIFY(db->childCount() > 0);
        QVERIFY(db->isExpanded());
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->currentItem()->parent(), db);
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.picked.table, QStringLiteral("t1"));
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
