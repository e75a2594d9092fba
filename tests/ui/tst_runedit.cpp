// Run & Edit and Explain Plan in an SQL window against the test server, driven by keys and
// clicks: the editable grid with its navigator, the refusals, the unposted row when the grid
// is replaced, and the plan list. Writes run over the trap fixture's hostile tables where they
// apply; the evidence is the server's: what the window's connection sent (general log) and
// every table's definition and checksum before and after.

#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/LanguageSource.h"
#include "sql/DataNavigator.h"
#include "sql/EditableResult.h"
#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"
#include "sql/USQL.h"
#include "support/TrapFixture.h"
#include "support/UiTestCase.h"
#include "support/WriteEvidence.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

class TestRunEdit : public test::UiTestCase {
    Q_OBJECT

    const QString db = QStringLiteral("halvora_t_runedit");
    const QString traps = QStringLiteral("halvora_t_runedit_traps");

    THalvDBGrid *grid(TFSQL *w, int statement = 1) const
    {
        return w->findChild<THalvDBGrid *>(QStringLiteral("dbgrid_%1_%2").arg(w->windowNumber()).arg(statement));
    }

    void exec(const QString &sql)
    {
        Session s;
        QVERIFY(s.connect(test::connectParams(server, db)));
        SqlError err;
        QVERIFY2(s.exec(sql, &err).has_value(), qPrintable(err.text));
    }

    QToolButton *navButton(TFSQL *w, DataNavigator::Button b) const { return w->SQL_DBNavigator->button(b); }

    // Focuses a cell of the grid and types a new value, ended by Enter.
    void typeInto(THalvDBGrid *g, int row, int column, const QString &text) { QVERIFY(test::typeIntoCell(g, row, column, text)); }

    // Evidence: every table of the databases a write could reach, and the statements the
    // window's connection sent from start() on.
    QStringList databases() const { return {db, traps, test::trapOtherDb(traps), test::trapVictimDb(traps)}; }
    test::ServerSnapshot before;
    test::LogStretch sent;
    void start()
    {
        before = test::takeSnapshot(server, databases());
        QVERIFY(sent.start(server, slot->session()->connectionId()));
    }
    QStringList writes() const { return sent.writes(); }
    QStringList changed() const { return test::snapshotChanges(before, test::takeSnapshot(server, databases())); }
    QString table(const QString &name, const QString &in = {}) const
    {
        return test::backquoted(in.isEmpty() ? db : in) + '.' + test::backquoted(name);
    }
    static QString rowsOf(const QString &database, const QString &name) { return test::stateKey(database, name) + ": rows"; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram({db}));
        QVERIFY(test::enableGeneralLog(server));
        QVERIFY(test::buildTrapDatabase(server, traps));
    }
    void cleanupTestCase() { test::dropTrapDatabase(server, traps); }

    void init()
    {
        exec("DROP TABLE IF EXISTS t");
        exec("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), n INT)");
        exec("INSERT INTO t (id, name, n) VALUES (1, 'one', 10), (2, 'two', 20), (3, 'three', 30)");
        QVERIFY(startWindow(db, true));
        QVERIFY(sqlWindow());
    }

    void cleanup() { stopWindow(); }

    void twoStatementsAreRefused()
    {
        TFSQL *w = sqlWindow();
        press(w, "SELECT 1 AS a", Qt::Key_F5);
        QCOMPARE(gridNames(w).size(), 1);
        press(w, "SELECT 1; SELECT 2", Qt::Key_F6);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(11)});
        QCOMPARE(w->runningMark(), TFSQL::kMarkIdle);
        QVERIFY(!w->SQL_RichEdit->isReadOnly());
        QCOMPARE(gridNames(w).size(), 1);  // the previous result stays
        QVERIFY(!grid(w)->resultModel()->editable());
    }

    void updateGivesAnEmptyGrid()
    {
        TFSQL *w = sqlWindow();
        start();
        press(w, "UPDATE t SET n = n + 1 WHERE id = 1", Qt::Key_F6);
        QVERIFY(Dialogs::shownTexts().isEmpty());
        QCOMPARE(writes(), QStringList{"UPDATE t SET n = n + 1 WHERE id = 1"});
        QCOMPARE(changed(), QStringList{rowsOf(db, "t")});
        THalvDBGrid *g = grid(w);
        QVERIFY(g);
        QCOMPARE(g->recordCount(), 0);  // "No Record"
        QVERIFY(w->Message_Memo->toPlainText().contains("EXECUTE"));
        QCOMPARE(test::firstValue(server, "SELECT n FROM t WHERE id = 1", db), "11");
    }

    void editAndPostThenRunHidesTheNavigator()
    {
        TFSQL *w = sqlWindow();
        press(w, "SELECT id, name, n FROM t ORDER BY id", Qt::Key_F6);
        THalvDBGrid *g = grid(w);
        QVERIFY(g);
        QTRY_VERIFY(g->isVisible());
        QCOMPARE(g->mode(), GridMode::RunEdit);
        // The run is over: the editor takes keys again and Run & Edit can run again.
        QCOMPARE(w->runningMark(), TFSQL::kMarkIdle);
        QVERIFY(!w->SQL_RichEdit->isReadOnly());
        QVERIFY(!g->selectionBlock());
        QVERIFY(w->SQL_CenterPanel->isVisible());
        QVERIFY(g->resultModel()->editable()->isEditable());
        QCOMPARE(w->statusText(TFSQL::MessagePanel), window->LangSource->text("DataNavigator", "KeyIndex").arg("PRIMARY"));

        start();
        typeInto(g, 1, 1, QStringLiteral("deux"));
        QCOMPARE(g->resultModel()->editable()->state(), EditableResult::State::Edit);
        QVERIFY(navButton(w, DataNavigator::Post)->isEnabled());
        QTest::mouseClick(navButton(w, DataNavigator::Post), Qt::LeftButton);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('\n')));
        QCOMPARE(test::firstValue(server, "SELECT name FROM t WHERE id = 2", db), QStringLiteral("deux"));
        QCOMPARE(g->model()->index(1, 1).data().toString(), QStringLiteral("deux"));

        // An emptied number is NULL; leaving the row posts it.
        typeInto(g, 2, 2, QString());
        QTest::keyClick(g, Qt::Key_Up);
        QCOMPARE(test::firstValue(server, "SELECT IFNULL(n, 'null') FROM t WHERE id = 3", db), "null");
        QCOMPARE(writes(), QStringList({"UPDATE " + table("t") + " SET `name`='deux' WHERE `id`='2'",
                                        "UPDATE " + table("t") + " SET `n`=NULL WHERE `id`='3'"}));
        QCOMPARE(changed(), QStringList{rowsOf(db, "t")});

        // Run on the same window: a read-only grid, the navigator hidden.
        press(w, "SELECT id, name FROM t", Qt::Key_F5);
        QVERIFY(!w->SQL_CenterPanel->isVisible());
        QCOMPARE(grid(w)->mode(), GridMode::Run);
        QVERIFY(!(grid(w)->model()->flags(grid(w)->model()->index(0, 1)) & Qt::ItemIsEditable));
    }

    void unpostedRowWhenTheGridIsReplaced_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("yes posts") << int(Dialogs::Answer::Yes) << "kept";
        QTest::newRow("no discards") << int(Dialogs::Answer::No) << "one";
    }
    void unpostedRowWhenTheGridIsReplaced()
    {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        TFSQL *w = sqlWindow();
        press(w, "SELECT id, name FROM t ORDER BY id", Qt::Key_F6);
        typeInto(grid(w), 0, 1, "kept");
        Dialogs::queueAnswers({Dialogs::Answer(answer)});
        start();
        press(w, "SELECT 1 AS x", Qt::Key_F5);
        QCOMPARE(Dialogs::shownTexts().value(0), window->message(45));
        QCOMPARE(test::firstValue(server, "SELECT name FROM t WHERE id = 1", db), stored);
        const bool posted = answer == int(Dialogs::Answer::Yes);
        QCOMPARE(writes(), posted ? QStringList{"UPDATE " + table("t") + " SET `name`='kept' WHERE `id`='1'"} : QStringList());
        QCOMPARE(changed(), posted ? QStringList{rowsOf(db, "t")} : QStringList());
        QCOMPARE(grid(w)->result()->field(0).name, "x");
    }

    void failedPostKeepsTheGrid()
    {
        TFSQL *w = sqlWindow();
        press(w, "SELECT id, name FROM t ORDER BY id", Qt::Key_F6);
        typeInto(grid(w), 0, 1, "gone");
        exec("DELETE FROM t WHERE id = 1");
        // Yes: the post fails (the row is gone); the run does not replace the grid.
        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        start();
        press(w, "SELECT 1 AS x", Qt::Key_F5);
        // The one write named the row gone, and matched nothing; the statement typed was not run.
        QCOMPARE(writes(), QStringList{"UPDATE " + table("t") + " SET `name`='gone' WHERE `id`='1'"});
        QVERIFY(!sent.statements().contains("SELECT 1 AS x"));
        QCOMPARE(changed(), QStringList());
        const QStringList shown = Dialogs::shownTexts();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1], window->LangSource->text("DataNavigator", "RowNotFound"));
        QCOMPARE(grid(w)->result()->field(0).name, "id");
        QCOMPARE(grid(w)->resultModel()->editable()->state(), EditableResult::State::Edit);
    }

    void readOnlyResults_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("reason");
        QTest::newRow("join") << "SELECT a.id, b.name FROM t a JOIN t b ON a.id = b.id" << "ReadOnlySeveralTables";
        QTest::newRow("constant") << "SELECT 1" << "ReadOnlyNoTable";
    }
    void readOnlyResults()
    {
        QFETCH(QString, select);
        QFETCH(QString, reason);
        TFSQL *w = sqlWindow();
        press(w, select, Qt::Key_F6);
        QCOMPARE(w->statusText(TFSQL::MessagePanel), window->LangSource->text("DataNavigator", reason));
        THalvDBGrid *g = grid(w);
        QVERIFY(!(g->model()->flags(g->model()->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!navButton(w, DataNavigator::Insert)->isEnabled());
        QVERIFY(!navButton(w, DataNavigator::Delete)->isEnabled());
    }

    // On the test's own table and on the trap table whose AUTO_INCREMENT column holds a 0 (the
    // 0 is a row like any other: Delete removes it and nothing else).
    void insertShowsTheNewIdAndDeleteAsks_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("ids");  // of the first row, the new row, the first row after the delete
        QTest::newRow("own table") << db << "t" << "name" << QStringList{"1", "4", "2"};
        QTest::newRow("a row holding 0") << traps << "autoinc" << "v" << QStringList{"0", "3", "1"};
    }
    void insertShowsTheNewIdAndDeleteAsks()
    {
        QFETCH(QString, database);
        QFETCH(QString, name);
        QFETCH(QString, column);
        QFETCH(QStringList, ids);
        const QString q = table(name, database);
        const auto count = [&] { return test::firstValue(server, "SELECT COUNT(*) FROM " + q); };
        const QString rows = count();
        TFSQL *w = sqlWindow();
        press(w, "SELECT id, " + column + " FROM " + q + " ORDER BY id", Qt::Key_F6);
        THalvDBGrid *g = grid(w);
        QVERIFY(g);
        QCOMPARE(g->model()->index(0, 0).data().toString(), ids[0]);
        start();
        QTest::mouseClick(navButton(w, DataNavigator::Insert), Qt::LeftButton);
        const int added = g->recordCount() - 1;
        QCOMPARE(QString::number(added), rows);
        typeInto(g, added, 1, "four");
        QTest::mouseClick(navButton(w, DataNavigator::Post), Qt::LeftButton);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('\n')));
        QCOMPARE(g->model()->index(added, 0).data().toString(), ids[1]);
        QCOMPARE(test::firstValue(server, "SELECT " + column + " FROM " + q + " WHERE id = " + ids[1]), "four");

        // Delete asks; Cancel keeps the row, Ok deletes it.
        g->setCurrentIndex(g->model()->index(0, 0));
        QTest::mouseClick(navButton(w, DataNavigator::Delete), Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts().value(0), window->LangSource->text("DataNavigator", "DeleteQuestion"));
        QCOMPARE(count(), QString::number(rows.toInt() + 1));
        Dialogs::queueAnswers({Dialogs::Answer::Ok});
        QTest::mouseClick(navButton(w, DataNavigator::Delete), Qt::LeftButton);
        QCOMPARE(count(), rows);
        QCOMPARE(g->recordCount(), rows.toInt());
        QCOMPARE(g->model()->index(0, 0).data().toString(), ids[2]);
        QCOMPARE(writes(), QStringList({"INSERT INTO " + q + " (`" + column + "`) VALUES ('four')",
                                        "DELETE FROM " + q + " WHERE `id`='" + ids[0] + "'"}));
        QCOMPARE(changed(), QStringList{rowsOf(database, name)});
    }

    // A result of a table named with each hostile name (a column named so too, and columns
    // named like keywords), in a database that is not the session's: the edit writes that row
    // of that table, and nothing else.
    void editsTheTableOfAHostileName_data()
    {
        test::addHostileNameRows(traps);
    }
    void editsTheTableOfAHostileName()
    {
        QFETCH(QString, name);
        const QString q = table(name, traps), column = test::backquoted(name);
        TFSQL *w = sqlWindow();
        const QString select = "SELECT * FROM " + q;
        start();
        press(w, select, Qt::Key_F6);
        THalvDBGrid *g = grid(w);
        QVERIFY(g && g->resultModel()->editable()->isEditable());
        typeInto(g, 0, 1, "new");
        typeInto(g, 0, 3, "7");
        QTest::mouseClick(navButton(w, DataNavigator::Post), Qt::LeftButton);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('\n')));
        QCOMPARE(test::firstValue(server, "SELECT CONCAT_WS('|', id, " + column + ", `order`, `key`) FROM " + q), "1|new|1|7");
        // Exactly: the statement typed; the catalogue reads that make the result editable, the
        // names as string literals (the read of the triggers names sql_mode, so the session
        // layer reads the mode after it); the UPDATE naming the row by its key; the row read back.
        const QString db = test::escapedLiteral(traps), literal = test::escapedLiteral(name);
        QCOMPARE(sent.statements(), QStringList({
                     select,
                     "SELECT TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = " + db + " AND TABLE_NAME = " + literal,
                     "SHOW KEYS FROM " + q,
                     "SELECT ACTION_TIMING, EVENT_MANIPULATION, ACTION_STATEMENT, SQL_MODE FROM information_schema.TRIGGERS "
                     "WHERE EVENT_OBJECT_SCHEMA = " + db + " AND EVENT_OBJECT_TABLE = " + literal,
                     "SELECT @@SESSION.sql_mode",
                     "UPDATE " + q + " SET " + column + "='new',`key`='7' WHERE `id`='1'",
                     "SELECT `id`," + column + ",`order`,`key` FROM " + q + " WHERE `id`='1' LIMIT 2",
                 }));
        QCOMPARE(changed(), QStringList{rowsOf(traps, name)});
    }

    // ---- Explain Plan ------------------------------------------------------------------

    void explainRefusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("message");
        QTest::newRow("parenthesised") << "(SELECT * FROM t)" << 21;
        QTest::newRow("update") << "UPDATE t SET n = 1" << 21;
        QTest::newRow("two statements") << "SELECT 1; SELECT 2" << 20;
    }
    void explainRefusals()
    {
        QFETCH(QString, text);
        QFETCH(int, message);
        TFSQL *w = sqlWindow();
        press(w, text, Qt::Key_F7);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(message)});
        QCOMPARE(w->runningMark(), TFSQL::kMarkIdle);
        QCOMPARE(w->Plan_TreeList->topLevelItemCount(), 0);
    }

    void explainListsThePlan()
    {
        TFSQL *w = sqlWindow();
        const int n = w->windowNumber();
        press(w, "SELECT 1 AS a;\nSELECT 2 AS b;\nSELECT 3 AS c;", Qt::Key_F5);
        QCOMPARE(gridNames(w).size(), 3);

        int explains = 0;
        slot->session()->setStatementHook([&explains](const QString &sql) {
            if (sql.startsWith("EXPLAIN"))
                ++explains;
        });
        w->SQL_PageControl->setCurrentWidget(w->Data_TabSheet);
        w->SQL_RichEdit->setText("select * from t where id > 1");
        w->SQL_RichEdit->setCursorPosition(0, 7);
        w->SQL_RichEdit->setFocus();
        QApplication::setActiveWindow(window);
        QTRY_VERIFY(w->SQL_RichEdit->hasFocus());
        QTest::qWait(20);
        QTest::keyClick(w->SQL_RichEdit, Qt::Key_F7);
        QCOMPARE(explains, 1);
        QVERIFY(Dialogs::shownTexts().isEmpty());
        QCOMPARE(w->SQL_PageControl->currentWidget(), w->Plan_TabSheet);
        QCOMPARE(w->Plan_TreeList->topLevelItemCount(), 1);
        QTreeWidgetItem *row = w->Plan_TreeList->topLevelItem(0);
        QCOMPARE(row->text(0), "t");
        QCOMPARE(row->text(1), "range");
        QCOMPARE(row->text(3), "PRIMARY");
        QVERIFY(row->text(7).contains("Using where"));  // the server's "Extra"
        QCOMPARE(w->statusText(TFSQL::KindPanel), "EXPLAIN");
        int line = -1, index = -1;
        w->SQL_RichEdit->getCursorPosition(&line, &index);
        QCOMPARE(index, 7);
        // The first statement's grid stays, the others went.
        QCOMPARE(gridNames(w), QStringList{QStringLiteral("dbgrid_%1_1").arg(n)});
        QCOMPARE(w->statementCount, 1);

        // A failing EXPLAIN: message 7 and the text; the list keeps its rows.
        press(w, "SELECT * FROM missing_table", Qt::Key_F7);
        QCOMPARE(explains, 2);
        const QString shown = Dialogs::shownTexts().join('\n');
        QVERIFY(shown.startsWith(window->message(7)));
        QVERIFY(shown.contains("missing_table"));
        QCOMPARE(w->Plan_TreeList->topLevelItemCount(), 1);
    }
};

QTEST_MAIN(TestRunEdit)
#include "tst_runedit.moc"
