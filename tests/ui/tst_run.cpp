// Run in an SQL window against the test server: result grids per row-returning statement,
// the run log, the error list, sort marks, parameters, the statement bound and refusals; the
// window's state while a run waits in the parameter dialog, and a second Run refused then;
// result panels, splitters and their heights beside a statement that returns no rows.

#include "app/UDM.h"
#include "app/UError.h"
#include "app/UIngShow.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"
#include "sql/UParam.h"
#include "sql/USQL.h"
#include "support/GeneralLog.h"
#include "support/UiTestCase.h"
#include "support/WindowSteps.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QRegularExpression>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>

#include <Qsci/qsciscintilla.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace halvora;

class TestRun : public test::UiTestCase {
    Q_OBJECT

    ConnectParams params(const QString &database) const { return test::connectParams(server, database); }

    THalvDBGrid *grid(TFSQL *w, const QString &name) const
    {
        return w->findChild<THalvDBGrid *>(name, Qt::FindChildrenRecursively);
    }

    void run(TFSQL *w, const QString &text)
    {
        w->SQL_RichEdit->setText(text);
        window->Excute_BtnClick();
    }

    static void runByKey(TFSQL *w, const QString &text) { test::runByKey(w, text); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram({"halvora_t_run"},
                             {"CREATE TABLE halvora_t_run.t (a INT, b VARCHAR(20), c DATETIME(3))",
                              "INSERT INTO halvora_t_run.t VALUES (1,'x','2024-01-02 03:04:05.120'),(2,'한글',NULL),(3,NULL,NULL)",
                              "CREATE PROCEDURE halvora_t_run.two() BEGIN SELECT 1; SELECT 2; END"}));
        QVERIFY(test::enableGeneralLog(server));
    }

    void init()
    {
        QVERIFY(startWindow("halvora_t_run", true));
        QVERIFY(sqlWindow());
    }

    void cleanup() { stopWindow(); }

    void mixedRun()
    {
        TFSQL *w = sqlWindow();
        const int n = w->windowNumber();
        run(w, "SELECT a, b FROM t ORDER BY a DESC, b;\nUPDATE t SET b = b WHERE a = 1;\n"
               "INSERT INTO missing_table VALUES (1);\nSELECT 'ok' AS v, c FROM t WHERE a = 1;");
        QCOMPARE(gridNames(w), QStringList({QStringLiteral("dbgrid_%1_1").arg(n), QStringLiteral("dbgrid_%1_4").arg(n)}));
        THalvDBGrid *first = grid(w, QStringLiteral("dbgrid_%1_1").arg(n));
        QCOMPARE(first->recordCount(), 3);
        QCOMPARE(first->model()->index(0, 0).data().toString(), QStringLiteral("3"));
        QCOMPARE(first->sortMark(0), SortMark::Descending);
        QCOMPARE(first->sortMark(1), SortMark::Ascending);
        QCOMPARE(first->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
        THalvDBGrid *last = grid(w, QStringLiteral("dbgrid_%1_4").arg(n));
        QCOMPARE(last->model()->index(0, 1).data().toString(), QStringLiteral("2024-01-02 03:04:05.120"));
        QCOMPARE(last->property("Tag").toInt(), 1);

        // The log has the three successes in order; the error window lists the failure.
        const QString log = w->Message_Memo->toPlainText();
        const qsizetype select = log.indexOf("SELECT a, b FROM t"), update = log.indexOf("UPDATE t SET"),
                        selectRows = log.indexOf("SELECT 3"), execute = log.indexOf("EXECUTE"),
                        lastSelect = log.indexOf("SELECT 'ok'");
        QVERIFY(select >= 0 && selectRows > select && update > selectRows && execute > update && lastSelect > execute);
        QVERIFY(!log.contains("missing_table"));
        const QString errors = Dialogs::shownTexts().join("\n");
        QVERIFY(errors.startsWith(window->message(7)));
        QVERIFY(errors.contains("missing_table"));
        QVERIFY(errors.contains(QString(65, QLatin1Char('-')) + "\nINSERT INTO missing_table VALUES (1)\n"));
        QCOMPARE(w->statusText(TFSQL::MessagePanel), window->message(102));
        QCOMPARE(w->statusText(TFSQL::KindPanel), QStringLiteral("SELECT"));
        QVERIFY(w->statusText(TFSQL::ElapsedPanel).endsWith(" Secs."));
        QCOMPARE(w->runningMark(), TFSQL::kMarkIdle);
        QVERIFY(!w->SQL_RichEdit->isReadOnly());
        QCOMPARE(w->statementCount, 4);

        // Running again replaces the grids and adds to the log.
        Dialogs::clearShown();
        run(w, "SELECT 7 AS seven");
        QCOMPARE(gridNames(w), QStringList{QStringLiteral("dbgrid_%1_1").arg(n)});
        QCOMPARE(grid(w, QStringLiteral("dbgrid_%1_1").arg(n))->model()->index(0, 0).data().toString(), QStringLiteral("7"));
        QVERIFY(w->Message_Memo->toPlainText().startsWith(log));
        QCOMPARE(w->statusText(TFSQL::MessagePanel), window->message(100));
        QVERIFY(Dialogs::shownTexts().isEmpty());
        QCOMPARE(w->statusText(TFSQL::RecordPanel), QStringLiteral("1 / 1"));

        // A failed SELECT leaves an empty grid: no record position of the result before it.
        run(w, "SELECT * FROM missing_table");
        QVERIFY(Dialogs::shownTexts().join("\n").contains("missing_table"));
        QCOMPARE(w->statusText(TFSQL::RecordPanel), QString());
    }

    void selectionOnlyAndEmptyText()
    {
        TFSQL *w = sqlWindow();
        w->SQL_RichEdit->setText("SELECT 1 AS one;\nSELECT 2 AS two;");
        w->SQL_RichEdit->setSelection(1, 0, 1, 16);
        window->Excute_BtnClick();
        const QList<THalvDBGrid *> grids = w->findChildren<THalvDBGrid *>();
        QCOMPARE(grids.size(), 1);
        QCOMPARE(grids.first()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("two"));

        // Comments only: nothing runs and the previous results stay.
        run(w, "-- nothing here\n/* at all */");
        QCOMPARE(w->findChildren<THalvDBGrid *>().size(), 1);
        QCOMPARE(w->runningMark(), TFSQL::kMarkIdle);
    }

    void parametersAreBoundAsValues()
    {
        TFSQL *w = sqlWindow();
        TFParam::queueValues({QStringLiteral("O'Brien \\ :b"), std::nullopt});
        run(w, "SELECT :name AS v, :b AS w, @x := 1 AS assigned");
        THalvDBGrid *g = w->findChildren<THalvDBGrid *>().value(0);
        QVERIFY(g);
        QCOMPARE(g->model()->index(0, 0).data().toString(), QStringLiteral("O'Brien \\ :b"));
        QVERIFY(g->resultModel()->isNull(0, 1));
        QCOMPARE(g->model()->index(0, 2).data().toString(), QStringLiteral("1"));
    }

    void cancelledParametersShowTheErrorsBefore()
    {
        TFSQL *w = sqlWindow();
        TFParam::queueValues({QStringLiteral("x")}, false);
        run(w, "INSERT INTO missing_table VALUES (1);\nSELECT :p;\nSELECT 3");
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY(Dialogs::shownTexts().first().contains("missing_table"));
        QVERIFY(!FIngShow->isVisible());
        QCOMPARE(w->runningMark(), TFSQL::kMarkIdle);
        QVERIFY(!w->Message_Memo->toPlainText().contains("SELECT 3"));
    }

    void callWithTwoResultsThenSelect()
    {
        TFSQL *w = sqlWindow();
        run(w, "CALL two();\nSELECT 1 AS after_call");
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join("\n")));
        QCOMPARE(w->findChildren<THalvDBGrid *>().size(), 1);
        QVERIFY(w->Message_Memo->toPlainText().contains("EXECUTE"));
    }

    void percentIsSentAsWritten()
    {
        TFSQL *w = sqlWindow();
        run(w, "SELECT 'x%y' AS v, 7%3 AS m");
        THalvDBGrid *g = w->findChildren<THalvDBGrid *>().value(0);
        QCOMPARE(g->model()->index(0, 0).data().toString(), QStringLiteral("x%y"));
        QCOMPARE(g->model()->index(0, 1).data().toString(), QStringLiteral("1"));
    }

    // The parameter dialog of the second statement opens while the run waits: the window is
    // marked running, and Run, by any way in, is refused until the run is over.
    void runningWhileTheParameterDialogWaits()
    {
        TFSQL *w = sqlWindow();
        const int n = w->windowNumber();
        QAction *mainRun = window->action(QStringLiteral("Excute_Btn"));
        QAction *stop = window->action(QStringLiteral("Stop_Btn"));
        QAction *windowRun = w->command(QStringLiteral("Run_Btn"));
        QVERIFY(mainRun && stop && windowRun);

        struct Seen {
            int mark = -1;
            bool readOnly = false;
            QString status;
            bool stopEnabled = false, runEnabled = true, windowRunEnabled = true;
            int gridsDuring = -1;
        } seen;
        const int dialogsBefore = TFParam::scriptedShownCount();
        TFParam::queueScript([&](TFParam &dialog) {
            seen.mark = w->runningMark();
            seen.readOnly = w->SQL_RichEdit->isReadOnly();
            seen.status = w->statusText(TFSQL::MessagePanel);
            seen.stopEnabled = stop->isEnabled();
            seen.runEnabled = mainRun->isEnabled();
            seen.windowRunEnabled = windowRun->isEnabled();
            // A second Run while this one waits: by the keys, and by the command itself (what
            // any way in that the idle handler might have enabled would reach).
            QTest::keyClick(w->SQL_RichEdit, Qt::Key_F5);
            QTest::keyClick(w->SQL_RichEdit, Qt::Key_Return, Qt::ControlModifier);
            QApplication::setActiveWindow(window);
            window->MDIArea->setActiveSubWindow(window->subWindowOf(w));
            QCOMPARE(window->activeChild(), w);
            window->Excute_BtnClick();
            seen.gridsDuring = int(w->findChildren<THalvDBGrid *>().size());
            dialog.setRowValue(0, QStringLiteral("5"));
            dialog.Connect_Btn->click();
        });
        runByKey(w, "SELECT 1 AS one;\nSELECT :p AS p;\nSELECT 3 AS three");

        QCOMPARE(seen.mark, int(TFSQL::kMarkRunning));
        QVERIFY(seen.readOnly);
        QCOMPARE(seen.status, window->message(101));
        QVERIFY(seen.stopEnabled);
        QVERIFY(!seen.runEnabled);
        QVERIFY(!seen.windowRunEnabled);
        QCOMPARE(seen.gridsDuring, 2);

        // One dialog, one set of results, one log entry per statement: nothing ran twice.
        QCOMPARE(TFParam::scriptedShownCount(), dialogsBefore + 1);
        QCOMPARE(gridNames(w), QStringList({QStringLiteral("dbgrid_%1_1").arg(n), QStringLiteral("dbgrid_%1_2").arg(n),
                                            QStringLiteral("dbgrid_%1_3").arg(n)}));
        QCOMPARE(grid(w, QStringLiteral("dbgrid_%1_2").arg(n))->model()->index(0, 0).data().toString(), QStringLiteral("5"));
        QCOMPARE(w->Message_Memo->toPlainText().count(QString(65, QLatin1Char('-'))), 3);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join("\n")));

        // After the run: idle again.
        QCOMPARE(w->runningMark(), int(TFSQL::kMarkIdle));
        QVERIFY(!w->SQL_RichEdit->isReadOnly());
        QVERIFY(!stop->isEnabled());
        QVERIFY(mainRun->isEnabled());
        QCOMPARE(w->statusText(TFSQL::MessagePanel), window->message(100));

        // The dialog cancelled: the run ends there, and the status no longer says it runs.
        TFParam::queueScript([](TFParam &dialog) { dialog.Cancel_Btn->click(); });
        w->SQL_RichEdit->setText(QStringLiteral("SELECT :p AS p"));
        QTest::keyClick(w->SQL_RichEdit, Qt::Key_F5);
        QCOMPARE(w->runningMark(), int(TFSQL::kMarkIdle));
        QCOMPARE(w->statusText(TFSQL::MessagePanel), window->message(99));
    }

    // SELECT; DO; SELECT: two panels, the first a third of the result area high (all three
    // statements counted), one splitter below it named after the first statement, the last
    // panel filling the rest; the log's EXECUTE line carries no statement number, the status
    // bar's does.
    void panelsAroundAStatementWithoutRows()
    {
        TFSQL *w = sqlWindow();
        const int n = w->windowNumber();
        // A first run hides the navigator: the result area has its height from then on.
        runByKey(w, "SELECT 0");
        QTest::qWait(10);
        const int areaHeight = w->SQL_GridPanel->height();
        QVERIFY(areaHeight > 100);
        runByKey(w, "SELECT 1 AS a;\nDO 1;\nSELECT 2 AS b");
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join("\n")));

        QStringList panels;
        for (QWidget *p : w->SQL_GridPanel->findChildren<QWidget *>(QRegularExpression("^DBGridPanel_")))
            panels << p->objectName();
        panels.sort();
        QCOMPARE(panels, QStringList({QStringLiteral("DBGridPanel_%1_1").arg(n), QStringLiteral("DBGridPanel_%1_3").arg(n)}));
        QStringList splitters;
        for (QWidget *s : w->SQL_GridPanel->findChildren<QWidget *>(QRegularExpression("^Splitter_")))
            splitters << s->objectName();
        QCOMPARE(splitters, QStringList{QStringLiteral("Splitter_%1_1").arg(n)});

        QCoreApplication::processEvents();
        QWidget *first = w->findChild<QWidget *>(QStringLiteral("DBGridPanel_%1_1").arg(n));
        QWidget *last = w->findChild<QWidget *>(QStringLiteral("DBGridPanel_%1_3").arg(n));
        QWidget *splitter = w->findChild<QWidget *>(QStringLiteral("Splitter_%1_1").arg(n));
        QCOMPARE(first->y(), 0);
        QCOMPARE(first->height(), areaHeight / 3);
        // The splitter takes 3 pixels between the panels (its grab area may reach further).
        const QRect gap(0, first->height(), first->width(), 3);
        QCOMPARE(last->y(), gap.bottom() + 1);
        QVERIFY(splitter->geometry().contains(gap.center()));
        QCOMPARE(last->y() + last->height(), w->SQL_GridPanel->height());

        const QString log = w->Message_Memo->toPlainText();
        const QString separator(65, QLatin1Char('-'));
        QVERIFY2(log.contains("DO 1\n" + separator + "\nEXECUTE \n"), qPrintable(log));
        QVERIFY(!log.contains("2 EXECUTE"));
        QCOMPARE(w->statusText(TFSQL::KindPanel), QStringLiteral("SELECT"));

        runByKey(w, "SELECT 1;\nDO 1");
        QCOMPARE(w->statusText(TFSQL::KindPanel), QStringLiteral("2 EXECUTE"));
        QVERIFY(!w->Message_Memo->toPlainText().contains("2 EXECUTE"));
    }

    void tooManyStatementsAreRefused()
    {
        TFSQL *w = sqlWindow();
        QString text;
        for (int i = 0; i < 1001; ++i)
            text += QStringLiteral("INSERT INTO t VALUES (%1, NULL, NULL);\n").arg(100 + i);
        run(w, text);
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY(Dialogs::shownTexts().first().contains("1001"));
        auto count = slot->session()->open("SELECT COUNT(*) FROM t");
        QCOMPARE(count->text(0, 0), QStringLiteral("3"));
        QCOMPARE(w->runningMark(), TFSQL::kMarkIdle);
    }

    void gotoLineAndLineCommands()
    {
        TFSQL *w = sqlWindow();
        w->SQL_RichEdit->setText("SELECT 1;\nSELECT 2;\nSELECT 3;");
        test::answerGoto(QStringLiteral("2"));
        window->GotoLine_BTnClick();
        int line = -1, index = -1;
        w->SQL_RichEdit->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);  // moved as soon as the dialog closed
        window->DeleteSelectedline_BtnClick();
        QCOMPARE(w->SQL_RichEdit->text(), QStringLiteral("SELECT 1;\nSELECT 3;"));
        test::answerGoto(QStringLiteral("x"));
        window->GotoLine_BTnClick();
        QVERIFY(Dialogs::shownTexts().last().contains("'x'"));
        window->ClearAll_BtnClick();
        QVERIFY(w->SQL_RichEdit->text().isEmpty());

        // Once the window is closed, the line commands have no editor to touch.
        w->setCloseConfirmed(true);
        window->CloseTab_BtnClick();
        QTest::qWait(10);
        QVERIFY(window->ActiveEditor.isNull());
        window->SelectAll_BtnClick();
        window->DeleteSelectedline_BtnClick();
        // With no window there is no dialog either.
        window->GotoLine_BTnClick();
        QVERIFY(!QApplication::activeModalWidget());
    }

    void aWindowWhoseConnectionIsLostRefuses()
    {
        TFSQL *w = sqlWindow();
        Session killer;
        QVERIFY(killer.connect(params("mysql")));
        QVERIFY(killer.exec(QStringLiteral("KILL %1").arg(slot->session()->connectionId())).has_value());
        // The first run finds the connection gone and reports it as the statement's error.
        run(w, "SELECT 1");
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY(!w->SessionTab.alive());
        // From then on the window refuses to run instead of using another connection.
        QString error;
        QVERIFY(DM->connectSlot(DM->OraSession(2), params("mysql"), true, &error));
        window->MDIArea->setActiveSubWindow(window->subWindowOf(w));
        Dialogs::clearShown();
        run(w, "SELECT 2");
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(13) + "\n\n" + window->message(168)});
        QVERIFY(w->findChildren<THalvDBGrid *>().isEmpty() || !w->findChildren<THalvDBGrid *>().first()->hasResult());
        DM->disconnectSlot(DM->OraSession(2));
    }

    // The connection is killed while the first of four statements runs: the error window
    // names each statement that was not sent (one an INSERT); the server received only the
    // first, and the INSERT's row is not there. Once the lost session is let go, F5 in the
    // window says why nothing runs and where to go on, and the login opens.
    void aConnectionLostMidRunNamesWhatWasNotSent()
    {
        TFSQL *w = sqlWindow();
        const unsigned long id = slot->session()->connectionId();
        const QStringList statements = {"SELECT SLEEP(4) AS s", "SELECT 2 AS two",
                                        "INSERT INTO t VALUES (10, 'k', NULL)", "SELECT 3 AS three"};
        const ConnectParams other = params("mysql");
        std::thread killer([other, id] {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            Session k;
            if (k.connect(other))
                k.exec(QStringLiteral("KILL %1").arg(id));
        });
        runByKey(w, statements.join(";\n") + ';');
        killer.join();
        const QStringList shown = Dialogs::shownTexts();
        QCOMPARE(shown.size(), 1);
        const QString report = shown.first();
        // One note heads the statements not sent, each after a separator line of its own.
        QCOMPARE(report.count(window->message(167)), 1);
        const QString separator = '\n' + QString(65, '-') + '\n';
        QVERIFY2(report.contains(window->message(167) + separator + statements.mid(1).join(separator) + '\n'),
                 qPrintable(report));
        QCOMPARE(w->statusText(TFSQL::MessagePanel), window->message(102));
        // The server received the first statement of the run and nothing after it.
        const QStringList log = test::generalLogCommands(server, id);
        const qsizetype first = log.indexOf("Query: SELECT SLEEP(4) AS s");
        QVERIFY2(first >= 0 && log.lastIndexOf(QRegularExpression("Query: .*", QRegularExpression::DotMatchesEverythingOption)) == first, qPrintable(log.join('\n')));
        QCOMPARE(test::firstValue(server, "SELECT COUNT(*) FROM halvora_t_run.t WHERE a = 10"), QStringLiteral("0"));

        // The keep-alive's next tick lets the lost session go: no session is left, and the
        // commands that need one are disabled. F5 still answers.
        DM->Timer1Timer();
        QVERIFY(!window->hasActiveSession());
        focusEditor(w, statements.last());
        QVERIFY(!window->action("Excute_Btn")->isEnabled());
        Dialogs::clearShown();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(13) + "\n\n" + window->message(168)});
        QTRY_VERIFY(window->findChild<QDialog *>("FLogin"));
        window->findChild<QDialog *>("FLogin")->reject();
    }

    // More result grids than a splitter can sum the largest heights of: every statement's
    // grid is there with its header and a row, and the last one scrolls into view.
    void manyResultGridsAreAllShown_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("130") << 130;
        QTest::newRow("1000, the most a run takes") << 1000;
    }

    void manyResultGridsAreAllShown()
    {
        QFETCH(int, count);
        TFSQL *w = sqlWindow();
        QStringList text;
        for (int n = 1; n <= count; ++n)
            text << QStringLiteral("SELECT %1 AS n;").arg(n);
        runByKey(w, text.join('\n'));
        QCOMPARE(Dialogs::shownTexts(), QStringList());
        auto *area = w->findChild<QSplitter *>(QStringLiteral("ResultArea"));
        QVERIFY(area);
        QCOMPARE(area->count(), count);
        QVERIFY(area->maximumHeight() > 0);
        QVERIFY(area->isVisible());
        for (int k = 0; k < count; ++k) {
            auto *g = area->widget(k)->findChild<THalvDBGrid *>();
            QVERIFY(g);
            QVERIFY2(g->isVisible(), qPrintable(g->objectName()));
            const int needed = g->horizontalHeader()->height() + g->verticalHeader()->defaultSectionSize();
            QVERIFY2(g->height() >= needed, qPrintable(QStringLiteral("%1: %2 < %3").arg(g->objectName()).arg(g->height()).arg(needed)));
        }
        auto *scroll = w->findChild<QScrollArea *>(QStringLiteral("ResultScroll"));
        QVERIFY(scroll);
        THalvDBGrid *last = grid(w, QStringLiteral("dbgrid_%1_%2").arg(w->windowNumber()).arg(count));
        QVERIFY(last);
        scroll->ensureWidgetVisible(last);
        QTRY_VERIFY(!last->visibleRegion().isEmpty());
        QCOMPARE(last->model()->index(0, 0).data().toString(), QString::number(count));
    }

    // The elapsed time of a run is the statements' time: not the time the user takes to read
    // the error window.
    void elapsedTimeLeavesOutTheErrorWindow()
    {
        TFSQL *w = sqlWindow();
        auto opened = std::make_shared<QElapsedTimer>();
        test::whenModal([opened](QWidget *modal) {
            auto *errors = qobject_cast<TFError *>(modal);
            if (!errors)
                return false;
            if (!opened->isValid())
                opened->start();
            if (opened->elapsed() < 1500)
                return false;
            errors->reject();
            return true;
        });
        Dialogs::setScripted(false);
        run(w, "SELECT * FROM missing_table");
        Dialogs::setScripted(true);
        QVERIFY(opened->isValid() && opened->elapsed() >= 1500);
        const QString elapsed = w->statusText(TFSQL::ElapsedPanel);
        QVERIFY2(elapsed.startsWith(QLatin1String("0.")), qPrintable(elapsed));
    }
};

QTEST_MAIN(TestRun)
#include "tst_run.moc"
