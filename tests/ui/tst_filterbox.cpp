// The filter window against the test server: choosing a table, ticking and sorting columns,
// conditions (values never change the statement), Run and Show SQL, the refusals, the table
// named with its database, and a session that is gone. A filter is a read: its evidence is the
// one statement the server received (general log) and the rows it gave, also over the trap
// fixture's tables of hostile names, which stay unchanged.

#include "app/UDM.h"
#include "app/Umain.h"
#include "browser/UDDLSQL.h"
#include "browser/UFilterBox.h"
#include "platform/Dialogs.h"
#include "sql/HalvDBGrid.h"
#include "support/TableMenuSteps.h"
#include "support/TrapFixture.h"
#include "support/UiTestCase.h"
#include "support/WriteEvidence.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

namespace {
const QString kDb = QStringLiteral("halvora_t_filter");
const QString kTraps = QStringLiteral("halvora_t_filter_traps");
}

class TestFilterBox : public test::UiTestCase {
    Q_OBJECT

    TFFilterBox *filter() const { return qobject_cast<TFFilterBox *>(window->activeChild()); }

    // The Query menu's Query Filter, as a user opens the window.
    TFFilterBox *openFilter()
    {
        if (!harness.clickMenuItem(QStringLiteral("Query1"), QStringLiteral("QueryFilter_Btn")))
            return nullptr;
        TFFilterBox *f = filter();
        if (f)
            QTest::qWait(10);
        return f;
    }

    // Picks a table in the list with the keyboard.
    void chooseTable(TFFilterBox *f, const QString &table)
    {
        QComboBox *combo = f->TableComboBox;
        combo->setFocus();
        const int target = combo->findText(table);
        QVERIFY(target >= 0);
        if (combo->currentIndex() < 0)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() < target)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > target)
            QTest::keyClick(combo, Qt::Key_Up);
        QCOMPARE(f->table().table, table);
    }

    QTreeWidgetItem *columnRow(TFFilterBox *f, const QString &name)
    {
        for (int i = 0; i < f->Field_TreeList->topLevelItemCount(); ++i)
            if (f->Field_TreeList->topLevelItem(i)->text(1) == name)
                return f->Field_TreeList->topLevelItem(i);
        return nullptr;
    }

    // In the column pop-up: Space on the row toggles its tick.
    void toggleTick(TFFilterBox *f, const QString &name)
    {
        QTreeWidgetItem *row = columnRow(f, name);
        QVERIFY(row);
        f->Field_TreeList->setCurrentItem(row, 0);
        QTest::keyClick(f->Field_TreeList, Qt::Key_Space);
    }

    // Sort choice by the keyboard: 0 none, 1 down, 2 up.
    void setSort(TFFilterBox *f, const QString &name, int choice)
    {
        auto *combo = qobject_cast<QComboBox *>(f->Field_TreeList->itemWidget(columnRow(f, name), 2));
        QVERIFY(combo);
        combo->setFocus();
        while (combo->currentIndex() < choice)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > choice)
            QTest::keyClick(combo, Qt::Key_Up);
    }

    // A new condition row by the prompt; field, operator and value chosen as a user would.
    void addCondition(TFFilterBox *f, const QString &field, const QString &op, const QString &value, bool orJoin = false)
    {
        QTest::mouseClick(f->GriddPSCFltBox->Prompt_Btn, Qt::LeftButton);
        const auto rows = f->GriddPSCFltBox->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^Condition_")));
        QWidget *row = rows.last();
        const auto pick = [](QComboBox *combo, const QString &text) {
            combo->setFocus();
            const int target = combo->findText(text);
            QVERIFY2(target >= 0, qPrintable(text));
            while (combo->currentIndex() < target)
                QTest::keyClick(combo, Qt::Key_Down);
        };
        pick(row->findChild<QComboBox *>(QStringLiteral("Field")), field);
        pick(row->findChild<QComboBox *>(QStringLiteral("Operator")), op);
        if (orJoin)
            pick(row->findChild<QComboBox *>(QStringLiteral("Join")), QStringLiteral("OR"));
        auto *edit = row->findChild<QLineEdit *>(QStringLiteral("Value"));
        edit->setFocus();
        if (value.toLatin1() == value.toUtf8()) {
            QTest::keyClicks(edit, value);
        } else {
            // Korean text arrives through the input method, as the committed string.
            QInputMethodEvent commit;
            commit.setCommitString(value);
            QCoreApplication::sendEvent(edit, &commit);
        }
    }

    // The filter window on `table` of `db` through the table menu's Query Filter command in
    // the All Object tree, as a user opens it on a table of another database.
    TFFilterBox *openFilterOn(const QString &db, const QString &table)
    {
        if (!test::clickTableMenuCommand(window, 1, db, table, QStringLiteral("QueryFilterTable_Btn")))
            return nullptr;
        if (!QTest::qWaitFor([this] { return filter() != nullptr; }, 2000))
            return nullptr;
        window->activateWindow();
        return QTest::qWaitForWindowActive(window) ? filter() : nullptr;
    }

    // What the window's connection sent from start(): the statements, in order.
    test::LogStretch sent;
    void start() { QVERIFY(sent.start(server, slot->session()->connectionId())); }
    QStringList statementsSent() const { return sent.statements(); }

    QStringList column(TFFilterBox *f, int c) const
    {
        QStringList out;
        QAbstractItemModel *m = f->All_DBGrid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, c).data().toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString db = Session::quoteIdentifier(kDb);
        QVERIFY(setUpProgram({kDb}, {
                 QStringLiteral("CREATE TABLE %1.people (id INT, name VARCHAR(30), score DOUBLE)").arg(db),
                 QStringLiteral("INSERT INTO %1.people VALUES (1,'Ann',3.5),(2,'Bob',7.25),(3,'O''Neil',1),(4,'a\\\\b',9),"
                                "(5,'50%',2),(6,'김철수',4)").arg(db),
                 QStringLiteral("CREATE TABLE %1.`we``ird` (`c``d` INT)").arg(db),
                 QStringLiteral("INSERT INTO %1.`we``ird` VALUES (10),(20)").arg(db),
             }));
        QVERIFY(test::enableGeneralLog(server));
        QVERIFY(test::buildTrapDatabase(server, kTraps));
    }

    void cleanupTestCase() { test::dropTrapDatabase(server, kTraps); }

    void init()
    {
        QVERIFY(startWindow(kDb, true));
    }

    void cleanup() { stopWindow(); }

    void opensOnTheListedDatabase()
    {
        TFFilterBox *f = openFilter();
        QVERIFY(f);
        QCOMPARE(f->objectName(), QStringLiteral("FFilterBox"));
        QVERIFY(f->windowTitle().endsWith(QStringLiteral("@ / Query Wizard1")));
        QCOMPARE(f->statusText(TFFilterBox::LoginPanel), server.user);
        QCOMPARE(f->statusText(TFFilterBox::DatabasePanel), kDb);
        QStringList tables;
        for (int i = 0; i < f->TableComboBox->count(); ++i)
            tables << f->TableComboBox->itemText(i);
        QCOMPARE(tables, (QStringList{"people", "we`ird"}));

        // Run before a table: message 117, the table list gets the focus.
        QTest::mouseClick(f->RunSQL_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(117)});
        QTRY_VERIFY(f->TableComboBox->hasFocus());
    }

    void chooseTickSortAndRun()
    {
        TFFilterBox *f = openFilter();
        QVERIFY(f);
        chooseTable(f, QStringLiteral("people"));
        QCOMPARE(f->All_DBGrid->recordCount(), 6);
        QCOMPARE(f->FieldStr_Edit->text(), QStringLiteral("id,name,score"));
        QCOMPARE(f->statusText(TFFilterBox::TablePanel), QStringLiteral("people"));
        QVERIFY(f->GriddPSCFltBox->prompt().contains(QStringLiteral("people")));

        QTest::mouseClick(f->FieldStr_Btn, Qt::LeftButton);
        QTRY_VERIFY(f->Field_Panel->isVisible());
        toggleTick(f, QStringLiteral("id"));
        QCOMPARE(f->FieldStr_Edit->text(), QStringLiteral("name,score"));
        setSort(f, QStringLiteral("id"), 0);
        setSort(f, QStringLiteral("score"), 1);
        f->Field_Panel->hide();
        addCondition(f, QStringLiteral("score"), QStringLiteral(">="), QStringLiteral("3"));
        addCondition(f, QStringLiteral("name"), QStringLiteral("LIKE"), QStringLiteral("%n%"));
        const QString expected = QStringLiteral("SELECT `name`,`score`\nFROM `halvora_t_filter`.`people`\n"
                                                "WHERE `score` >= '3' AND `name` LIKE '%n%'\nORDER BY `score` DESC");
        QCOMPARE(f->statement(), expected);

        // Run: the grid holds what the statement gives, its sort mark on score.
        QTest::mouseClick(f->RunSQL_Btn, Qt::LeftButton);
        QCOMPARE(column(f, 0), (QStringList{"Ann"}));
        QCOMPARE(f->All_DBGrid->sortMark(1), SortMark::Descending);
        QCOMPARE(f->All_DBGrid->sortMark(0), SortMark::None);
        QCOMPARE(f->statusText(TFFilterBox::RecordPanel), QStringLiteral("1 / 1"));

        // Show SQL gives the same text, in the read-only SQL-text dialog.
        auto shown = std::make_shared<QString>();
        test::whenModal([shown](QWidget *modal) {
            auto *text = qobject_cast<TFDDLSQL *>(modal);
            if (!text)
                return false;
            *shown = text->Script_memo->isReadOnly() ? text->text() : QStringLiteral("<editable>");
            QTest::keyClick(text, Qt::Key_Escape);
            return true;
        });
        QTest::mouseClick(f->ViewSQL_Btn, Qt::LeftButton);
        QCOMPARE(*shown, expected);

        // The main window's Run reaches the window too, with an OR joined condition.
        addCondition(f, QStringLiteral("name"), QStringLiteral("="), QStringLiteral("Bob"), true);
        window->action(QStringLiteral("Excute_Btn"))->trigger();
        QCOMPARE(column(f, 0), (QStringList{"Bob", "Ann"}));
    }

    void valuesNeverChangeTheStatement_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("quote injection") << "=" << "x' OR '1'='1" << QStringList{};
        QTest::newRow("backslash quote") << "=" << "x\\' OR 1=1 -- " << QStringList{};
        QTest::newRow("a quote matches itself") << "=" << "O'Neil" << QStringList{"O'Neil"};
        QTest::newRow("a backslash matches itself") << "=" << "a\\b" << QStringList{"a\\b"};
        QTest::newRow("LIKE keeps wildcards") << "LIKE" << "%o%" << QStringList{"Bob", "O'Neil"};
        QTest::newRow("LIKE escaped percent") << "LIKE" << "50\\%" << QStringList{"50%"};
        QTest::newRow("Korean") << "=" << "김철수" << QStringList{"김철수"};
        QTest::newRow("IS NULL") << "IS NULL" << "" << QStringList{};
    }
    void valuesNeverChangeTheStatement()
    {
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QStringList, names);
        TFFilterBox *f = openFilter();
        QVERIFY(f);
        chooseTable(f, QStringLiteral("people"));
        addCondition(f, QStringLiteral("name"), op, value);
        start();
        QTest::mouseClick(f->RunSQL_Btn, Qt::LeftButton);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('|')));
        QCOMPARE(column(f, 1), names);
        // The server received the one statement the window shows, as it shows it.
        QCOMPARE(statementsSent(), QStringList{f->statement()});
    }

    // A table of each hostile name, its column named so too (and columns named like keywords),
    // filtered on that column for the value its one row holds (LIKE where the value holds a
    // line break, which a line box cannot take): the server receives exactly the statement
    // expected, the row comes back, and no table changes.
    void filtersATableOfAHostileName_data()
    {
        test::addHostileNameRows(kTraps);
    }
    void filtersATableOfAHostileName()
    {
        QFETCH(QString, name);
        const QStringList databases{kTraps, test::trapOtherDb(kTraps), test::trapVictimDb(kTraps)};
        const test::ServerSnapshot before = test::takeSnapshot(server, databases);
        TFFilterBox *f = openFilterOn(kTraps, name);
        QVERIFY(f);
        QCOMPARE(f->table(), (TableRef{kTraps, name}));
        const QString value = name.left(20);
        const bool lineBreak = value.contains('\n');
        const QString typed = lineBreak ? QString(value).replace('\n', '%') : value;
        addCondition(f, name, lineBreak ? QStringLiteral("LIKE") : QStringLiteral("="), typed);
        start();
        QTest::mouseClick(f->RunSQL_Btn, Qt::LeftButton);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('|')));
        const QString quoted = test::backquoted(name);
        QCOMPARE(statementsSent(), QStringList{"SELECT `id`," + quoted + ",`order`,`key`\nFROM " + test::backquoted(kTraps) +
                                               '.' + quoted + "\nWHERE " + quoted +
                                               (lineBreak ? " LIKE " : " = ") + test::escapedLiteral(typed)});
        // The one row, its value as the server gave it (the grid shows a line break as a blank).
        QCOMPARE(column(f, 0), QStringList{"1"});
        QCOMPARE(f->All_DBGrid->result()->text(0, 1), value);
        QCOMPARE(test::snapshotChanges(before, test::takeSnapshot(server, databases)), QStringList());
    }

    void noColumnTickedAndASecondTable()
    {
        TFFilterBox *f = openFilter();
        QVERIFY(f);
        chooseTable(f, QStringLiteral("people"));
        addCondition(f, QStringLiteral("id"), QStringLiteral("="), QStringLiteral("1"));
        QTest::mouseClick(f->FieldStr_Btn, Qt::LeftButton);
        QTRY_VERIFY(f->Field_Panel->isVisible());
        QTest::mouseClick(f->AllField_CheckEdit, Qt::LeftButton, {}, QPoint(8, f->AllField_CheckEdit->height() / 2));
        setSort(f, QStringLiteral("name"), 2);
        f->Field_Panel->hide();
        QCOMPARE(f->FieldStr_Edit->text(), QString());
        QTest::mouseClick(f->RunSQL_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(118)});

        // Another table: every column ticked again, no conditions, no sorts.
        chooseTable(f, QStringLiteral("we`ird"));
        QCOMPARE(f->FieldStr_Edit->text(), QStringLiteral("c`d"));
        QVERIFY(f->AllField_CheckEdit->isChecked());
        QCOMPARE(f->GriddPSCFltBox->rowCount(), 0);
        QCOMPARE(f->statement(), QStringLiteral("SELECT `c``d`\nFROM `halvora_t_filter`.`we``ird`"));
        QVERIFY(f->GriddPSCFltBox->prompt().contains(QStringLiteral("we`ird")));
        QCOMPARE(f->All_DBGrid->recordCount(), 2);
    }

    void tableKeepsItsDatabase()
    {
        TFFilterBox *f = openFilter();
        QVERIFY(f);
        chooseTable(f, QStringLiteral("people"));
        // The session's current database changes; the window still reads its own table.
        QVERIFY(slot->session()->exec(QStringLiteral("USE mysql")));
        QTest::mouseClick(f->RunSQL_Btn, Qt::LeftButton);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('|')));
        QCOMPARE(f->All_DBGrid->recordCount(), 6);
    }

    void browserCommandChoosesTheTable()
    {
        // The object browser's menu records the table; its Query Filter command opens the
        // window on that table.
        window->SelectedTableRef = {kDb, QStringLiteral("we`ird")};
        window->action(QStringLiteral("QueryFilterTable_Btn"))->trigger();
        TFFilterBox *f = filter();
        QVERIFY(f);
        QCOMPARE(f->table(), (TableRef{kDb, QStringLiteral("we`ird")}));
        QCOMPARE(f->All_DBGrid->recordCount(), 2);
    }

    void goneSessionRunsNothing()
    {
        TFFilterBox *f = openFilter();
        QVERIFY(f);
        chooseTable(f, QStringLiteral("people"));
        DM->disconnectSlot(slot);
        QVERIFY(window->childWindows().contains(f));  // a disconnect leaves the window open
        // Another connection fills the slot: the window still refuses.
        QVERIFY(harness.connect(1, kDb, true));
        Dialogs::clearShown();
        QTest::mouseClick(f->RunSQL_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(13)});
        QVERIFY(!f->All_DBGrid->hasResult());
    }

    void gridCopyCommands()
    {
        TFFilterBox *f = openFilter();
        QVERIFY(f);
        chooseTable(f, QStringLiteral("we`ird"));
        f->All_DBGrid->setFocus();
        QTest::mouseClick(f->All_DBGrid->viewport(), Qt::LeftButton, {},
                          f->All_DBGrid->visualRect(f->All_DBGrid->model()->index(1, 0)).center());
        QTest::keyClick(f->All_DBGrid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("20"));
        QCOMPARE(f->statusText(TFFilterBox::MessagePanel), window->message(103));
        f->command(QStringLiteral("CopyAll_Btn"))->trigger();
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("10\r\n20\r\n")));
    }
};

QTEST_MAIN(TestFilterBox)
#include "tst_filterbox.moc"
