// The object browser's table and database commands against the test server: after the
// database drop-down moved elsewhere they still act on the table chosen (drop, rename, copy
// with its key and rows, engine), MERGE and unknown engines, the table status read by column
// name, the diagnosis rows of OPTIMIZE, creating and dropping a database whose name holds a
// backquote, and the system database refused.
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
const QString kDbQuoted = QStringLiteral("halvora_t_new`db");

} // namespace

class TestTableCommands : public test::UiTestCase {
    Q_OBJECT

    Session admin;

    QString scalar(const QString &sql)
    {
        const auto rs = admin.open(sql);
        return rs && rs->rowCount() > 0 ? rs->text(0, 0) : QString();
    }
    QStringList tablesOf(const QString &db)
    {
        QStringList out;
        if (const auto rs = admin.open(QStringLiteral("SHOW TABLES FROM %1").arg(Session::quoteIdentifier(db))))
            for (int r = 0; r < rs->rowCount(); ++r)
                out << rs->text(r, 0);
        return out;
    }
    void run(const QString &sql)
    {
        SqlError err;
        QVERIFY2(admin.exec(sql, &err).has_value(), qPrintable(sql + QStringLiteral(": ") + err.text));
    }

    // Chooses Orders of database A on the All Object tab, as the pop-up menu records it, and
    // then moves the drop-down (the session's current database) to B.
    void chooseOrdersOfAThenMoveToB()
    {
        window->Object_PageControl->setCurrentIndex(1);
        QTreeWidgetItem *root = window->AllObject_Tree->topLevelItem(0);
        QTreeWidgetItem *a = test::childNamed(root, kDbA);
        QVERIFY(a);
        a->setExpanded(true);
        QTreeWidgetItem *orders = test::childNamed(a, QStringLiteral("Orders"));
        QVERIFY(orders);
        window->AllObject_Tree->setCurrentItem(orders);
        Q_EMIT window->Treeview_Popupmenu->aboutToShow();
        QCOMPARE(window->SelectedTableRef, (TableRef{kDbA, QStringLiteral("Orders")}));
        window->DatabaseComboBox->setCurrentIndex(window->DatabaseComboBox->findText(kDbB));
        window->DatabaseComboBoxChange();
        QCOMPARE(window->sessionTabHint(), kDbB);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram());
        QVERIFY(admin.connect(test::connectParams(server)));
    }

    void init()
    {
        test::dropDatabases(server, {kDbQuoted});
        QVERIFY(test::freshDatabases(server, {kDbA, kDbB}));
        for (const QString &db : {kDbA, kDbB})
            run(QStringLiteral("CREATE TABLE %1.Orders (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), "
                               "twice INT AS (id * 2) VIRTUAL, KEY (name)) ENGINE=InnoDB").arg(Session::quoteIdentifier(db)));
        run(QStringLiteral("INSERT INTO `halvora_t_cmdA`.Orders (name) VALUES ('a1'), ('a2'), ('a3')"));
        run(QStringLiteral("INSERT INTO `halvora_t_cmdB`.Orders (name) VALUES ('b1')"));
        run(QStringLiteral("CREATE VIEW `halvora_t_cmdA`.v_orders AS SELECT id, name FROM `halvora_t_cmdA`.Orders"));
        // autocommit off, as the program's sessions run by default.
        QVERIFY(startWindow(kDbA, false, {1100, 800}));
    }

    void cleanup() { stopWindow(); }

    void cleanupTestCase() { test::dropDatabases(server, {kDbA, kDbB, kDbQuoted}); }

    void dropHitsTheChosenTable()
    {
        chooseOrdersOfAThenMoveToB();
        Dialogs::clearShown();
        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        QVERIFY(harness.clickMenuItem("TableSub_Btn", "Drop_Btn"));
        QCOMPARE(Dialogs::shownTexts().value(0), window->message(112).arg(kDbA + QStringLiteral(".Orders")));
        QVERIFY(!tablesOf(kDbA).contains("Orders"));
        QVERIFY(tablesOf(kDbB).contains("Orders"));
        // The All Object tree reopened the table's database.
        QTreeWidgetItem *a = test::childNamed(window->AllObject_Tree->topLevelItem(0), kDbA);
        QVERIFY(a && a->isExpanded());
        QCOMPARE(a->childCount(), 1);  // the view is left
    }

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
        Dialogs::queueInputs({answer});
        QVERIFY(harness.clickMenuItem("TableSub_Btn", "RenameTable_Btn"));
        QCOMPARE(tablesOf(kDbA).contains("orders"), renamed);
        QCOMPARE(tablesOf(kDbA).contains("Orders"), !renamed);
        QVERIFY(tablesOf(kDbB).contains("Orders"));
        QVERIFY(!tablesOf(kDbB).contains("orders"));
    }

    void copyKeepsTheKeyAndRows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("withData");
        QTest::addColumn<QString>("rows");
        QTest::newRow("structure") << "Orders" << false << "0";
        QTest::newRow("structure and data") << "Orders" << true << "3";
        QTest::newRow("view with rows") << "v_orders" << true << "3";
    }

    void copyKeepsTheKeyAndRows()
    {
        QFETCH(QString, table);
        QFETCH(bool, withData);
        QFETCH(QString, rows);
        chooseOrdersOfAThenMoveToB();
        QTreeWidgetItem *node = test::childNamed(test::childNamed(window->AllObject_Tree->topLevelItem(0), kDbA), table);
        QVERIFY(node);
        window->AllObject_Tree->setCurrentItem(node);
        Q_EMIT window->Treeview_Popupmenu->aboutToShow();
        window->DatabaseComboBox->setCurrentIndex(window->DatabaseComboBox->findText(kDbB));
        window->DatabaseComboBoxChange();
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
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(copy)), rows);
        QVERIFY(!tablesOf(kDbB).contains("Copy_" + table));
        const QString create = admin.open(QStringLiteral("SHOW CREATE TABLE %1").arg(copy))->text(0, 1);
        if (table == QLatin1String("Orders")) {
            QVERIFY2(create.contains("PRIMARY KEY (`id`)"), qPrintable(create));
            QVERIFY(create.contains("AUTO_INCREMENT"));
            QVERIFY(create.contains("KEY `name`"));
            QVERIFY(create.contains("GENERATED ALWAYS AS"));
        }
        if (withData)
            QCOMPARE(scalar(QStringLiteral("SELECT GROUP_CONCAT(name ORDER BY id) FROM %1").arg(copy)),
                     QStringLiteral("a1,a2,a3"));
    }

    void copyRefusesAnEmptyName()
    {
        chooseOrdersOfAThenMoveToB();
        Dialogs::clearShown();
        bool stayed = false, focused = false;
        test::inModal<TFCopyTable>([&](TFCopyTable *d) {
            d->Rename_Edit->setFocus();
            d->Rename_Edit->selectAll();
            QTest::keyClick(d->Rename_Edit, Qt::Key_Delete);
            QTest::mouseClick(d->ok_btn, Qt::LeftButton);
            stayed = d->isVisible();
            focused = d->focusWidget() == d->Rename_Edit;
        });
        QVERIFY(harness.clickMenuItem("TableSub_Btn", "saveasTable_Btn"));
        QVERIFY(stayed);
        QVERIFY(focused);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(153)});
        QCOMPARE(tablesOf(kDbA).size(), 2);
    }

    void engineOfTheChosenTable()
    {
        chooseOrdersOfAThenMoveToB();
        Dialogs::clearShown();
        QVERIFY(harness.clickMenuItem("changtypesub_btn", "myisam_btn"));
        QCOMPARE(scalar("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA='halvora_t_cmdA' AND TABLE_NAME='Orders'"),
                 QStringLiteral("MyISAM"));
        QCOMPARE(scalar("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA='halvora_t_cmdB' AND TABLE_NAME='Orders'"),
                 QStringLiteral("InnoDB"));
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(135).arg("Orders", "MyISAM")});
    }

    void mergeAsksFirst()
    {
        chooseOrdersOfAThenMoveToB();
        Dialogs::clearShown();
        // No answer queued: the question's No.
        QVERIFY(harness.clickMenuItem("changtypesub_btn", "merge_btn"));
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(136).arg(kDbA + ".Orders")});
        QCOMPARE(scalar("SELECT COUNT(*) FROM `halvora_t_cmdA`.Orders"), QStringLiteral("3"));
        QCOMPARE(scalar("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA='halvora_t_cmdA' AND TABLE_NAME='Orders'"),
                 QStringLiteral("InnoDB"));
    }

    void unknownEngineIsAnError_data()
    {
        QTest::addColumn<QString>("sqlMode");
        QTest::newRow("server default") << QString();
        QTest::newRow("no engine substitution off") << QStringLiteral("SET SESSION sql_mode=''");
    }

    void unknownEngineIsAnError()
    {
        QFETCH(QString, sqlMode);
        if (!sqlMode.isEmpty())
            QVERIFY(DM->OraSession(1)->session()->exec(sqlMode).has_value());
        chooseOrdersOfAThenMoveToB();
        Dialogs::clearShown();
        QVERIFY(harness.clickMenuItem("changtypesub_btn", "bdb_btn"));
        const QStringList shown = Dialogs::shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains("BDB") && shown.first().contains(window->message(7)), qPrintable(shown.first()));
        QVERIFY(!shown.first().contains(window->message(135).arg("Orders", "BDB")));
        QCOMPARE(scalar("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA='halvora_t_cmdA' AND TABLE_NAME='Orders'"),
                 QStringLiteral("InnoDB"));
    }

    void statusByColumnName()
    {
        window->Object_PageControl->setCurrentIndex(0);
        QStringList ordersRow, captions;
        test::inModal<TFTableStatus>([&](TFTableStatus *d) {
            QTableWidget *list = d->TableState_TreeList;
            // Row numbers at the left edge, as wide as the highest needs.
            auto *numbers = dynamic_cast<RecordHeader *>(list->verticalHeader());
            QVERIFY(numbers && numbers->isVisible() && list->rowCount() > 0);
            QTRY_COMPARE(numbers->width(),
                         numbers->fontMetrics().horizontalAdvance(QString::number(list->rowCount())) + RecordHeader::kExtra);
            for (int i = 0; i < list->rowCount(); ++i)
                if (list->item(i, 0)->text() == QLatin1String("Orders"))
                    for (int c = 0; c < list->columnCount(); ++c)
                        ordersRow << list->item(i, c)->text();
            QTest::mouseClick(d->Clipboard_Btn, Qt::LeftButton);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QVERIFY(harness.clickMenuItem("Database_PopupMenu", "TableState_Btn"));
        QCOMPARE(ordersRow.size(), 15);
        QCOMPARE(ordersRow.at(1), QStringLiteral("InnoDB"));
        QCOMPARE(ordersRow.at(2), QStringLiteral("Dynamic"));
        QCOMPARE(ordersRow.at(3), scalar("SELECT TABLE_ROWS FROM information_schema.TABLES WHERE "
                                         "TABLE_SCHEMA='halvora_t_cmdA' AND TABLE_NAME='Orders'"));
        QCOMPARE(ordersRow.at(9), QStringLiteral("4"));  // Auto_increment
        const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
        QCOMPARE(lines.first(), QStringLiteral("Name\tType\tRow_format\tRows\tAvg_row_length\tData_length\tMax_data_length\t"
                                               "Index_length\tData_free\tAuto_increment\tCreate_time\tUpdate_time\tCheck_time\t"
                                               "Create_options\tComment"));
        QVERIFY(lines.at(1).startsWith("Orders\tInnoDB\tDynamic\t"));
    }

    void optimizeShowsTheServersRows()
    {
        chooseOrdersOfAThenMoveToB();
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
        Dialogs::queueInputs({kDbQuoted});
        QVERIFY(harness.clickMenuItem("Database_PopupMenu", "CreataDatabase_Btn"));
        QVERIFY(scalar("SHOW DATABASES LIKE 'halvora\\_t\\_new`db'") == kDbQuoted);
        QCOMPARE(window->sessionTabHint(), kDbQuoted);
        QCOMPARE(window->DatabaseComboBox->currentText(), kDbQuoted);
        QCOMPARE(scalar("SELECT 1"), QStringLiteral("1"));
        QCOMPARE(DM->OraSession(1)->session()->open("SELECT DATABASE()")->text(0, 0), kDbQuoted);

        // The new database is the object tree's database node now.
        window->Object_PageControl->setCurrentIndex(0);
        QTreeWidgetItem *root = window->Object_Tree->topLevelItem(0);
        QVERIFY(root && root->childCount() == 1);
        QCOMPARE(root->child(0)->text(0), kDbQuoted);
        window->Object_Tree->setCurrentItem(root->child(0));
        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        QVERIFY(harness.clickMenuItem("Database_PopupMenu", "DropDatabase_Btn"));
        // The question is asked; what follows may be a box about the database chosen next, which
        // tests running beside this one can drop in the meantime.
        QVERIFY(Dialogs::shownTexts().contains(window->message(154).arg(kDbQuoted) + "\n\n" +
                                               window->message(29) + kDbQuoted));
        QVERIFY(scalar("SHOW DATABASES LIKE 'halvora\\_t\\_new`db'").isEmpty());
        QVERIFY(window->DatabaseComboBox->findText(kDbQuoted) < 0);
    }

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
        QTRY_VERIFY(window->action("DropDatabase_Btn")->isEnabled());
        window->action("DropDatabase_Btn")->trigger();
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(28) + name});
        QCOMPARE(scalar("SHOW DATABASES LIKE 'mysql'"), QStringLiteral("mysql"));
    }
};

QTEST_MAIN(TestTableCommands)
#include "tst_tablecommands.moc"
