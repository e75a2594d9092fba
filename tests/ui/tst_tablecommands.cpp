// The object browser's table and database commands against the test server: after the
// database drop-down moved elsewhere they still act on the table chosen (drop, rename, copy
// with its key and rows, engine), on Orders and on the trap fixture's hostile names, MERGE and
// unknown engines, the table status read by column name, the diagnosis rows of OPTIMIZE,
// creating and dropping a database whose name holds a backquote, and the system database
// refused. The evidence is the server's: the statements the program's session sent (general
// log), and SHOW CREATE TABLE and CHECKSUM TABLE of every table of the databases involved.
//
// Two databases hold a table of the same name, Orders, with different rows.

#include "app/UDM.h"
#include "app/Umain.h"
#include "browser/BrowserTree.h"
#include "browser/UCopyTable.h"
#include "browser/UDiagnosis.h"
#include "browser/UTableStatus.h"
#include "platform/Dialogs.h"
#include "platform/RecordHeader.h"
#include "sql/HalvDBGrid.h"
#include "support/GeneralLog.h"
#include "support/TrapFixture.h"
#include "support/UiTestCase.h"
#include "support/WindowSteps.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTableWidget>
#include <QTreeWidget>

using namespace halvora;

namespace {

const QString kDbA = QStringLiteral("halvora_t_cmdA");
const QString kDbB = QStringLiteral("halvora_t_cmdB");
// The backquote has to be doubled inside a quoted identifier, so the statements expected for this
// database read `halvora_t_new``db`.
const QString kDbQuoted = QStringLiteral("halvora_t_new`db");
const QString kTrap = QStringLiteral("halvora_t_cmdtrap");

} // namespace

// Runs the commands through the program's own window and judges them over a second connection,
// admin. The trap fixture is built once for the class and restored after each test, while
// databases A and B and the window are made anew for each. A typical test chooses a table, moves
// the drop-down to B, starts a stretch of the general log, clicks the menu item, and then compares
// the statements sent and the state of the tables with what it worked out beforehand.
class TestTableCommands : public test::UiTestCase {
    Q_OBJECT

    Session admin;
    // Taken once in initTestCase and handed to restoreTrapDatabase in cleanup, so damage done by
    // one test does not carry over to the next.
    QMap<QString, QString> m_pristine;  // the trap fixture as built

    // Every table the commands could reach: its SHOW CREATE and CHECKSUM.
    QMap<QString, QString> state() const
    {
        // kDbQuoted is left out, so the test that creates and drops it can expect the same map
        // before and after.
        return test::databaseState(server, QStringList{kDbA, kDbB} + test::trapDatabases(kTrap));
    }
    // What the program's session sends from now on.
    test::LogStretch logFromNow() const { return test::LogStretch(server, slot->session()->connectionId()); }
    // The state of a table renamed (or copied with its rows) to `to`: its SHOW CREATE names it so.
    static QString renamedState(const QString &state, const QString &from, const QString &to)
    {
        // The replacement is tied to the words CREATE TABLE, so a column or key that happens to
        // bear the table's name keeps it. For Orders renamed to Orders`2, "CREATE TABLE `Orders`"
        // becomes "CREATE TABLE `Orders``2`". The rest of the text, checksum included, stays, so
        // an expectation built this way also demands unchanged rows.
        QString out = state;
        const QString head = QStringLiteral("CREATE TABLE ");
        return out.replace(head + Session::quoteIdentifier(from), head + Session::quoteIdentifier(to));
    }
    // The quoted columns an INSERT may name, in table order. Generated columns are filtered out
    // because the server computes them and takes no values for them: Orders gives `id`,`name`
    // without twice.
    QString columnList(const QString &db, const QString &table)
    {
        QStringList names;
        if (const auto rs = admin.open(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 "
                                                      "AND TABLE_NAME = %2 AND IS_GENERATED = 'NEVER' ORDER BY ORDINAL_POSITION")
                                           .arg(admin.quoteString(db), admin.quoteString(table))))
            for (int r = 0; r < rs->rowCount(); ++r)
                names << Session::quoteIdentifier(rs->text(r, 0));
        return names.join(QLatin1Char(','));
    }

    QStringList tablesOf(const QString &db)
    {
        // SHOW TABLES lists views too, so A as set up by init gives two names, Orders and
        // v_orders.
        QStringList out;
        if (const auto rs = admin.open(QStringLiteral("SHOW TABLES FROM %1").arg(Session::quoteIdentifier(db))))
            for (int r = 0; r < rs->rowCount(); ++r)
                out << rs->text(r, 0);
        return out;
    }
    void run(const QString &sql)
    {
        // A failed check returns from this helper only. The caller goes on to its next line, with
        // the failure already recorded against the test.
        SqlError err;
        QVERIFY2(admin.exec(sql, &err).has_value(), qPrintable(sql + QStringLiteral(": ") + err.text));
    }

    // Points at `table` of `database` on the All Object tab with the right button (the table
    // menu records it), then moves the drop-down (the session's current database) to B.
    void chooseThenMoveToB(const QString &database, const QString &table)
    {
        // The 1 is the page index of the All Object tab. SelectedTableRef is compared right after,
        // so a test does not go on to blame a command for a table that was never chosen.
        QVERIFY(test::openTableMenu(window, 1, database, table));
        QCOMPARE(window->SelectedTableRef, (TableRef{database, table}));
        // The change handler is called by hand after the index is set, and the last check confirms
        // that the session followed. With B current, a command that used the current database
        // instead of the chosen table would hit the other Orders and show up.
        window->DatabaseComboBox->setCurrentIndex(window->DatabaseComboBox->findText(kDbB));
        window->DatabaseComboBoxChange();
        QCOMPARE(window->sessionTabHint(), kDbB);
    }
    void chooseOrdersOfAThenMoveToB() { chooseThenMoveToB(kDbA, QStringLiteral("Orders")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram());
        QVERIFY(test::connectSession(admin, test::connectParams(server)));
        QVERIFY(test::buildTrapDatabase(server, kTrap));
        // The snapshot has to come after the fixture is built and before any command runs. If it
        // is empty the run ends here, since a failed initTestCase keeps the tests from starting.
        m_pristine = test::databaseState(server, test::trapDatabases(kTrap));
        QVERIFY(!m_pristine.isEmpty());
        QVERIFY(test::enableGeneralLog(server));
    }

    void init()
    {
        // Only dropped, not created: a run broken off between creating and dropping it would leave
        // it behind, and the CREATE DATABASE under test would then fail.
        test::dropDatabases(server, {kDbQuoted});
        QVERIFY(test::freshDatabases(server, {kDbA, kDbB}));
        // The auto-increment key, the secondary key and the generated column are there for the
        // copy tests, which look for each of them in the copy's SHOW CREATE.
        for (const QString &db : {kDbA, kDbB})
            run(QStringLiteral("CREATE TABLE %1.Orders (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), "
                               "twice INT AS (id * 2) VIRTUAL, KEY (name)) ENGINE=InnoDB").arg(Session::quoteIdentifier(db)));
        // Three rows here against one in B tell the two tables apart by count and by content. They
        // take ids 1 to 3, so the next auto-increment value is 4, which the table status test
        // expects.
        run(QStringLiteral("INSERT INTO `halvora_t_cmdA`.Orders (name) VALUES ('a1'), ('a2'), ('a3')"));
        run(QStringLiteral("INSERT INTO `halvora_t_cmdB`.Orders (name) VALUES ('b1')"));
        // A second kind of source for the copy command, with the same three rows but no keys of
        // its own.
        run(QStringLiteral("CREATE VIEW `halvora_t_cmdA`.v_orders AS SELECT id, name FROM `halvora_t_cmdA`.Orders"));
        // autocommit off, as the program's sessions run by default.
        QVERIFY(startWindow(kDbA, false, {1100, 800}));
    }

    void cleanup()
    {
        // The window goes before the trap fixture is restored. With autocommit off, a session that
        // has read a table can keep a metadata lock on it, and the restoring statements would have
        // to wait for that.
        stopWindow();
        QVERIFY(test::restoreTrapDatabase(server, kTrap, m_pristine));
    }

    void cleanupTestCase()
    {
        test::dropDatabases(server, {kDbA, kDbB, kDbQuoted});
        test::dropTrapDatabase(server, kTrap);
    }

    // Drop, rename, copy with its rows and a change of engine, each on the table chosen while
    // the drop-down shows another database: Orders of A (B holds an Orders too) and every
    // hostile name of the trap fixture. The session sends the statements for that table and
    // nothing else; the table changes as asked; every other table, those of the victim
    // database too, keeps its SHOW CREATE and CHECKSUM.
    void commandOnTheChosenTable_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("table");
        // Besides the fixture's hostile names come a table named as the victim is and one named
        // like its own database, cases where a mix-up of table and database name would reach
        // something else.
        const QStringList names = test::trapNames() << test::victimName(test::trapVictimDb(kTrap)) << kTrap;
        // A change of engine names its table as Drop does: a quote and the victim name are
        // enough for it.
        const QStringList someNames{QStringLiteral("back`quote"), test::victimName(test::trapVictimDb(kTrap))};
        // Each command gets a row for Orders of A and then its rows in the trap database. For the
        // engine command qstrcmp gives 0, which picks the short list; the other three run through
        // all names.
        for (const char *command : {"drop", "rename", "copy", "engine"}) {
            QTest::addRow("%s Orders", command) << QString::fromLatin1(command) << kDbA << QStringLiteral("Orders");
            // A line break in a name is written as \n in the row's tag only, to keep the tag on
            // one line; the column still gets the real name.
            for (const QString &name : qstrcmp(command, "engine") == 0 ? someNames : names)
                QTest::addRow("%s %s", command, qPrintable(QString(name).replace(QLatin1Char('\n'), QLatin1String("\\n"))))
                    << QString::fromLatin1(command) << kTrap << name;
        }
    }

    void commandOnTheChosenTable()
    {
        QFETCH(QString, command);
        QFETCH(QString, database);
        QFETCH(QString, table);
        // The key serves twice: it finds the table in the state map, and it is the quoted database
        // and table name that the expected statements contain.
        const QString target = test::stateKey(database, table);
        // The state before the command, edited below into the state wanted after it. The check
        // that the target is in it matters because remove and take on a missing key would pass
        // silently.
        QMap<QString, QString> expected = state();
        QVERIFY(expected.contains(target));
        // Read before the command, and required to be non-empty, so that the comparison at the end
        // cannot succeed on two empty lists.
        const QStringList rows = test::tableRows(server, database, table);
        QVERIFY(!rows.isEmpty());
        chooseThenMoveToB(database, table);
        Dialogs::clearShown();
        // Started only after the table is chosen and the drop-down moved, so the USE for B and the
        // queries that fill the tree and menu do not count as the command's own.
        const test::LogStretch log = logFromNow();
        QVERIFY(log.valid());
        QStringList sent;
        QString written;  // the table that holds the rows afterwards
        if (command == QLatin1String("drop")) {
            // The answer is queued before the click, because the click does not return until the
            // question has been dealt with. The text shown names the table unquoted, while the
            // statement must quote it.
            Dialogs::queueAnswers({Dialogs::Answer::Yes});
            QVERIFY(harness.clickMenuItem("TableSub_Btn", "Drop_Btn"));
            QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(112).arg(database + QLatin1Char('.') + table)});
            sent = QStringList{QStringLiteral("DROP TABLE ") + target};
            expected.remove(target);
            // The All Object tree reopened the table's database, without the table.
            QTreeWidgetItem *node = test::childNamed(window->AllObject_Tree->topLevelItem(0), database);
            QVERIFY(node && node->isExpanded());
            QVERIFY(!test::childNamed(node, table));
        } else if (command == QLatin1String("rename")) {
            // The new name gets a backquote of its own, so even plain Orders tests quoting on the
            // right-hand side: Orders`2 has to be sent as `Orders``2`.
            written = table + QStringLiteral("`2");
            Dialogs::queueInputs({written});
            QVERIFY(harness.clickMenuItem("TableSub_Btn", "RenameTable_Btn"));
            const QString to = test::stateKey(database, written);
            sent = QStringList{QStringLiteral("ALTER TABLE ") + target + QStringLiteral(" RENAME ") + to};
            // take removes the old key and returns its state in one step, so the map wants the old
            // name gone and the new one holding the same definition and checksum.
            expected.insert(to, renamedState(expected.take(target), table, written));
        } else if (command == QLatin1String("copy")) {
            written = QStringLiteral("Copy_") + table;
            // Set up before the menu click, which blocks while the dialog is open. The click on
            // the radio button is aimed near its left edge: such a button reacts only on its
            // indicator and label, and the centre of a wide one can lie beyond both.
            test::inModal<TFCopyTable>([](TFCopyTable *d) {
                QTest::mouseClick(d->WithData_Radio, Qt::LeftButton, {}, QPoint(8, d->WithData_Radio->height() / 2));
                QTest::mouseClick(d->ok_btn, Qt::LeftButton);
            });
            QVERIFY(harness.clickMenuItem("TableSub_Btn", "saveasTable_Btn"));
            const QString copy = test::stateKey(database, written), columns = columnList(database, table);
            // LIKE brings the keys and the generated column along, which is why the INSERT must
            // list the columns and leave that one out. With autocommit off the COMMIT is needed
            // too: without it other connections, admin among them, would not see the copied InnoDB
            // rows.
            sent = QStringList{QStringLiteral("CREATE TABLE ") + copy + QStringLiteral(" LIKE ") + target,
                               QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(copy, columns, target),
                               QStringLiteral("COMMIT")};
            // value, not take: the source stays in the map and must come through unchanged beside
            // its copy.
            expected.insert(copy, renamedState(expected.value(target), table, written));
        } else {
            written = table;
            QVERIFY(harness.clickMenuItem("changtypesub_btn", "myisam_btn"));
            // No answer is queued here, and the one text shown is the report of the change, so
            // this engine is set without a question first.
            QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(135).arg(table, QStringLiteral("MyISAM"))});
            sent = QStringList{QStringLiteral("ALTER TABLE ") + target + QStringLiteral(" ENGINE=MyISAM")};
            const QString create = test::showCreate(server, database, table);
            QVERIFY2(create.contains(QLatin1String(") ENGINE=MyISAM")), qPrintable(create));
            // The table's SHOW CREATE now names another engine, so it cannot match its old state.
            // It leaves both maps, and the engine check above and the row comparison below cover
            // it instead.
            expected.remove(target);
        }
        // The engine change sends no USE, so the drop-down stays on B for it. The other three end
        // with the chosen table's database current.
        if (command != QLatin1String("engine")) {
            // The All Object tree reopens the table's database, which becomes the current one:
            // the drop-down and the session say so alike.
            sent << QStringLiteral("USE ") + Session::quoteIdentifier(database);
            QCOMPARE(window->DatabaseComboBox->currentText(), database);
            QCOMPARE(window->sessionTabHint(), database);
        }
        // The whole list is compared in order, so an extra statement fails the test as surely as a
        // missing or misdirected one.
        QCOMPARE(log.writes(), sent);
        QMap<QString, QString> after = state();
        if (command == QLatin1String("engine"))
            after.remove(target);
        // The names are compared first, which catches a table too many or too few; the loop then
        // compares each definition and checksum and names the table that differs.
        QCOMPARE(after.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        // written stays empty after a drop, where no table is left to hold the rows.
        if (!written.isEmpty())
            QCOMPARE(test::tableRows(server, database, written), rows);
        QVERIFY(test::databaseExists(server, test::trapVictimDb(kTrap)));
    }

    // A name that differs only in letter case is a real rename, while the same name or an empty
    // one must send nothing.
    void renameInLetterCase_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("renamed");
        QTest::newRow("other letter case") << "orders" << true;
        QTest::newRow("unchanged") << "Orders" << false;
        QTest::newRow("empty") << "" << false;
    }

    void renameInLetterCase()
    {
        QFETCH(QString, answer);
        QFETCH(bool, renamed);
        chooseOrdersOfAThenMoveToB();
        const test::LogStretch log = logFromNow();
        Dialogs::queueInputs({answer});
        QVERIFY(harness.clickMenuItem("TableSub_Btn", "RenameTable_Btn"));
        QCOMPARE(log.writes(), renamed ? QStringList({"ALTER TABLE `halvora_t_cmdA`.`Orders` RENAME `halvora_t_cmdA`.`orders`",
                                                      "USE `halvora_t_cmdA`"})
                                       : QStringList());
        // These lookups are case-sensitive and need a server that keeps the letter case of table
        // names. Exactly one of the two spellings may exist in A, and B's Orders must keep its
        // own.
        QCOMPARE(tablesOf(kDbA).contains("orders"), renamed);
        QCOMPARE(tablesOf(kDbA).contains("Orders"), !renamed);
        QVERIFY(tablesOf(kDbB).contains("Orders"));
        QVERIFY(!tablesOf(kDbB).contains("orders"));
    }

    // The row count is a string because it is compared with the text of a query's first value.
    void copyKeepsTheKeyAndRows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("withData");
        QTest::addColumn<QString>("rows");
        QTest::newRow("structure") << "Orders" << false << "0";
        QTest::newRow("view with rows") << "v_orders" << true << "3";
    }

    void copyKeepsTheKeyAndRows()
    {
        QFETCH(QString, table);
        QFETCH(bool, withData);
        QFETCH(QString, rows);
        chooseOrdersOfAThenMoveToB();
        // The first choice was Orders; here the current item is set to the table of this row, and
        // the menu's aboutToShow is emitted by hand so that the menu records it without being
        // opened. For v_orders this is what replaces Orders as the chosen table. The drop-down is
        // then put on B again.
        QTreeWidgetItem *node = test::childNamed(test::childNamed(window->AllObject_Tree->topLevelItem(0), kDbA), table);
        QVERIFY(node);
        window->AllObject_Tree->setCurrentItem(node);
        Q_EMIT window->Treeview_Popupmenu->aboutToShow();
        window->DatabaseComboBox->setCurrentIndex(window->DatabaseComboBox->findText(kDbB));
        window->DatabaseComboBoxChange();
        // Noted inside the dialog and checked after it: a failing QVERIFY in the lambda would
        // return before the click on OK. Starting at false also makes the test fail if the dialog
        // never appears.
        bool defaultName = false;
        test::inModal<TFCopyTable>([&](TFCopyTable *d) {
            defaultName = d->Rename_Edit->text() == QStringLiteral("Copy_") + table;
            if (withData)
                QTest::mouseClick(d->WithData_Radio, Qt::LeftButton, {}, QPoint(8, d->WithData_Radio->height() / 2));
            QTest::mouseClick(d->ok_btn, Qt::LeftButton);
        });
        QVERIFY(harness.clickMenuItem("TableSub_Btn", "saveasTable_Btn"));
        QVERIFY(defaultName);
        const QString copy = QStringLiteral("`halvora_t_cmdA`.`Copy_%1`").arg(table);
        // Without the radio button clicked the dialog copies the structure alone, hence 0 rows for
        // the first case.
        QCOMPARE(test::firstValue(admin, QStringLiteral("SELECT COUNT(*) FROM %1").arg(copy)), rows);
        QVERIFY(!tablesOf(kDbB).contains("Copy_" + table));
        const QString create = admin.open(QStringLiteral("SHOW CREATE TABLE %1").arg(copy))->text(0, 1);
        // Only the table has keys to keep. A copy made from the view is judged by its rows alone.
        if (table == QLatin1String("Orders")) {
            QVERIFY2(create.contains("PRIMARY KEY (`id`)"), qPrintable(create));
            QVERIFY(create.contains("AUTO_INCREMENT"));
            QVERIFY(create.contains("KEY `name`"));
            QVERIFY(create.contains("GENERATED ALWAYS AS"));
        }
        // The order by id is given in the aggregate itself, so the joined text is the same on each
        // run.
        if (withData)
            QCOMPARE(test::firstValue(admin, QStringLiteral("SELECT GROUP_CONCAT(name ORDER BY id) FROM %1").arg(copy)),
                     QStringLiteral("a1,a2,a3"));
    }

    void copyRefusesAnEmptyName()
    {
        chooseOrdersOfAThenMoveToB();
        Dialogs::clearShown();
        const test::LogStretch log = logFromNow();
        bool stayed = false, focused = false;
        test::inModal<TFCopyTable>([&](TFCopyTable *d) {
            d->Rename_Edit->setFocus();
            d->Rename_Edit->selectAll();
            // Selecting all and deleting clears the proposed Copy_ name the way a user would.
            QTest::keyClick(d->Rename_Edit, Qt::Key_Delete);
            QTest::mouseClick(d->ok_btn, Qt::LeftButton);
            // Read straight after the click on OK, while the dialog should still be up. A click
            // can move the focus to the button, so finding it in the edit shows that the refusal
            // put it back there.
            stayed = d->isVisible();
            focused = d->focusWidget() == d->Rename_Edit;
        });
        QVERIFY(harness.clickMenuItem("TableSub_Btn", "saveasTable_Btn"));
        QVERIFY(stayed);
        QVERIFY(focused);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(153)});
        // Still just Orders and the view v_orders, so no copy was made under some other name.
        QCOMPARE(tablesOf(kDbA).size(), 2);
        QCOMPARE(log.writes(), QStringList());
    }

    void mergeAsksFirst()
    {
        chooseOrdersOfAThenMoveToB();
        Dialogs::clearShown();
        const QMap<QString, QString> before = state();
        const test::LogStretch log = logFromNow();
        // No answer queued: the question's No.
        QVERIFY(harness.clickMenuItem("changtypesub_btn", "merge_btn"));
        QCOMPARE(log.writes(), QStringList());
        QVERIFY(state() == before);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(136).arg(kDbA + ".Orders")});
        // A MERGE table stores no rows of its own, so the three rows and the InnoDB engine are
        // asked for directly besides the state comparison.
        QCOMPARE(test::firstValue(admin, "SELECT COUNT(*) FROM `halvora_t_cmdA`.Orders"), QStringLiteral("3"));
        QCOMPARE(test::firstValue(admin, "SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA='halvora_t_cmdA' AND TABLE_NAME='Orders'"),
                 QStringLiteral("InnoDB"));
    }

    void unknownEngineIsAnError_data()
    {
        QTest::addColumn<QString>("sqlMode");
        QTest::newRow("server default") << QString();
        // An empty mode clears NO_ENGINE_SUBSTITUTION. The server then accepts an ALTER to an
        // unknown engine with a warning and keeps the old engine, so the program cannot rely on
        // the statement failing.
        QTest::newRow("no engine substitution off") << QStringLiteral("SET SESSION sql_mode=''");
    }

    void unknownEngineIsAnError()
    {
        QFETCH(QString, sqlMode);
        // Set on the program's own session, since the mode belongs to one connection and setting
        // it through admin would change nothing. It runs before the log stretch starts and so
        // stays out of the statements compared.
        if (!sqlMode.isEmpty())
            QVERIFY(DM->OraSession(1)->session()->exec(sqlMode).has_value());
        chooseOrdersOfAThenMoveToB();
        Dialogs::clearShown();
        const QMap<QString, QString> before = state();
        const test::LogStretch log = logFromNow();
        QVERIFY(harness.clickMenuItem("changtypesub_btn", "bdb_btn"));
        QCOMPARE(log.writes(), QStringList{"ALTER TABLE `halvora_t_cmdA`.`Orders` ENGINE=BDB"});
        QVERIFY(state() == before);
        const QStringList shown = Dialogs::shownTexts();
        QCOMPARE(shown.size(), 1);
        // The single box must name the engine and carry the failure text, and must not hold the
        // text that reports a successful change, in either mode.
        QVERIFY2(shown.first().contains("BDB") && shown.first().contains(window->message(7)), qPrintable(shown.first()));
        QVERIFY(!shown.first().contains(window->message(135).arg("Orders", "BDB")));
        QCOMPARE(test::firstValue(admin, "SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA='halvora_t_cmdA' AND TABLE_NAME='Orders'"),
                 QStringLiteral("InnoDB"));
    }

    void statusByColumnName()
    {
        // Page 0 is the object tree. The drop-down is not moved in this test, so the status list
        // is that of A.
        window->Object_PageControl->setCurrentIndex(0);
        QStringList ordersRow, captions;
        test::inModal<TFTableStatus>([&](TFTableStatus *d) {
            QTableWidget *list = d->TableState_TreeList;
            // Row numbers at the left edge, as wide as the highest needs.
            auto *numbers = dynamic_cast<RecordHeader *>(list->verticalHeader());
            QVERIFY(numbers && numbers->isVisible() && list->rowCount() > 0);
            // Waits for the width, which may settle only after further events. With fewer than ten
            // rows it is the width of one digit plus kExtra.
            QTRY_COMPARE(numbers->width(),
                         numbers->fontMetrics().horizontalAdvance(QString::number(list->rowCount())) + RecordHeader::kExtra);
            // The row is looked up by name. If Orders is not listed, ordersRow stays empty and the
            // size check after the dialog stops the test before any field is read.
            for (int i = 0; i < list->rowCount(); ++i)
                if (list->item(i, 0)->text() == QLatin1String("Orders"))
                    for (int c = 0; c < list->columnCount(); ++c)
                        ordersRow << list->item(i, c)->text();
            QTest::mouseClick(d->Clipboard_Btn, Qt::LeftButton);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QVERIFY(harness.clickMenuItem("Database_PopupMenu", "TableState_Btn"));
        QCOMPARE(ordersRow.size(), 15);
        // The server's SHOW TABLE STATUS has a Version column between Engine and Row_format, which
        // this list leaves out. Reading by position would put the version number where Dynamic is
        // expected.
        QCOMPARE(ordersRow.at(1), QStringLiteral("InnoDB"));
        QCOMPARE(ordersRow.at(2), QStringLiteral("Dynamic"));
        // For InnoDB this count is an estimate, so it is compared with the server's own figure and
        // not with 3.
        QCOMPARE(ordersRow.at(3), test::firstValue(admin, "SELECT TABLE_ROWS FROM information_schema.TABLES WHERE "
                                         "TABLE_SCHEMA='halvora_t_cmdA' AND TABLE_NAME='Orders'"));
        QCOMPARE(ordersRow.at(9), QStringLiteral("4"));  // Auto_increment
        // The clipboard text is one line per table with tabs between the fields, under a line of
        // headings. Orders comes first, ahead of v_orders.
        const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
        QCOMPARE(lines.first(), QStringLiteral("Name\tType\tRow_format\tRows\tAvg_row_length\tData_length\tMax_data_length\t"
                                               "Index_length\tData_free\tAuto_increment\tCreate_time\tUpdate_time\tCheck_time\t"
                                               "Create_options\tComment"));
        QVERIFY(lines.at(1).startsWith("Orders\tInnoDB\tDynamic\t"));
    }

    void optimizeShowsTheServersRows()
    {
        chooseOrdersOfAThenMoveToB();
        // -1 cannot be a row count, so it shows that the diagnosis window never opened.
        int rows = -1;
        QString firstTable;
        test::inModal<TFDiagnosis>([&](TFDiagnosis *d) {
            QAbstractItemModel *m = d->All_DBGrid->model();
            rows = m->rowCount();
            firstTable = m->index(0, 0).data().toString();
            QTest::mouseClick(d->Close_Btn, Qt::LeftButton);
        });
        QVERIFY(harness.clickMenuItem("TableSub_Btn", "OptimizeTable_Btn"));
        // InnoDB answers with a note (recreate + analyze) and a status row.
        QCOMPARE(rows, 2);
        QCOMPARE(firstTable, kDbA + QStringLiteral(".Orders"));
    }

    void createAndDropADatabaseWithABackquote()
    {
        Dialogs::clearShown();
        const QMap<QString, QString> before = state();
        const test::LogStretch log = logFromNow();
        Dialogs::queueInputs({kDbQuoted});
        QVERIFY(harness.clickMenuItem("Database_PopupMenu", "CreataDatabase_Btn"));
        // The underscores are escaped because LIKE takes a bare one as any character; the
        // backquote needs nothing inside a string.
        QVERIFY(test::firstValue(admin, "SHOW DATABASES LIKE 'halvora\\_t\\_new`db'") == kDbQuoted);
        QCOMPARE(window->sessionTabHint(), kDbQuoted);
        QCOMPARE(window->DatabaseComboBox->currentText(), kDbQuoted);
        QCOMPARE(test::firstValue(admin, "SELECT 1"), QStringLiteral("1"));
        // Asks the server through the program's session, so the tab hint and the drop-down are
        // checked against the database that is really current.
        QCOMPARE(DM->OraSession(1)->session()->open("SELECT DATABASE()")->text(0, 0), kDbQuoted);

        // The new database is the object tree's database node now.
        window->Object_PageControl->setCurrentIndex(0);
        QTreeWidgetItem *root = window->Object_Tree->topLevelItem(0);
        // The object tree shows a single database under its root, the current one, so the node
        // selected for dropping can only be the new one.
        QVERIFY(root && root->childCount() == 1);
        QCOMPARE(root->child(0)->text(0), kDbQuoted);
        window->Object_Tree->setCurrentItem(root->child(0));
        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        QVERIFY(harness.clickMenuItem("Database_PopupMenu", "DropDatabase_Btn"));
        // The question is asked; what follows may be a box about the database chosen next, which
        // tests running beside this one can drop in the meantime.
        QVERIFY(Dialogs::shownTexts().contains(window->message(154).arg(kDbQuoted) + "\n\n" +
                                               window->message(29) + kDbQuoted));
        QVERIFY(test::firstValue(admin, "SHOW DATABASES LIKE 'halvora\\_t\\_new`db'").isEmpty());
        QVERIFY(window->DatabaseComboBox->findText(kDbQuoted) < 0);
        // Made, made current, dropped; then the session moves to the database the list shows next.
        const QStringList writes = log.writes();
        // The name appears with its backquote doubled in all three statements.
        QCOMPARE(writes.mid(0, 3), QStringList({"CREATE DATABASE `halvora_t_new``db`", "USE `halvora_t_new``db`",
                                                 "DROP DATABASE `halvora_t_new``db`"}));
        // A fourth statement is allowed but not required, and only its USE is checked, since which
        // database comes next depends on what else the server holds.
        QVERIFY2(writes.size() == 3 || (writes.size() == 4 && writes.last().startsWith("USE ")), qPrintable(writes.join('\n')));
        QVERIFY(state() == before);
    }

    // Both spellings must be refused, so the program's comparison has to ignore letter case.
    void systemDatabaseRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("mixed case") << "MySQL";
        QTest::newRow("lower case") << "mysql";
    }

    void systemDatabaseRefused()
    {
        QFETCH(QString, name);
        Dialogs::clearShown();
        window->SelectedDatabase = name;  // as the database menu records it
        // Triggering a disabled action does nothing, so the test waits until the action is
        // enabled; otherwise the refusal would never be shown.
        QTRY_VERIFY(window->action("DropDatabase_Btn")->isEnabled());
        const test::LogStretch log = logFromNow();
        window->action("DropDatabase_Btn")->trigger();
        QCOMPARE(log.writes(), QStringList());
        // The refusal is the only text shown, with the name as it was given, so no question about
        // dropping came first.
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(28) + name});
        QCOMPARE(test::firstValue(admin, "SHOW DATABASES LIKE 'mysql'"), QStringLiteral("mysql"));
    }
};

// Makes the main function with an application object and runs the private slots above. The moc
// include after it is needed because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(TestTableCommands)
#include "tst_tablecommands.moc"
