// The grid command family of the SQL window against the test server: copies, the refusal on
// a non-grid control, the field-list box, the sorting dialog, the text viewer and the saves.

#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/LanguageSource.h"
#include "sql/DataNavigator.h"
#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"
#include "sql/UFieldSorting.h"
#include "sql/UFieldsList.h"
#include "sql/USQL.h"
#include "sql/UText.h"
#include "sql/dxGridBlockSelection.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

// Runs SELECTs in the SQL window and works on the result grid with keys, clicks and window
// commands, then checks the clipboard, message texts, sort marks, saved files or stored rows.
// Table g is built once and shared by the tests, so a test that changes it puts the value back.
// The window, its session and a temporary folder are made anew for each test and data row. The
// commands act on the control that had the focus last, so a test goes through runAndFocus first
// unless it checks a refusal. File dialogs are answered by names queued before the command.
class TestGridCommands : public test::UiTestCase {
    Q_OBJECT

    const QString db = QStringLiteral("halvora_t_gridcmd");
    // Replaced in init: assigning the new folder destroys the old one and deletes the files a
    // previous test saved in it.
    std::unique_ptr<QTemporaryDir> files;

    // Finds a grid by its object name, made of the window number and the statement's place in the
    // run: window 1, statement 1 gives dbgrid_1_1. Returns null when there is no such grid.
    THalvDBGrid *grid(TFSQL *w, int statement = 1) const
    {
        return w->findChild<THalvDBGrid *>(QStringLiteral("dbgrid_%1_%2").arg(w->windowNumber()).arg(statement));
    }

    // Runs the text and puts the focus into the first grid, on a cell.
    THalvDBGrid *runAndFocus(const QString &text, Qt::Key key = Qt::Key_F5, int row = 0, int column = 0)
    {
        // The returned pointer holds only until the next run in this window, which frees the grid
        // and makes a new one. The row and column must exist in the result, because the click
        // lands in the middle of that cell's rectangle. The click also makes the cell current, the
        // starting point for Shift+arrows and for the text viewer.
        TFSQL *w = sqlWindow();
        press(w, text, key);
        THalvDBGrid *g = grid(w);
        if (!g)
            return nullptr;
        g->setFocus();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, column)).center());
        return g;
    }

    void trigger(TFSQL *w, const char *command) { w->command(QString::fromLatin1(command))->trigger(); }

    template <typename T>
    T *topLevel(const QString &name) const
    {
        // Hidden windows don't count, so a viewer that was closed but not yet deleted is no longer
        // found. The tests rely on this when they wait for a window to go.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && w->objectName() == name && w->isVisible())
                return t;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The three rows carry the edge cases: markup and an emoji, a control character, NULLs, an
        // empty BLOB and one with a zero byte. Column e falls (5, 4, 3) while a rises, so a sort
        // by e visibly reverses the rows.
        QVERIFY(setUpProgram({db}, {"CREATE TABLE " + db + ".g (a INT, b VARCHAR(40), c VARCHAR(10), d DATETIME, e INT, bin BLOB)",
                                    "INSERT INTO " + db + ".g VALUES (1,'<b>x</b> 😀','c1','2024-01-01 00:00:00',5,X'00FF0A'),"
                                    "(2,'y\\u0001','c2',NULL,4,NULL),(3,NULL,'c3',NULL,3,'')",
                                    "UPDATE " + db + ".g SET b = CONCAT('y', CHAR(1)) WHERE a = 2"}));
    }

    void init()
    {
        files = std::make_unique<QTemporaryDir>();
        QVERIFY(startWindow(db, true));
        QVERIFY(sqlWindow());
    }

    void cleanup()
    {
        // The box is a window of its own behind a global pointer, so it is closed here before the
        // program stops, and the next test doesn't meet it.
        if (FFieldList)
            FFieldList->close();
        harness.stop();
    }

    void copyTexts_data()
    {
        QTest::addColumn<QString>("select");
        // The key is kept as an int and cast back to Qt::Key in the test: F5 runs the text, F6
        // runs it for editing.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("keys");  // Shift+arrows from the focused cell (r = right, d = down)
        QTest::addColumn<QString>("expected");
        // From cell (0,0), "rrd" extends the selection two columns right and one row down, giving
        // columns a to c of rows 1 and 2. Cells are parted by tabs and rows by CR LF, with no line
        // end after the last row.
        QTest::newRow("3x2 block") << "SELECT a, b, c FROM g ORDER BY a" << int(Qt::Key_F5) << "rrd"
                                   << QStringLiteral("1\t<b>x</b> 😀\tc1\r\n2\ty\u0001\tc2");
        QTest::newRow("one cell") << "SELECT a, b, c FROM g ORDER BY a" << int(Qt::Key_F5) << ""
                                  << QStringLiteral("1");
        QTest::newRow("run & edit grid") << "SELECT a, b, c FROM g ORDER BY a" << int(Qt::Key_F6) << ""
                                         << QStringLiteral("1");
    }
    void copyTexts()
    {
        QFETCH(QString, select);
        QFETCH(int, key);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        THalvDBGrid *g = runAndFocus(select, Qt::Key(key));
        QVERIFY(g);
        for (QChar k : keys)
            QTest::keyClick(g, k == 'r' ? Qt::Key_Right : Qt::Key_Down, Qt::ShiftModifier);
        // Emptied first, so that text left by an earlier row can't pass for the result of this
        // copy.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QCOMPARE(sqlWindow()->statusText(TFSQL::MessagePanel), window->message(103));
    }

    void copyColumnNamesSkipsHiddenColumns()
    {
        THalvDBGrid *g = runAndFocus("SELECT a, b, c FROM g");
        // Hides b by its column position. The names then come out as "a,c", and the copied row has
        // a line of names, a blank line and the values, each without b.
        g->setColumnHidden(1, true);
        trigger(sqlWindow(), "CopyField");
        QCOMPARE(QGuiApplication::clipboard()->text(), "a,c");
        trigger(sqlWindow(), "CopyRow_Btn");
        QCOMPARE(QGuiApplication::clipboard()->text(), "a\tc\r\n\r\n1\tc1\r\n");
    }

    // Commands that need a grid refuse with message 34 when the editor had the focus last.
    void refusedWithoutAGrid_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *c : {"CopyRow_Btn", "CopyAll_Btn", "CopyField", "AutoSize_Btn", "SaveHTML_Btn",
                              "SaveExcel_Btn", "SaveXML_Btn", "gridexport_btn", "Fieldlisbox_Btn"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void refusedWithoutAGrid()
    {
        QFETCH(QString, command);
        TFSQL *w = sqlWindow();
        // The run leaves a grid in the window, so the refusal depends on where the focus was and
        // not on a lack of results.
        press(w, "SELECT a FROM g", Qt::Key_F5);
        w->SQL_RichEdit->setFocus();
        QCOMPARE(QApplication::focusWidget(), w->SQL_RichEdit);
        // The save commands must refuse before they ask for a file name, so the count of file
        // dialogs has to stay the same across the command.
        const int fileDialogs = Dialogs::fileDialogsShown();
        w->command(command)->trigger();
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(34)});
        QCOMPARE(Dialogs::fileDialogsShown(), fileDialogs);
    }

    void fieldListBox()
    {
        THalvDBGrid *g = runAndFocus("SELECT a, b, c, d, e FROM g");
        trigger(sqlWindow(), "Fieldlisbox_Btn");
        QVERIFY(FFieldList);
        QVERIFY(QTest::qWaitForWindowExposed(FFieldList));
        QCOMPARE(FFieldList->height(), 19 * 5 + 69);
        QVERIFY(FFieldList->AllCheckBox->isChecked());
        QTreeWidget *list = FFieldList->TreeList;
        QCOMPARE(list->topLevelItemCount(), 5);
        list->setFocus();
        // Two presses of Down end on row 2, so the focused list starts from row 0. Up then goes
        // back to row 1, which is b.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), 2);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->currentItem()->text(1), "b");
        // Untick b, mark e Up: b is hidden, the rows sort by e ascending.
        list->currentItem()->setCheckState(0, Qt::Unchecked);
        QTreeWidgetItem *e = list->topLevelItem(4);
        // The sort choice is a cell of the list and not a widget, so the click is aimed by
        // coordinates: just inside the left edge of column 2, at the middle height of e's row.
        const QPoint sortCell(list->header()->sectionViewportPosition(2) + 5, list->visualItemRect(e).center().y());
        // Each click moves the choice one step on: the first gives down, the second up.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, sortCell);
        QCOMPARE(e->text(2), window->LangSource->text("FFieldList", "SortDown"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, sortCell);
        QCOMPARE(e->text(2), window->LangSource->text("FFieldList", "SortUp"));
        QTest::mouseClick(FFieldList->Ok_Btn, Qt::LeftButton);
        // Ok applies both choices to the grid. Hiding b doesn't renumber the model's columns, so
        // column 0 is still a, and its first value is 3 because that row has the smallest e.
        QVERIFY(g->isColumnHidden(1));
        QCOMPARE(g->model()->index(0, 0).data().toString(), "3");  // e = 3 first
        QVERIFY(FFieldList->isVisible());  // stays open
    }

    // Rows map to columns by position: of two columns named id, the second is hidden.
    void fieldListByPosition()
    {
        // The join gives two columns with the same name, so a lookup by name would hide the first
        // one or both.
        THalvDBGrid *g = runAndFocus("SELECT x.a AS id, y.e AS id FROM g x JOIN g y ON x.a = y.a");
        trigger(sqlWindow(), "Fieldlisbox_Btn");
        FFieldList->TreeList->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QTest::mouseClick(FFieldList->Ok_Btn, Qt::LeftButton);
        QVERIFY(!g->isColumnHidden(0));
        QVERIFY(g->isColumnHidden(1));
    }

    // A run frees the grid the box lists: the box empties, and Ok says so.
    void fieldListAfterTheGridWasFreed()
    {
        runAndFocus("SELECT a, b FROM g");
        trigger(sqlWindow(), "Fieldlisbox_Btn");
        QCOMPARE(FFieldList->TreeList->topLevelItemCount(), 2);
        press(sqlWindow(), "SELECT 1", Qt::Key_F5);
        // The box empties as soon as the run frees its grid, before Ok is clicked, so Ok has no
        // old grid to act on.
        QCOMPARE(FFieldList->TreeList->topLevelItemCount(), 0);
        QTest::mouseClick(FFieldList->Ok_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->LangSource->text("FFieldList", "NoField")});
        // F10 with the editor focused: an empty box.
        FFieldList->close();
        // The pointer is cleared some time after close, so this waits for it. With the old box
        // still there, the check after F10 would pass without a new one having opened.
        QTRY_VERIFY(!FFieldList);
        sqlWindow()->SQL_RichEdit->setFocus();
        // A widget has the focus only while its window is the active one, so the window is
        // activated before the wait for hasFocus.
        QApplication::setActiveWindow(window);
        QTRY_VERIFY(sqlWindow()->SQL_RichEdit->hasFocus());
        QTest::qWait(20);
        QTest::keyClick(sqlWindow()->SQL_RichEdit, Qt::Key_F10);
        QVERIFY(FFieldList);
        QCOMPARE(FFieldList->TreeList->topLevelItemCount(), 0);
    }

    void sortingDialog()
    {
        // The result comes sorted by a, which puts a sort mark on column 0. The dialog must move
        // the mark to the clicked column and not add a second one.
        THalvDBGrid *g = runAndFocus("SELECT a, e FROM g ORDER BY a");
        QHeaderView *header = g->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        auto *dialog = topLevel<TFFieldSorting>("FFieldSorting");
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->FieldNameEdit->text(), "e");
        QVERIFY(!dialog->RadioButton1->isEnabled());
        QVERIFY(dialog->RadioButton2->isChecked());
        // A radio button takes clicks only on its circle and label, and the middle of a wide one
        // can miss both, so the click goes near the left edge.
        QTest::mouseClick(dialog->RadioButton3, Qt::LeftButton, {}, QPoint(8, dialog->RadioButton3->height() / 2));
        QTest::mouseClick(dialog->Ok_Btn, Qt::LeftButton);
        QCOMPARE(g->sortMark(0), SortMark::None);  // the ORDER BY mark is cleared
        QCOMPARE(g->sortMark(1), SortMark::Ascending);
        // Ascending by e puts 3 on top, where the ORDER BY a had 5.
        QCOMPARE(g->model()->index(0, 1).data().toString(), "3");
    }

    void textViewer()
    {
        // A date and time field opens nothing.
        THalvDBGrid *g = runAndFocus("SELECT d, b, bin, c, a, e FROM g ORDER BY a", Qt::Key_F6);
        // runAndFocus left cell (0,0) current, which is column d, so the command meets a date and
        // time value.
        trigger(sqlWindow(), "PreviewDetail1");
        QVERIFY(!topLevel<TFText>("FText"));
        // A byte column: read-only, saved as its bytes.
        g->setCurrentIndex(g->model()->index(0, 2));
        trigger(sqlWindow(), "PreviewDetail1");
        auto *viewer = topLevel<TFText>("FText");
        QVERIFY(viewer);
        QVERIFY(viewer->DBMemo1->isReadOnly());
        QVERIFY(!viewer->New_Btn1->isEnabled());
        QVERIFY(!viewer->Open_Btn1->isEnabled());
        const QString path = files->filePath("blob.bin");
        Dialogs::queueFileNames({path});
        viewer->Save_Btn1->trigger();
        // The length is given because the bytes begin with a zero, where a plain C string would
        // end. The file must equal the stored X'00FF0A', not the text shown for it.
        QCOMPARE(test::readText(path), QByteArray("\x00\xFF\n", 3));
        QTest::keyClick(viewer->DBMemo1, Qt::Key_Escape);
        QTRY_VERIFY(!topLevel<TFText>("FText"));
        // A text column of an editable result can be edited.
        g->setCurrentIndex(g->model()->index(0, 1));
        trigger(sqlWindow(), "PreviewDetail1");
        viewer = topLevel<TFText>("FText");
        QVERIFY(viewer);
        QVERIFY(!viewer->DBMemo1->isReadOnly());
        QCOMPARE(viewer->DBMemo1->toPlainText(), QStringLiteral("<b>x</b> 😀"));
        QTest::keyClick(viewer->DBMemo1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(viewer->DBMemo1->textCursor().selectedText(), QStringLiteral("<b>x</b> 😀"));
        viewer->close();
        QTRY_VERIFY(!topLevel<TFText>("FText"));

        // An edit in the viewer is posted through the window's session, and Refresh runs the
        // statement again and shows the re-read value of the new grid's row.
        g->setCurrentIndex(g->model()->index(2, 3));
        trigger(sqlWindow(), "PreviewDetail1");
        viewer = topLevel<TFText>("FText");
        QVERIFY(viewer);
        QTest::keyClick(viewer->DBMemo1, Qt::Key_End);
        QTest::keyClicks(viewer->DBMemo1, "x");
        QTest::mouseClick(viewer->DBNavigator_1->button(DataNavigator::Post), Qt::LeftButton);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('\n')));
        // A second connection reads what the server really stored, independent of what the
        // window's grid and session show.
        Session admin;
        QVERIFY(admin.connect(test::connectParams(server, db)));
        auto stored = admin.open("SELECT c FROM g WHERE a = 3");
        QVERIFY(stored && stored->rowCount() == 1);
        QCOMPARE(stored->text(0, 0), QStringLiteral("c3x"));
        // Changed behind the window's back to a value it has never held, so only a real new read
        // can show 'c3y' after Refresh.
        QVERIFY(admin.exec("UPDATE g SET c = 'c3y' WHERE a = 3").has_value());
        QToolButton *refresh = viewer->DBNavigator_1->button(DataNavigator::Refresh);
        QVERIFY(refresh->isEnabled());
        // Refresh frees the old grid, and g must not be used after it. The QPointer turns null by
        // itself when that happens, while the viewer has to stay the same window.
        const QPointer<THalvDBGrid> before(g);
        QTest::mouseClick(refresh, Qt::LeftButton);
        QVERIFY(topLevel<TFText>("FText") == viewer);
        QVERIFY(!before);
        QCOMPARE(viewer->DBMemo1->toPlainText(), QStringLiteral("c3y"));
        viewer->close();
        // The table is shared, so c gets its first value back for the tests that run later.
        QVERIFY(admin.exec("UPDATE g SET c = 'c3' WHERE a = 3").has_value());
    }

    void saveToXml()
    {
        // The second column named `a` tests duplicate names: each record keeps only the first, so
        // three rows give six values and not nine.
        runAndFocus("SELECT a, b, c AS `a` FROM g ORDER BY 1");
        const QString path = files->filePath("rows.xml");
        Dialogs::queueFileNames({path});
        trigger(sqlWindow(), "SaveXML_Btn");
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('\n')));
        QXmlStreamReader r(test::readText(path));
        QStringList values;
        // The loop also ends at a parse error, so hasError is checked after it to tell a complete
        // file from a broken one.
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() != QLatin1String("ROOT") && r.name() != QLatin1String("RECORD"))
                values << r.name().toString() + "=" + r.readElementText();
        }
        QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
        // XML 1.0 doesn't allow the character U+0001, so it is saved as U+FFFD. The NULL in row 3
        // becomes an empty element.
        QCOMPARE(values, QStringList({"a=1", QStringLiteral("b=<b>x</b> 😀"), "a=2", QStringLiteral("b=y\uFFFD"), "a=3", "b="}));
        QVERIFY(QFile::exists(files->filePath("rows.XSL")));
        // The stylesheet is run for real only where xsltproc is installed. Three of the five
        // expected "<tr" stand for the three records.
        if (!QStandardPaths::findExecutable("xsltproc").isEmpty()) {
            QProcess p;
            p.start("xsltproc", {files->filePath("rows.XSL"), path});
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.readAllStandardOutput().count("<tr"), 1 + 1 + 3);
        }
    }

    void saveToXmlRefusals()
    {
        // An expression's name: an error and no file.
        runAndFocus("SELECT COUNT(*) FROM g");
        const QString path = files->filePath("count.xml");
        Dialogs::queueFileNames({path});
        trigger(sqlWindow(), "SaveXML_Btn");
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY(Dialogs::shownTexts().first().contains("COUNT(*)"));
        QVERIFY(!QFile::exists(path));
        // The session gone: message 13 after the file dialog, nothing written.
        Dialogs::clearShown();
        runAndFocus("SELECT a FROM g");
        // Disconnected only after the run, so the grid is there and focused, and the lost session
        // is the only reason to refuse.
        slot->session()->disconnect();
        Dialogs::queueFileNames({path});
        trigger(sqlWindow(), "SaveXML_Btn");
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(13)});
        QVERIFY(!QFile::exists(path));
    }

    void saveToHtmlAndExcel()
    {
        runAndFocus("SELECT a, b FROM g ORDER BY a DESC");
        const QString html = files->filePath("rows.htm");
        Dialogs::queueFileNames({html});
        trigger(sqlWindow(), "SaveHTML_Btn");
        const QByteArray page = test::readText(html);
        QVERIFY2(page.contains("&lt;b&gt;x&lt;/b&gt; 😀"), page.constData());
        QVERIFY(page.contains("&lt;b&gt;x&lt;/b&gt; 😀"));
        // Descending order puts a = 3 before a = 1 in the page, so the rows are written as the
        // grid shows them.
        QVERIFY(page.indexOf(">3<") < page.indexOf(">1<"));  // the shown order
        if (QStandardPaths::findExecutable("unzip").isEmpty())
            QSKIP("unzip is not installed");
        // The name is queued without an extension, and the save must add ".xlsx" itself, as the
        // unzip call expects.
        const QString xlsx = files->filePath("rows");
        Dialogs::queueFileNames({xlsx});
        trigger(sqlWindow(), "SaveExcel_Btn");
        QProcess p;
        // An .xlsx file is a zip archive, and -p writes the sheet's XML to standard output without
        // unpacking anything to disk.
        p.start("unzip", {"-p", xlsx + ".xlsx", "xl/worksheets/sheet1.xml"});
        QVERIFY(p.waitForFinished(30000));
        const QByteArray sheet = p.readAllStandardOutput();
        // The first shown row begins in sheet row 2. The cell has no type attribute, so the 3 is
        // stored as a number and not as text.
        QVERIFY(sheet.contains("<c r=\"A2\"><v>3</v></c>"));
        QVERIFY(sheet.contains("&lt;b&gt;x&lt;/b&gt; 😀"));
    }
};

QTEST_MAIN(TestGridCommands)
#include "tst_gridcommands.moc"
