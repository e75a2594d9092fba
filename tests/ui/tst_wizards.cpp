// The export and import wizards with the table picker, driven as a user would: the picker's
// tree, a typed table name, the edited SELECT handed to the export dialog, a CSV file
// imported, and a refused row reported with its line. Over the trap fixture's hostile table
// names, the evidence is the server's: what the program's session sent (general log), the
// rows of the table written, and SHOW CREATE TABLE and CHECKSUM TABLE of every other table.

#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/LanguageSource.h"
#include "sql/ExportDialog.h"
#include "support/CommandWindow.h"
#include "support/FileConditions.h"
#include "support/GeneralLog.h"
#include "support/TrapFixture.h"
#include "support/UiTestCase.h"
#include "support/ZipParts.h"
#include "transfer/ImportReaders.h"
#include "transfer/UExportProcess.h"
#include "transfer/UImportProcess.h"
#include "transfer/UTableObject_Form.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>
#include <xlsxwriter.h>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {
const QString kDb = u"halvora_t_wiz"_s;
const QString kDotted = u"halvora_t.wiz"_s;
const QString kTrap = u"halvora_t_wiztrap"_s;
} // namespace

class TestWizards : public test::UiTestCase {
    Q_OBJECT

    QTemporaryDir dir;
    QMap<QString, QString> m_pristine;  // the trap fixture as built

    // The tables of the trap fixture the wizards are tried on: every hostile name, the victim
    // name and the table named like its database.
    static void addTrapTableRows()
    {
        QTest::addColumn<QString>("table");
        const QStringList names = test::trapNames() << test::victimName(test::trapVictimDb(kTrap)) << kTrap;
        for (const QString &name : names)
            QTest::newRow(qPrintable(QString(name).replace(u'\n', u"\\n"_s))) << name;
    }

    // Answers the table picker that the next click opens: the table `table` of `database`,
    // chosen with a double click as a user does.
    static void pickInTheNextPicker(const QString &database, const QString &table)
    {
        test::whenModal([database, table](QWidget *modal) {
            auto *picker = qobject_cast<TFTableObject_Form *>(modal);
            if (!picker || !picker->isVisible())
                return false;
            QTreeWidget *tree = picker->Tableobject_Tree1;
            QTreeWidgetItem *db = test::childNamed(tree->topLevelItem(0), database);
            if (db) {
                tree->scrollToItem(db);
                tree->doItemsLayout();
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(db).center());
                db->setExpanded(true);
            }
            if (QTreeWidgetItem *node = test::childNamed(db, database + u'.' + table)) {  // listed as "db.table"
                tree->scrollToItem(node);
                tree->doItemsLayout();
                const QPoint at = tree->visualItemRect(node).center();
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
            }
            if (picker->isVisible())
                picker->reject();  // the table was not found: the test fails below, it does not hang
            return true;
        });
    }

    // The rows of `table` of the fixture as text, the column names first.
    QList<QStringList> tableText(const QString &table)
    {
        QList<QStringList> out;
        Session s;
        if (!test::connectSession(s, test::connectParams(server, kTrap)))
            return out;
        const auto rs = s.open(u"SELECT * FROM "_s + test::stateKey(kTrap, table) + u" ORDER BY 1"_s);
        if (!rs)
            return out;
        QStringList names;
        for (int c = 0; c < rs->columnCount(); ++c)
            names << rs->field(c).name;
        out << names;
        for (int r = 0; r < rs->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < rs->columnCount(); ++c)
                row << rs->text(r, c);
            out << row;
        }
        return out;
    }
    // The state of every table of the fixture but `table`.
    QMap<QString, QString> othersThan(const QString &table) const
    {
        QMap<QString, QString> state = test::databaseState(server, test::trapDatabases(kTrap));
        state.remove(test::stateKey(kTrap, table));
        return state;
    }

    // Start pressed with the keys: the export dialog it opens, or null.
    static ExportDialog *startExport(TFExportProcess *w)
    {
        w->Import_Start->setFocus();
        QTest::keyClick(w->Import_Start, Qt::Key_Space);
        return w->findChild<ExportDialog *>();
    }
    // The export wizard opened from its command, `sql` typed as its statement and Start
    // pressed: the export dialog that opens, or null.
    ExportDialog *exportStatement(const QString &sql)
    {
        auto *w = test::openFromCommand<TFExportProcess>(window, u"Export_Btn"_s);
        if (!w)
            return nullptr;
        w->Export_SQL->setFocus();
        QTest::keyClicks(w->Export_SQL, sql);
        return startExport(w);
    }
    // The format in row `row` of the export dialog's list, chosen with the keys.
    static void chooseFormat(ExportDialog *d, int row)
    {
        d->FormatList->setFocus();
        QTest::keyClick(d->FormatList, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(d->FormatList, Qt::Key_Down);
    }

    static void typeInto(QLineEdit *edit, const QString &text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram({kDb, kDotted},
                             {u"CREATE TABLE "_s + kDb + u".t (id INT PRIMARY KEY, `q``col` VARCHAR(20))"_s,
                              u"INSERT INTO "_s + kDb + u".t VALUES (1, 'x'), (2, 'y')"_s,
                              u"CREATE TABLE `halvora_t.wiz`.t2 (a INT)"_s,
                              u"CREATE TABLE "_s + kDb + u".imp (id INT PRIMARY KEY, name VARCHAR(40) NOT NULL, "
                                                       "flag TINYINT, note TEXT)"_s,
                              u"CREATE TABLE "_s + kDb + u".dates (id INT PRIMARY KEY, d DATE, dt DATETIME(3), tm TIME, "
                                                       "y YEAR, n DECIMAL(9,2))"_s}));
        QVERIFY(test::buildTrapDatabase(server, kTrap));
        m_pristine = test::databaseState(server, test::trapDatabases(kTrap));
        QVERIFY(!m_pristine.isEmpty());
        QVERIFY(test::enableGeneralLog(server));
    }

    void init()
    {
        QVERIFY(startWindow(kDb));
    }

    void cleanup()
    {
        for (QDialog *d : window->findChildren<QDialog *>())
            delete d;
        stopWindow();
        QVERIFY(test::restoreTrapDatabase(server, kTrap, m_pristine));
    }

    // A hostile table picked in the export wizard: the proposed SELECT runs, the CSV file
    // written reads back to the table's column names and values, and the session sent reads
    // alone: no table of the fixture changed.
    void exportsAHostileTable_data() { addTrapTableRows(); }
    void exportsAHostileTable()
    {
        QFETCH(QString, table);
        const QMap<QString, QString> before = test::databaseState(server, test::trapDatabases(kTrap));
        const QList<QStringList> expected = tableText(table);
        QCOMPARE(expected.size(), 2);
        const QString path = dir.filePath(u"hostile.csv"_s);
        QFile::remove(path);
        auto *w = test::openFromCommand<TFExportProcess>(window, u"Export_Btn"_s);
        QVERIFY(w);
        const test::LogStretch log(server, slot->session()->connectionId());
        QVERIFY(log.valid());
        pickInTheNextPicker(kTrap, table);
        QTest::mouseClick(w->ED_DestinationTable_Btn, Qt::LeftButton);
        QVERIFY2(w->Export_SQL->text().endsWith(test::stateKey(kTrap, table)), qPrintable(w->Export_SQL->text()));
        QPointer<ExportDialog> dialog = startExport(w);
        QVERIFY(dialog);
        chooseFormat(dialog, 6);
        QCOMPARE(dialog->format(), ExportFormat::Csv);
        Dialogs::clearShown();
        typeInto(dialog->FileEdit, path);
        QTest::keyClick(dialog->FileEdit, Qt::Key_Return);
        QCOMPARE(Dialogs::shownTexts().value(0), u"1 rows were written to %1."_s.arg(path));
        delete dialog;

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        CsvReader reader(file, CsvFormat{});
        QList<QStringList> written;
        for (QStringList record; reader.next(record);)
            written << record;
        QVERIFY2(reader.error().isEmpty(), qPrintable(reader.error()));
        QCOMPARE(written, expected);
        QCOMPARE(log.writes(), QStringList());
        QVERIFY(test::databaseState(server, test::trapDatabases(kTrap)) == before);
    }

    // A CSV file imported into a hostile table picked in the import wizard: the rows arrive
    // as the file holds them (values that look like SQL too), the session wrote into that table
    // alone, and every other table of the fixture, the victim database's too, is unchanged.
    void importsIntoAHostileTable_data() { addTrapTableRows(); }
    void importsIntoAHostileTable()
    {
        QFETCH(QString, table);
        const QMap<QString, QString> others = othersThan(table);
        const QList<QStringList> before = tableText(table);
        QCOMPARE(before.size(), 2);
        const bool twoColumns = before.first().size() == 2;  // the table named like its database
        const QString path = dir.filePath(u"hostile-in.csv"_s);
        const QStringList values{u"'); DROP TABLE t; --"_s, u"a\"b`c\\d"_s};
        // The header names the table's columns, so the wizard maps the file by name.
        const auto line = [](const QStringList &fields) {
            QStringList quoted;
            for (const QString &v : fields)
                quoted << u'"' + QString(v).replace(u'"', u"\"\""_s) + u'"';
            return quoted.join(u',').toUtf8() + "\n";
        };
        QByteArray csv = line(before.first());
        QList<QStringList> expected = before;
        for (int i = 0; i < values.size(); ++i) {
            QStringList row{QString::number(10 + i), values[i]};
            if (!twoColumns)
                row << QString::number(i) << QString::number(-i);
            expected << row;
            csv += line(row);
        }
        test::writeText(path, csv);
        Session *session = slot->session();
        const QString mode = test::firstValue(*session, u"SELECT @@SESSION.sql_mode"_s);
        auto *w = test::openFromCommand<TFImportProcess>(window, u"Import_Btn"_s);
        QVERIFY(w);
        const test::LogStretch log(server, session->connectionId());
        QVERIFY(log.valid());
        pickInTheNextPicker(kTrap, table);
        QTest::mouseClick(w->ED_DestinationTable_Btn, Qt::LeftButton);
        typeInto(w->FileName_Edit, path);
        QTest::keyClick(w->FileName_Edit, Qt::Key_Tab);
        Dialogs::clearShown();
        QTest::mouseClick(w->StartBtn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts().value(0), u"2 rows imported."_s);
        // The session wrote into that table alone, inside the import's savepoint and commit;
        // the import's own sql_mode is set and put back as it was.
        const QString into = u"INSERT INTO "_s + test::stateKey(kTrap, table) + u' ';
        const QStringList writes = log.writes();
        QVERIFY(!writes.filter(into).isEmpty());
        const QStringList frame{u"SAVEPOINT halvora_import"_s, u"RELEASE SAVEPOINT halvora_import"_s, u"COMMIT"_s};
        for (const QString &sql : writes)
            QVERIFY2(sql.startsWith(into) || frame.contains(sql) || sql.startsWith(u"SET SESSION sql_mode = "_s), qPrintable(sql));
        QCOMPARE(test::firstValue(*session, u"SELECT @@SESSION.sql_mode"_s), mode);
        QVERIFY(othersThan(table) == others);
        QCOMPARE(tableText(table), expected);
    }

    // A typed "db.t", the picker cancelled: the SELECT of that table, its odd column quoted.
    // The edited statement is what runs and reaches the export dialog.
    void exportTypedTable()
    {
        auto *w = test::openFromCommand<TFExportProcess>(window, u"Export_Btn"_s);
        QVERIFY(w);
        typeInto(w->ED_DestinationTable, kDb + u".t"_s);
        test::whenModal([](QWidget *modal) {
            auto *picker = qobject_cast<TFTableObject_Form *>(modal);
            if (!picker)
                return false;
            QTest::mouseClick(picker->CloseBtn, Qt::LeftButton);
            return true;
        });
        QTest::mouseClick(w->ED_DestinationTable_Btn, Qt::LeftButton);
        QCOMPARE(w->Export_SQL->text(), u"SELECT\n    `id`,\n    `q``col`\nFROM\n    `halvora_t_wiz`.`t`"_s);

        w->Export_SQL->setFocus();
        w->Export_SQL->selectAll();
        QTest::keyClicks(w->Export_SQL, u"SELECT `q``col` FROM halvora_t_wiz.t WHERE id = 2"_s);
        QTest::mouseClick(w->Import_Start, Qt::LeftButton);
        auto *dialog = w->findChild<ExportDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->ColumnList->count(), 1);
        QCOMPARE(dialog->ColumnList->item(0)->text(), u"q`col"_s);
        delete dialog;

        // A statement that fails shows the error and opens no export dialog.
        w->Export_SQL->selectAll();
        QTest::keyClicks(w->Export_SQL, u"SELECT nothing FROM nowhere"_s);
        QTest::mouseClick(w->Import_Start, Qt::LeftButton);
        QVERIFY(!w->findChild<ExportDialog *>());
        QVERIFY2(Dialogs::shownTexts().join(u'\n').contains(u"nowhere"_s), qPrintable(Dialogs::shownTexts().join(u'\n')));
    }

    // The picker opens the current database; a table of a database whose name holds a "."
    // is taken as the pair it was listed under.
    void pickerKeepsThePair()
    {
        auto *w = test::openFromCommand<TFExportProcess>(window, u"Export_Btn"_s);
        QVERIFY(w);
        auto seen = std::make_shared<QStringList>();
        test::whenModal([seen](QWidget *modal) {
            auto *picker = qobject_cast<TFTableObject_Form *>(modal);
            if (!picker || !picker->isVisible())
                return false;
            QTreeWidget *tree = picker->Tableobject_Tree1;
            QTreeWidgetItem *current = tree->currentItem();
            *seen << (current ? current->text(0) : QString());
            if (current)
                *seen << QString::number(current->childCount());
            QTreeWidgetItem *root = tree->topLevelItem(0);
            for (int i = 0; root && i < root->childCount(); ++i) {
                QTreeWidgetItem *db = root->child(i);
                if (db->text(0) != kDotted)
                    continue;
                tree->scrollToItem(db);
                tree->doItemsLayout();
                const QRect r = tree->visualItemRect(db);
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
                db->setExpanded(true);
                QTreeWidgetItem *table = db->child(0);
                if (!table)
                    return true;
                tree->scrollToItem(table);
                tree->doItemsLayout();
                const QRect tr = tree->visualItemRect(table);
                // A double click as the window system sends it: a click, then the second press.
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tr.center());
                QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tr.center());
            }
            if (picker->isVisible())
                picker->reject();  // the double click missed: the test fails below, it does not hang
            return true;
        });
        QTest::mouseClick(w->ED_DestinationTable_Btn, Qt::LeftButton);
        QCOMPARE(seen->value(0), kDb);
        QCOMPARE(seen->value(1), u"3"_s);  // its tables loaded: dates, imp, t
        QCOMPARE(w->ED_DestinationTable->text(), u"halvora_t.wiz.t2"_s);
        QCOMPARE(w->Export_SQL->text(), u"SELECT\n    `a`\nFROM\n    `halvora_t.wiz`.`t2`"_s);
    }

    void importCsv()
    {
        QVERIFY(window->activeConnection()->exec(u"DELETE FROM "_s + kDb + u".imp"_s));
        QVERIFY(window->activeConnection()->exec(u"COMMIT"_s));
        const QString good = dir.filePath(u"good.csv"_s), bad = dir.filePath(u"bad.csv"_s);
        test::writeText(good, "id,name,flag,note\n1,\"a, \"\"b\"\"\",True,\"x\ny\"\n2,한글,False,\n3,\"'); DROP TABLE imp; --\",,z");
        test::writeText(bad, "id,name\n10,ok\n11,\n12,fine\n10,duplicate\n");
        auto *w = test::openFromCommand<TFImportProcess>(window, u"Import_Btn"_s);
        QVERIFY(w);
        typeInto(w->ED_DestinationTable, u"imp"_s);  // a bare name: the login's database, none here
        typeInto(w->ED_DestinationTable, kDb + u".imp"_s);
        typeInto(w->FileName_Edit, good);
        QTest::mouseClick(w->StartBtn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts().value(0), u"3 rows imported."_s);
        // Committed when the wizard says so: read on a connection of its own, without a Commit.
        QCOMPARE(test::firstValue(server, u"SELECT GROUP_CONCAT(CONCAT_WS('|', id, name, IFNULL(flag, 'null'), note) ORDER BY id SEPARATOR '#') FROM "_s +
                       kDb + u".imp"_s),
                 u"1|a, \"b\"|1|x\ny#2|한글|0|#3|'); DROP TABLE imp; --|null|z"_s);

        Dialogs::clearShown();
        typeInto(w->FileName_Edit, bad);
        QTest::mouseClick(w->StartBtn, Qt::LeftButton);
        const QString shown = Dialogs::shownTexts().join(u'\n');
        QVERIFY2(shown.startsWith(u"The import stopped at line 5 of the file"_s), qPrintable(shown));
        QVERIFY2(shown.contains(u"Duplicate"_s), qPrintable(shown));
        QVERIFY(window->activeConnection()->commit());
        QCOMPARE(test::firstValue(server, u"SELECT COUNT(*) FROM "_s + kDb + u".imp"_s), u"3"_s);
    }

    // A workbook of two sheets: the second chosen in the wizard's sheet list; its date and
    // time cells arrive as the dates and times they show, cut to each column's kind.
    void importWorkbookSheetAndDates()
    {
        const QString path = dir.filePath(u"dates.xlsx"_s);
        lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
        worksheet_write_string(workbook_add_worksheet(wb, "notes"), 0, 0, "not this one", nullptr);
        lxw_worksheet *ws = workbook_add_worksheet(wb, "data");
        lxw_format *date = workbook_add_format(wb), *stamp = workbook_add_format(wb), *clock = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss.000");
        format_set_num_format(clock, "hh:mm");
        const char *header[] = {"id", "d", "dt", "tm", "y", "n"};
        for (int c = 0; c < 6; ++c)
            worksheet_write_string(ws, 0, c, header[c], nullptr);
        lxw_datetime day{2024, 2, 29, 0, 0, 0}, moment{1999, 12, 31, 23, 59, 30.25}, evening{2024, 2, 29, 18, 30, 0};
        worksheet_write_number(ws, 1, 0, 1, nullptr);
        worksheet_write_datetime(ws, 1, 1, &day, date);
        worksheet_write_datetime(ws, 1, 2, &moment, stamp);
        worksheet_write_datetime(ws, 1, 3, &evening, clock);  // a time format over a whole date
        worksheet_write_datetime(ws, 1, 4, &day, date);
        worksheet_write_number(ws, 1, 5, 1234.5, nullptr);
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        auto *w = test::openFromCommand<TFImportProcess>(window, u"Import_Btn"_s);
        QVERIFY(w);
        QVERIFY(!w->Sheet_ComboBox->isEnabled());
        typeInto(w->ED_DestinationTable, kDb + u".dates"_s);
        w->Format_ComboBox->setFocus();
        QTest::keyClick(w->Format_ComboBox, Qt::Key_Down);
        QTest::keyClick(w->Format_ComboBox, Qt::Key_Down);
        QCOMPARE(w->Format_ComboBox->currentIndex(), 2);
        typeInto(w->FileName_Edit, path);
        QTest::keyClick(w->FileName_Edit, Qt::Key_Tab);
        QVERIFY(w->Sheet_ComboBox->isEnabled());
        QCOMPARE(w->Sheet_ComboBox->count(), 2);
        QCOMPARE(w->Sheet_ComboBox->currentText(), u"notes"_s);
        w->Sheet_ComboBox->setFocus();
        QTest::keyClick(w->Sheet_ComboBox, Qt::Key_Down);
        QCOMPARE(w->Sheet_ComboBox->currentText(), u"data"_s);
        QTest::mouseClick(w->StartBtn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts().value(0), u"1 rows imported."_s);
        QVERIFY(window->activeConnection()->commit());
        QCOMPARE(test::firstValue(server, u"SELECT CONCAT_WS('|', id, d, dt, tm, y, n) FROM "_s + kDb + u".dates"_s),
                 u"1|2024-02-29|1999-12-31 23:59:30.250|18:30:00|2024|1234.50"_s);
    }

    // The format follows the type of the file chosen or typed.
    void formatFromTheFileType()
    {
        auto *w = test::openFromCommand<TFImportProcess>(window, u"Import_Btn"_s);
        QVERIFY(w);
        const QList<std::pair<QString, int>> cases{{u"book.XLSX"_s, 2}, {u"old.dbf"_s, 3}, {u"list.csv"_s, 0},
                                                  {u"cols.txt"_s, 1}, {u"other.dat"_s, 1}};
        for (const auto &[name, format] : cases) {
            typeInto(w->FileName_Edit, dir.filePath(name));
            QTest::keyClick(w->FileName_Edit, Qt::Key_Tab);
            QCOMPARE(w->Format_ComboBox->currentIndex(), format);
        }
        // A dBase table marked as Korean Windows text is read as CP949.
        QByteArray dbf(32, '\0');
        dbf[29] = char(0x79);
        test::writeText(dir.filePath(u"marked.dbf"_s), dbf);
        QCOMPARE(w->Encoding_ComboBox->currentIndex(), 0);
        typeInto(w->FileName_Edit, dir.filePath(u"marked.dbf"_s));
        QTest::keyClick(w->FileName_Edit, Qt::Key_Tab);
        QCOMPARE(w->Format_ComboBox->currentIndex(), 3);
        QCOMPARE(w->Encoding_ComboBox->currentText(), u"CP949"_s);
    }

    // The user maps file columns to fields: the lists propose a mapping (by position here, no
    // header name matching), the keys change it, Start imports by the changed one.
    void importMapsColumnsAsChosen()
    {
        QVERIFY(window->activeConnection()->exec(u"DELETE FROM "_s + kDb + u".imp"_s));
        QVERIFY(window->activeConnection()->exec(u"COMMIT"_s));
        const QString path = dir.filePath(u"swapped.csv"_s);
        test::writeText(path, "a,b\nx,1\ny,2\n");
        auto *w = test::openFromCommand<TFImportProcess>(window, u"Import_Btn"_s);
        QVERIFY(w);
        typeInto(w->ED_DestinationTable, kDb + u".imp"_s);
        typeInto(w->FileName_Edit, path);
        w->Preview_Btn->setFocus();
        QTest::keyClick(w->Preview_Btn, Qt::Key_Space);
        QCOMPARE(w->Mapping_ComboBoxes.size(), 4);  // id, name, flag, note
        QCOMPARE(w->Mapping_ComboBoxes[0]->currentText(), u"1: a"_s);
        QCOMPARE(w->Mapping_ComboBoxes[1]->currentText(), u"2: b"_s);
        QCOMPARE(w->Mapping_ComboBoxes[2]->currentIndex(), 0);  // not imported
        w->Mapping_ComboBoxes[0]->setFocus();
        QTest::keyClick(w->Mapping_ComboBoxes[0], Qt::Key_Down);   // id <- b
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->Mapping_ComboBoxes[1]);
        QTest::keyClick(w->Mapping_ComboBoxes[1], Qt::Key_Up);     // name <- a
        QCOMPARE(w->Preview_Grid->horizontalHeaderItem(0)->text(), u"1: a → name"_s);
        QCOMPARE(w->Preview_Grid->horizontalHeaderItem(1)->text(), u"2: b → id"_s);
        w->StartBtn->setFocus();
        QTest::keyClick(w->StartBtn, Qt::Key_Space);
        QCOMPARE(Dialogs::shownTexts().value(0), u"2 rows imported."_s);
        QCOMPARE(test::firstValue(server, u"SELECT GROUP_CONCAT(CONCAT_WS('|', id, name, IFNULL(flag, 'null')) ORDER BY id SEPARATOR '#') FROM "_s +
                       kDb + u".imp"_s),
                 u"1|x|null#2|y|null"_s);

        // The mapping is part of the saved settings: a new wizard that loads them maps alike.
        const QString settings = dir.filePath(u"mapping.ini"_s);
        Dialogs::queueFileNames({settings});
        w->SaveSettings_Btn->setFocus();
        QTest::keyClick(w->SaveSettings_Btn, Qt::Key_Space);
        delete w;
        auto *again = test::openFromCommand<TFImportProcess>(window, u"Import_Btn"_s);
        QVERIFY(again);
        typeInto(again->ED_DestinationTable, kDb + u".imp"_s);
        typeInto(again->FileName_Edit, path);
        Dialogs::queueFileNames({settings});
        again->LoadSettings_Btn->setFocus();
        QTest::keyClick(again->LoadSettings_Btn, Qt::Key_Space);
        again->Preview_Btn->setFocus();
        QTest::keyClick(again->Preview_Btn, Qt::Key_Space);
        QCOMPARE(again->Mapping_ComboBoxes.value(0)->currentText(), u"2: b"_s);
        QCOMPARE(again->Mapping_ComboBoxes.value(1)->currentText(), u"1: a"_s);
    }

    // A typed file name that exists is replaced only after a Yes; the export says when it is
    // done, the workbook too, and a replaced workbook keeps the file's mode.
    void exportAsksBeforeReplacingAndSaysDone()
    {
        const QString path = dir.filePath(u"rows.xlsx"_s);
        test::writeText(path, "old");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QPointer<ExportDialog> dialog = exportStatement(u"SELECT * FROM halvora_t_wiz.t"_s);
        QVERIFY(dialog);
        chooseFormat(dialog, 0);
        QCOMPARE(dialog->format(), ExportFormat::Excel);
        typeInto(dialog->FileEdit, path);
        Dialogs::clearShown();
        Dialogs::queueAnswers({Dialogs::Answer::No});
        QTest::keyClick(dialog->FileEdit, Qt::Key_Return);
        QVERIFY(dialog);
        QVERIFY2(Dialogs::shownTexts().value(0).contains(u"already exists"_s), qPrintable(Dialogs::shownTexts().join(u'\n')));
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        old.close();
        Dialogs::clearShown();
        Dialogs::queueAnswers({Dialogs::Answer::Yes});
        QTest::keyClick(dialog->FileEdit, Qt::Key_Return);
        QCOMPARE(Dialogs::shownTexts().value(1), u"2 rows were written to %1."_s.arg(path));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QVERIFY(old.read(2) == "PK");
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QTRY_VERIFY(!dialog);
    }

    // With Korean chosen, a malformed file, an export the format cannot hold and an export the
    // disk does not take give their reasons in Korean: no fixed piece of an English reason,
    // and no English words of the system or the toolkit, are shown.
    void reasonsInKorean()
    {
        LanguageFile english;
        QVERIFY(english.load(QString::fromUtf8(HALVORA_SOURCE_DIR) + u"/language/MySQL_English.lng"_s));
        QStringList pieces;
        for (const LanguageFile::Entry &e : english.entries(u"FileErrors"_s))
            for (const QString &piece : e.value.split(QRegularExpression(u"%\\d"_s)))
                if (piece.trimmed().size() >= 8)
                    pieces << piece.trimmed();
        QVERIFY(pieces.size() > 20);
        const auto englishIn = [&pieces, this](const QString &shown) {
            QStringList found;
            for (const QString &p : pieces)
                if (shown.contains(p))
                    found << p;
            found << test::englishRuns(shown, QStringList{dir.path()});
            return found.join(u" / "_s);
        };
        window->action(u"KoreanLanguage_Btn"_s)->trigger();

        // Imports: bytes that are no UTF-8, a "workbook" that is no zip, a workbook whose sheet
        // is broken XML, a cut dBase table.
        test::writeText(dir.filePath(u"latin.csv"_s), "id,name\n1,caf\xe9\n");
        test::writeText(dir.filePath(u"fake.xlsx"_s), "id,name\n");
        QByteArray dbf(40, '\0');
        dbf[0] = 3;
        dbf[8] = 97;  // a header of 97 bytes in a file of 40
        test::writeText(dir.filePath(u"cut.dbf"_s), dbf);
        QVERIFY(test::writeSheet(dir.filePath(u"broken.xlsx"_s), "<row r=\"1\"><c r=\"A1\"><v>1</v></row>"));
        const QList<std::pair<QString, QString>> imports{
            {u"latin.csv"_s, u"인코딩에서 쓸 수 없는 바이트"_s},
            {u"fake.xlsx"_s, u"Excel 통합 문서(.xlsx)가 아닙니다"_s},
            {u"broken.xlsx"_s, u"워크시트를 읽을 수 없습니다: XML 형식이 올바르지 않습니다(1행, "_s},
            {u"cut.dbf"_s, u"파일이 머리글 중간에서 끝납니다"_s}};
        auto *w = test::openFromCommand<TFImportProcess>(window, u"Import_Btn"_s);
        QVERIFY(w);
        typeInto(w->ED_DestinationTable, kDb + u".imp"_s);
        for (const auto &[name, korean] : imports) {
            Dialogs::clearShown();
            typeInto(w->FileName_Edit, dir.filePath(name));
            QTest::keyClick(w->FileName_Edit, Qt::Key_Tab);
            QTest::mouseClick(w->StartBtn, Qt::LeftButton);
            const QString shown = Dialogs::shownTexts().join(u'\n');
            QVERIFY2(shown.contains(korean), qPrintable(name + u": "_s + shown));
            QVERIFY2(englishIn(shown).isEmpty(), qPrintable(name + u": "_s + shown));
        }
        w->close();

        // Exports: a value longer than DBF holds, a line break that SYLK cannot hold, a file in
        // a folder no file can be made in, a file and a workbook on a full disk.
        QPointer<ExportDialog> dialog = exportStatement(u"SELECT REPEAT('x', 300) AS v, 'a\\nb' AS w"_s);
        QVERIFY(dialog);
        using Condition = std::function<std::unique_ptr<test::FileCondition>()>;
        const Condition locked = [this] { return test::FileCondition::lockedFolder(dir.filePath(u"locked"_s)); };
        const Condition full = [this] { return test::FileCondition::fullDisk(dir.filePath(u"disk"_s)); };
        struct Case { int row; ExportFormat format; QString file, korean; Condition condition; };
        const QList<Case> exports{
            {5, ExportFormat::Dbf, u"long.dbf"_s, u"254바이트보다 긴 값을 쓸 수 없습니다: 1행, 1열(v)"_s, {}},
            {7, ExportFormat::Sylk, u"break.slk"_s, u"SYLK에는 셀 안의 줄바꿈을 쓸 수 없습니다: 1행, 2열(w)"_s, {}},
            {6, ExportFormat::Csv, u"locked/out.csv"_s, u"접근이 거부되었습니다."_s, locked},
            {6, ExportFormat::Csv, u"disk/out.csv"_s, u"디스크에 남은 공간이 없습니다."_s, full},
            {0, ExportFormat::Excel, u"disk/out.xlsx"_s, u"통합 문서를 파일에 쓸 수 없습니다."_s, full}};
        for (const Case &c : exports) {
            std::unique_ptr<test::FileCondition> made = c.condition ? c.condition() : nullptr;
            if (made && !made->holds()) {
                qWarning("%s not tried: %s", qPrintable(c.file), qPrintable(made->why()));
                continue;
            }
            chooseFormat(dialog, c.row);
            QCOMPARE(dialog->format(), c.format);
            Dialogs::clearShown();
            typeInto(dialog->FileEdit, dir.filePath(c.file));
            QTest::keyClick(dialog->FileEdit, Qt::Key_Return);
            QVERIFY(dialog);
            const QString shown = Dialogs::shownTexts().join(u'\n');
            QVERIFY2(shown.contains(c.korean), qPrintable(c.file + u": "_s + shown));
            QVERIFY2(englishIn(shown).isEmpty(), qPrintable(c.file + u": "_s + shown));
            QVERIFY(!QFile::exists(dir.filePath(c.file)));
        }
        delete dialog;
    }

    void cleanupTestCase()
    {
        test::dropDatabases(server, {kDb, kDotted});
        test::dropTrapDatabase(server, kTrap);
    }
};

QTEST_MAIN(TestWizards)
#include "tst_wizards.moc"
