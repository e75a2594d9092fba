// An editable grid and the transaction of its session (auto-commit off): a Rollback leaves the
// rows the grid wrote in it read-only until Refresh, Disconnect lets a table window post or drop
// its row before the transaction question and before the connection closes, and a connection
// lost while its transaction held changes says that they were lost. Driven by the keys and
// clicks of a user; evidence: the server's general log of the program's connection and the rows
// read on a connection of their own (what is committed).

#include "app/UDM.h"
#include "app/Umain.h"
#include "browser/UTable.h"
#include "platform/Dialogs.h"
#include "platform/LanguageSource.h"
#include "sql/DataNavigator.h"
#include "sql/EditableResult.h"
#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"
#include "sql/USQL.h"
#include "sql/UScript.h"
#include "support/GeneralLog.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <thread>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

namespace {
const QString kDb = QStringLiteral("halvora_t_gridtx");
constexpr int kLostChangesMessage = 190;
} // namespace

class TestGridTransactions : public test::UiTestCase {
    Q_OBJECT

    QString m_mark;

    QString text(const char *key) const { return window->LangSource->text("DataNavigator", QString::fromLatin1(key)); }
    // Committed rows of `t`, as another connection reads them.
    QStringList rows()
    {
        Session s;
        if (!s.connect(test::connectParams(server, kDb)))
            return {QStringLiteral("<no connection>")};
        QStringList out;
        const auto rs = s.open(QStringLiteral("SELECT id, v FROM t ORDER BY id"));
        for (int r = 0; rs && r < rs->rowCount(); ++r)
            out << rs->text(r, 0) + '\t' + rs->text(r, 1);
        return out;
    }
    void mark()
    {
        m_mark = test::generalLogMark(server);
        QVERIFY(!m_mark.isEmpty());
    }
    QStringList sent(unsigned long id) { return test::generalLogStatements(server, id, m_mark); }

    THalvDBGrid *runEdit(const QString &sql)
    {
        TFSQL *w = sqlWindow();
        press(w, sql, Qt::Key_F6);
        THalvDBGrid *g = firstGrid(w);
        if (g) {
            g->setFocus();
            g->setCurrentIndex(g->model()->index(0, 0));
        }
        return g;
    }

    TFTable *openTable() { return openTableWindow(kDb, QStringLiteral("t")); }

    // Types into column v of a row and moves off the row (Down, or Up on the last): the post.
    static bool editAndLeave(THalvDBGrid *g, int row, const QString &value)
    {
        if (!test::typeIntoCell(g, row, 1, value))
            return false;
        QTest::keyClick(g, row + 1 < g->recordCount() ? Qt::Key_Down : Qt::Key_Up);
        return true;
    }

    // Kills the program's connection from another one, `afterMs` from now (0: at once).
    std::thread killLater(int afterMs)
    {
        const ConnectParams other = test::connectParams(server, kDb);
        const unsigned long id = slot->session()->connectionId();
        return std::thread([other, id, afterMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            Session k;
            if (k.connect(other))
                k.exec(QStringLiteral("KILL %1").arg(id));
        });
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpProgram({kDb})); QVERIFY(test::enableGeneralLog(server)); }

    void init() { QVERIFY(startOnThreeRows(kDb)); }
    void cleanup() { stopWindow(); }

    // Query > Rollback undoes what the grid wrote since the last Commit: those rows (an edit and
    // an insert) turn read-only and the status says why; a row written before the Commit, and
    // rows not written, stay editable, and the next edit names the row the server holds.
    void rollbackLeavesTheUndoneRowsStale_data()
    {
        QTest::addColumn<bool>("tableWindow");
        QTest::newRow("Run & Edit") << false;
        QTest::newRow("table window") << true;
    }
    void rollbackLeavesTheUndoneRowsStale()
    {
        QFETCH(bool, tableWindow);
        TFTable *table = tableWindow ? openTable() : nullptr;
        THalvDBGrid *g = tableWindow ? table->All_DBGrid : runEdit("SELECT * FROM t");
        QVERIFY(g && g->recordCount() == 3);
        DataNavigator *nav = tableWindow ? table->SQL_DBNavigator : sqlWindow()->SQL_DBNavigator;
        const auto e = g->resultModel()->editable();
        const unsigned long id = slot->session()->connectionId();

        QVERIFY(editAndLeave(g, 0, "kept"));
        window->action("Commit_Btn")->trigger();
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(12)});
        Dialogs::clearShown();
        QVERIFY(editAndLeave(g, 1, "undone"));
        // A new row, by the Insert key: the id typed, Tab to v, its value, Shift+Enter posts.
        g->setFocus();
        QTest::keyClick(g, Qt::Key_Insert);
        QCOMPARE(g->recordCount(), 4);
        QTest::keyClicks(QApplication::focusWidget(), "9");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "new");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
        QTRY_COMPARE(e->state(), EditableResult::State::Browse);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('\n')));

        mark();
        chooseFromMenu(g, Qt::Key_Q, "RollBack_Btn");
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(14)});
        Dialogs::clearShown();
        QCOMPARE(sent(id), QStringList{"ROLLBACK"});
        QCOMPARE(rows(), (QStringList{"1\tkept", "2\ttwo", "3\tthree"}));
        const int panel = tableWindow ? TFTable::MessagePanel : TFSQL::MessagePanel;
        QCOMPARE(tableWindow ? table->statusText(panel) : sqlWindow()->statusText(panel), text("RolledBack"));
        // The undone rows: read-only, typing sends nothing. The others: editable.
        QVERIFY(!e->isStale(g->resultModel()->sourceRow(0)));
        QVERIFY(e->isStale(g->resultModel()->sourceRow(1)));
        QVERIFY(e->isStale(g->resultModel()->sourceRow(3)));
        QVERIFY(!e->isStale(g->resultModel()->sourceRow(2)));
        mark();
        g->setFocus();
        g->setCurrentIndex(g->model()->index(1, 1));
        QTest::keyClick(g, Qt::Key_F2);
        QTest::keyClicks(QApplication::focusWidget(), "again");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(!nav->button(DataNavigator::Post)->isEnabled());
        QVERIFY(editAndLeave(g, 2, "three!"));
        const QStringList log = sent(id);
        QCOMPARE(log.filter(QRegularExpression("^(UPDATE|INSERT|DELETE)")),
                 QStringList{QStringLiteral("UPDATE `%1`.`t` SET `v`='three!' WHERE `id`='3'").arg(kDb)});
        QCOMPARE(g->model()->index(0, 1).data().toString(), QStringLiteral("kept"));
    }

    // Disconnect with a table-window row typed and not posted: the row's question comes first,
    // while the connection is there; Yes posts it, then the transaction question settles it,
    // then the connection closes. No drops the row: nothing is written.
    void disconnectSettlesTheWindowsFirst_data()
    {
        QTest::addColumn<int>("saveRow");      // answer to "save the row?"
        QTest::addColumn<int>("transaction");  // answer to the transaction question (none: -1)
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("stored");
        const QString update = QStringLiteral("UPDATE `%1`.`t` SET `v`='typed' WHERE `id`='2'").arg(kDb);
        QTest::newRow("save, commit") << int(Dialogs::Answer::Yes) << int(Dialogs::Answer::Yes)
                                      << QStringList{update, "COMMIT"} << "typed";
        QTest::newRow("save, roll back") << int(Dialogs::Answer::Yes) << int(Dialogs::Answer::No)
                                         << QStringList{update, "ROLLBACK"} << "two";
        QTest::newRow("drop the row") << int(Dialogs::Answer::No) << -1 << QStringList{} << "two";
    }
    void disconnectSettlesTheWindowsFirst()
    {
        QFETCH(int, saveRow);
        QFETCH(int, transaction);
        QFETCH(QStringList, writes);
        QFETCH(QString, stored);
        sqlWindow()->SQL_RichEdit->setModified(false);
        TFTable *table = openTable();
        QVERIFY(table);
        QVERIFY(test::typeIntoCell(table->All_DBGrid, 1, 1, "typed"));
        QCOMPARE(table->statusText(TFTable::MessagePanel), window->message(106));
        const unsigned long id = slot->session()->connectionId();
        mark();
        QList<Dialogs::Answer> answers{Dialogs::Answer::Yes, Dialogs::Answer(saveRow)};
        if (transaction >= 0)
            answers << Dialogs::Answer(transaction);
        Dialogs::queueAnswers(answers);
        chooseFromMenu(table->All_DBGrid, Qt::Key_F, "Disconnect_Btn");
        QStringList asked = Dialogs::shownTexts();
        QCOMPARE(asked.size(), answers.size());
        QCOMPARE(asked.at(1), window->message(45));
        QVERIFY(!slot->inUse());
        QTRY_VERIFY(!window->findChild<TFTable *>());
        QTRY_VERIFY(test::generalLogCommands(server, id).endsWith("Quit"));
        QStringList log = sent(id);
        log.removeAll(QStringLiteral("SET SESSION session_track_transaction_info='STATE'"));
        QStringList settled = log.filter(QRegularExpression("^(UPDATE|INSERT|DELETE|COMMIT|ROLLBACK)"));
        QCOMPARE(settled, writes);
        QCOMPARE(test::generalLogCommands(server, id).last(), QStringLiteral("Quit"));
        QCOMPARE(rows().at(1), "2\t" + stored);
    }

    // A connection lost in the middle of a run: the error window says that the changes of the
    // open transaction were lost when it held some, and not otherwise.
    void aLostConnectionNamesLostChanges_data()
    {
        QTest::addColumn<bool>("scriptWindow");
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("lost");
        const QString pending = "INSERT INTO t VALUES (11, 'a');\nINSERT INTO t VALUES (12, 'b');\n"
                                "SELECT SLEEP(4);\nINSERT INTO t VALUES (13, 'c');";
        const QString committed = "INSERT INTO t VALUES (11, 'a');\nCOMMIT;\nSELECT SLEEP(4);\n"
                                  "INSERT INTO t VALUES (13, 'c');";
        const QString reads = "SELECT * FROM t;\nSELECT SLEEP(4);\nINSERT INTO t VALUES (13, 'c');";
        for (const bool script : {false, true}) {
            const char *where = script ? "script window, " : "SQL window, ";
            QTest::newRow(qPrintable(where + QStringLiteral("inserts not committed"))) << script << pending << true;
            QTest::newRow(qPrintable(where + QStringLiteral("inserts committed"))) << script << committed << false;
            QTest::newRow(qPrintable(where + QStringLiteral("reads only"))) << script << reads << false;
        }
    }
    void aLostConnectionNamesLostChanges()
    {
        QFETCH(bool, scriptWindow);
        QFETCH(QString, script);
        QFETCH(bool, lost);
        QVERIFY(!window->message(kLostChangesMessage).isEmpty());
        std::thread killer;
        if (scriptWindow) {
            QTest::keyClick(test::focusedOr(window), Qt::Key_M, Qt::ControlModifier);
            auto *w = qobject_cast<TFScript *>(window->activeChild());
            QVERIFY(w);
            w->SQL_RichEdit->setText(script);
            w->SQL_RichEdit->setFocus();
            QTest::qWait(10);  // the commands' state follows on the next turn
            QCOMPARE(QApplication::focusWidget(), w->SQL_RichEdit);
            killer = killLater(1200);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        } else {
            killer = killLater(1200);
            press(sqlWindow(), script, Qt::Key_F5);
        }
        killer.join();
        const QStringList shown = Dialogs::shownTexts();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().contains(window->message(kLostChangesMessage)), lost);
        if (!scriptWindow)
            QVERIFY(shown.first().contains(window->message(167)));
        QVERIFY(!rows().contains("12\tb"));
        QVERIFY(!rows().contains("13\tc"));
    }

    // The keep-alive that finds the connection gone says the same, and only when the
    // transaction held changes.
    void theKeepAliveNamesLostChanges_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("lost");
        QTest::newRow("an insert not committed") << "INSERT INTO t VALUES (21, 'k')" << true;
        QTest::newRow("a read") << "SELECT * FROM t" << false;
    }
    void theKeepAliveNamesLostChanges()
    {
        QFETCH(QString, sql);
        QFETCH(bool, lost);
        QVERIFY(!window->message(kLostChangesMessage).isEmpty());
        press(sqlWindow(), sql, Qt::Key_F5);
        QVERIFY(Dialogs::shownTexts().isEmpty());
        killLater(0).join();
        DM->setLastActivity(slot->number(), QDateTime::currentDateTimeUtc().addSecs(-3600));
        DM->Timer1Timer();
        const QStringList shown = Dialogs::shownTexts();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().contains(window->message(kLostChangesMessage)), lost);
        QVERIFY(!slot->inUse());
    }

    // Run & Edit: a row posted in the open transaction, then the server ends the connection;
    // the next post fails and says that the transaction's changes were lost, and the posted
    // row no longer claims to be saved.
    void aLostConnectionUndoesTheGridsRows()
    {
        THalvDBGrid *g = runEdit("SELECT * FROM t");
        QVERIFY(g);
        QVERIFY(editAndLeave(g, 0, "gone"));
        QVERIFY(Dialogs::shownTexts().isEmpty());
        killLater(0).join();
        QVERIFY(editAndLeave(g, 1, "later"));
        const QStringList shown = Dialogs::shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY(!window->message(kLostChangesMessage).isEmpty());
        QVERIFY2(shown.first().contains(window->message(kLostChangesMessage)), qPrintable(shown.first()));
        const auto e = g->resultModel()->editable();
        QVERIFY(e->isStale(g->resultModel()->sourceRow(0)));
        QCOMPARE(rows().at(0), QStringLiteral("1\tone"));
    }
};

QTEST_MAIN(TestGridTransactions)
#include "tst_gridtransactions.moc"
