// The keys of an editable grid and where the focus and the highlight go: Insert, Ctrl+Del,
// Esc and Shift+Enter in the Run & Edit grid and the table window, the navigator's Insert
// button, F11 with child windows open, and the cell highlight after a sort. Real key events on
// the focused widget; evidence: the server's general log of the program's connection and the
// rows the program's own session reads.

#include "app/UDM.h"
#include "app/Umain.h"
#include "browser/UTable.h"
#include "platform/Dialogs.h"
#include "platform/LanguageSource.h"
#include "sql/DataNavigator.h"
#include "sql/EditableResult.h"
#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"
#include "sql/UFieldSorting.h"
#include "sql/USQL.h"
#include "sql/dxGridBlockSelection.h"
#include "support/GeneralLog.h"
#include "support/UiTestCase.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

namespace {
const QString kDb = QStringLiteral("halvora_t_gridfocus");
}

class TestGridFocus : public test::UiTestCase {
    Q_OBJECT

    QString m_mark;

    QString text(const char *key) const { return window->LangSource->text("DataNavigator", QString::fromLatin1(key)); }
    void mark()
    {
        m_mark = test::generalLogMark(server);
        QVERIFY(!m_mark.isEmpty());
    }
    // The writes the program's connection sent since mark().
    QStringList writes()
    {
        return test::generalLogStatements(server, slot->session()->connectionId(), m_mark)
            .filter(QRegularExpression("^(UPDATE|INSERT|DELETE)"));
    }
    // The rows of t as the program's own session sees them (its writes are not committed).
    QStringList ownRows()
    {
        QStringList out;
        const auto rs = slot->session()->open(QStringLiteral("SELECT id, v FROM t ORDER BY id"));
        for (int r = 0; rs && r < rs->rowCount(); ++r)
            out << rs->text(r, 0) + '\t' + rs->text(r, 1);
        return out;
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        QVERIFY2(target, "nothing has the focus");
        QTest::keyClick(target, k, m);
    }
    static void type(const QString &s) { QTest::keyClicks(QApplication::focusWidget(), s); }

    TFTable *openTable() { return openTableWindow(kDb, QStringLiteral("t")); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpProgram({kDb})); QVERIFY(test::enableGeneralLog(server)); }

    void init() { QVERIFY(startOnThreeRows(kDb)); }
    void cleanup() { stopWindow(); }

    // Insert adds a row, Shift+Enter posts it from the open cell editor, Esc cancels an edit,
    // Ctrl+Del deletes the focused row after the question (Cancel keeps it).
    void keysEditTheRows_data()
    {
        QTest::addColumn<bool>("tableWindow");
        QTest::newRow("Run & Edit") << false;
        QTest::newRow("table window") << true;
    }
    void keysEditTheRows()
    {
        QFETCH(bool, tableWindow);
        TFSQL *w = sqlWindow();
        TFTable *table = nullptr;
        THalvDBGrid *g = nullptr;
        if (tableWindow) {
            table = openTable();
            QVERIFY(table);
            g = table->All_DBGrid;
        } else {
            press(w, "SELECT * FROM t", Qt::Key_F6);
            g = firstGrid(w);
        }
        QVERIFY(g && g->recordCount() == 3);
        const auto e = g->resultModel()->editable();
        const auto record = [tableWindow, w, table] {
            return tableWindow ? table->statusText(TFTable::RecordPanel) : w->statusText(TFSQL::RecordPanel);
        };
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, 0));
        mark();

        key(Qt::Key_Insert);
        QCOMPARE(g->recordCount(), 4);
        QCOMPARE(g->currentIndex().row(), 3);
        QCOMPARE(record(), QStringLiteral("4 / 4"));
        type("8");
        key(Qt::Key_Tab);
        type("eight");
        key(Qt::Key_Return, Qt::ShiftModifier);
        QTRY_COMPARE(e->state(), EditableResult::State::Browse);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('\n')));
        QCOMPARE(g->currentIndex().row(), 3);  // posted in place
        QCOMPARE(record(), QStringLiteral("4 / 4"));

        // Esc gives the edited row back as it was.
        QVERIFY(test::typeIntoCell(g, 0, 1, "typed"));
        QCOMPARE(e->state(), EditableResult::State::Edit);
        key(Qt::Key_Escape);
        QCOMPARE(e->state(), EditableResult::State::Browse);
        QCOMPARE(g->model()->index(0, 1).data().toString(), QStringLiteral("one"));

        // Ctrl+Del asks first.
        g->setCurrentIndex(g->model()->index(2, 1));
        Dialogs::queueAnswers({Dialogs::Answer::Cancel});
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(Dialogs::shownTexts(), QStringList{text("DeleteQuestion")});
        QCOMPARE(g->recordCount(), 4);
        Dialogs::clearShown();
        Dialogs::queueAnswers({Dialogs::Answer::Ok});
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(Dialogs::shownTexts(), QStringList{text("DeleteQuestion")});
        QCOMPARE(g->recordCount(), 3);
        QCOMPARE(record(), QStringLiteral("3 / 3"));

        QCOMPARE(writes(), (QStringList{QStringLiteral("INSERT INTO `%1`.`t` (`id`,`v`) VALUES ('8','eight')").arg(kDb),
                                        QStringLiteral("DELETE FROM `%1`.`t` WHERE `id`='3'").arg(kDb)}));
        QCOMPARE(ownRows(), (QStringList{"1\tone", "2\ttwo", "8\teight"}));
    }

    // The navigator's + button (which takes no focus) leaves the focus in the new row, so that
    // what is typed next fills it, not the SQL text; the record panel counts the new row.
    void navigatorInsertFocusesTheNewRow()
    {
        TFSQL *w = sqlWindow();
        const QString sql = QStringLiteral("SELECT * FROM t");
        press(w, sql, Qt::Key_F6);
        THalvDBGrid *g = firstGrid(w);
        QVERIFY(g);
        w->SQL_RichEdit->setFocus();
        QTRY_VERIFY(w->SQL_RichEdit->hasFocus());
        mark();
        QTest::mouseClick(w->SQL_DBNavigator->button(DataNavigator::Insert), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget() == g || g->isAncestorOf(QApplication::focusWidget()), true);
        QCOMPARE(w->statusText(TFSQL::RecordPanel), QStringLiteral("4 / 4"));
        type("7");
        key(Qt::Key_Tab);
        type("seven");
        key(Qt::Key_Return, Qt::ShiftModifier);
        QTRY_COMPARE(g->resultModel()->editable()->state(), EditableResult::State::Browse);
        QCOMPARE(w->SQL_RichEdit->text(), sql);
        QCOMPARE(w->statusText(TFSQL::RecordPanel), QStringLiteral("4 / 4"));
        QCOMPARE(writes(), QStringList{QStringLiteral("INSERT INTO `%1`.`t` (`id`,`v`) VALUES ('7','seven')").arg(kDb)});
    }

    // F11 that shows the object browser gives it the focus, also with child windows open.
    void f11ReachesTheObjectBrowser()
    {
        TFSQL *w = sqlWindow();
        focusEditor(w, "SELECT 1");
        if (!window->Object_Panel->isHidden()) {
            key(Qt::Key_F11);
            QVERIFY(window->Object_Panel->isHidden());
        }
        key(Qt::Key_F11);
        QVERIFY(!window->Object_Panel->isHidden());
        QCOMPARE(QApplication::focusWidget(), window->Object_Tree);
        // F12 goes back to the editor.
        key(Qt::Key_F12);
        QCOMPARE(QApplication::focusWidget(), w->SQL_RichEdit);
    }

    // After a sort the highlighted cell is the focused one, in its new row; the old row's cell
    // is drawn plain.
    void sortMovesTheHighlightWithTheFocus()
    {
        TFSQL *w = sqlWindow();
        press(w, "SELECT * FROM t", Qt::Key_F5);
        THalvDBGrid *g = firstGrid(w);
        QVERIFY(g && g->selectionBlock());
        g->setFocus();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 0)).center());
        QCOMPARE(g->currentIndex().row(), 0);
        QHeaderView *header = g->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        TFFieldSorting *dialog = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TFFieldSorting *>(top); d && d->isVisible())
                dialog = d;
        QVERIFY(dialog);
        QTest::mouseClick(dialog->RadioButton2, Qt::LeftButton, {}, QPoint(8, dialog->RadioButton2->height() / 2));
        QTest::mouseClick(dialog->Ok_Btn, Qt::LeftButton);
        QCOMPARE(g->model()->index(0, 0).data().toString(), QStringLiteral("3"));
        QCOMPARE(g->currentIndex().row(), 2);
        TSelectionBlock *block = g->selectionBlock();
        for (int r = 0; r < g->recordCount(); ++r)
            QCOMPARE(block->containsIndex(g->model()->index(r, 0)), r == 2);
        QCOMPARE(g->selectionModel()->selectedIndexes(), QModelIndexList{g->currentIndex()});
    }
};

QTEST_MAIN(TestGridFocus)
#include "tst_gridfocus.moc"
