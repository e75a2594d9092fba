// The schema tools against the test server, driven as a user would: the schema window from
// both browser tabs (names with a backquote, a dot and Hangul), a table dropped meanwhile, the
// DDL print of a database, the foreign-key dialog and the SQL-text dialog.

#include "app/UDM.h"
#include "app/Umain.h"
#include "browser/BrowserTree.h"
#include "browser/SchemaScript.h"
#include "browser/UDDLSQL.h"
#include "browser/UForiegn.h"
#include "browser/UingDDL.h"
#include "platform/Dialogs.h"
#include "platform/ProgramTitle.h"
#include "sql/USQL.h"
#include "support/QuotingModes.h"
#include "support/UiTestCase.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

namespace {

// The name holds a dot and a backquote, so a statement that joins names without quoting them
// breaks. Quoted, the backquote is doubled: `halvora_t_sch.e``ma`.
const QString kDb = QStringLiteral("halvora_t_sch.e`ma");
// Stays without tables: the tests only select it and print it.
const QString kEmptyDb = QStringLiteral("halvora_t_schema_empty");
// Holds a single table, made by oneTableDatabase(), so the foreign-key dialog finds no other table
// to refer to.
const QString kOneDb = QStringLiteral("halvora_t_schema_one");
const QString kOdd = QStringLiteral("a.b`c한글");

} // namespace

// Each test builds its tables with exec(), drives the window or a dialog, then compares what came
// out with text read by createText(). The tests share kDb, so init() clears it under fixed table
// names; a test that makes a table under a new name must add that name there.
// Dialogs::shownTexts() is the record of messages the checks rely on, cleared with clearShown()
// where a test has a second phase.
class TestSchemaTools : public test::UiTestCase {
    Q_OBJECT

    void exec(const QString &sql, const QString &db = kDb) { QVERIFY(test::execOn(server, db, sql)); }

    // Connects a Session of its own for each call, so the result does not depend on the SQL mode
    // or the state of the window's session. An empty string means the connection or the SHOW
    // CREATE failed; callers that need a real text check its content or size first.
    QString createText(const QString &table, const QString &db = kDb)
    {
        Session s;
        if (!s.connect(test::connectParams(server, db)))
            return {};
        auto rs = s.open(showCreateSql({db, table}, "`"));
        return rs ? readCreateStatement(*rs)->text : QString();
    }

    // Page 0 is the object tree and page 1 the tab of all objects, as the rows of
    // schemaWindowFromBothTabs_data() name them.
    QTreeWidgetItem *openTableMenu(int page, const QString &table) { return test::openTableMenu(window, page, kDb, table); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpProgram({kDb, kEmptyDb, kOneDb})); }

    // Runs before every test and every data row. The tables are made before the window starts, so
    // the tree it reads holds kOdd and no leftovers; a table made later needs a reload of the tree
    // before its menu can be opened.
    void init()
    {
        // c stands before p because foreignKeys() leaves keys in c that refer to p, and InnoDB
        // refuses to drop a table that another one still references.
        exec("DROP TABLE IF EXISTS c, p, t1, t2, t3, wide, bsx, " + Session::quoteIdentifier(kOdd));
        // DROP TABLE does not remove a view, so v needs a statement of its own.
        exec("DROP VIEW IF EXISTS v");
        // InnoDB is named because the foreign-key command is tried on this table, and
        // foreignKeyCommandNeedsInnoDB() counts on exactly these two columns.
        exec("CREATE TABLE " + Session::quoteIdentifier(kOdd) + " (id INT PRIMARY KEY, `이름` VARCHAR(10)) ENGINE=InnoDB");
        QVERIFY(startWindow(kDb, true));
    }

    void cleanup() { stopWindow(); }

    // The heading of the script depends on the tab: the object tree gives the bare table name with
    // the login as owner, the other tab gives the name with its database and the database as
    // owner.
    void schemaWindowFromBothTabs_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("owner");
        QTest::newRow("object tree") << 0 << "`a.b``c한글`" << server.user;
        QTest::newRow("all objects") << 1 << "`halvora_t_sch.e``ma`.`a.b``c한글`" << "`halvora_t_sch.e``ma`";
    }
    // Opens the script from the table's menu and compares the whole text. The expected text goes
    // through the same composeTableScript() and createNamed(), so what is tested is the names and
    // the statement the window feeds them, not the layout they produce.
    void schemaWindowFromBothTabs()
    {
        QFETCH(int, page);
        QFETCH(QString, shown);
        QFETCH(QString, owner);
        QVERIFY(openTableMenu(page, kOdd));
        // Taken before the click, as opening the window must use up exactly one number.
        const int before = window->NextSQLNumber;
        QVERIFY(harness.clickMenuItem("TableSub_Btn", "ViewScript_Btn"));
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('\n')));
        TFSQL *w = sqlWindow();
        QVERIFY(w);
        QCOMPARE(window->NextSQLNumber, before + 1);
        // The statement itself carries the database on both tabs, even where the heading shows the
        // bare name.
        const QString statementName = "`halvora_t_sch.e``ma`.`a.b``c한글`";
        const QString expected = composeTableScript({shown, owner, statementName}, programTitle(), true,
                                                    CreateStatement{createNamed(createText(kOdd), statementName, {}), false});
        QCOMPARE(w->SQL_RichEdit->text(), expected);
        // The generated text counts as an unsaved change, though nobody typed it.
        QVERIFY(w->SQL_RichEdit->isModified());
        // The title shows names unquoted, so the backquote is single here: a.b`c한글 on page 0, with
        // the database and a dot before it on page 1.
        QVERIFY(w->windowTitle().endsWith(page == 0 ? kOdd : kDb + "." + kOdd));
    }

    // The server writes the literals of its CREATE text with backslash escapes in every mode;
    // the script is run in the session's: F5 on it gives the table back as it was, in each
    // quoting mode (a CHECK, a generated column, an expression and a plain default, a comment,
    // each holding a backslash). A NUL has no form under NO_BACKSLASH_ESCAPES: the statement
    // that holds one runs in the mode less that flag, and the session's mode is back after it
    // (a table and a view).
    void schemaScriptRunsInTheSessionsMode_data()
    {
        // Every object is crossed with every quoting mode; the row carries the mode's index into
        // kQuotingModes, which the test looks up again for the statement and for the expected
        // flags.
        QTest::addColumn<QString>("object");
        QTest::addColumn<int>("mode");
        for (const char *object : {"bsx", "v"})
            for (int m = 0; m < int(test::kQuotingModes.size()); ++m)
                QTest::addRow("%s, %s", object, test::kQuotingModes[size_t(m)].name) << QString::fromLatin1(object) << m;
    }
    // Keeps the server's CREATE text, switches the window's session to the mode, opens the script
    // and runs it with F5, then reads the CREATE text again. Equal texts mean that no literal
    // changed on its way through the script.
    void schemaScriptRunsInTheSessionsMode()
    {
        QFETCH(QString, object);
        QFETCH(int, mode);
        // Backslashes are halved twice. 'x\\\\y' in this source reaches the server as 'x\\y' and
        // is stored as x\y; '\\0' arrives as '\0' and becomes a NUL. This needs exec() to run in a
        // mode where the backslash escapes, which is why the table is made before the mode is
        // changed.
        exec("CREATE TABLE bsx (id INT PRIMARY KEY, s VARCHAR(10) CHECK (s <> 'x\\\\y' AND s <> 'it\\'s'), "
             "d VARCHAR(10) DEFAULT 'p\\\\q' COMMENT 'c\\\\m''n', g VARCHAR(20) AS (concat('v\\\\', id)) VIRTUAL, "
             "e VARCHAR(20) DEFAULT (concat('e\\\\', 'f')), z VARCHAR(20) DEFAULT (concat('nul', '\\0', 'z')))");
        // Same three cases for a view: a NUL, a backslash and a quote, each in a column of its
        // own.
        exec("CREATE VIEW v AS SELECT concat('a', '\\0', 'b') AS x, 'c\\\\d' AS y, 'it\\'s' AS q");
        window->LoadObjectTree();  // set-up: the table came after the tree was read
        const QString before = createText(object);
        // Makes sure that the server wrote the NUL as an escape, so the case of a statement
        // holding one is really met, and that createText() did not come back empty.
        QVERIFY(before.contains("'\\0'"));
        // The mode is set on the window's session only; createText() keeps reading on fresh
        // connections, so both texts are written under the same conditions.
        QVERIFY(slot->session()->exec(test::sqlModeStatement(test::kQuotingModes[size_t(mode)])));
        // Read back from the server, not taken from the table of modes, so the comparison at the
        // end uses the server's own spelling.
        const QString sessionMode = test::sessionSqlMode(*slot->session());
        QVERIFY(openTableMenu(0, object));
        QVERIFY(harness.clickMenuItem("TableSub_Btn", "ViewScript_Btn"));
        TFSQL *w = sqlWindow();
        QVERIFY(w);
        // The text in the editor must hold the NUL in some written form, never as the raw
        // character.
        QVERIFY(!w->SQL_RichEdit->text().contains(QChar(0)));
        w->SQL_RichEdit->setFocus();
        // Lets the event loop deliver the focus change, since the key goes to whichever widget has
        // the focus by then.
        QTest::qWait(10);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('\n')));
        QCOMPARE(createText(object), before);
        QCOMPARE(test::sessionSqlMode(*slot->session()), sessionMode);
        // and the program reads the session's statements in that mode again
        QCOMPARE(slot->session()->quoting().backslashEscapes, test::kQuotingModes[size_t(mode)].quoting.backslashEscapes);
        QCOMPARE(slot->session()->quoting().ansiQuotes, test::kQuotingModes[size_t(mode)].quoting.ansiQuotes);
    }

    // The menu is opened while the table exists and the table dropped behind it, so the command
    // works from a tree item that is out of date. The server's error must be the only message,
    // with no window opened and no window number used up.
    void droppedTableOpensNoWindow()
    {
        QVERIFY(openTableMenu(0, kOdd));
        exec("DROP TABLE " + Session::quoteIdentifier(kOdd));
        const int before = window->NextSQLNumber;
        const int windows = window->childWindows().size();
        QVERIFY(harness.clickMenuItem("TableSub_Btn", "ViewScript_Btn"));
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY2(Dialogs::shownTexts().first().contains("doesn't exist"), qPrintable(Dialogs::shownTexts().first()));
        QCOMPARE(window->NextSQLNumber, before);
        QCOMPARE(window->childWindows().size(), windows);
    }

    // Prints the DDL of a database with five objects: kOdd from init(), t1, t2, wide and the view
    // v. The count comes back in the progress range and in the number of headings.
    void ddlPrint()
    {
        exec("CREATE TABLE t1 (id INT PRIMARY KEY)");
        exec("CREATE TABLE t2 (id INT, name VARCHAR(5))");
        exec("CREATE VIEW v AS SELECT id FROM t1");
        // 150 columns of about 40 characters each make some 6000 characters, well over the 4000
        // checked below, to show that a long statement is printed whole.
        QStringList columns;
        for (int i = 0; i < 150; ++i)
            columns << QStringLiteral("column_with_a_long_name_%1 INT DEFAULT 0").arg(i);
        exec("CREATE TABLE wide (" + columns.join(", ") + ")");
        const QString wide = createText("wide");
        QVERIFY(wide.size() > 4000);

        // Kept on the heap because the callback holds the pointer: if a failed check leaves the
        // function first, a late call still writes to valid memory. It is deleted only after the
        // last read.
        struct Seen { bool found = false; QString range; } *seen = new Seen;
        // The callback returns false for a modal that is not the awaited dialog, and true once it
        // has dealt with the right one.
        test::whenModal([seen](QWidget *modal) {
            auto *dialog = qobject_cast<TFingDDL *>(modal);
            if (!dialog)
                return false;
            // found stays false if the dialog comes up with the drop box unticked, so the wait
            // below covers both the dialog and this default, on which the DROP statements checked
            // later depend.
            seen->found = dialog->drop_CheckBox->isChecked();
            QTest::mouseClick(dialog->PreviewBtn, Qt::LeftButton);
            // Read straight after the click, when the run is over: the bar must stand at its
            // maximum.
            seen->range = QStringLiteral("%1..%2=%3").arg(dialog->ProgressBar1->minimum()).arg(dialog->ProgressBar1->maximum()).arg(dialog->ProgressBar1->value());
            return true;
        });
        QTest::qWait(20);  // the commands are enabled on the next event-loop turn
        QVERIFY(harness.clickMenuItem("PrintSub_Btn", "PrintDDL_Btn"));
        QTRY_VERIFY(seen->found);
        QCOMPARE(seen->range, "0..5=5");
        delete seen;
        TFSQL *w = sqlWindow();
        QVERIFY(w);
        const QString text = w->SQL_RichEdit->text();
        // The view has a TABLE NAME heading too, which is why the count is five and not four.
        QCOMPARE(text.count("TABLE NAME   : "), 5);
        // Every statement names its table with the database, the DROP and the CREATE alike.
        const QString db = Session::quoteIdentifier(kDb) + ".";
        // A view must get DROP VIEW, as DROP TABLE would not remove it.
        QVERIFY(text.contains("DROP VIEW " + db + "`v` ;\n\n"));
        QVERIFY(text.contains("DROP TABLE " + db + "`t1` ;\n\n"));
        QVERIFY(text.contains(createNamed(wide, db + "`wide`", {}) + "\n\n"));
        QVERIFY(text.contains("VIEW " + db + "`v` AS "));
        QVERIFY(text.endsWith("\n\n"));
        QVERIFY(w->SQL_RichEdit->isModified());
        // A printed text has no query results, so the result pages stay hidden.
        QVERIFY(!w->SQL_PageControl->isVisible());
        QVERIFY(Dialogs::shownTexts().isEmpty());
    }

    // A database without tables still opens a window and uses a number; its text is simply empty.
    void ddlPrintOfAnEmptyDatabase()
    {
        // On a combo box that cannot be edited, setCurrentText() does nothing when no entry
        // matches, so the next line checks that the database really was selected.
        window->DatabaseComboBox->setCurrentText(kEmptyDb);
        QCOMPARE(window->DatabaseComboBox->currentText(), kEmptyDb);
        const int before = window->NextSQLNumber;
        bool *found = new bool(false);
        test::whenModal([found](QWidget *modal) {
            auto *dialog = qobject_cast<TFingDDL *>(modal);
            if (!dialog)
                return false;
            *found = true;
            QTest::mouseClick(dialog->PreviewBtn, Qt::LeftButton);
            return true;
        });
        QTest::qWait(20);  // the commands are enabled on the next event-loop turn
        QVERIFY(harness.clickMenuItem("PrintSub_Btn", "PrintDDL_Btn"));
        QTRY_VERIFY(*found);
        delete found;
        QCOMPARE(window->NextSQLNumber, before + 1);
        QCOMPARE(sqlWindow()->SQL_RichEdit->text(), QString());
    }

    // First a MyISAM table, refused with message 129, then an InnoDB one, for which the dialog
    // opens on the right table with its two columns listed.
    void foreignKeyCommandNeedsInnoDB()
    {
        exec("CREATE TABLE t3 (id INT) ENGINE=MyISAM");
        // t3 was made after the window had read its tree and has no item to open a menu on until
        // this refresh.
        window->refresh_BtnClick();
        QVERIFY(openTableMenu(0, "t3"));
        QVERIFY(harness.clickMenuItem("TableSub_Btn", "foreignKey_Btn"));
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(129)});

        bool *found = new bool(false);
        test::whenModal([found](QWidget *modal) {
            auto *dialog = qobject_cast<TFForiegn *>(modal);
            if (!dialog)
                return false;
            *found = dialog->Original_ComboBox->text() == kOdd && dialog->Original_TreeList->topLevelItemCount() == 2;
            QTest::mouseClick(dialog->Close_Btn, Qt::LeftButton);
            return true;
        });
        QVERIFY(openTableMenu(0, kOdd));
        QVERIFY(harness.clickMenuItem("TableSub_Btn", "foreignKey_Btn"));
        QTRY_VERIFY(*found);
        delete found;
    }

    // Three keys, the middle one failing (no index on p.code): the statuses, the question
    // after the failure, and a second Create that runs the middle one only.
    void foreignKeys_data()
    {
        // The statuses are message numbers: 127 for a key that was created, 128 for one that
        // failed, empty for one not run. Answering No after the middle key leaves the third
        // untouched.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("statuses");
        QTest::newRow("yes goes on") << int(Dialogs::Answer::Yes) << QStringList{"127", "128", "127"};
        QTest::newRow("no stops") << int(Dialogs::Answer::No) << QStringList{"127", "128", ""};
    }
    void foreignKeys()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, statuses);
        // InnoDB wants an index on the referenced column. id has one as primary key, code has
        // none, so only the key from b to code fails.
        exec("CREATE TABLE p (id INT PRIMARY KEY, code INT) ENGINE=InnoDB");
        exec("CREATE TABLE c (id INT PRIMARY KEY, a INT, b INT, d INT) ENGINE=InnoDB");
        TFForiegn dialog({kDb, "c"}, SessionRef(slot), window);
        dialog.show();
        QCOMPARE(dialog.Original_TreeList->topLevelItemCount(), 4);
        const QStringList tables = [&] {
            QStringList l;
            for (int i = 0; i < dialog.Primary_ComboBox->count(); ++i)
                l << dialog.Primary_ComboBox->itemText(i);
            return l;
        }();
        // The table being edited is not offered as its own reference.
        QVERIFY(!tables.contains("c"));
        QVERIFY(tables.contains("p"));
        // Adds one key the way a user does: choose p, click a field on each side, press Ok.
        const auto pick = [&](const QString &field, const QString &reference) {
            dialog.Primary_ComboBox->setCurrentIndex(dialog.Primary_ComboBox->findText("p"));
            // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
            // user, so the signal is sent by hand.
            Q_EMIT dialog.Primary_ComboBox->activated(dialog.Primary_ComboBox->currentIndex());
            const auto row = [](QTreeWidget *list, const QString &name) {
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    if (list->topLevelItem(i)->text(0) == name)
                        return list->topLevelItem(i);
                // The cast gives both return statements of the lambda the same type; a bare
                // nullptr would not compile with the deduced return type.
                return static_cast<QTreeWidgetItem *>(nullptr);
            };
            QTreeWidget *o = dialog.Original_TreeList, *r = dialog.Reference_TreeList;
            // An item view takes its mouse events on the viewport, and visualItemRect() is in
            // viewport coordinates.
            QTest::mouseClick(o->viewport(), Qt::LeftButton, {}, o->visualItemRect(row(o, field)).center());
            QTest::mouseClick(r->viewport(), Qt::LeftButton, {}, r->visualItemRect(row(r, reference)).center());
            QTest::mouseClick(dialog.Ok_Btn, Qt::LeftButton);
        };
        pick("a", "id");
        pick("b", "code");
        pick("d", "id");
        pick("a", "id");  // the same key again
        // The repeated key is refused with message 125 and adds no row.
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(125)});
        QCOMPARE(dialog.Forign_TreeList->rowCount(), 3);
        Dialogs::clearShown();

        // Queued before the click, because the question comes up while Create is still running.
        Dialogs::queueAnswers({Dialogs::Answer(answer)});
        QTest::mouseClick(dialog.Create_Btn, Qt::LeftButton);
        QStringList got;
        for (int r = 0; r < 3; ++r) {
            // The cell keeps the message number as user data. A row that was not run has none,
            // toInt() gives 0, and that is turned into the empty string of the expected list.
            const int mark = dialog.Forign_TreeList->item(r, TFForiegn::StatusColumn)->data(Qt::UserRole).toInt();
            got << (mark ? QString::number(mark) : QString());
        }
        QCOMPARE(got, statuses);
        // The question comes in both rows, since a key still follows the failed one.
        QVERIFY(Dialogs::shownTexts().contains(window->message(124)));
        QVERIFY(dialog.isVisible());

        // With the index in place a second Create runs what is left and closes.
        exec("ALTER TABLE p ADD INDEX (code)");
        Dialogs::clearShown();
        QTest::mouseClick(dialog.Create_Btn, Qt::LeftButton);
        // After Yes only b is left, after No both b and d. Message 100 must be the only one in
        // either case.
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(100)});
        QVERIFY(!dialog.isVisible());
        Session s;
        QVERIFY(s.connect(test::connectParams(server, kDb)));
        auto keys = s.open("SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = " +
                           s.quoteString(kDb) + " AND TABLE_NAME = 'c'");
        // Three, not more: keys made by the first Create were not made again by the second.
        QCOMPARE(keys->text(0, 0), "3");
    }

    void setNullOnNotNullFailsAndShowSql()
    {
        exec("CREATE TABLE p (id INT PRIMARY KEY) ENGINE=InnoDB");
        // InnoDB cannot accept ON DELETE SET NULL for a NOT NULL column, so Create is bound to
        // fail on this key.
        exec("CREATE TABLE c (id INT PRIMARY KEY, a INT NOT NULL) ENGINE=InnoDB");
        TFForiegn dialog({kDb, "c"}, SessionRef(slot), window);
        dialog.show();
        // With no key in the list both buttons only answer with message 131, hence the same text
        // twice.
        QTest::mouseClick(dialog.ShowSQL_Btn, Qt::LeftButton);
        QTest::mouseClick(dialog.Create_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList({window->message(131), window->message(131)}));
        Dialogs::clearShown();
        dialog.Primary_ComboBox->setCurrentIndex(dialog.Primary_ComboBox->findText("p"));
        Q_EMIT dialog.Primary_ComboBox->activated(dialog.Primary_ComboBox->currentIndex());
        dialog.Original_TreeList->setCurrentItem(dialog.Original_TreeList->topLevelItem(1));  // a
        dialog.Reference_TreeList->setCurrentItem(dialog.Reference_TreeList->topLevelItem(0));  // id
        QTest::mouseClick(dialog.Ok_Btn, Qt::LeftButton);
        QCOMPARE(dialog.Forign_TreeList->rowCount(), 1);
        // The State pick list: SET NULL chosen with the keys.
        QTableWidget *keys = dialog.Forign_TreeList;
        // The pick list exists only while the cell is being edited, so the editor has to be opened
        // before findChild() can see it.
        keys->setCurrentCell(0, TFForiegn::StateColumn);
        keys->editItem(keys->item(0, TFForiegn::StateColumn));
        auto *pickList = keys->findChild<QComboBox *>("StatePick");
        QVERIFY(pickList);
        pickList->setCurrentIndex(1);
        QTest::keyClick(pickList, Qt::Key_Return);
        // Retried, as the editor may hand its value to the cell only on a later turn of the event
        // loop.
        QTRY_COMPARE(keys->item(0, TFForiegn::StateColumn)->text(), QStringLiteral("ON DELETE SET NULL"));

        QString shown;
        // A local is captured by reference here, which needs the dialog to open and close within
        // the click on ShowSQL_Btn; shown is compared right after it.
        test::whenModal([&shown](QWidget *modal) {
            auto *text = qobject_cast<TFDDLSQL *>(modal);
            if (!text)
                return false;
            // An editable memo yields a marker instead of the SQL, so the comparison below fails
            // with a telling value.
            shown = text->Script_memo->isReadOnly() ? text->text() : QStringLiteral("<editable>");
            QTest::keyClick(text, Qt::Key_Escape);
            return true;
        });
        QTest::mouseClick(dialog.ShowSQL_Btn, Qt::LeftButton);
        QCOMPARE(shown, "ALTER TABLE `halvora_t_sch.e``ma`.`c` ADD FOREIGN KEY (`a`) REFERENCES "
                        "`halvora_t_sch.e``ma`.`p`(`id`) ON DELETE SET NULL;\n");

        QTest::mouseClick(dialog.Create_Btn, Qt::LeftButton);
        QCOMPARE(keys->item(0, TFForiegn::StatusColumn)->text(), window->message(128));
        QVERIFY(dialog.isVisible());
        // The last row failed: no question, the error shown.
        QVERIFY(!Dialogs::shownTexts().contains(window->message(124)));
        QVERIFY(!Dialogs::shownTexts().isEmpty());
    }

    // With no other table in the database both the list of tables and the reference fields stay
    // empty, and Ok answers with message 126 without adding a row.
    void oneTableDatabase()
    {
        exec("CREATE TABLE only_one (id INT PRIMARY KEY) ENGINE=InnoDB", kOneDb);
        // The window was started on kDb; the dialog must go by the database it is given.
        TFForiegn dialog({kOneDb, "only_one"}, SessionRef(slot), window);
        dialog.show();
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('\n')));
        QCOMPARE(dialog.Primary_ComboBox->count(), 0);
        QCOMPARE(dialog.Reference_TreeList->topLevelItemCount(), 0);
        dialog.Original_TreeList->setCurrentItem(dialog.Original_TreeList->topLevelItem(0));
        QTest::mouseClick(dialog.Ok_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(126)});
        QCOMPARE(dialog.Forign_TreeList->rowCount(), 0);
    }

    void sqlTextCopySaveAndEsc()
    {
        // The Hangul shows whether the clipboard and the saved file keep characters outside ASCII.
        const QString sql = QStringLiteral("SELECT '한글';\nSELECT 2;\n");
        TFDDLSQL dialog(window);
        dialog.setText(sql);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Read-only: typing changes nothing.
        dialog.Script_memo->setFocus();
        QTest::keyClicks(dialog.Script_memo, "x");
        QCOMPARE(dialog.text(), sql);

        QTest::mouseClick(dialog.Clipboadcopy_Btn, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), sql);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(103)});

        QTemporaryDir dir;
        // The chosen name has no extension, and the file is looked for as script.txt: saving adds
        // the .txt.
        Dialogs::queueFileNames({dir.filePath("script")});
        QTest::mouseClick(dialog.Savetofile_Btn, Qt::LeftButton);
        QFile saved(dir.filePath("script.txt"));
        // Opened without the Text flag, so line ends are compared as they were written.
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), sql);

        // Esc from the editor, where the focus is.
        dialog.Script_memo->setFocus();
        QTest::keyClick(dialog.Script_memo, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(TestSchemaTools)
#include "tst_schematools.moc"
