// The query-builder window against the test server: tables dropped from the object browser
// (table rows only), a table of another database, ticks and a join drawn with the mouse,
// Run into the Data page, a failing run, the SQL page, removal, and the close on disconnect.

#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/DataNavigator.h"
#include "sql/HalvDBGrid.h"
#include "sql/QueryDiagramView.h"
#include "sql/TextSearch.h"
#include "sql/UQueryBuilder.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QContextMenuEvent>
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

using namespace halvora;
using test::childNamed;

namespace {
const QString kDb = QStringLiteral("halvora_t_builder");
const QString kOtherDb = QStringLiteral("halvora_t_builder2");
} // namespace

class TestQueryBuilder : public test::UiTestCase {
    Q_OBJECT

    TFQueryBuilder *builder() const { return qobject_cast<TFQueryBuilder *>(window->activeChild()); }

    TFQueryBuilder *openBuilder()
    {
        if (!harness.clickMenuItem(QStringLiteral("Query1"), QStringLiteral("QueryBuilder_Btn")))
            return nullptr;
        TFQueryBuilder *b = builder();
        if (b)
            QTest::qWait(10);
        return b;
    }

    // Drags a tree row onto the diagram as the window system delivers it: the tree's own drag
    // data, an enter, a move and (when the view takes it) the drop. True when it was taken.
    bool dragOnto(QTreeWidget *tree, QTreeWidgetItem *row, QueryDiagramView *view)
    {
        const QModelIndex index = tree->indexFromItem(row);
        std::unique_ptr<QMimeData> data(tree->model()->mimeData({index}));
        const QPoint at(200, 200);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(view->viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(view->viewport(), &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(view->viewport(), &drop);
        return drop.isAccepted();
    }

    void joinByMouse(QueryDiagramView *view, int fromTable, int fromColumn, int toTable, int toColumn)
    {
        QWidget *vp = view->viewport();
        const QPoint from = view->columnPoint(fromTable, fromColumn), to = view->columnPoint(toTable, toColumn);
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QMouseEvent moveEvent(QEvent::MouseMove, QPointF(to), vp->mapToGlobal(QPointF(to)), Qt::NoButton,
                              Qt::LeftButton, {});
        QCoreApplication::sendEvent(vp, &moveEvent);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    }

    // t and u on the diagram, t.y and u.b ticked, t.x = u.a drawn.
    bool tickAndJoinTwoTables(QueryDiagramView *view)
    {
        if (!dragOnto(window->Object_Tree, objectTreeTable(QStringLiteral("t")), view) ||
            !dragOnto(window->Object_Tree, objectTreeTable(QStringLiteral("u")), view))
            return false;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->checkPoint(0, 1));  // t.y
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->checkPoint(1, 1));  // u.b
        joinByMouse(view, 0, 0, 1, 0);                                                   // t.x = u.a
        return view->model().joins().size() == 1;
    }

    void run()
    {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_F5);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram({kDb, kOtherDb}, {
                 QStringLiteral("CREATE TABLE %1.t (x INT, y INT)").arg(kDb),
                 QStringLiteral("CREATE TABLE %1.u (a INT, b VARCHAR(9))").arg(kDb),
                 QStringLiteral("INSERT INTO %1.t VALUES (1,10),(2,20),(3,30)").arg(kDb),
                 QStringLiteral("INSERT INTO %1.u VALUES (1,'one'),(2,'two'),(2,'deux'),(9,'nine')").arg(kDb),
                 QStringLiteral("CREATE TABLE %1.v (k INT)").arg(kOtherDb),
             }));
    }

    void init()
    {
        QVERIFY(startWindow());
        window->resize(1200, 850);
        slot = harness.connect(1, kDb, true);
        QVERIFY(slot);
        Dialogs::clearShown();
    }

    void cleanup() { stopWindow(); }

    void dropsOnlyTableRows()
    {
        TFQueryBuilder *b = openBuilder();
        QVERIFY(b);
        QVERIFY(b->windowTitle().endsWith(QStringLiteral("@ / Builder1")));
        QVERIFY(!b->dataPageVisible());
        QueryDiagramView *view = b->builder();
        QCOMPARE(view, b->emsQueryBuilder2);  // the test server quotes names
        QTreeWidgetItem *root = window->Object_Tree->topLevelItem(0);
        QVERIFY(root);
        QVERIFY(!dragOnto(window->Object_Tree, root, view));
        QVERIFY(!dragOnto(window->Object_Tree, root->child(0), view));
        QVERIFY(view->model().isEmpty());
        QVERIFY(dragOnto(window->Object_Tree, objectTreeTable(QStringLiteral("t")), view));
        QCOMPARE(view->model().tables().size(), 1);
        QCOMPARE(view->model().tables().first().table, (TableRef{kDb, QStringLiteral("t")}));
        QCOMPARE(view->model().tables().first().columns, (QStringList{"x", "y"}));
    }

    void tableOfAnotherDatabase()
    {
        TFQueryBuilder *b = openBuilder();
        QVERIFY(b);
        window->Object_PageControl->setCurrentIndex(1);
        QTreeWidgetItem *database = childNamed(window->AllObject_Tree->topLevelItem(0), kOtherDb);
        QVERIFY(database);
        database->setExpanded(true);
        QTRY_VERIFY(childNamed(database, QStringLiteral("v")));
        QVERIFY(dragOnto(window->AllObject_Tree, childNamed(database, QStringLiteral("v")), b->builder()));
        QCOMPARE(b->builderSql(), QStringLiteral("SELECT *\nFROM `halvora_t_builder2`.`v` AS `v`"));
        run();
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('|')));
        QVERIFY(b->dataPageVisible());
    }

    void ticksJoinRunAndTheSqlPage()
    {
        TFQueryBuilder *b = openBuilder();
        QVERIFY(b);
        QueryDiagramView *view = b->builder();
        QVERIFY(tickAndJoinTwoTables(view));
        const QString expected = QStringLiteral("SELECT `t`.`y`\n, `u`.`b`\nFROM `halvora_t_builder`.`t` AS `t`\n"
                                                "INNER JOIN `halvora_t_builder`.`u` AS `u` ON `t`.`x` = `u`.`a`");
        QCOMPARE(b->builderSql(), expected);

        // The SQL page shows the statement; edits there are not what Run executes.
        QTabBar *tabs = b->Builder_PageControl->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TFQueryBuilder::SqlPage).center());
        QCOMPARE(b->SQL_RichEdit->text(), expected);
        QCOMPARE(window->ActiveEditor.data(), b->SQL_RichEdit);
        b->SQL_RichEdit->setFocus();
        QTest::keyClicks(b->SQL_RichEdit, QStringLiteral("garbage "));
        run();
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('|')));
        QVERIFY(b->dataPageVisible());
        QCOMPARE(b->Builder_PageControl->currentIndex(), int(TFQueryBuilder::DataPage));
        QCOMPARE(b->All_DBGrid->recordCount(), 3);
        QCOMPARE(b->statusText(TFQueryBuilder::RecordPanel), QStringLiteral("1 / 3"));
    }

    // Ctrl+C in the result grid copies the cell block, also when rows can be selected.
    void ctrlCCopiesTheCellBlock()
    {
        window->options.MultiSelectRows = true;
        TFQueryBuilder *b = openBuilder();
        QVERIFY(b);
        QVERIFY(dragOnto(window->Object_Tree, objectTreeTable(QStringLiteral("t")), b->builder()));
        run();
        QVERIFY(b->dataPageVisible());
        THalvDBGrid *grid = b->All_DBGrid;
        grid->setFocus();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(test::focusedOr(grid), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("10"));
        QCOMPARE(b->statusText(TFQueryBuilder::MessagePanel), window->message(103));
    }

    void secondCopyAndRemoval()
    {
        TFQueryBuilder *b = openBuilder();
        QVERIFY(b);
        QueryDiagramView *view = b->builder();
        QVERIFY(dragOnto(window->Object_Tree, objectTreeTable(QStringLiteral("t")), view));
        // The browser's command adds the selected table to the active builder.
        window->SelectedTableRef = {kDb, QStringLiteral("t")};
        window->action(QStringLiteral("QueryBuilderAdd_Btn"))->trigger();
        QCOMPARE(view->model().tables().size(), 2);
        QCOMPARE(view->model().tables().at(1).alias, QStringLiteral("t_1"));
        joinByMouse(view, 1, 0, 0, 1);
        QCOMPARE(view->model().joins().size(), 1);

        // A click on a title selects the box; Delete takes it with its join.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->titlePoint(0));
        QCOMPARE(view->selectedTable(), 0);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(view->model().tables().size(), 1);
        QVERIFY(view->model().joins().isEmpty());
    }

    void failingRunShowsTheSqlPage()
    {
        TFQueryBuilder *b = openBuilder();
        QVERIFY(b);
        QVERIFY(dragOnto(window->Object_Tree, objectTreeTable(QStringLiteral("u")), b->builder()));
        Session admin;
        QVERIFY(admin.connect(test::connectParams(server)));
        QVERIFY(admin.exec(QStringLiteral("ALTER TABLE %1.u RENAME TO %1.u_gone").arg(kDb)));
        run();
        QVERIFY(admin.exec(QStringLiteral("ALTER TABLE %1.u_gone RENAME TO %1.u").arg(kDb)));
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY(!b->dataPageVisible());
        QCOMPARE(b->Builder_PageControl->currentIndex(), int(TFQueryBuilder::SqlPage));

        // A table whose one-row query fails is not added.
        window->SelectedTableRef = {kDb, QStringLiteral("nope")};
        Dialogs::clearShown();
        window->action(QStringLiteral("QueryBuilderAdd_Btn"))->trigger();
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY(Dialogs::shownTexts().first().startsWith(window->message(7)));
        QCOMPARE(b->builder()->model().tables().size(), 1);
    }

    // The column list under the diagram and the join's menu: criteria, sort, aggregate,
    // DISTINCT and an outer join, set with clicks and keys, and the rows the server gives.
    void columnListAndOuterJoin()
    {
        TFQueryBuilder *b = openBuilder();
        QVERIFY(b);
        QueryDiagramView *view = b->builder();
        QVERIFY(tickAndJoinTwoTables(view));

        // The line's menu: Left Outer Join (the second command).
        const int boxLeft = view->columnPoint(0, 0).x() - 40;
        const int boxRight = 2 * view->titlePoint(0).x() - boxLeft;
        const QPoint onLine(boxRight + 20, view->columnPoint(0, 0).y());
        QTimer::singleShot(50, this, [] {
            if (QWidget *menu = QApplication::activePopupWidget()) {
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        });
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onLine, view->viewport()->mapToGlobal(onLine));
        QCoreApplication::sendEvent(view->viewport(), &menuEvent);
        QCOMPARE(view->model().joins().first().kind, JoinKind::LeftOuter);

        // The column list: t.x > 1, t.y sorted descending.
        QTableWidget *grid = b->Criteria_Grid;
        QCOMPARE(grid->rowCount(), 4);  // t.x, t.y, u.a, u.b
        QCOMPARE(grid->item(1, TFQueryBuilder::ShowColumn)->checkState(), Qt::Checked);
        grid->setCurrentCell(0, TFQueryBuilder::ShowColumn);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Right, Qt::NoModifier);  // Aggregate
        QTest::keyClick(grid, Qt::Key_End);                    // the last column: Criteria
        QCOMPARE(grid->currentColumn(), int(TFQueryBuilder::CriteriaColumn));
        QTest::keyClick(grid, Qt::Key_F2);
        // The editor takes the focus of its window; after the join's menu that window may be
        // made active again a little later, so the application's focus is not asked.
        QWidget *editor = nullptr;
        QTRY_VERIFY((editor = grid->window()->focusWidget()) && grid->isAncestorOf(editor));
        QTest::keyClicks(editor, QStringLiteral("> 1"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor hands its text over on the next turn of the event loop.
        QTRY_COMPARE(view->model().tables().at(0).options.at(0).criteria, QStringLiteral("> 1"));
        auto *sort = qobject_cast<QComboBox *>(grid->cellWidget(1, TFQueryBuilder::SortColumn));
        QVERIFY(sort);
        sort->setFocus();
        QTest::keyClick(sort, Qt::Key_Down);
        QTest::keyClick(sort, Qt::Key_Down);
        QCOMPARE(view->model().tables().at(0).options.at(1).sort, SortOrder::Descending);
        QCOMPARE(b->builderSql(), QStringLiteral("SELECT `t`.`y`\n, `u`.`b`\nFROM `halvora_t_builder`.`t` AS `t`\n"
                                                 "LEFT OUTER JOIN `halvora_t_builder`.`u` AS `u` ON `t`.`x` = `u`.`a`\n"
                                                 "WHERE (`t`.`x` > 1)\nORDER BY `t`.`y` DESC"));
        run();
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('|')));
        // x = 3 has no match in u: the outer join keeps it, first by y.
        QCOMPARE(b->All_DBGrid->recordCount(), 3);
        QCOMPARE(b->All_DBGrid->model()->index(0, 0).data().toString(), QStringLiteral("30"));

        // Back on the Builder page, COUNT of u.b: one row per y.
        QTabBar *tabs = b->Builder_PageControl->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TFQueryBuilder::BuilderPage).center());
        auto *aggregate = qobject_cast<QComboBox *>(grid->cellWidget(3, TFQueryBuilder::AggregateColumn));
        QVERIFY(aggregate);
        aggregate->setFocus();
        QTest::keyClick(aggregate, Qt::Key_Down);
        QTest::mouseClick(b->Distinct_Check, Qt::LeftButton, {}, QPoint(8, b->Distinct_Check->height() / 2));
        QVERIFY2(b->builderSql().startsWith(QStringLiteral("SELECT DISTINCT `t`.`y`\n, COUNT(`u`.`b`)")), qPrintable(b->builderSql()));
        QVERIFY(b->builderSql().contains(QStringLiteral("\nGROUP BY `t`.`y`\n")));
        run();
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('|')));
        QCOMPARE(b->All_DBGrid->recordCount(), 2);
        QCOMPARE(b->All_DBGrid->model()->index(1, 1).data().toString(), QStringLiteral("2"));
    }

    // With autocommit off (the program's default) adding a table leaves no lock behind:
    // another client renames it at once.
    void addingATableHoldsNoLock()
    {
        harness.stop();
        QVERIFY(startWindow());
        slot = harness.connect(1, kDb, false);
        QVERIFY(slot);
        TFQueryBuilder *b = openBuilder();
        QVERIFY(b);
        QVERIFY(dragOnto(window->Object_Tree, objectTreeTable(QStringLiteral("t")), b->builder()));
        QCOMPARE(b->builder()->model().tables().first().columns, (QStringList{"x", "y"}));
        Session other;
        QVERIFY(other.connect(test::connectParams(server)));
        QVERIFY(other.exec(QStringLiteral("SET SESSION lock_wait_timeout = 2")));
        SqlError err;
        const bool renamed = other.exec(QStringLiteral("RENAME TABLE %1.t TO %1.t_moved").arg(kDb), &err).has_value();
        if (renamed)
            QVERIFY(other.exec(QStringLiteral("RENAME TABLE %1.t_moved TO %1.t").arg(kDb)));
        QVERIFY2(renamed, qPrintable(err.text));
    }

    // A run that fails after one that succeeded: the Data page no longer offers the old rows.
    void failedRunClearsTheDataPage()
    {
        TFQueryBuilder *b = openBuilder();
        QVERIFY(b);
        QVERIFY(dragOnto(window->Object_Tree, objectTreeTable(QStringLiteral("u")), b->builder()));
        run();
        QVERIFY(b->dataPageVisible());
        QCOMPARE(b->All_DBGrid->recordCount(), 4);
        // The navigator of the Data page moves through the rows and runs the statement again.
        QVERIFY(b->SQL_DBNavigator->isVisible());
        QTest::mouseClick(b->SQL_DBNavigator->button(DataNavigator::Last), Qt::LeftButton);
        QCOMPARE(b->statusText(TFQueryBuilder::RecordPanel), QStringLiteral("4 / 4"));
        QTest::mouseClick(b->SQL_DBNavigator->button(DataNavigator::Prior), Qt::LeftButton);
        QCOMPARE(b->statusText(TFQueryBuilder::RecordPanel), QStringLiteral("3 / 4"));

        Session admin;
        QVERIFY(admin.connect(test::connectParams(server)));
        QVERIFY(admin.exec(QStringLiteral("ALTER TABLE %1.u RENAME TO %1.u_gone").arg(kDb)));
        QTest::mouseClick(b->SQL_DBNavigator->button(DataNavigator::Refresh), Qt::LeftButton);
        QVERIFY(admin.exec(QStringLiteral("ALTER TABLE %1.u_gone RENAME TO %1.u").arg(kDb)));
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QCOMPARE(b->Builder_PageControl->currentIndex(), int(TFQueryBuilder::SqlPage));
        QVERIFY(!b->dataPageVisible());
        QVERIFY(!b->All_DBGrid->hasResult());
        QCOMPARE(b->statusText(TFQueryBuilder::RecordPanel), QString());
    }

    // Ctrl+F and Ctrl+R in the SQL page's editor open the main window's search and replace
    // dialogs; a replace there changes every match without asking. With the grid focused the
    // keys open nothing.
    void findAndReplaceInTheSqlEditor()
    {
        TFQueryBuilder *b = openBuilder();
        QVERIFY(b);
        QVERIFY(dragOnto(window->Object_Tree, objectTreeTable(QStringLiteral("t")), b->builder()));
        QTabBar *tabs = b->Builder_PageControl->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TFQueryBuilder::SqlPage).center());
        const QString statement = QStringLiteral("SELECT *\nFROM `halvora_t_builder`.`t` AS `t`");
        QCOMPARE(b->SQL_RichEdit->text(), statement);

        const auto press = [this](QWidget *target, Qt::Key key) {
            window->activateWindow();
            QTest::qWaitForWindowActive(window);
            target->setFocus();
            QTest::qWait(10);
            QTest::keyClick(test::focusedOr(target), key, Qt::ControlModifier);
        };
        const auto answer = [](const QString &search, const QString *replace) {
            test::whenModal([search, replace = replace ? std::optional<QString>(*replace) : std::nullopt](QWidget *modal) {
                auto *d = qobject_cast<TFTextSearchDialog *>(modal);
                if (!d)
                    return false;
                d->cbSearchText->lineEdit()->selectAll();
                QTest::keyClicks(d->cbSearchText->lineEdit(), search);
                if (auto *r = qobject_cast<TFTextReplaceDialog *>(d); r && replace) {
                    r->cbReplaceText->lineEdit()->selectAll();
                    QTest::keyClicks(r->cbReplaceText->lineEdit(), *replace);
                }
                QTest::keyClick(d->cbSearchText->lineEdit(), Qt::Key_Return);
                return true;
            });
        };

        // Tab and Shift+Tab indent and unindent the selected lines.
        b->SQL_RichEdit->setFocus();
        b->SQL_RichEdit->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0L, long(statement.size()));
        QTest::keyClick(b->SQL_RichEdit, Qt::Key_Tab);
        QCOMPARE(b->SQL_RichEdit->text(), QStringLiteral("    SELECT *\n    FROM `halvora_t_builder`.`t` AS `t`"));
        QTest::keyClick(b->SQL_RichEdit, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(b->SQL_RichEdit->text(), statement);

        b->SQL_RichEdit->setCursorPosition(0, 0);
        answer(QStringLiteral("`t`"), nullptr);
        press(b->SQL_RichEdit, Qt::Key_F);
        QCOMPARE(b->SQL_RichEdit->selectedText(), QStringLiteral("`t`"));
        QCOMPARE(window->searchState.SearchText, QStringLiteral("`t`"));

        const QString with = QStringLiteral("`u`");
        answer(QStringLiteral("`t`"), &with);
        press(b->SQL_RichEdit, Qt::Key_R);
        QCOMPARE(b->SQL_RichEdit->text(), QStringLiteral("SELECT *\nFROM `halvora_t_builder`.`u` AS `u`"));
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('|')));

        // The grid of the Data page has the focus: no dialog.
        run();
        QVERIFY(b->dataPageVisible());
        auto opened = std::make_shared<bool>(false);
        test::whenModal([opened](QWidget *modal) {
            *opened = true;
            modal->close();
            return true;
        });
        press(b->All_DBGrid, Qt::Key_F);
        QTest::qWait(50);
        QVERIFY(!*opened);
    }

    void closedOnDisconnect()
    {
        TFQueryBuilder *b = openBuilder();
        QVERIFY(b);
        QPointer<TFQueryBuilder> guard(b);
        DM->disconnectSlot(slot);
        QTRY_VERIFY(!guard);
    }
};

QTEST_MAIN(TestQueryBuilder)
#include "tst_querybuilder.moc"
