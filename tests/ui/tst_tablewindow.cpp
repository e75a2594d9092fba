// The table window against the test server, driven by keys and clicks: opening from both
// browser tabs, editing through the grid and the navigator (also rows without a key that
// differ only by case, accent or trailing blank), the column, index and script tabs, the
// BLOB pane, re-reading after a USE elsewhere, and the closing question. The writes run over
// the trap fixture's hostile tables where they apply; their evidence is the server's: the
// statements the window's connection sent (general log) and every table's definition and
// checksum before and after.

#include "app/UDM.h"
#include "app/Umain.h"
#include "browser/UTable.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "sql/DataNavigator.h"
#include "sql/EditableResult.h"
#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"
#include "sql/USQL.h"
#include "support/TableMenuSteps.h"
#include "support/TrapFixture.h"
#include "support/UiTestCase.h"
#include "support/ValueTable.h"
#include "support/WriteEvidence.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

namespace {

const QString kDb = QStringLiteral("halvora_t_tablewin");
const QString kOther = QStringLiteral("halvora_t_tablewin_other");
const QString kTraps = QStringLiteral("halvora_t_tablewin_traps");

// A picture of each kind; Qt writes no GIF, so the GIF is a 1x1 one of bytes.
QByteArray picture(const char *format)
{
    if (qstrcmp(format, "GIF") == 0)
        return QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 126)
            return false;
    return true;
}

} // namespace

class TestTableWindow : public test::UiTestCase {
    Q_OBJECT

    void exec(const QString &sql, const QString &db = kDb) { QVERIFY(test::execOn(server, db, sql)); }

    // Opens the table window from a browser tab through the table menu's Open command.
    TFTable *open(const QString &table, int page = 0, const QString &db = kDb)
    {
        if (!test::clickTableMenuCommand(window, page, db, table, "Open1"))
            return nullptr;
        for (int i = 0; i < 200 && !qobject_cast<TFTable *>(window->activeChild()); ++i)
            QTest::qWait(10);
        auto *t = qobject_cast<TFTable *>(window->activeChild());
        if (!t || !QTest::qWaitForWindowExposed(t))
            return nullptr;
        // The offscreen platform delivers the pop-up menu's activation only after the menu has
        // closed, leaving the hidden menu the active window: no widget of the main window then
        // has the focus and the main window's shortcuts (F5) do not apply. A window manager
        // gives the main window back its activation; here it is asked for.
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return nullptr;
        return t;
    }

    QToolButton *nav(TFTable *t, DataNavigator::Button b) const { return t->SQL_DBNavigator->button(b); }

    void typeInto(THalvDBGrid *g, int row, int column, const QString &text) { QVERIFY(test::typeIntoCell(g, row, column, text)); }

    // Clicks a cell. The BLOB pane follows the current cell (shown or hidden): the click made
    // the cell current, and what the change queued has run, before anything is asserted.
    void focusCell(THalvDBGrid *g, int row, int column)
    {
        g->setFocus();
        const QModelIndex cell = g->model()->index(row, column);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
        QCOMPARE(g->currentIndex(), cell);
        QCoreApplication::sendPostedEvents();
    }

    // Every database a write could reach: the test's own and the trap fixture's.
    const QStringList m_databases{kDb, kOther, kTraps, test::trapOtherDb(kTraps), test::trapVictimDb(kTraps)};
    test::ServerSnapshot snapshot() const { return test::takeSnapshot(server, m_databases); }
    QStringList changedSince(const test::ServerSnapshot &before) const
    {
        return test::snapshotChanges(before, snapshot());
    }
    qulonglong connectionId() const { return slot->session()->connectionId(); }
    // `db`.`table` as the test spells it.
    static QString qualified(const QString &table, const QString &db = kTraps)
    {
        return test::backquoted(db) + '.' + test::backquoted(table);
    }
    static QString tableChanged(const QString &table, const QString &db = kTraps) { return test::stateKey(db, table) + ": rows"; }
    void noBoxes() { QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('\n'))); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram({kDb, kOther}));
        QVERIFY(test::enableGeneralLog(server));
        QVERIFY(test::buildTrapDatabase(server, kTraps));
    }
    void cleanupTestCase() { test::dropTrapDatabase(server, kTraps); }

    void init()
    {
        exec("DROP TABLE IF EXISTS t, k, b");
        exec("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20), n INT, KEY by_name (name, n))");
        exec("INSERT INTO t VALUES (1, 'one', 10), (2, 'two', 20)");
        exec("CREATE TABLE k (s VARCHAR(10)) COLLATE utf8mb4_general_ci");
        exec("INSERT INTO k VALUES ('a'), ('A'), ('a '), ('á')");
        exec("CREATE TABLE b (id INT PRIMARY KEY, note VARCHAR(10), data BLOB, memo TEXT)");
        exec("DROP TABLE IF EXISTS t", kOther);
        exec("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20))", kOther);
        exec("INSERT INTO t VALUES (9, 'other')", kOther);
        QVERIFY(startWindow(kDb, true));
    }

    void cleanup() { stopWindow(); }

    void opensFromBothTabs_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("shown");
        QTest::newRow("object tree") << 0 << "t";
        QTest::newRow("all objects") << 1 << "t";
    }
    void opensFromBothTabs()
    {
        QFETCH(int, page);
        QFETCH(QString, shown);
        const int number = window->NextTableNumber;
        TFTable *t = open("t", page);
        QVERIFY(t);
        QCOMPARE(t->windowNumber(), number);
        QCOMPARE(window->NextTableNumber, number + 1);
        QCOMPARE(t->windowTitle(), server.user + "@ / " + shown);
        QCOMPARE(t->TableName_Panel->text(), shown);
        QCOMPARE(t->All_DBGrid->recordCount(), 2);
        QCOMPARE(t->statusText(TFTable::RecordPanel), "1 / 2");
        QCOMPARE(t->statusText(TFTable::MessagePanel), window->message(109));
        QVERIFY(t->objectName().startsWith("FTable"));

        // Another language: the captions and the state in the status bar follow it.
        QVERIFY(harness.clickMenuItem("Languages1", "KoreanLanguage_Btn"));
        QCOMPARE(window->message(109), QStringLiteral("조회 중"));
        QCOMPARE(t->statusText(TFTable::MessagePanel), window->message(109));
        QCOMPARE(t->Index_TreeList->headerItem()->text(2), QStringLiteral("키 이름"));
    }

    // Every hostile name, as the table and as its edited column (columns named like keywords
    // beside it), in a database that is not the session's.
    void editInsertDeleteWithAKey_data()
    {
        test::addHostileNameRows(kTraps);
        QTest::newRow("named like its database") << kTraps;
    }
    void editInsertDeleteWithAKey()
    {
        QFETCH(QString, name);
        const QString q = qualified(name), column = test::backquoted(name);
        const test::ServerSnapshot before = snapshot();
        TFTable *t = open(name, 1, kTraps);
        QVERIFY(t);
        test::LogStretch sent;
        QVERIFY(sent.start(server, connectionId()));
        THalvDBGrid *g = t->All_DBGrid;
        typeInto(g, 0, 1, "deux");
        QCOMPARE(t->statusText(TFTable::MessagePanel), window->message(106));
        QTest::mouseClick(nav(t, DataNavigator::Post), Qt::LeftButton);
        QCOMPARE(t->statusText(TFTable::MessagePanel), window->message(107));
        QCOMPARE(test::firstValue(server, "SELECT " + column + " FROM " + q + " WHERE id = 1"), "deux");

        QTest::mouseClick(nav(t, DataNavigator::Insert), Qt::LeftButton);
        QCOMPARE(t->statusText(TFTable::MessagePanel), window->message(105));
        typeInto(g, 1, 0, "3");
        typeInto(g, 1, 1, "three");
        QTest::mouseClick(nav(t, DataNavigator::Post), Qt::LeftButton);
        QCOMPARE(test::firstValue(server, "SELECT " + column + " FROM " + q + " WHERE id = 3"), "three");

        focusCell(g, 0, 0);
        Dialogs::queueAnswers({Dialogs::Answer::Ok});
        QTest::mouseClick(nav(t, DataNavigator::Delete), Qt::LeftButton);
        QCOMPARE(test::firstValue(server, "SELECT COUNT(*) FROM " + q), "1");
        QCOMPARE(test::firstValue(server, "SELECT COUNT(*) FROM " + q + " WHERE id = 1"), "0");

        // Exactly these statements: each write names its row by the key, each row written is
        // read back by it (a new key counted first); nothing else changed.
        const QString read = "SELECT `id`," + column + (name == kTraps ? "" : ",`order`,`key`") + " FROM " + q + " WHERE `id`=";
        QCOMPARE(sent.statements(), QStringList({
                     "UPDATE " + q + " SET " + column + "='deux' WHERE `id`='1'",
                     read + "'1' LIMIT 2",
                     "SELECT COUNT(*) FROM " + q + " WHERE `id`='3'",
                     "INSERT INTO " + q + " (`id`," + column + ") VALUES ('3','three')",
                     read + "'3' LIMIT 2",
                     "DELETE FROM " + q + " WHERE `id`='1'",
                 }));
        QCOMPARE(changedSince(before), QStringList{tableChanged(name)});
    }

    void keylessRowsEachEditHitsItsOwnRow()
    {
        const test::ServerSnapshot before = snapshot();
        TFTable *t = open("k");
        QVERIFY(t);
        test::LogStretch sent;
        QVERIFY(sent.start(server, connectionId()));
        THalvDBGrid *g = t->All_DBGrid;
        QCOMPARE(g->recordCount(), 4);
        const QStringList now{"a1", "A2", "a3", "x4"};  // the keys type ASCII only
        for (int r = 0; r < 4; ++r) {
            typeInto(g, r, 0, now.at(r));
            QTest::mouseClick(nav(t, DataNavigator::Post), Qt::LeftButton);
            QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('\n')));
        }
        // Each UPDATE names the row shown by its bytes ('a', 'A', 'a ', 'á'), one row at most.
        const QStringList was{"61", "41", "6120", "C3A1"};
        QStringList expected;
        for (int r = 0; r < 4; ++r)
            expected << "UPDATE " + qualified("k", kDb) + " SET `s`='" + now.at(r) +
                            "' WHERE CAST(CONVERT(`s` USING utf8mb4) AS BINARY) <=> X'" + was.at(r) + "' LIMIT 1";
        QCOMPARE(sent.writes(), expected);
        QCOMPARE(changedSince(before), QStringList{tableChanged("k", kDb)});
        Session s;
        QVERIFY(s.connect(test::connectParams(server, kDb)));
        auto rows = s.open("SELECT s FROM k ORDER BY s COLLATE utf8mb4_bin");
        QStringList got;
        for (int r = 0; r < rows->rowCount(); ++r)
            got << rows->text(r, 0);
        QCOMPARE(got, QStringList({"A2", "a1", "a3", "x4"}));
    }

    void rowDeletedElsewhereKeepsTheEdit()
    {
        TFTable *t = open("t");
        QVERIFY(t);
        exec("DELETE FROM t WHERE id = 1");
        typeInto(t->All_DBGrid, 0, 1, "gone");
        QTest::mouseClick(nav(t, DataNavigator::Post), Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QCOMPARE(t->editable()->state(), EditableResult::State::Edit);
        QVERIFY(t->statusText(TFTable::MessagePanel) != window->message(107));
        t->editable()->cancel();
    }

    void runAfterUseElsewhereRereadsTheSameTable_data()
    {
        QTest::addColumn<bool>("key");
        QTest::newRow("Query > Run") << false;
        QTest::newRow("F5 in the grid") << true;
    }
    void runAfterUseElsewhereRereadsTheSameTable()
    {
        QFETCH(bool, key);
        TFTable *t = open("t");
        QVERIFY(t);
        // A USE on the same session, from an SQL window.
        QVERIFY(slot->session()->exec("USE " + kOther).has_value());
        exec("INSERT INTO t VALUES (5, 'five', 50)");
        QTest::qWait(20);  // the commands' enabled state follows on the next event-loop turn
        if (key) {
            // The new window's grid has the focus: the user just presses F5.
            QCOMPARE(QApplication::focusWidget(), t->All_DBGrid);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        } else {
            QVERIFY(harness.clickMenuItem("Query1", "Excute_Btn"));
        }
        QCOMPARE(t->All_DBGrid->recordCount(), 3);
        int five = -1;
        for (int r = 0; r < 3; ++r)
            if (t->All_DBGrid->resultModel()->cellText(r, 0) == "5")
                five = r;
        QVERIFY(five >= 0);
        QCOMPARE(t->All_DBGrid->resultModel()->cellText(five, 1), "five");
        const test::ServerSnapshot before = snapshot();
        test::LogStretch sent;
        QVERIFY(sent.start(server, connectionId()));
        typeInto(t->All_DBGrid, five, 1, "cinq");
        QTest::mouseClick(nav(t, DataNavigator::Post), Qt::LeftButton);
        QCOMPARE(test::firstValue(server, "SELECT name FROM t WHERE id = 5", kDb), "cinq");
        QCOMPARE(test::firstValue(server, "SELECT name FROM t WHERE id = 9", kOther), "other");
        QCOMPARE(sent.writes(), QStringList{"UPDATE " + qualified("t", kDb) + " SET `name`='cinq' WHERE `id`='5'"});
        QCOMPARE(changedSince(before), QStringList{tableChanged("t", kDb)});
    }

    // The value table's rows as bytes (HEX of each value's own text, NULL apart).
    QStringList valueBytes()
    {
        QStringList cols;
        for (const test::ValueColumn &c : test::kValueColumns)
            cols << QStringLiteral("IFNULL(HEX(CAST(%1 AS BINARY)), 'NULL')").arg(QString::fromLatin1(c.name));
        Session s;
        if (!s.connect(test::connectParams(server, kDb)))
            return {};
        QStringList out;
        if (const auto rs = s.open(QStringLiteral("SELECT CONCAT_WS('|', %1) FROM vals ORDER BY other").arg(cols.join(','))))
            for (int r = 0; r < rs->rowCount(); ++r)
                out << rs->text(r, 0);
        return out;
    }

    // F2 on the cell and Return without a change: the editor's text goes back to the row.
    bool reenterCell(THalvDBGrid *g, int row, int column)
    {
        const QModelIndex cell = g->model()->index(row, column);
        g->setFocus();
        g->setCurrentIndex(cell);
        QTest::keyClick(g, Qt::Key_F2);
        QWidget *editor = g->indexWidget(cell);
        if (!editor)
            return false;  // a read-only column
        QTest::keyClick(editor, Qt::Key_Return);
        (void)QTest::qWaitFor([&] { return !g->indexWidget(cell); }, 1000);  // checked by the caller
        return true;
    }

    void valueListThroughTheWindow_data() { test::addValueTableCases(); }
    // Every value of the list survives an edit of another column, its own cell committed
    // unchanged, and (where the keys can type it) a change and a change back, all through the
    // grid and the navigator; the other row is never touched.
    void valueListThroughTheWindow()
    {
        QFETCH(bool, key);
        QFETCH(bool, noBackslash);
        for (const QString &sql : test::valueTableSql(QStringLiteral("vals"), key))
            exec(sql);
        const QStringList before = valueBytes();
        QCOMPARE(before.size(), 2);
        QCOMPARE(before.at(0), before.at(1));
        if (noBackslash)
            QVERIFY(slot->session()->exec("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')").has_value());

        QVERIFY(window->LoadObjectTree());  // the table is newer than the tree
        TFTable *t = open("vals");
        QVERIFY(t);
        THalvDBGrid *g = t->All_DBGrid;
        const ResultSet &rs = *g->result();
        int row = -1;
        for (int r = 0; r < g->recordCount(); ++r)
            if (g->resultModel()->cellText(r, rs.columnIndex("other")) == "one")
                row = r;
        QVERIFY(row >= 0);
        const auto post = [&](const QString &what) {
            QTest::mouseClick(nav(t, DataNavigator::Post), Qt::LeftButton);
            QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(what + ": " + Dialogs::shownTexts().join('\n')));
            QCOMPARE(t->editable()->state(), EditableResult::State::Browse);
        };

        typeInto(g, row, rs.columnIndex("other"), "one1");  // still sorts first
        post("other");
        QCOMPARE(valueBytes(), QStringList({before.at(0), before.at(0)}));

        QStringList reentered;
        for (const test::ValueColumn &c : test::kValueColumns) {
            const int col = rs.columnIndex(QString::fromLatin1(c.name));
            if (!reenterCell(g, row, col))
                continue;
            reentered << QString::fromLatin1(c.name);
            QVERIFY2(!g->indexWidget(g->model()->index(row, col)), c.name);
            if (t->editable()->state() != EditableResult::State::Browse)
                post(QString::fromLatin1(c.name) + " unchanged");
            QVERIFY2(valueBytes().value(0) == before.at(0), c.name);
            const QString original = t->editable()->editText(g->resultModel()->sourceRow(row), col);
            if (QByteArray(c.literal) == "NULL" || !isAscii(original))
                continue;
            // Byte and BIT columns take digits.
            const QString changed = QByteArray(c.type).startsWith("VARBINARY") ? "01"
                                    : QByteArray(c.type).startsWith("BIT")     ? "1"
                                    : QByteArray(c.type).startsWith("DATETIME") ? "2001-01-01 00:00:00"
                                    : QByteArray(c.type) == "JSON"             ? "[]"
                                    : rs.field(col).isNumeric                  ? "7"
                                                                                : "x";
            typeInto(g, row, col, changed);
            post(QString::fromLatin1(c.name) + " changed");
            QVERIFY2(valueBytes().value(0) != before.at(0), c.name);
            typeInto(g, row, col, original);
            post(QString::fromLatin1(c.name) + " back");
            QVERIFY2(valueBytes().value(0) == before.at(0), c.name);
        }
        QCOMPARE(valueBytes(), QStringList({before.at(0), before.at(0)}));
        // Every column has a cell editor, byte and BIT columns one of digits.
        QCOMPARE(reentered.size(), int(std::size(test::kValueColumns)));
    }

    void columnIndexAndScriptTabs()
    {
        TFTable *t = open("t");
        QVERIFY(t);
        QTabWidget *tabs = t->Table_PageControl;
        tabs->setCurrentIndex(TFTable::ColumnPage);
        QCOMPARE(t->Object_List->topLevelItemCount(), 3);
        QCOMPARE(t->Object_List->topLevelItem(0)->text(2), "id");
        exec("ALTER TABLE t ADD COLUMN extra INT");
        tabs->setCurrentIndex(TFTable::DataPage);
        tabs->setCurrentIndex(TFTable::ColumnPage);
        QCOMPARE(t->Object_List->topLevelItemCount(), 3);  // not reloaded
        QTest::mouseClick(t->refresh_Btn, Qt::LeftButton);
        QCOMPARE(t->Object_List->topLevelItemCount(), 4);

        // Ctrl+C in the column list: the names of the selected rows.
        t->Object_List->setFocus();
        t->Object_List->setCurrentItem(t->Object_List->topLevelItem(0));
        t->Object_List->topLevelItem(1)->setSelected(true);
        QTest::keyClick(t->Object_List, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), "id,name");
        QCOMPARE(t->statusText(TFTable::MessagePanel), window->message(103));

        tabs->setCurrentIndex(TFTable::IndexesPage);
        QCOMPARE(t->Index_TreeList->topLevelItemCount(), 2);
        QCOMPARE(t->Index_TreeList->topLevelItem(1)->text(3), "name,n");
        QCOMPARE(t->Index_TreeList->topLevelItem(1)->text(0), "3");

        QVERIFY(!t->Drop_CheckBox->isVisible());
        tabs->setCurrentIndex(TFTable::ScriptPage);
        QVERIFY(t->Drop_CheckBox->isVisible());
        // The statements name the table with its database, whatever database is current.
        const QString named = "`" + kDb + "`.`t`";
        QVERIFY(t->SQL_RichEdit->text().contains("DROP TABLE " + named + " ;"));
        t->Drop_CheckBox->setChecked(false);
        tabs->setCurrentIndex(TFTable::DataPage);
        tabs->setCurrentIndex(TFTable::ScriptPage);
        QVERIFY(t->SQL_RichEdit->text().contains("DROP TABLE " + named + " ;"));  // kept
        QTest::mouseClick(t->refresh_Btn, Qt::LeftButton);
        QVERIFY(!t->SQL_RichEdit->text().contains("DROP TABLE"));
        QVERIFY(t->SQL_RichEdit->text().contains("CREATE TABLE " + named));
        QCOMPARE(IniFile(AppPaths::settingsFile()).readBool("system", "drop_flag", true), false);
    }

    void scriptUsesTheWindowsOwnSession()
    {
        TFTable *t = open("t");
        QVERIFY(t);
        SessionSlot *second = harness.connect(2, kOther, true);
        QVERIFY(second);
        QCOMPARE(window->ActiveSession.data(), second);
        t->Table_PageControl->setCurrentIndex(TFTable::ScriptPage);
        QVERIFY(t->SQL_RichEdit->text().contains("`extra`") == false);
        QVERIFY(t->SQL_RichEdit->text().contains("KEY `by_name`"));
    }

    void blobPictures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("gif") << picture("GIF") << true;
        QTest::newRow("bmp") << picture("BMP") << true;
        QTest::newRow("jpeg") << picture("JPEG") << true;
        QTest::newRow("two bytes") << QByteArray("BM") << false;
        QTest::newRow("broken gif") << QByteArray("GIF89a....") << false;
    }
    void blobPictures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        Session s;
        QVERIFY(s.connect(test::connectParams(server, kDb)));
        QVERIFY(s.exec("INSERT INTO b VALUES (1, 'x', X'" + QString::fromLatin1(bytes.toHex()) + "', 'text')").has_value());
        TFTable *t = open("b");
        QVERIFY(t);
        QVERIFY(!t->SQLBlob_Panel->isVisible());
        focusCell(t->All_DBGrid, 0, 3);  // TEXT opens nothing
        QVERIFY(!t->SQLBlob_Panel->isVisible());
        focusCell(t->All_DBGrid, 0, 2);
        QVERIFY(t->SQLBlob_Panel->isVisible());
        QCOMPARE(t->showsPicture(), shown);
    }

    // The BLOB of all 256 byte values (the trap row 3) shown in the pane's tabs, then another
    // column of the row edited: the one write sets that column only.
    void viewingNeverAltersABlob()
    {
        const QString blob = test::firstValue(server, "SELECT HEX(b) FROM " + qualified("vals") + " WHERE id = 3");
        QCOMPARE(blob.size(), 512);
        const test::ServerSnapshot before = snapshot();
        TFTable *t = open("vals", 1, kTraps);
        QVERIFY(t);
        test::LogStretch sent;
        QVERIFY(sent.start(server, connectionId()));
        focusCell(t->All_DBGrid, 2, 2);
        t->Blob_PageControl->setCurrentWidget(t->Text_TabSheet);
        QVERIFY(t->SQLBlob_DBMemo->isReadOnly());  // not UTF-8
        t->Blob_PageControl->setCurrentWidget(t->Image_TabSheet);
        typeInto(t->All_DBGrid, 2, 1, "y");
        QTest::mouseClick(nav(t, DataNavigator::Post), Qt::LeftButton);
        noBoxes();
        QCOMPARE(test::firstValue(server, "SELECT HEX(b) FROM " + qualified("vals") + " WHERE id = 3"), blob);
        QCOMPARE(test::firstValue(server, "SELECT s FROM " + qualified("vals") + " WHERE id = 3"), "y");
        QCOMPARE(sent.writes(), QStringList{"UPDATE " + qualified("vals") + " SET `s`='y' WHERE `id`='3'"});
        QCOMPARE(changedSince(before), QStringList{tableChanged("vals")});
    }

    void blobOpenAndClear_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("imageTab");
        QTest::newRow(".JPEG") << "p.JPEG" << true;
        QTest::newRow(".txt") << "n.txt" << false;
    }
    // Into the BLOB of the trap row whose every value is NULL (id 1), then cleared again: two
    // writes of that column in that row, and the table back as it was.
    void blobOpenAndClear()
    {
        QFETCH(QString, file);
        QFETCH(bool, imageTab);
        QTemporaryDir dir;
        const QByteArray bytes = imageTab ? picture("JPEG") : QByteArray("plain text");
        {
            QFile f(dir.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const QString blob = "SELECT IFNULL(HEX(b), 'null') FROM " + qualified("vals") + " WHERE id = 1";
        const test::ServerSnapshot before = snapshot();
        TFTable *t = open("vals", 1, kTraps);
        QVERIFY(t);
        test::LogStretch sent;
        QVERIFY(sent.start(server, connectionId()));
        focusCell(t->All_DBGrid, 0, 2);
        Dialogs::queueFileNames({dir.filePath(file)});
        QTest::mouseClick(t->OpenImage_Btn, Qt::LeftButton);
        QCOMPARE(t->Blob_PageControl->currentWidget(), imageTab ? t->Image_TabSheet : t->Text_TabSheet);
        QCOMPARE(t->editable()->state(), EditableResult::State::Edit);
        QCOMPARE(test::firstValue(server, blob), "null");  // not posted
        QTest::mouseClick(nav(t, DataNavigator::Post), Qt::LeftButton);
        const QString hex = QString::fromLatin1(bytes.toHex().toUpper());
        QCOMPARE(test::firstValue(server, blob), hex);

        Dialogs::queueFileNames({dir.filePath("saved.dat")});
        QTest::mouseClick(t->SaveImage_Btn, Qt::LeftButton);
        QFile saved(dir.filePath("saved.dat"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), bytes);

        QTest::mouseClick(t->ClearImage_Btn, Qt::LeftButton);
        QTest::mouseClick(nav(t, DataNavigator::Post), Qt::LeftButton);
        QCOMPARE(test::firstValue(server, blob), "null");
        QCOMPARE(sent.writes(), QStringList({
                     "UPDATE " + qualified("vals") + " SET `b`=X'" + hex + "' WHERE `id`='1'",
                     "UPDATE " + qualified("vals") + " SET `b`=NULL WHERE `id`='1'",
                 }));
        QCOMPARE(changedSince(before), QStringList());
    }

    void closingWithAnUnpostedInsert_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("count");
        QTest::newRow("no discards") << int(Dialogs::Answer::No) << "2";
        QTest::newRow("yes posts") << int(Dialogs::Answer::Yes) << "3";
    }
    void closingWithAnUnpostedInsert()
    {
        QFETCH(int, answer);
        QFETCH(QString, count);
        TFTable *t = open("t");
        QVERIFY(t);
        QTest::mouseClick(nav(t, DataNavigator::Insert), Qt::LeftButton);
        typeInto(t->All_DBGrid, 2, 0, "7");
        Dialogs::queueAnswers({Dialogs::Answer(answer)});
        QPointer<TFTable> guard(t);
        QApplication::setActiveWindow(window);
        QTRY_VERIFY(window->action("CloseTab_Btn")->isEnabled());
        const test::ServerSnapshot before = snapshot();
        test::LogStretch sent;
        QVERIFY(sent.start(server, connectionId()));
        QTest::keyClick(test::focusedOr(t), Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(Dialogs::shownTexts().value(0), window->message(45));
        QTRY_VERIFY(!guard);
        QCOMPARE(test::firstValue(server, "SELECT COUNT(*) FROM t", kDb), count);
        const bool posted = answer == int(Dialogs::Answer::Yes);
        QCOMPARE(sent.writes(), posted ? QStringList{"INSERT INTO " + qualified("t", kDb) + " (`id`) VALUES ('7')"} : QStringList());
        QCOMPARE(changedSince(before), posted ? QStringList{tableChanged("t", kDb)} : QStringList());
    }

    // A key another row holds: the post on close fails, so the close is refused. A close that
    // went through would have hidden the window and asked for its deletion before the key
    // returned; the deletion is carried out before looking, so that no wait decides it.
    void failingPostOnCloseKeepsTheWindow()
    {
        const test::ServerSnapshot before = snapshot();
        TFTable *t = open("cust", 1, kTraps);
        QVERIFY(t);
        QTest::mouseClick(nav(t, DataNavigator::Insert), Qt::LeftButton);
        typeInto(t->All_DBGrid, 3, 0, "3");
        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        QPointer<TFTable> guard(t);
        QPointer<QWidget> frame(t->parentWidget());
        QApplication::setActiveWindow(window);
        QTRY_VERIFY(window->action("CloseTab_Btn")->isEnabled());
        test::LogStretch sent;
        QVERIFY(sent.start(server, connectionId()));
        QTest::keyClick(test::focusedOr(t), Qt::Key_F4, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard && frame);
        QVERIFY(t->isVisible());
        QVERIFY(window->MDIArea->subWindowList().contains(frame.data()));
        QCOMPARE(Dialogs::shownTexts().size(), 2);  // the question, then the server's error
        QCOMPARE(t->editable()->state(), EditableResult::State::Insert);
        QCOMPARE(sent.writes(), QStringList{"INSERT INTO " + qualified("cust") + " (`id`) VALUES ('3')"});
        QCOMPARE(changedSince(before), QStringList());
        t->editable()->cancel();
    }
};

QTEST_MAIN(TestTableWindow)
#include "tst_tablewindow.moc"
