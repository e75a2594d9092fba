// The table designer and its field and index dialog against the test server, on a fixture
// table with rows and the column kinds a column change can lose (zerofill key, float
// unsigned, an enum whose values hold a quote, a comma and a backslash, set, varbinary,
// datetime(6) with an expression default and ON UPDATE, '' and 'NULL' defaults, a comment, a
// binary collation, a generated column, a column named order, decimal unsigned, a text
// default): the loaded cells; Update without an edit leaves the table and its rows as they
// were; renaming, adding at a position, dropping; index changes; the primary key; a new
// table in the database captured at opening; and the designer's own session.

#include "app/UDM.h"
#include "app/Umain.h"
#include "browser/UDDLGen.h"
#include "browser/UFieldInfor.h"
#include "platform/Dialogs.h"
#include "support/CommandWindow.h"
#include "support/GeneralLog.h"
#include "support/QuotingModes.h"
#include "support/TrapFixture.h"
#include "browser/UForiegn.h"
#include "support/UiTestCase.h"
#include "support/WindowSteps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTableView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

using namespace halvora;
using namespace halvora::DesignColumn;

namespace {

// Database the designer works in. Several tests spell the name out, in the INSERT of init() and in
// expected text such as "ALTER TABLE `halvora_t_design`.`fx` CHANGE", so a new value here has to
// be carried into those literals too.
const QString kDb = QStringLiteral("halvora_t_design");
// Holds a second table fx with the same columns but no rows. A statement that went to the wrong
// database would find its table there and succeed, so the tests look at both copies after a
// change.
const QString kOther = QStringLiteral("halvora_t_design2");
// Trap shapes (tests/support/TrapFixture) made in the designer's database beside its own fixture.
const QStringList kTrapShapes{QStringLiteral("attrs"), QStringLiteral("vals"), QStringLiteral("gen"),
                              QStringLiteral("autoinc"), QStringLiteral("uniq"), QStringLiteral("ci"),
                              QStringLiteral("bsexpr")};


// Template with one placeholder, %1, for the quoted database name; init() fills it once for each
// database. Backslashes pass through two layers: the four in the enum are two in the SQL text,
// which the server reads as one, giving the value a\b. The 15 columns are counted in
// updateWithoutAnEditChangesNothing(), and the order of the three keys is compared in
// primaryKeyOffAndOn(), so a column or key added here changes those expectations.
const char *const kFixture =
    "CREATE TABLE %1.fx ("
    " id INT(8) UNSIGNED ZEROFILL NOT NULL AUTO_INCREMENT PRIMARY KEY,"
    " fu FLOAT UNSIGNED, dbl DOUBLE,"
    " e ENUM('a','it''s','x,y','a\\\\b') DEFAULT 'it''s',"
    " s SET('p','q'), vb VARBINARY(20),"
    " dt DATETIME(6) DEFAULT CURRENT_TIMESTAMP(6) ON UPDATE CURRENT_TIMESTAMP(6),"
    " c1 VARCHAR(10) NOT NULL DEFAULT '', c2 VARCHAR(10) DEFAULT 'NULL',"
    " cm INT COMMENT 'my comment', cb VARCHAR(10) COLLATE utf8mb4_bin,"
    " g INT AS (id + 1) VIRTUAL, `order` INT,"
    " dec1 DECIMAL(10,2) UNSIGNED, tx TEXT DEFAULT 'x',"
    " UNIQUE KEY uk (c1, cb(5)), KEY `order` (`order`)) ENGINE=InnoDB CHARSET=utf8mb4";

// Types through real key events, so the widget's own editing signals fire as they do for a user.
// The old text is replaced just in a QLineEdit; in another kind of widget the keys land at the
// cursor. For an editable combo box, pass its lineEdit() to get the replacing behaviour.
void typeInto(QWidget *w, const QString &text)
{
    w->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
    QTest::keyClicks(w, text);
}

} // namespace

// The tests drive the window with mouse and key events and then ask the server what happened
// through `admin`, a connection of their own. That keeps the evidence independent of the program's
// session, whose grid could show a change the server doesn't have. A modal dialog blocks the click
// that opens it, so its steps are handed to test::inModal, and answers are queued, before that
// click. Values needed afterwards leave the lambda through captured variables.
class TestTableDesigner : public test::UiTestCase {
    Q_OBJECT

    Session admin;

    // A failing QVERIFY2 records the failure and returns from this helper alone; the calling test
    // goes on with its next line. The SQL text is part of the message, which tells which of the
    // many set-up statements was refused.
    void run(const QString &sql)
    {
        SqlError err;
        QVERIFY2(admin.exec(sql, &err).has_value(), qPrintable(sql + QStringLiteral(": ") + err.text));
    }
    // Gives an empty string when the statement fails or returns no row, and the tests use that to
    // show that a table does not exist. Text from here is in the server's own spelling, for
    // example int(11) for a column declared INT.
    QString showCreate(const QString &table, const QString &db = kDb)
    {
        // The two-argument arg() replaces both places in one pass, so a table name that itself
        // contains a percent sign and a digit is not expanded a second time.
        const auto rs = admin.open(QStringLiteral("SHOW CREATE TABLE %1.%2").arg(Session::quoteIdentifier(db), Session::quoteIdentifier(table)));
        return rs && rs->rowCount() ? rs->text(0, 1) : QString();
    }
    // Flattens the table into one string in the order of its first column, so two reads can be
    // compared as a whole. A NULL becomes <null>, which keeps it apart from the text NULL: in fx,
    // c2 holds the string in the first row and a real NULL in the second. An empty result means no
    // rows or a failed read.
    QString rows(const QString &table)
    {
        const auto rs = admin.open(QStringLiteral("SELECT * FROM %1.%2 ORDER BY 1").arg(Session::quoteIdentifier(kDb), Session::quoteIdentifier(table)));
        QStringList out;
        for (int r = 0; rs && r < rs->rowCount(); ++r)
            for (int c = 0; c < rs->columnCount(); ++c)
                out << (rs->isNull(r, c) ? QStringLiteral("<null>") : rs->text(r, c));
        return out.join('|');
    }
    // One entry for each index part, as name:Non_unique:column:prefix length. The unique key uk on
    // (c1, cb(5)) gives "uk:0:c1:" and "uk:0:cb:5"; the 0 means unique, and nothing after the last
    // colon means the whole column is indexed.
    QStringList keys(const QString &table, const QString &db = kDb)
    {
        QStringList out;
        if (const auto rs = admin.open(QStringLiteral("SHOW KEYS FROM %1.%2").arg(Session::quoteIdentifier(db), Session::quoteIdentifier(table))))
            for (int r = 0; r < rs->rowCount(); ++r)
                out << rs->text(r, rs->columnIndex("Key_name")) + ":" + rs->text(r, rs->columnIndex("Non_unique")) + ":" +
                           rs->text(r, rs->columnIndex("Column_name")) + ":" + rs->text(r, rs->columnIndex("Sub_part"));
        return out;
    }

    // Chooses a table of the object tree as its pop-up menu records it.
    void chooseTable(const QString &table)
    {
        window->Object_PageControl->setCurrentIndex(0);
        QTreeWidgetItem *root = window->Object_Tree->topLevelItem(0);
        // The tree must show exactly one database under its root, since the tables are then looked
        // for below child 0 without checking its name.
        QVERIFY(root && root->childCount() == 1);
        QTreeWidgetItem *db = root->child(0);
        for (int i = 0; i < db->childCount(); ++i)
            if (db->child(i)->text(0) == table)
                window->Object_Tree->setCurrentItem(db->child(i));
        // When no child has the wanted name the loop leaves the selection as it was, and this
        // comparison is what reports it.
        QCOMPARE(window->Object_Tree->currentItem()->text(0), table);
        // Emitting the signal by hand runs the slots tied to the menu without putting a menu on
        // the screen, which would take the mouse and key events that follow.
        Q_EMIT window->Treeview_Popupmenu->aboutToShow();
    }

    // May return null, so callers check the pointer before use. A check that fails inside
    // chooseTable() does not stop this function either.
    TFDDLGen *openDesigner(const QString &table)
    {
        chooseTable(table);
        return test::openFromCommand<TFDDLGen>(window, QStringLiteral("EditTable_Btn"));
    }

    // Finds a column by its exact name in the model, or gives -1. Tests look the row up again for
    // each step, because a change reloads the grid and adding or dropping a column shifts the rows
    // below it.
    int rowOf(TFDDLGen *d, const QString &name)
    {
        for (int r = 0; r < d->model->rowCount(); ++r)
            if (d->model->row(r).cells[Name] == name)
                return r;
        return -1;
    }

    // A new-table designer with its name typed and a first row of a name and a type, typed into
    // the grid's cells.
    TFDDLGen *newTable(const QString &table, const QString &column, const QString &type)
    {
        auto *d = test::openFromCommand<TFDDLGen>(window, QStringLiteral("CreateTable_Btn"));
        if (!d)
            return nullptr;
        typeInto(d->TableName_Edit, table);
        QTableView *view = d->Table_TreeList;
        view->setFocus();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(d->model->index(0, Name)).center());
        // Gives the event loop a moment after the click, so that the cell's editor can take the
        // focus before keys are sent.
        QTest::qWait(5);
        // The target is asked for anew before each stroke: Tab finishes one cell and moves to the
        // next, so a widget pointer kept from before could belong to an editor that is gone.
        QTest::keyClicks(test::focusedOr(view), column);
        QTest::keyClick(test::focusedOr(view), Qt::Key_Tab);
        QTest::keyClicks(test::focusedOr(view), type);
        QTest::keyClick(test::focusedOr(view), Qt::Key_Tab);
        return d;
    }

    // Goes from the designer to its tab and reads the text there, so the caption is checked where
    // the user sees it and not on the window itself.
    QString caption(TFDDLGen *d) { return window->MDITab->tabText(window->tabOfWindow(d)); }

    // The row is scrolled into view before its rectangle is taken; for a row outside the viewport
    // the click would otherwise miss. The single click selects the row and the double click opens
    // the field dialog. That dialog is modal, so this call returns after it has closed, and
    // test::inModal has to be called first.
    void doubleClickRow(TFDDLGen *d, int row)
    {
        QTableView *view = d->Table_TreeList;
        const QModelIndex i = d->model->index(row, Name);
        view->scrollTo(i);
        const QPoint at = view->visualRect(i).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }

private Q_SLOTS:
    // Runs once for the whole class. The general log is switched on here because some tests prove
    // which connection sent a statement, and that can be read neither from the tables nor from the
    // window.
    void initTestCase()
    {
        QVERIFY(setUpProgram());
        QVERIFY(admin.connect(test::connectParams(server)));
        QVERIFY(test::enableGeneralLog(server));
    }

    // Qt Test calls this before each test function and again for each data row, so every case
    // starts from untouched tables and a new window. The tests rely on that: they rename, drop and
    // add without putting anything back.
    void init()
    {
        QVERIFY(test::freshDatabases(server, {kDb, kOther}));
        for (const QString &db : {kDb, kOther})
            run(QString::fromLatin1(kFixture).arg(Session::quoteIdentifier(db)));
        // Rows go into kDb alone. id and g are left out of the list since the server fills them,
        // by AUTO_INCREMENT and by id + 1. The pairs differ where a careless change would show: c2
        // is the text NULL against a real NULL, vb has a zero byte in one row, and both dates
        // carry microseconds.
        run(QStringLiteral("INSERT INTO `halvora_t_design`.fx (fu, dbl, e, s, vb, dt, c1, c2, cm, cb, `order`, dec1, tx) VALUES "
                           "(1.5, 2.25, 'x,y', 'p,q', 0x00ff, '2024-01-02 03:04:05.123456', 'one', 'NULL', 7, 'Bin', 3, 12.34, 'text'),"
                           "(2.5, -1, 'a\\\\b', 'q', 'v', '2025-06-07 08:09:10.654321', 'two', NULL, NULL, 'bin', NULL, 0.5, DEFAULT)"));
        // A primary key without AUTO_INCREMENT, so the server allows it to be dropped. b is NOT
        // NULL from the start, so taking it into the key changes nothing else about the column.
        run(QStringLiteral("CREATE TABLE `halvora_t_design`.plain (a INT NOT NULL, b INT NOT NULL, PRIMARY KEY (a))"));
        // The trap shapes whose column and index attributes a change could lose.
        run(QStringLiteral("USE ") + Session::quoteIdentifier(kDb));
        // The support list holds shapes for other tests as well; those named in kTrapShapes are
        // made here, each table before its own rows.
        for (const test::TrapTable &t : test::trapTables(kDb, kOther, kOther))
            if (kTrapShapes.contains(t.name))
                for (const QString &sql : QStringList{t.create} + t.inserts)
                    run(sql);
        // Moves admin's default database away from the test databases. The helpers therefore have
        // to qualify their table names, and a missing qualifier fails instead of hitting a fixture
        // table by luck.
        run(QStringLiteral("USE mysql"));
        // Comes last, when both databases are complete, so the window starts on the tables the
        // tests choose from.
        QVERIFY(startWindow(kDb, true, {1200, 860}));
    }

    // Closing the program can bring up a designer's question about unapplied edits. Tests that
    // leave such a designer open queue the answer for this moment as their last step.
    void cleanup() { stopWindow(); }

    void cleanupTestCase() { test::dropDatabases(server, {kDb, kOther}); }

    // Each row is one column of fx and the text its cells must hold after loading, with flags
    // packed into one string: "pnauz" for id means all the check cells but binary are ticked.
    void loadedCells_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("flags");  // p n a u z b: key, not null, auto, unsigned, zerofill, binary
        QTest::addColumn<QString>("defaultCell");
        QTest::addColumn<QString>("values");
        QTest::newRow("key") << "id" << "INT" << "8" << "pnauz" << "" << "";
        QTest::newRow("float unsigned") << "fu" << "FLOAT" << "" << "u" << "" << "";
        // The default and the values appear in the cells without SQL quoting. One value stands on
        // each line, so the comma in x,y does not split it, and a\b has its single backslash.
        QTest::newRow("enum") << "e" << "ENUM" << "" << "" << "it's" << "a\nit's\nx,y\na\\b";
        QTest::newRow("varbinary") << "vb" << "VARBINARY" << "20" << "" << "" << "";
        // The fractional digits of the type go into the size cell, and the default is in the
        // server's lower-case spelling, although the fixture wrote it in capitals.
        QTest::newRow("datetime(6)") << "dt" << "DATETIME" << "6" << "" << "current_timestamp(6)" << "";
        // An empty-string default and a missing default look the same in this cell; compare the
        // row for fu. That the difference still survives an update is shown by
        // updateWithoutAnEditChangesNothing().
        QTest::newRow("empty default") << "c1" << "VARCHAR" << "10" << "n" << "" << "";
        QTest::newRow("the string NULL") << "c2" << "VARCHAR" << "10" << "" << "NULL" << "";
        // The size cell shows the 10 of DECIMAL(10,2) without the scale.
        QTest::newRow("decimal unsigned") << "dec1" << "DECIMAL" << "10" << "u" << "" << "";
        QTest::newRow("text default") << "tx" << "TEXT" << "" << "" << "x" << "";
    }

    void loadedCells()
    {
        QFETCH(QString, column);
        QFETCH(QString, type);
        QFETCH(QString, size);
        QFETCH(QString, flags);
        QFETCH(QString, defaultCell);
        QFETCH(QString, values);
        TFDDLGen *d = openDesigner("fx");
        QVERIFY(d);
        QCOMPARE(d->TableName_Edit->text(), QStringLiteral("fx"));
        QCOMPARE(d->TableType_Listbox->currentText(), QStringLiteral("INNODB"));
        // For an existing table the engine list is locked and the Create button hidden; changes go
        // through the field and index dialogs instead.
        QVERIFY(!d->TableType_Listbox->isEnabled());
        QVERIFY(d->Create_Btn->isHidden());
        const int r = rowOf(d, column);
        QVERIFY(r >= 0);
        const DesignRow &row = d->model->row(r);
        QCOMPARE(row.cells[DataType], type);
        QCOMPARE(row.cells[Size], size);
        // Check cells are stored as text, and "True" is the ticked state; whatever else a cell
        // holds counts as off.
        const auto on = [&](int c) { return row.cells[c] == QLatin1String("True"); };
        QCOMPARE(on(PrimaryKey), flags.contains('p'));
        QCOMPARE(on(NotNull), flags.contains('n'));
        QCOMPARE(on(AutoIncrement), flags.contains('a'));
        QCOMPARE(on(Unsigned), flags.contains('u'));
        QCOMPARE(on(ZeroFill), flags.contains('z'));
        QCOMPARE(on(Binary), flags.contains('b'));
        QCOMPARE(row.cells[DefaultValue], defaultCell);
        QCOMPARE(row.cells[Values], values);
        QCOMPARE(row.cells[State], QStringLiteral("True"));
        // Loaded rows are read-only in the grid.
        QVERIFY(!(d->model->flags(d->model->index(r, Name)) & Qt::ItemIsEditable));
        QCOMPARE(caption(d), DM->OraSession(1)->login() + QStringLiteral("@ / fx"));
    }

    // Every column of the fixture and of the trap shapes: CHECK (JSON validity too), INVISIBLE,
    // COMPRESSED, a column comment, every value type, expressions whose literals hold a
    // backslash; in each quoting mode of the session. The general log shows the ALTER alone.
    void updateWithoutAnEditChangesNothing_data()
    {
        // Crosses the quoting modes with fx and the seven trap shapes, eight cases for each mode.
        // The mode is passed by its position in kQuotingModes.
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("mode");
        for (int m = 0; m < int(test::kQuotingModes.size()); ++m) {
            const char *name = test::kQuotingModes[size_t(m)].name;
            QTest::addRow("fx, %s", name) << "fx" << m;
            for (const QString &t : kTrapShapes)
                QTest::addRow("%s, %s", qPrintable(t), name) << t << m;
        }
    }
    void updateWithoutAnEditChangesNothing()
    {
        QFETCH(QString, table);
        QFETCH(int, mode);
        Session *session = slot->session();
        // Set on the program's own session and before the designer opens, so both reading the
        // definitions and writing the ALTER happen under this mode.
        QVERIFY(session->exec(test::sqlModeStatement(test::kQuotingModes[size_t(mode)])));
        TFDDLGen *d = openDesigner(table);
        QVERIFY(d);
        const QString create = showCreate(table), data = rows(table), sum = test::checksum(server, kDb, table);
        // Guards the comparisons below: a read that fails gives an empty string, and two failed
        // reads would compare as equal.
        QVERIFY(!data.isEmpty());
        QVERIFY(!sum.isEmpty());
        // Taken after the sql_mode statement, which would otherwise be counted among the writes at
        // the end.
        const QString mark = test::generalLogMark(server);
        const int count = d->model->rowCount();
        // Makes sure the loop covers the whole fixture, the generated column g included, and not a
        // grid that loaded too few rows.
        if (table == QLatin1String("fx"))
            QCOMPARE(count, 15);
        for (int r = 0; r < count; ++r) {
            // Cleared for each column, so that a failure message lists the dialogs of that column
            // and none from earlier ones.
            Dialogs::clearShown();
            QString sent;
            bool closed = false;
            test::inModal<TFFieldInfor>([&](TFFieldInfor *f) {
                QCOMPARE(f->Modify_Btn->text(), window->message(80));
                QTest::mouseClick(f->Modify_Btn, Qt::LeftButton);
                sent = f->SQL_memo->toPlainText();
                // The dialog hides itself once its change has been applied. If it is still visible
                // after the click, the change was refused, and the check below adds the texts
                // shown to the failure.
                closed = !f->isVisible();
            });
            doubleClickRow(d, r);
            // Read after the update, when the grid may have been reloaded; row r is still the same
            // column because the table must not have changed.
            const QString name = d->model->row(r).cells[Name];
            QVERIFY2(closed, qPrintable(name + ": " + Dialogs::shownTexts().join('\n')));
            QVERIFY2(sent.startsWith(QStringLiteral("ALTER TABLE `halvora_t_design`.`%1` CHANGE ").arg(table)), qPrintable(sent));
            // Compared after each column and not once at the end, so the first column whose
            // definition or data is altered is the one reported.
            QCOMPARE(showCreate(table), create);
            QCOMPARE(rows(table), data);
            QCOMPARE(test::checksum(server, kDb, table), sum);
        }
        QStringList writes;
        // Leaves what the program's connection sent since the mark, minus its reads. Statements of
        // admin carry another connection id and do not appear.
        for (const QString &sql : test::generalLogStatements(server, session->connectionId(), mark))
            if (!sql.startsWith(QLatin1String("SELECT")) && !sql.startsWith(QLatin1String("SHOW")))
                writes << sql;
        // One write for each column, so 15 for fx. An additional statement, such as a change of
        // sql_mode around the ALTER, would raise the count even if it left no trace in the table.
        QCOMPARE(writes.size(), count);
        for (const QString &sql : writes)
            QVERIFY2(sql.startsWith(QStringLiteral("ALTER TABLE `halvora_t_design`.`%1` CHANGE ").arg(table)), qPrintable(sql));
    }

    // Update Index on an index as loaded: DESC parts, the index comment, prefixes, UNIQUE
    // and the primary key come back as they were.
    void updateIndexWithoutAnEditChangesNothing_data()
    {
        // Each row names a table and one index of it, picked for something a drop and re-add could
        // lose.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("index");
        QTest::newRow("unique with a prefix") << "fx" << "uk";
        QTest::newRow("named like a keyword") << "fx" << "order";
        QTest::newRow("primary") << "fx" << "PRIMARY";
        QTest::newRow("desc part and comment") << "attrs" << "ix_desc";
        QTest::newRow("unique only") << "uniq" << "u_code";
    }
    void updateIndexWithoutAnEditChangesNothing()
    {
        QFETCH(QString, table);
        QFETCH(QString, index);
        TFDDLGen *d = openDesigner(table);
        QVERIFY(d);
        const QString create = showCreate(table), data = rows(table);
        Dialogs::clearShown();
        QString sent;
        test::inModal<TFFieldInfor>([&](TFFieldInfor *f) {
            // Typing the name of a listed index selects it, and the dialog then shows its parts.
            // Modify is pressed with those parts untouched.
            typeInto(f->IndexName_PickEdit->lineEdit(), index);
            QTest::mouseClick(f->Modify_Btn, Qt::LeftButton);
            sent = f->SQL_memo->toPlainText();
            // In index use the dialog stays open after a change, unlike the field dialog, so it
            // has to be closed for the click on ModifyIndex_Btn to return.
            QTest::mouseClick(f->Close_Btn, Qt::LeftButton);
        });
        QTest::mouseClick(d->ModifyIndex_Btn, Qt::LeftButton);
        // Shows that the index really was dropped and built again. Without this check an update
        // that sent nothing would pass too, since the table would be unchanged in that case as
        // well.
        QVERIFY2(sent.contains(QStringLiteral(" DROP ")), qPrintable(sent + Dialogs::shownTexts().join('\n')));
        QCOMPARE(Dialogs::shownTexts(), QStringList{index + window->message(69)});
        QCOMPARE(showCreate(table), create);
        QCOMPARE(rows(table), data);
    }

    void renameAddAndDropColumns()
    {
        TFDDLGen *d = openDesigner("fx");
        QVERIFY(d);
        // Rename `order` (a reserved word) to ord.
        test::inModal<TFFieldInfor>([&](TFFieldInfor *f) {
            typeInto(f->F_Name, "ord");
            QTest::mouseClick(f->Modify_Btn, Qt::LeftButton);
        });
        // The old name is looked up before the dialog opens; after it closes the same row answers
        // to "ord".
        doubleClickRow(d, rowOf(d, "order"));
        QVERIFY(showCreate("fx").contains("`ord` int(11) DEFAULT NULL"));
        QVERIFY(rowOf(d, "ord") >= 0);  // the grid was reloaded

        // Add at the beginning and after a column; a typed position that is no column is refused.
        const struct {
            const char *position;
            const char *name;
        } adds[] = {{"At Beginning of Table", "first_col"}, {"AFTER ord", "after_ord"}, {"AFTER nowhere", "bad"}};
        for (const auto &a : adds) {
            // Clearing inside the loop leaves the dialogs of the last entry alone for the check
            // after it, which expects nothing but the refusal of "AFTER nowhere".
            Dialogs::clearShown();
            test::inModal<TFFieldInfor>([&](TFFieldInfor *f) {
                // A new field starts as NewField CHAR(10). The test types just a name and a
                // position over this, which is why both added columns turn up below as char(10).
                QCOMPARE(f->F_Name->text(), QStringLiteral("NewField"));
                QCOMPARE(f->F_DataType->currentText(), QStringLiteral("CHAR"));
                QCOMPARE(f->F_Size->text(), QStringLiteral("10"));
                QCOMPARE(f->Modify_Btn->text(), window->message(113));
                typeInto(f->F_Name, QString::fromLatin1(a.name));
                f->F_Position->setFocus();
                f->F_Position->lineEdit()->selectAll();
                QTest::keyClicks(f->F_Position->lineEdit(), QString::fromLatin1(a.position));
                QTest::mouseClick(f->Modify_Btn, Qt::LeftButton);
            });
            QTest::mouseClick(d->AddField_Btn, Qt::LeftButton);
        }
        const QString create = showCreate("fx");
        // The fragment starts at the opening parenthesis and ends with id, so it proves the
        // position as well as the column. The next check does the same for after_ord by including
        // the column before it.
        QVERIFY2(create.contains("(\n  `first_col` char(10) DEFAULT NULL,\n  `id`"), qPrintable(create));
        QVERIFY(create.contains("`ord` int(11) DEFAULT NULL,\n  `after_ord` char(10) DEFAULT NULL,"));
        QVERIFY(!create.contains("`bad`"));
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(137).arg("AFTER nowhere")});

        // Drop Field asks, then drops on the designer's table.
        Dialogs::clearShown();
        // Drop Field works on the current row of the grid, so the column is made current first.
        d->Table_TreeList->setCurrentIndex(d->model->index(rowOf(d, "after_ord"), Name));
        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        QTest::mouseClick(d->DropField_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts().value(0), window->message(65) + "`after_ord`" + window->message(66));
        QVERIFY(!showCreate("fx").contains("after_ord"));
        QCOMPARE(rowOf(d, "after_ord"), -1);
        QVERIFY(showCreate("fx", kOther).contains("`order`"));  // the namesake elsewhere is untouched
    }

    // Changes one property in the dialog and checks that others, which it shows in part or not at
    // all, are sent along. CHANGE replaces the whole column definition, so whatever the statement
    // omits is lost.
    void changeKeepsWhatTheDialogDoesNotShow()
    {
        TFDDLGen *d = openDesigner("fx");
        QVERIFY(d);
        // Renaming keeps the fractional seconds, the expression default and ON UPDATE.
        test::inModal<TFFieldInfor>([&](TFFieldInfor *f) {
            QCOMPARE(f->F_Size->text(), QStringLiteral("6"));
            typeInto(f->F_Name, "stamp");
            QTest::mouseClick(f->Modify_Btn, Qt::LeftButton);
        });
        doubleClickRow(d, rowOf(d, "dt"));
        QVERIFY2(showCreate("fx").contains("`stamp` datetime(6) DEFAULT current_timestamp(6) ON UPDATE current_timestamp(6)"),
                 qPrintable(showCreate("fx")));
        // The stored microseconds are still there. Had the type been sent without its (6), the
        // server would have cut the values to whole seconds even if the rest of the definition had
        // come through.
        QVERIFY(rows("fx").contains("2024-01-02 03:04:05.123456"));
        // A new default with a comma is one literal.
        test::inModal<TFFieldInfor>([&](TFFieldInfor *f) {
            f->F_DefaultValue->setFocus();
            f->F_DefaultValue->lineEdit()->selectAll();
            // Defaults are typed without quotes, as the cells show them. The comma must not be
            // taken for a separator: the expected result is the single literal 'a,b'.
            QTest::keyClicks(f->F_DefaultValue->lineEdit(), "a,b");
            QTest::mouseClick(f->Modify_Btn, Qt::LeftButton);
        });
        doubleClickRow(d, rowOf(d, "c2"));
        QVERIFY(showCreate("fx").contains("`c2` varchar(10) DEFAULT 'a,b'"));
    }

    void indexChanges()
    {
        TFDDLGen *d = openDesigner("fx");
        QVERIFY(d);
        d->Table_TreeList->setCurrentIndex(d->model->index(0, Name));
        // uk gets c2 as well: it stays unique and keeps the prefix of cb.
        test::inModal<TFFieldInfor>([&](TFFieldInfor *f) {
            // The same button carries message 81 here and message 80 when a field is changed,
            // which shows that the dialog opened for indexes.
            QCOMPARE(f->Modify_Btn->text(), window->message(81));
            typeInto(f->IndexName_PickEdit->lineEdit(), "uk");
            QVERIFY(f->Unique_Check->isChecked());
            QCOMPARE(f->DstList->count(), 2);
            // SrcList offers the columns outside the index and DstList holds its parts. c2 is
            // found by its text because its place in the list depends on which columns are already
            // in use.
            QListWidgetItem *c2 = f->SrcList->findItems("c2", Qt::MatchExactly).value(0);
            QVERIFY(c2);
            QTest::mouseClick(f->SrcList->viewport(), Qt::LeftButton, {}, f->SrcList->visualItemRect(c2).center());
            QTest::mouseClick(f->IncludeBtn, Qt::LeftButton);
            QTest::mouseClick(f->Modify_Btn, Qt::LeftButton);
        });
        Dialogs::clearShown();
        QTest::mouseClick(d->ModifyIndex_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList{"uk" + window->message(69)});
        const QStringList k = keys("fx");
        // Uniqueness and the prefix are checked for each part: "uk:0:cb:5" would read "uk:0:cb:"
        // if the 5 had been lost, and "uk:1:..." if the index had come back without UNIQUE.
        QVERIFY2(k.contains("uk:0:c1:") && k.contains("uk:0:cb:5") && k.contains("uk:0:c2:"), qPrintable(k.join(' ')));

        // The index named order is dropped; a new index is added.
        Dialogs::clearShown();
        // Both are used up inside the one dialog below: the Yes by the question of Delete_Btn, the
        // name by the prompt of AddIndex_Btn. The blank in the name makes it invalid SQL unless it
        // is quoted.
        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        Dialogs::queueInputs({QStringLiteral("idx new")});
        test::inModal<TFFieldInfor>([&](TFFieldInfor *f) {
            typeInto(f->IndexName_PickEdit->lineEdit(), "order");
            QTest::mouseClick(f->Delete_Btn, Qt::LeftButton);
            QTest::mouseClick(f->AddIndex_Btn, Qt::LeftButton);
            QCOMPARE(f->IndexName_PickEdit->currentText(), QStringLiteral("idx new"));
            QCOMPARE(f->DstList->count(), 0);
            QListWidgetItem *fu = f->SrcList->findItems("fu", Qt::MatchExactly).value(0);
            QTest::mouseClick(f->SrcList->viewport(), Qt::LeftButton, {}, f->SrcList->visualItemRect(fu).center());
            QTest::mouseClick(f->IncludeBtn, Qt::LeftButton);
            QTest::mouseClick(f->Modify_Btn, Qt::LeftButton);
        });
        QTest::mouseClick(d->ModifyIndex_Btn, Qt::LeftButton);
        const QStringList after = keys("fx");
        // Entries begin with the index name and a colon, and the column name is followed by a
        // colon too, so this rules out an index named order as well as one over that column.
        QVERIFY2(!after.join(' ').contains("order:"), qPrintable(after.join(' ')));
        QVERIFY(after.contains("idx new:1:fu:"));
        QVERIFY(Dialogs::shownTexts().contains(window->message(78) + "'order'" + window->message(79)));
    }

    void newIndexNamesRefused()
    {
        TFDDLGen *d = openDesigner("fx");
        QVERIFY(d);
        Dialogs::clearShown();
        // Both names clash in a different case from the existing ones, PRIMARY and uk, so the
        // comparison has to ignore case to refuse them.
        Dialogs::queueInputs({QStringLiteral("primary"), QStringLiteral("UK")});
        int names = 0;
        test::inModal<TFFieldInfor>([&](TFFieldInfor *f) {
            QTest::mouseClick(f->AddIndex_Btn, Qt::LeftButton);
            QTest::mouseClick(f->AddIndex_Btn, Qt::LeftButton);
            names = f->IndexName_PickEdit->count();
            // A typed name that is in no list has nothing to apply.
            typeInto(f->IndexName_PickEdit->lineEdit(), "nothing");
            QTest::mouseClick(f->Modify_Btn, Qt::LeftButton);
        });
        QTest::mouseClick(d->ModifyIndex_Btn, Qt::LeftButton);
        // PRIMARY, uk and order: neither refused name was added to the list.
        QCOMPARE(names, 3);
        // In order: the prompt (75) and the refusal of "primary" (71), the prompt again and the
        // refusal of "UK" (72 and 73 around the name), then message 70 for applying "nothing".
        QCOMPARE(Dialogs::shownTexts(), (QStringList{window->message(75), window->message(71), window->message(75),
                                                     window->message(72) + "`UK`" + window->message(73), window->message(70)}));
    }

    void primaryKeyOffAndOn()
    {
        // On the fixture the key holds the AUTO_INCREMENT column: the server refuses (1075)
        // and the list stays as it was.
        TFDDLGen *d = openDesigner("fx");
        QVERIFY(d);
        const QStringList before = keys("fx");
        QStringList listed;
        test::inModal<TFFieldInfor>([&](TFFieldInfor *f) {
            QCOMPARE(f->IndexName_PickEdit->currentText(), QStringLiteral("PRIMARY"));
            QVERIFY(!f->Unique_Check->isEnabled());
            // Taking all columns out of the key and applying asks for the key to be dropped.
            QTest::mouseClick(f->ExAllBtn, Qt::LeftButton);
            QTest::mouseClick(f->Modify_Btn, Qt::LeftButton);
            // Read while the dialog is still open, after the refusal: PRIMARY has to be in the
            // list still, since the server kept the key.
            for (int i = 0; i < f->IndexName_PickEdit->count(); ++i)
                listed << f->IndexName_PickEdit->itemText(i);
        });
        Dialogs::clearShown();
        QTest::mouseClick(d->ModifyIndex_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        // Looks for part of the server's own error text, so the program has to pass that text on
        // and not replace it with a general message.
        QVERIFY2(Dialogs::shownTexts().first().contains("auto column"), qPrintable(Dialogs::shownTexts().first()));
        QCOMPARE(listed, (QStringList{"PRIMARY", "uk", "order"}));
        QCOMPARE(keys("fx"), before);
        QTest::mouseClick(d->Close_Btn, Qt::LeftButton);
        // The closed designer may be deleted a little later by the event loop. Waiting until it is
        // gone keeps it from being mistaken for the designer opened next.
        QTRY_VERIFY(!window->findChild<TFDDLGen *>());

        // Without AUTO_INCREMENT: off, then on again over both columns.
        TFDDLGen *p = openDesigner("plain");
        QVERIFY(p);
        bool addPkEnabled = false;
        test::inModal<TFFieldInfor>([&](TFFieldInfor *f) {
            QTest::mouseClick(f->ExAllBtn, Qt::LeftButton);
            QTest::mouseClick(f->Modify_Btn, Qt::LeftButton);
            // Noted right after the key was dropped and before AddPk_Btn is clicked, because the
            // dialog no longer exists when the value is checked.
            addPkEnabled = f->AddPk_Btn->isEnabled();
            QTest::mouseClick(f->AddPk_Btn, Qt::LeftButton);
            QTest::mouseClick(f->IncAllBtn, Qt::LeftButton);
            QTest::mouseClick(f->Modify_Btn, Qt::LeftButton);
        });
        QTest::mouseClick(p->ModifyIndex_Btn, Qt::LeftButton);
        QVERIFY(addPkEnabled);
        // Both entries are compared in order, so the key must hold a first and b second, as the
        // columns stand in the table.
        QCOMPARE(keys("plain"), (QStringList{"PRIMARY:0:a:", "PRIMARY:0:b:"}));
    }

    void newTableInTheCapturedDatabase()
    {
        auto *d = test::openFromCommand<TFDDLGen>(window, QStringLiteral("CreateTable_Btn"));
        QVERIFY(d);
        QCOMPARE(caption(d), DM->OraSession(1)->login() + QStringLiteral("@ / CREATE1"));
        QCOMPARE(d->model->rowCount(), 12);
        // The drop-down moves to the other database after the designer opened.
        window->DatabaseComboBox->setCurrentIndex(window->DatabaseComboBox->findText(kOther));
        // Called directly so the change of database takes effect at once. The designer is already
        // open and has to stay with kDb, which the two showCreate() checks at the end establish.
        window->DatabaseComboBoxChange();

        // A dot in the name shows whether it is quoted as one identifier; unquoted, it would mean
        // table y in a database x.
        typeInto(d->TableName_Edit, "x.y");
        QTableView *view = d->Table_TreeList;
        const auto clickCell = [&](int row, int column) {
            view->setFocus();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(d->model->index(row, column)).center());
            QTest::qWait(5);
        };
        // Only Name and Data type are open until the row has both.
        clickCell(0, Name);
        QVERIFY(!(d->model->flags(d->model->index(0, Size)) & Qt::ItemIsEditable));
        QTest::keyClicks(test::focusedOr(view), "id");
        QTest::keyClick(test::focusedOr(view), Qt::Key_Tab);
        QTest::keyClicks(test::focusedOr(view), "INT");
        QTest::keyClick(test::focusedOr(view), Qt::Key_Tab);
        QTest::keyClicks(test::focusedOr(view), "11");
        QTest::keyClick(test::focusedOr(view), Qt::Key_Tab);
        QCOMPARE(d->model->row(0).cells[DataType], QStringLiteral("INT"));
        QCOMPARE(d->model->row(0).cells[Size], QStringLiteral("11"));
        // Space toggles a check cell; Primary Key also sets Not Null.
        clickCell(0, PrimaryKey);
        // Sent to the view and not to a cell editor, since the check cells are toggled by the grid
        // itself.
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(d->model->row(0).cells[PrimaryKey], QStringLiteral("True"));
        QCOMPARE(d->model->row(0).cells[NotNull], QStringLiteral("True"));

        Dialogs::clearShown();
        QTest::mouseClick(d->Create_Btn, Qt::LeftButton);
        // Created: nothing is left unapplied, so closing asks nothing.
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(63)});
        QVERIFY2(showCreate("x.y").contains("PRIMARY KEY (`id`)"), qPrintable(Dialogs::shownTexts().join('\n')));
        QVERIFY(showCreate("x.y", kOther).isEmpty());
        // The designer closes itself after a successful Create, so nothing in the test asks for
        // it.
        QTRY_VERIFY(window->findChild<TFDDLGen *>() == nullptr);
        // This designer took the number 1 for its caption CREATE1, and the next one gets 2.
        QCOMPARE(window->NextCreateNumber, 2);
    }

    // The right button on the grid opens its menu, whose items act on the designer; unticking
    // Not Null on a primary-key row shows message 62, the box stays unticked and the
    // statement still declares the column NOT NULL.
    void gridMenuAndTheNotNullInterlock()
    {
        auto *d = test::openFromCommand<TFDDLGen>(window, QStringLiteral("CreateTable_Btn"));
        QVERIFY(d);
        QTableView *view = d->Table_TreeList;
        const auto cellAt = [&](int row, int column) { return view->visualRect(d->model->index(row, column)).center(); };
        QCOMPARE(d->model->rowCount(), 12);
        view->setFocus();
        test::click(view->viewport(), Qt::RightButton, cellAt(3, Name));
        QMenu *menu = d->Grid_PopupMenu;
        QTRY_VERIFY(menu->isVisible());
        // The right click also makes row 3 current. Menu items act on the current row, so without
        // this Drop Field could remove a row other than the one clicked.
        QCOMPARE(view->currentIndex().row(), 3);
        // Found by object name, so the test does not depend on the caption or its language.
        QAction *add = menu->findChild<QAction *>(QStringLiteral("AddField_Menu"));
        QVERIFY(add);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(add).center());
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(d->model->rowCount(), 13);

        // Drop Field from the same menu removes the row under the pointer.
        test::click(view->viewport(), Qt::RightButton, cellAt(12, Name));
        QTRY_VERIFY(menu->isVisible());
        QAction *drop = menu->findChild<QAction *>(QStringLiteral("DropField_Menu"));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(drop).center());
        QCOMPARE(d->model->rowCount(), 12);

        // A primary-key row: id INT.
        view->setFocus();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellAt(0, Name));
        QTest::keyClicks(test::focusedOr(view), "id");
        QTest::keyClick(test::focusedOr(view), Qt::Key_Tab);
        QTest::keyClicks(test::focusedOr(view), "INT");
        QTest::keyClick(test::focusedOr(view), Qt::Key_Tab);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellAt(0, PrimaryKey));
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(d->model->row(0).cells[NotNull], QStringLiteral("True"));
        Dialogs::clearShown();
        // The key had ticked Not Null by itself; one Space now unticks it. The message is shown
        // and the key stays, so the two cells may disagree from here on.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellAt(0, NotNull));
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(62)});
        QCOMPARE(d->model->row(0).cells[NotNull], QStringLiteral("False"));
        QCOMPARE(d->model->row(0).cells[PrimaryKey], QStringLiteral("True"));
        // Without the key, Not Null goes on and off with no question.
        Dialogs::clearShown();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellAt(0, PrimaryKey));
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(d->model->row(0).cells[PrimaryKey], QStringLiteral("False"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellAt(0, NotNull));
        // Two strokes from an unticked cell, on and off again, so the expected end state is False
        // and the silence covers both directions.
        QTest::keyClick(view, Qt::Key_Space);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(d->model->row(0).cells[NotNull], QStringLiteral("False"));
        QVERIFY(Dialogs::shownTexts().isEmpty());
        // The key again, and Not Null unticked under it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellAt(0, PrimaryKey));
        // Setting the key ticks Not Null again, so the Space further down is once more an untick
        // and brings up message 62 a second time.
        QTest::keyClick(view, Qt::Key_Space);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellAt(0, NotNull));
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(62)});
        QCOMPARE(d->model->row(0).cells[NotNull], QStringLiteral("False"));

        // Show SQL needs a table name; a blank one gives message 61 instead of the text.
        typeInto(d->TableName_Edit, "t62");
        test::click(view->viewport(), Qt::RightButton, cellAt(0, Name));
        QTRY_VERIFY(menu->isVisible());
        QAction *show = menu->findChild<QAction *>(QStringLiteral("ShowSQL_Menu"));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(show).center());
        QCOMPARE(d->DDLPageControl->currentWidget(), d->SQLTabSheet);
        // The expected text is laid out in columns: `id` with 15 blanks fills 19 characters and
        // INT with 12 fills 15, with one blank after each. The Not Null cell reads False at this
        // point, so NOT NULL has to come from the primary key.
        QVERIFY2(d->memo->text().contains(QStringLiteral("\t`id`") + QString(15, ' ') + " INT" + QString(12, ' ') + " NOT NULL"),
                 qPrintable(d->memo->text()));
        QVERIFY(d->memo->text().contains("PRIMARY KEY ( `id` )"));
        // The designer stays open with unapplied edits, and cleanup() closes the program. Without
        // a queued answer its question would come up with nothing prepared for it.
        Dialogs::queueAnswers({Dialogs::Answer::Ok});  // the close question when the program closes
    }

    void showSqlOfANewTable()
    {
        auto *d = test::openFromCommand<TFDDLGen>(window, QStringLiteral("CreateTable_Btn"));
        QVERIFY(d);
        Dialogs::clearShown();
        // A blank name: message 61, the editor stays empty.
        QTest::mouseClick(d->ShowSQL_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(61)});
        QVERIFY(d->memo->text().isEmpty());
        // Typing a name into the last row appends a row.
        QTableView *view = d->Table_TreeList;
        view->setFocus();
        // Row 11 is the last of the 12 rows a new designer starts with.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(d->model->index(11, Name)).center());
        QTest::qWait(5);
        QTest::keyClicks(test::focusedOr(view), "last");
        QTest::keyClick(test::focusedOr(view), Qt::Key_Tab);
        QCOMPARE(d->model->rowCount(), 13);
        typeInto(d->TableName_Edit, "t1");
        d->TableType_Listbox->setCurrentIndex(d->TableType_Listbox->findText("INNODB"));
        // Show SQL by its letter: the designer's button, not the main window's Search menu.
        QApplication::setActiveWindow(window);
        d->TableName_Edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->TableName_Edit));
        QTest::keyClick(d->TableName_Edit, Qt::Key_S, Qt::AltModifier);
        // A popup here would mean that the letter had opened a menu of the main window.
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(d->DDLPageControl->currentWidget(), d->SQLTabSheet);
        QVERIFY(d->memo->text().contains("CREATE TABLE `halvora_t_design`.`t1` ("));
        // This row has no type. `last` is 6 characters and 14 blanks make it 20, the 19 of the
        // name column and the blank before the type, after which NULL follows directly.
        QVERIFY(d->memo->text().contains("\t`last`" + QString(14, ' ') + " NULL"));
        QVERIFY(d->memo->text().endsWith(") ENGINE=INNODB"));
        QVERIFY(d->memo->isReadOnly());
        // The close question once the name was edited; Cancel keeps the window.
        Dialogs::clearShown();
        // Used up by the click on Close_Btn; the window stays, so a second answer is queued at the
        // end for the moment cleanup() closes it.
        Dialogs::queueAnswers({Dialogs::Answer::Cancel});
        QTest::mouseClick(d->Close_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(67) + " t1 " + window->message(68)});
        QVERIFY(window->findChild<TFDDLGen *>());
        Dialogs::queueAnswers({Dialogs::Answer::Ok});  // the question when the program closes
    }

    // The foreign-key dialog opened from the designer lists and alters on the designer's
    // session, also when another session is active.
    void foreignKeysOnTheDesignersSession()
    {
        QVERIFY(test::enableGeneralLog(server));
        // cm is 7 in one row of fx and NULL in the other. The 7 needs this parent row or the
        // server would refuse the foreign key; the NULL needs none.
        run(QStringLiteral("INSERT INTO `halvora_t_design`.plain VALUES (7, 7)"));  // the one `cm` of fx refers to
        TFDDLGen *d = openDesigner("fx");
        QVERIFY(d);
        // Kept before the second session connects, so the log can be searched by this connection
        // id later.
        Session *designers = DM->OraSession(1)->session();
        SessionSlot *second = harness.connect(2, kOther, true);
        QVERIFY(second);
        QCOMPARE(window->ActiveSession.data(), second);
        window->MDIArea->setActiveSubWindow(window->subWindowOf(d));
        QCOMPARE(window->ActiveSession.data(), second);  // a designer switches no session
        // Set after the second session has connected, so the log read below holds just what
        // follows.
        const QString mark = test::generalLogMark(server);
        QVERIFY(!mark.isEmpty());
        Dialogs::clearShown();
        test::inModal<TFForiegn>([&](TFForiegn *f) {
            // Finds an item by the text of its first column, or gives null, which is checked
            // before either item is clicked.
            const auto row = [](QTreeWidget *list, const QString &name) {
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    if (list->topLevelItem(i)->text(0) == name)
                        return list->topLevelItem(i);
                return static_cast<QTreeWidgetItem *>(nullptr);
            };
            f->Primary_ComboBox->setCurrentIndex(f->Primary_ComboBox->findText("plain"));
            // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so
            // the signal is sent here to make the dialog load the columns of plain.
            Q_EMIT f->Primary_ComboBox->activated(f->Primary_ComboBox->currentIndex());
            QTreeWidget *o = f->Original_TreeList, *r = f->Reference_TreeList;
            QVERIFY(row(o, "cm") && row(r, "a"));
            // The order matters: a column on each side is selected first, then Ok_Btn, then
            // Create_Btn.
            QTest::mouseClick(o->viewport(), Qt::LeftButton, {}, o->visualItemRect(row(o, "cm")).center());
            QTest::mouseClick(r->viewport(), Qt::LeftButton, {}, r->visualItemRect(row(r, "a")).center());
            QTest::mouseClick(f->Ok_Btn, Qt::LeftButton);
            QTest::mouseClick(f->Create_Btn, Qt::LeftButton);
        });
        d->TableType_Listbox->setCurrentIndex(d->TableType_Listbox->findText("INNODB"));
        QTest::mouseClick(d->Foreignkey_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(100)});
        const auto altered = [](const QStringList &log) {
            return std::any_of(log.begin(), log.end(), [](const QString &sql) { return sql.contains("ADD FOREIGN KEY"); });
        };
        QVERIFY(altered(test::generalLogStatements(server, designers->connectionId(), mark)));
        // The counterpart of the check above: the active session must not have sent the ALTER,
        // whether instead of the designer's session or in addition to it.
        QVERIFY(!altered(test::generalLogStatements(server, second->session()->connectionId(), mark)));
        // The server leaves the database out when both tables are in the same one, so the bare
        // `plain` also shows that the reference stays within kDb.
        QVERIFY(showCreate("fx").contains("FOREIGN KEY (`cm`) REFERENCES `plain` (`a`)"));
    }

    // Tab and Shift+Tab in the Values editor move to the next or previous cell: no tab ends up
    // in a value.
    void tabLeavesTheValuesEditor()
    {
        TFDDLGen *d = newTable("tenum", "e", "ENUM");
        QVERIFY(d);
        QTableView *view = d->Table_TreeList;
        const auto clickValues = [&] {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(d->model->index(0, Values)).center());
            QTest::qWait(5);
        };
        clickValues();
        // The cell's editor is taken from the focus, since the view creates it when the cell is
        // entered. Return puts in a line break there, and each line is one value.
        QWidget *memo = QApplication::focusWidget();
        QVERIFY(qobject_cast<QPlainTextEdit *>(memo));
        QTest::keyClicks(memo, "a");
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "it's");
        QTest::keyClick(memo, Qt::Key_Tab);
        QCOMPARE(d->model->row(0).cells[Values], QStringLiteral("a\nit's"));
        // Values is the last visible column, so Tab goes on to Name in the next row.
        QCOMPARE(view->currentIndex(), d->model->index(1, Name));  // the hidden State column is passed
        QVERIFY(!qobject_cast<QPlainTextEdit *>(QApplication::focusWidget()));
        // Back into it and out with Shift+Tab.
        clickValues();
        // Fetched again because the first editor ended with the Tab. The cursor is then moved to
        // the end explicitly, so the x lands after "it's" wherever the new editor puts it.
        memo = QApplication::focusWidget();
        QVERIFY(qobject_cast<QPlainTextEdit *>(memo));
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(memo, "x");
        QTest::keyClick(memo, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(d->model->row(0).cells[Values], QStringLiteral("a\nit'sx"));
        QCOMPARE(view->currentIndex().column(), int(DefaultValue));
        Dialogs::clearShown();
        QTest::mouseClick(d->Create_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(63)});
        // Ties the cells to the result: two lines give two values, the quote is doubled in SQL,
        // and no tab or empty value has slipped in.
        QVERIFY2(showCreate("tenum").contains("enum('a','it''sx')"), qPrintable(showCreate("tenum")));
    }

    // A table name that would end the comment that heads the CREATE text: the table is created
    // under that very name and nothing else runs (the victim's table keeps its rows).
    void createWithAHostileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("victim") << test::victimName(kOther);
        QTest::newRow("delete") << QStringLiteral("x*/ DELETE FROM %1.victim -- x").arg(kOther);
        // Holds a backtick besides the comment end, so it must also be doubled inside the quoted
        // identifier.
        QTest::newRow("closer inside") << QStringLiteral("t*/x`y");
    }
    void createWithAHostileName()
    {
        QFETCH(QString, name);
        // The table with two rows lies in kOther, away from the one being created. init() makes
        // the databases anew, so it does not reach the next data row.
        run(QStringLiteral("CREATE TABLE %1.victim (a INT)").arg(Session::quoteIdentifier(kOther)));
        run(QStringLiteral("INSERT INTO %1.victim VALUES (1), (2)").arg(Session::quoteIdentifier(kOther)));
        TFDDLGen *d = newTable(name, "id", "INT");
        QVERIFY(d);
        Dialogs::clearShown();
        QTest::mouseClick(d->Create_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(63)});
        // The lookup quotes the whole name, so it finds the table only if it was created under
        // exactly these characters.
        QVERIFY(showCreate(name).contains("`id` int(11) DEFAULT NULL"));
        QVERIFY(test::databaseExists(server, kOther));
        // Still 2: the rows were neither deleted nor the table emptied. Together with the check
        // that the database exists, this covers what the names spell out after the comment end.
        QCOMPARE(test::firstValue(server, QStringLiteral("SELECT COUNT(*) FROM %1.victim").arg(Session::quoteIdentifier(kOther))),
                 QStringLiteral("2"));
    }

    void dropFieldUsesTheDesignersSession()
    {
        // Session 2 works in the other database, where a table of the same name exists.
        TFDDLGen *d = openDesigner("fx");
        QVERIFY(d);
        QVERIFY(harness.connect(2, kOther, true));
        // Session 2 is now the active one. The designer must still use the session it was opened
        // on, and the two checks of `cm` below tell the copies of fx apart.
        QCOMPARE(window->sessionTabHint(), kOther);
        window->MDIArea->setActiveSubWindow(window->subWindowOf(d));
        d->Table_TreeList->setCurrentIndex(d->model->index(rowOf(d, "cm"), Name));
        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        QTest::mouseClick(d->DropField_Btn, Qt::LeftButton);
        QVERIFY(!showCreate("fx").contains("`cm`"));
        QVERIFY(showCreate("fx", kOther).contains("`cm`"));

        // The designer's session gone: message 13, nothing sent anywhere.
        DM->disconnectSlot(DM->OraSession(1));
        Dialogs::clearShown();
        d->Table_TreeList->setCurrentIndex(d->model->index(rowOf(d, "c2"), Name));
        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        QTest::mouseClick(d->DropField_Btn, Qt::LeftButton);
        // Drop Field asks its question first and notices the lost session after the Yes, hence two
        // dialogs with message 13 in the second.
        QCOMPARE(Dialogs::shownTexts().size(), 2);
        QVERIFY(Dialogs::shownTexts().at(1).contains(window->message(13)));
        QVERIFY(showCreate("fx", kOther).contains("`c2`"));
        QVERIFY(showCreate("fx").contains("`c2`"));
    }
};

QTEST_MAIN(TestTableDesigner)
#include "tst_tabledesigner.moc"
