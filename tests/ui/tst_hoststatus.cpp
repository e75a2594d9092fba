// The host-status window against the test server: the variables and the process list, the
// keys and buttons that reload them, killing a process from the list, and the clipboard copy.

#include "admin/USystem.h"
#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/RecordHeader.h"
#include "support/CommandWindow.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTableWidget>

#include <algorithm>

using namespace halvora;

namespace {

QStringList column(const QTableWidget *list, int c)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->item(r, c)->text();
    return out;
}

// The Id cell of the process row with this Id.
QTableWidgetItem *rowWithId(const QTableWidget *list, unsigned long id)
{
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 0)->text() == QString::number(id))
            return list->item(r, 0);
    return nullptr;
}

int digits(unsigned long n) { return int(QString::number(n).size()); }

// The record-number cells as shown, top to bottom, one image per row.
QList<QImage> numberCells(QTableWidget *list)
{
    QHeaderView *numbers = list->verticalHeader();
    const QImage shot = numbers->viewport()->grab().toImage();
    QList<QImage> out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << shot.copy(0, numbers->sectionViewportPosition(r), shot.width(), numbers->sectionSize(r));
    return out;
}

} // namespace

class TestHostStatus : public test::UiTestCase {
    Q_OBJECT

    QStringList sent;

    TFSystem *open() { return test::openFromCommand<TFSystem>(window, QStringLiteral("HostProperty_Btn")); }

    // Brings the process list to the front with a click on its tab.
    static void showProcesses(TFSystem *w)
    {
        QTabBar *tabs = w->Process_PageControl->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    }

    static void select(QTableWidget *list, QTableWidgetItem *item)
    {
        const QRect r = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpProgram()); }

    void init()
    {
        QVERIFY(startWindow("mysql"));
        sent.clear();
        slot->session()->setStatementHook([this](const QString &sql) {
            sent << sql;
            DM->LogMonitorEvent(sql, QStringLiteral("Monitor1"));
        });
        Dialogs::clearShown();
    }

    void cleanup()
    {
        if (auto *w = window ? window->findChild<TFSystem *>() : nullptr)
            delete w;
        stopWindow();
    }

    void variablesAndReloadOfTheFrontPageOnly()
    {
        TFSystem *w = open();
        QVERIFY(w);
        QCOMPARE(w->Process_PageControl->currentIndex(), 0);
        QVERIFY(column(w->Variable_TreeList, 0).contains(QStringLiteral("version")));
        // Record numbers at the left, as wide as the highest number needs.
        QHeaderView *numbers = w->Variable_TreeList->verticalHeader();
        QVERIFY(dynamic_cast<RecordHeader *>(numbers) && numbers->isVisible());
        QCOMPARE(numbers->width(), numbers->fontMetrics().horizontalAdvance(QString::number(w->Variable_TreeList->rowCount()))
                                       + RecordHeader::kExtra);
        QCOMPARE(sent, QStringList{QStringLiteral(" SHOW VARIABLES ")});

        showProcesses(w);
        QVERIFY(w->Process_TreeList->rowCount() > 0);
        QVERIFY(rowWithId(w->Process_TreeList, slot->session()->connectionId()));
        sent.clear();
        QTest::keyClick(w->Process_TreeList, Qt::Key_F5);
        QTest::mouseClick(w->Refresh_Btn, Qt::LeftButton);
        QCOMPARE(sent, QStringList({QStringLiteral(" SHOW PROCESSLIST "), QStringLiteral(" SHOW PROCESSLIST ")}));

        // Copy Clipboard copies the variables, also with the processes in front.
        QTest::mouseClick(w->Clipboard_Btn, Qt::LeftButton);
        const QString copied = QApplication::clipboard()->text();
        QVERIFY(copied.startsWith(QStringLiteral("Variable Name\tValue\n\n")));
        QVERIFY(copied.contains(QStringLiteral("\nversion\t")));
        QCOMPARE(copied.count(QLatin1Char('\n')), 2 + w->Variable_TreeList->rowCount());

        // Back to the variables: they are read again.
        sent.clear();
        QTabBar *tabs = w->Process_PageControl->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QCOMPARE(sent, QStringList{QStringLiteral(" SHOW VARIABLES ")});
        QVERIFY(Dialogs::shownTexts().isEmpty());

        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    void killAnotherConnection()
    {
        Session other;
        QVERIFY(other.connect(test::connectParams(harness.server())));
        TFSystem *w = open();
        QVERIFY(w);
        showProcesses(w);
        QTableWidgetItem *row = rowWithId(w->Process_TreeList, other.connectionId());
        QVERIFY(row);
        select(w->Process_TreeList, row);
        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        QTest::keyClick(w->Process_TreeList, Qt::Key_Delete);

        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(134).arg(other.connectionId())});
        QVERIFY(sent.contains(QStringLiteral("KILL %1").arg(other.connectionId())));
        // The server ends a killed thread a moment later: until then the reload lists it as
        // killed (or "Busy" while the server tears it down); F5 shows it gone.
        if (QTableWidgetItem *killed = rowWithId(w->Process_TreeList, other.connectionId())) {
            const QString command = w->Process_TreeList->item(killed->row(), 4)->text();
            QVERIFY2(command == QLatin1String("Killed") || command == QLatin1String("Busy"), qPrintable(command));
        }
        for (int i = 0; i < 100 && rowWithId(w->Process_TreeList, other.connectionId()); ++i) {
            QTest::qWait(20);
            QTest::keyClick(w->Process_TreeList, Qt::Key_F5);
        }
        QVERIFY(!rowWithId(w->Process_TreeList, other.connectionId()));
        QVERIFY(rowWithId(w->Process_TreeList, slot->session()->connectionId()));
        QVERIFY(!other.exec(QStringLiteral("SELECT 1")));
    }

    void aSecondDeleteAfterAKillAsksNothing()
    {
        Session victim, bystander;
        QVERIFY(victim.connect(test::connectParams(harness.server())));
        QVERIFY(bystander.connect(test::connectParams(harness.server())));
        TFSystem *w = open();
        QVERIFY(w);
        showProcesses(w);
        QTableWidgetItem *row = rowWithId(w->Process_TreeList, victim.connectionId());
        QVERIFY(row);
        select(w->Process_TreeList, row);
        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        QTest::keyClick(w->Process_TreeList, Qt::Key_Delete);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(134).arg(victim.connectionId())});
        QVERIFY(Dialogs::lastQuestionDefaultsToNo());

        // The list was read again; the focus comes back to it as it does when the question
        // closes, which gives its first row the focus without selecting it.
        QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(w->Process_TreeList, &back);
        Dialogs::clearShown();
        sent.clear();
        QTest::keyClick(w->Process_TreeList, Qt::Key_Delete);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('|')));
        QVERIFY(sent.isEmpty());
        QVERIFY(bystander.exec(QStringLiteral("SELECT 1")));
        QVERIFY(slot->session()->exec(QStringLiteral("SELECT 1")));
    }

    // The pop-up menu opens with the right button on a row's cells and on its number; either
    // picks the row that Kill then acts on.
    void rightClickPicksTheRowAndOpensTheMenu_data()
    {
        QTest::addColumn<bool>("onTheNumber");
        QTest::newRow("on the cells") << false;
        QTest::newRow("on the row number") << true;
    }
    void rightClickPicksTheRowAndOpensTheMenu()
    {
        QFETCH(bool, onTheNumber);
        Session other;
        QVERIFY(other.connect(test::connectParams(harness.server())));
        TFSystem *w = open();
        QVERIFY(w);
        showProcesses(w);
        QTableWidget *list = w->Process_TreeList;
        QTableWidgetItem *row = rowWithId(list, other.connectionId());
        QVERIFY(row);
        const int y = list->visualItemRect(row).center().y();
        QWidget *target = onTheNumber ? list->verticalHeader()->viewport() : list->viewport();
        const QPoint at(onTheNumber ? 3 : list->visualItemRect(row).center().x(), y);
        QTest::mouseClick(target, Qt::RightButton, {}, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &menu);
        QTRY_VERIFY(w->Host_PopupMenu->isVisible());
        w->Host_PopupMenu->hide();
        QCOMPARE(list->currentRow(), row->row());
        QVERIFY(list->selectionModel()->isRowSelected(row->row(), {}));
    }

    void killRefusedOrNotAsked_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("a process that ended meanwhile") << "gone";
        QTest::newRow("the window's own connection") << "own";
        QTest::newRow("answered No") << "no";
    }
    void killRefusedOrNotAsked()
    {
        QFETCH(QString, which);
        Session other;
        QVERIFY(other.connect(test::connectParams(harness.server())));
        TFSystem *w = open();
        QVERIFY(w);
        showProcesses(w);
        const unsigned long id = which == QLatin1String("own") ? slot->session()->connectionId() : other.connectionId();
        QTableWidgetItem *row = rowWithId(w->Process_TreeList, id);
        QVERIFY(row);
        select(w->Process_TreeList, row);
        if (which == QLatin1String("gone")) {
            other.disconnect();
            // The server ends the thread a moment after the client left.
            Session watch;
            QVERIFY(watch.connect(test::connectParams(harness.server())));
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(id);
            QTRY_VERIFY(watch.open(sql) && watch.open(sql)->text(0, 0) == QLatin1String("0"));
        }
        Dialogs::queueAnswers({which == QLatin1String("no") ? Dialogs::Answer::No : Dialogs::Answer::Yes});
        sent.clear();
        QTest::keyClick(w->Process_TreeList, Qt::Key_Delete);

        const QStringList shown = Dialogs::shownTexts();
        QCOMPARE(shown.value(0), window->message(134).arg(id));
        if (which == QLatin1String("no")) {
            QCOMPARE(shown.size(), 1);
            QVERIFY(sent.isEmpty());
            QVERIFY(other.exec(QStringLiteral("SELECT 1")));
            return;
        }
        // The server's refusal in the error window, with the statement; the list stays.
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown.at(1).startsWith(window->message(7)), qPrintable(shown.at(1)));
        QVERIFY(shown.at(1).endsWith(QStringLiteral("KILL %1").arg(id)));
        QVERIFY(rowWithId(w->Process_TreeList, id));
        QVERIFY(w->isVisible());
    }

    void deleteOnAnEmptyListDoesNothing()
    {
        TFSystem *w = open();
        QVERIFY(w);
        showProcesses(w);
        w->Process_TreeList->setRowCount(0);  // set-up: a list with no rows
        sent.clear();
        QTest::keyClick(w->Process_TreeList, Qt::Key_Delete);
        QVERIFY(Dialogs::shownTexts().isEmpty());
        QVERIFY(sent.isEmpty());
    }

    void failedLoadKeepsTheList()
    {
        TFSystem *w = open();
        QVERIFY(w);
        const int rows = w->Variable_TreeList->rowCount();
        QVERIFY(rows > 0);
        Session admin;
        QVERIFY(admin.connect(test::connectParams(harness.server())));
        QVERIFY(admin.exec(QStringLiteral("KILL %1").arg(slot->session()->connectionId())));
        QTest::keyClick(w->Variable_TreeList, Qt::Key_F5);
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY(Dialogs::shownTexts().at(0).startsWith(window->message(7)));
        QCOMPARE(w->Variable_TreeList->rowCount(), rows);
    }

    // The process list numbers its rows at the left edge, 1 at the top in whatever order the
    // rows are sorted; the focused row's number is marked and moves with it.
    void rowNumbersFollowTheSort()
    {
        Session a, b, c;  // processes enough to sort
        for (Session *s : {&a, &b, &c})
            QVERIFY(s->connect(test::connectParams(harness.server())));
        TFSystem *w = open();
        QVERIFY(w);
        showProcesses(w);
        QTableWidget *list = w->Process_TreeList;
        QVERIFY(list->rowCount() >= 4);
        auto *numbers = dynamic_cast<RecordHeader *>(list->verticalHeader());
        QVERIFY(numbers && numbers->isVisible());
        QTRY_COMPARE(numbers->width(), numbers->fontMetrics().horizontalAdvance(QString::number(list->rowCount())) + RecordHeader::kExtra);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Down);  // the second row focused
        const int focused = list->currentRow();
        QCOMPARE(focused, 1);
        QTableWidgetItem *focusedItem = list->item(focused, 0);
        const QList<QImage> before = numberCells(list);
        QVERIFY(before.at(2) != before.at(3));

        // Sorted by the first column, up or down, until the focused row has moved.
        QHeaderView *captions = list->horizontalHeader();
        for (int click = 0; click < 2 && list->currentRow() == focused; ++click)
            QTest::mouseClick(captions->viewport(), Qt::LeftButton, {},
                              QPoint(captions->sectionViewportPosition(0) + 5, captions->height() / 2));
        QCOMPARE(list->currentItem(), focusedItem);

        // Row k reads k + 1 wherever the rows went: a cell shows what the cell at its place
        // showed before, but for the focused mark, which moved to the focused row's new place.
        const int moved = list->currentRow();
        QVERIFY(moved != focused);
        const QList<QImage> after = numberCells(list);
        for (int r = 0; r < list->rowCount(); ++r)
            if (r != focused && r != moved)
                QVERIFY2(after.at(r) == before.at(r), qPrintable(QStringLiteral("row %1").arg(r + 1)));
        QCOMPARE(after.at(moved).pixelColor(2, 2), RecordHeader::kFocusedColor);
        QCOMPARE(after.at(focused).pixelColor(2, 2), numbers->palette().color(QPalette::Button));
    }

    void idSortsAsANumber()
    {
        // Connections until one has an Id with more digits than a connection opened first,
        // so that the list holds Ids like 9 and 10.
        Session first;
        QVERIFY(first.connect(test::connectParams(harness.server())));
        // The server numbers connections for every test program that shares it: the next
        // digit may be too many connections away to reach in a test's time.
        unsigned long long nextPower = 10;
        while (nextPower <= first.connectionId())
            nextPower *= 10;
        const unsigned long long needed = nextPower - first.connectionId();
        if (needed > 3000)
            QSKIP(qPrintable(QStringLiteral("connection Id %1 is %2 connections from another digit")
                                 .arg(first.connectionId())
                                 .arg(needed)));
        Session later;
        for (unsigned long long i = 0; i < needed + 100; ++i) {
            QVERIFY(later.connect(test::connectParams(harness.server())));
            if (digits(later.connectionId()) > digits(first.connectionId()))
                break;
        }
        QVERIFY(digits(later.connectionId()) > digits(first.connectionId()));
        TFSystem *w = open();
        QVERIFY(w);
        showProcesses(w);
        QHeaderView *header = w->Process_TreeList->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QStringList ids = column(w->Process_TreeList, 0);
        if (w->Process_TreeList->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder)
            std::reverse(ids.begin(), ids.end());
        const int a = int(ids.indexOf(QString::number(first.connectionId())));
        const int b = int(ids.indexOf(QString::number(later.connectionId())));
        QVERIFY(a >= 0 && b >= 0);
        QVERIFY2(a < b, qPrintable(ids.join(QLatin1Char(','))));
        for (int i = 1; i < ids.size(); ++i)
            QVERIFY(ids.at(i - 1).toULongLong() <= ids.at(i).toULongLong());
    }
};

QTEST_MAIN(TestHostStatus)
#include "tst_hoststatus.moc"
