// Code templates, the completion list and the Code Convert commands in the main window, on a
// session of the test server:
// - the template list on the "Reserved Words" tab: add (the dialog's OK only with a shortcut),
//   edit, delete (asked), save, and the saved copies read back after a restart; sorted by a
//   header click (Save keeps that order), searched by typing, and its right-click menu;
// - the completion list of an SQL window's editor after Ctrl+Space and after a typed ".":
//   the chosen entry (by its position, two entries reading alike) replaces the typed word as
//   one undo step;
// - a double click on a template in an SQL window (shortcut, then the list), in a script
//   window (the shortcut only), in a read-only editor (message, nothing inserted) and in
//   another kind of window (nothing);
// - Code Convert puts the SQL or script editor's text on the clipboard as host-language
//   source, and does nothing while a result grid has the focus.

#include "app/ChildWindow.h"
#include "app/Umain.h"
#include "platform/EditorFactory.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "sql/CompletionPopup.h"
#include "sql/HalvDBGrid.h"
#include "sql/HostSource.h"
#include "sql/UCodeInsight.h"
#include "sql/UScript.h"
#include "sql/USQL.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

using namespace halvora;
using test::FakeTableWindow;
using Dialogs::Answer;

namespace {

bool listActive(QsciScintilla *e) { return Fmain && Fmain->scpHalv && Fmain->scpHalv->isOpenFor(e); }

// The texts the completion pop-up shows now.
QStringList shownEntries()
{
    QStringList out;
    for (int i = 0; i < Fmain->scpHalv->List->count(); ++i)
        out << Fmain->scpHalv->List->item(i)->text();
    return out;
}

QTreeWidgetItem *rowWithShortcut(QTreeWidget *list, const QString &shortcut)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == shortcut)
            return list->topLevelItem(i);
    return nullptr;
}

void clickRow(QTreeWidget *list, QTreeWidgetItem *row)
{
    list->scrollToItem(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
}

} // namespace

class TestEditorTools : public test::UiTestCase {
    Q_OBJECT

    QString userInsite() const { return AppPaths::userDir() + QStringLiteral("/insite"); }

    void clickToolButton(const char *actionName)
    {
        auto *bar = window->findChild<QToolBar *>(QStringLiteral("ToolBar2"));
        QVERIFY(bar);
        QWidget *button = bar->widgetForAction(window->action(QString::fromLatin1(actionName)));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void showTemplatePage()
    {
        window->Object_PageControl->tabBar()->setCurrentIndex(2);
        QCOMPARE(window->Object_PageControl->currentWidget(), window->Keyword_Tabsheet);
    }

    // The editor gets the keys, in the active main window, with the commands' enabled state
    // (which follows on the next event-loop turn) up to date.
    void focusEditor(QsciScintilla *e)
    {
        QApplication::setActiveWindow(window);
        e->setFocus();
        QTRY_VERIFY(e->hasFocus());
        QTest::qWait(20);
    }

    TFSQL *newSqlWindow()
    {
        QApplication::setActiveWindow(window);
        QTest::keyClick(test::focusedOr(window), Qt::Key_N, Qt::ControlModifier);
        auto *sql = qobject_cast<TFSQL *>(window->activeChild());
        if (sql)
            focusEditor(sql->SQL_RichEdit);
        return sql;
    }

    // Template files of the test's own: two entries that read alike, a line without a tab
    // and a two-line text.
    void writeOwnTemplates()
    {
        QDir().mkpath(userInsite());
        test::writeText(userInsite() + "/itemlist2.txt", "Same\ta\nSame\tb\nheading\nOther\to\n");
        test::writeText(userInsite() + "/insertlist2.txt", "FIRST\nSECOND\nHEAD\nOTHER#13LINE\n");
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpProgram()); }

    void init()
    {
        QVERIFY(startWindow());
        window->resize(1100, 800);
    }

    void cleanup()
    {
        harness.stop();
        window = nullptr;
        QApplication::clipboard()->clear();
    }

    void templatesAreEditedSavedAndReadBack()
    {
        showTemplatePage();
        QTreeWidget *list = window->Sight_TreeList;
        const int shipped = list->topLevelItemCount();
        QVERIFY(shipped > 5);  // the shipped pair
        QVERIFY(rowWithShortcut(list, "sel"));

        // Add: OK stays disabled until a shortcut is typed.
        bool okWasDisabled = false;
        test::whenModal([&okWasDisabled](QWidget *modal) {
            auto *dialog = qobject_cast<TFCodeInsight *>(modal);
            if (!dialog)
                return false;
            okWasDisabled = !dialog->OK_Btn->isEnabled();
            QTest::keyClicks(dialog->Shot_Edit, "zz");
            QTest::keyClicks(dialog->Desc_Edit, "Mine");
            QTest::mouseClick(dialog->OK_Btn, Qt::LeftButton);
            return true;
        });
        clickToolButton("AddCode_Btn");
        QVERIFY(okWasDisabled);
        QTreeWidgetItem *mine = rowWithShortcut(list, "zz");
        QVERIFY(mine);
        QCOMPARE(list->currentItem(), mine);
        QCOMPARE(window->focusWidget(), window->Insight_SynEdit);
        // The template editor has no gutter, whatever the line-number option says.
        QVERIFY(editorLook().lineNumbers);
        QVERIFY(!window->Insight_SynEdit->marginLineNumbers(0));
        QCOMPARE(window->Insight_SynEdit->marginWidth(0), 0);
        QTest::keyClicks(window->Insight_SynEdit, "SELECT 1");
        QTest::keyClick(window->Insight_SynEdit, Qt::Key_Return);
        QTest::keyClicks(window->Insight_SynEdit, "FROM dual");
        QTRY_COMPARE(mine->text(2), QStringLiteral("SELECT 1\nFROM dual"));

        // Edit the description; a cancelled dialog changes nothing.
        clickRow(list, mine);
        test::whenModal([](QWidget *modal) {
            auto *dialog = qobject_cast<TFCodeInsight *>(modal);
            if (!dialog)
                return false;
            if (dialog->Shot_Edit->text() != QLatin1String("zz"))
                return false;
            dialog->Desc_Edit->selectAll();
            QTest::keyClicks(dialog->Desc_Edit, "Mine, edited");
            QTest::mouseClick(dialog->OK_Btn, Qt::LeftButton);
            return true;
        });
        clickToolButton("EditCode_Btn");
        QCOMPARE(mine->text(1), QStringLiteral("Mine, edited"));

        // Delete: No keeps the row, Yes deletes it.
        QTreeWidgetItem *doomed = rowWithShortcut(list, "sel");
        clickRow(list, doomed);
        Dialogs::queueAnswers({Answer::No});
        clickToolButton("DeleteCode_Btn");
        QCOMPARE(list->topLevelItemCount(), shipped + 1);
        Dialogs::queueAnswers({Answer::Yes});
        clickToolButton("DeleteCode_Btn");
        QVERIFY(!rowWithShortcut(list, "sel"));
        QVERIFY(Dialogs::shownTexts().last().endsWith(window->message(52)));

        // Nothing is written before Save.
        QVERIFY(!QFile::exists(userInsite() + "/insertlist2.txt"));
        clickToolButton("SaveCode_Btn");
        QVERIFY(test::readText(userInsite() + "/insertlist2.txt").contains("\nSELECT 1#13FROM dual\n"));
        QVERIFY(test::readText(userInsite() + "/itemlist2.txt").contains("\nMine, edited\tzz\n"));

        // A restart reads the copies.
        harness.stop();
        window = harness.startKeepingSettings();
        QVERIFY(window);
        list = window->Sight_TreeList;
        QCOMPARE(list->topLevelItemCount(), shipped);
        QVERIFY(!rowWithShortcut(list, "sel"));
        mine = rowWithShortcut(list, "zz");
        QVERIFY(mine);
        QCOMPARE(mine->text(2), QStringLiteral("SELECT 1\nFROM dual"));
        const qsizetype at = window->completionItems.indexOf(QStringLiteral("Mine, edited\tzz"));
        QVERIFY(at >= 0);
        QCOMPARE(window->completionInserts.value(at), QStringLiteral("SELECT 1\nFROM dual"));

        // Ctrl+C on the list copies the focused row's text.
        showTemplatePage();
        clickRow(list, mine);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("SELECT 1\nFROM dual"));
    }

    // A header click sorts the list (and Save keeps the order shown), typing finds a row by its
    // shortcut, and the list's menu copies, adds (a cancelled dialog adds nothing) and deletes;
    // a description pasted with a line break does not shift the saved pairs.
    void listSortsSearchesAndItsMenuActs()
    {
        harness.stop();
        writeOwnTemplates();
        QVERIFY((window = harness.startKeepingSettings()));
        window->resize(1100, 800);
        showTemplatePage();
        QTreeWidget *list = window->Sight_TreeList;
        QCOMPARE(list->topLevelItemCount(), 3);  // the line without a tab is no row

        // Two clicks on the shortcut header: descending.
        QHeaderView *header = list->header();
        const QPoint shortcutHeader(header->sectionViewportPosition(0) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, shortcutHeader);
        QTest::qWait(QApplication::doubleClickInterval() + 50);  // two clicks, not a double click
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, shortcutHeader);
        QStringList shown;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            shown << list->topLevelItem(i)->text(0);
        QCOMPARE(shown, (QStringList{"o", "b", "a"}));

        // Typing a shortcut focuses its row and shows its text.
        const QPoint firstRow(10, list->visualItemRect(list->topLevelItem(0)).center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, firstRow);
        QTest::keyClicks(list, "b");
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("b"));
        QCOMPARE(window->Insight_SynEdit->text(), QStringLiteral("SECOND"));

        // The menu's Copy to Clipboard copies the text of the row under the right click.
        QMenu *menu = window->insight_PopupMenu;
        const auto chooseInMenu = [&](QTreeWidgetItem *row, const char *actionName) {
            test::click(list->viewport(), Qt::RightButton, list->visualItemRect(row).center());
            QTRY_VERIFY(menu->isVisible());
            QAction *a = window->action(QString::fromLatin1(actionName));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            QTRY_VERIFY(!menu->isVisible());
        };
        chooseInMenu(list->topLevelItem(0), "CopyCode_Btn");
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("OTHER\nLINE"));

        bool cancelled = false;
        test::whenModal([&cancelled](QWidget *modal) {
            auto *dialog = qobject_cast<TFCodeInsight *>(modal);
            if (!dialog)
                return false;
            QTest::keyClicks(dialog->Shot_Edit, "never");
            QTest::mouseClick(dialog->Cancel_Btn, Qt::LeftButton);
            cancelled = true;
            return true;
        });
        chooseInMenu(list->topLevelItem(1), "AddCodeMenu_Btn");
        QVERIFY(cancelled);
        QCOMPARE(list->topLevelItemCount(), 3);

        Dialogs::queueAnswers({Answer::Yes});
        chooseInMenu(list->topLevelItem(2), "DeleteCodemenu_Btn");
        QCOMPARE(Dialogs::shownTexts(), QStringList{"a" + window->message(52)});
        QCOMPARE(list->topLevelItemCount(), 2);

        // A description pasted with a line break stays on its item line.
        QApplication::clipboard()->setText(QStringLiteral("two\nlines"));
        test::whenModal([](QWidget *modal) {
            auto *dialog = qobject_cast<TFCodeInsight *>(modal);
            if (!dialog)
                return false;
            QTest::keyClicks(dialog->Shot_Edit, "nl");
            dialog->Desc_Edit->setFocus();
            QTest::keyClick(dialog->Desc_Edit, Qt::Key_V, Qt::ControlModifier);
            QTest::mouseClick(dialog->OK_Btn, Qt::LeftButton);
            return true;
        });
        clickToolButton("AddCode_Btn");
        QTest::keyClicks(window->Insight_SynEdit, "NL");

        // Save writes the rows in the order shown, and they read back paired.
        clickToolButton("SaveCode_Btn");
        QCOMPARE(test::readText(userInsite() + "/itemlist2.txt"), QByteArray("Other\to\nSame\tb\ntwo lines\tnl\n"));
        QCOMPARE(test::readText(userInsite() + "/insertlist2.txt"), QByteArray("OTHER#13LINE\nSECOND\nNL\n"));
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("SECOND"));
        QCOMPARE(list->topLevelItem(2)->text(0), QStringLiteral("nl"));
        QCOMPARE(list->topLevelItem(2)->text(2), QStringLiteral("NL"));
    }

    // A save that cannot write says why, and the list keeps its rows.
    void failedSaveKeepsTheRows()
    {
        showTemplatePage();
        QTreeWidget *list = window->Sight_TreeList;
        const int rows = list->topLevelItemCount();
        test::writeText(userInsite(), "a file where the folder should be");
        clickToolButton("SaveCode_Btn");
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY2(Dialogs::shownTexts().first().startsWith(window->message(163).arg(QString())),
                 qPrintable(Dialogs::shownTexts().first()));
        QCOMPARE(list->topLevelItemCount(), rows);
    }

    // A restart with these template copies, a session and a new SQL window: its editor.
    QsciScintilla *editorWithTemplates(const QByteArray &items, const QByteArray &inserts)
    {
        harness.stop();
        QDir().mkpath(userInsite());
        test::writeText(userInsite() + "/itemlist2.txt", items);
        test::writeText(userInsite() + "/insertlist2.txt", inserts);
        window = harness.startKeepingSettings();
        if (!window || !harness.connect(1))
            return nullptr;
        TFSQL *sql = newSqlWindow();
        return sql ? sql->SQL_RichEdit : nullptr;
    }

    void completionReplacesTheTypedWord()
    {
        QsciScintilla *e = editorWithTemplates("Same\ta\nSame\tb\nheading\nOther\to\n", "FIRST\nSECOND\nHEAD\nOTHER#13LINE\n");
        QVERIFY(e);

        // Ctrl+Space: the second of two entries that read alike gives its own text.
        QTest::keyClicks(e, "x sa");
        QTest::keyClick(e, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(listActive(e));
        QTest::keyClick(e, Qt::Key_Down);
        QTest::keyClick(e, Qt::Key_Return);
        QVERIFY(!listActive(e));
        QCOMPARE(e->text(), QStringLiteral("x SECOND"));
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);  // one undo step back to the typed word
        QCOMPARE(e->text(), QStringLiteral("x sa"));

        // A typed "." opens the list a second later; the fourth entry follows a line
        // without a tab and inserts two lines.
        e->clear();
        QTest::keyClicks(e, "t.");
        QVERIFY(!listActive(e));
        QTRY_VERIFY_WITH_TIMEOUT(listActive(e), 3000);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(e, Qt::Key_Down);
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(e->text(), QStringLiteral("t.OTHER\nLINE"));

        // Typing on after the "." keeps the list closed.
        e->clear();
        QTest::keyClicks(e, "t.a");
        QTest::qWait(1300);
        QVERIFY(!listActive(e));
    }

    // A typed shortcut finds its template, though no description starts with it.
    void completionFindsATypedShortcut()
    {
        QsciScintilla *e = editorWithTemplates("Create table\tcrt\nCount rows\tcnt\n",
                                               "CREATE TABLE t (id INT)\nSELECT COUNT(*) FROM t\n");
        QVERIFY(e);
        QTest::keyClicks(e, "x cnt");
        QTest::keyClick(e, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(listActive(e));
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(e->text(), QStringLiteral("x SELECT COUNT(*) FROM t"));
    }

    // The pop-up: a title line from the language files, the width the templates were made
    // for, and its keys while the editor keeps the focus: typing narrows the list (Backspace
    // widens it again), Up/Down/PageUp/PageDown move, Tab and a double click insert, Esc and a
    // caret moved out of the word close it.
    void completionPopupKeys()
    {
        QByteArray items, inserts;
        for (int i = 0; i < 20; ++i) {
            items += QStringLiteral("Select %1\ts%1\n").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
            inserts += QStringLiteral("SELECT %1\n").arg(i).toUtf8();
        }
        items += "Update row\tupd\n";
        inserts += "UPDATE t SET a = 1\n";
        QsciScintilla *e = editorWithTemplates(items, inserts);
        QVERIFY(e);
        CompletionPopup *popup = window->scpHalv;
        window->action(QStringLiteral("KoreanLanguage_Btn"))->trigger();
        QCOMPARE(popup->Title_Label->text(), QStringLiteral("자동 문법"));
        window->action(QStringLiteral("EnglishLanguage_Btn"))->trigger();
        QCOMPARE(popup->Title_Label->text(), QStringLiteral("Code completion"));

        focusEditor(e);
        QTest::keyClick(e, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(listActive(e));
        QCOMPARE(popup->width(), 262);
        QVERIFY(popup->Title_Label->isVisible());
        QCOMPARE(popup->List->count(), 21);
        // Down, PageDown (a page of the eight lines shown), PageUp, Up.
        QTest::keyClick(e, Qt::Key_PageDown);
        QCOMPARE(popup->List->currentRow(), 7);
        QTest::keyClick(e, Qt::Key_Down);
        QTest::keyClick(e, Qt::Key_PageUp);
        QCOMPARE(popup->List->currentRow(), 1);
        QTest::keyClick(e, Qt::Key_Up);
        QTest::keyClick(e, Qt::Key_Up);
        QCOMPARE(popup->List->currentRow(), 0);
        QCOMPARE(e->text(), QString());  // the keys moved in the list, not in the editor

        // Typing narrows the list; Backspace widens it; Tab inserts.
        QTest::keyClicks(e, "u");
        QTRY_COMPARE(shownEntries(), QStringList{QStringLiteral("Update row  |  upd")});
        QTest::keyClick(e, Qt::Key_Backspace);
        QTRY_COMPARE(popup->List->count(), 21);
        QTest::keyClicks(e, "s1");
        QTest::keyClick(e, Qt::Key_Down);  // narrowed to s10..s19 before it moves
        QCOMPARE(popup->List->count(), 10);
        QTest::keyClick(e, Qt::Key_Tab);
        QVERIFY(!listActive(e));
        QCOMPARE(e->text(), QStringLiteral("SELECT 11"));

        // A word that no entry starts closes the list; typing goes on in the editor.
        e->clear();
        QTest::keyClick(e, Qt::Key_Space, Qt::ControlModifier);
        QTest::keyClicks(e, "qq");
        QTRY_VERIFY(!listActive(e));
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(e->text(), QStringLiteral("qq\n"));

        // Esc closes, and a caret moved out of the word closes.
        e->clear();
        QTest::keyClick(e, Qt::Key_Space, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Escape);
        QVERIFY(!listActive(e));
        QTest::keyClick(e, Qt::Key_Space, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Left);
        QVERIFY(!listActive(e));
        QCOMPARE(e->text(), QString());

        // A double click on an entry inserts it.
        QTest::keyClicks(e, "x up");
        QTest::keyClick(e, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(popup->List->count(), 1);
        QListWidget *list = popup->List;
        const QPoint at = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!listActive(e));
        QCOMPARE(e->text(), QStringLiteral("x UPDATE t SET a = 1"));
    }

    void doubleClickInsertsTheShortcut()
    {
        harness.stop();
        writeOwnTemplates();
        window = harness.startKeepingSettings();
        QVERIFY(window);
        QVERIFY(harness.connect(1));
        showTemplatePage();
        QTreeWidget *list = window->Sight_TreeList;
        QTreeWidgetItem *other = rowWithShortcut(list, "o");
        QVERIFY(other);

        TFSQL *sql = newSqlWindow();
        QVERIFY(sql);
        QsciScintilla *e = sql->SQL_RichEdit;

        // Another kind of window in front: nothing happens.
        auto *table = new FakeTableWindow;
        QMdiSubWindow *sub = window->MDIArea->addSubWindow(table);
        sub->show();
        window->MDIArea->setActiveSubWindow(sub);
        clickRow(list, other);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(other).center());
        QVERIFY(Dialogs::shownTexts().isEmpty());
        QCOMPARE(e->text(), QString());

        window->MDIArea->setActiveSubWindow(window->subWindowOf(sql));
        focusEditor(e);
        QTest::keyClicks(e, "select ");
        clickRow(list, other);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(other).center());
        QCOMPARE(e->text(), QStringLiteral("select o"));
        QVERIFY(listActive(e));
        QTest::keyClick(e, Qt::Key_Escape);

        // A script window takes the shortcut, without the list.
        QApplication::setActiveWindow(window);
        QTest::keyClick(test::focusedOr(window), Qt::Key_M, Qt::ControlModifier);
        auto *script = qobject_cast<TFScript *>(window->activeChild());
        QVERIFY(script);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(other).center());
        QCOMPARE(script->SQL_RichEdit->text(), QStringLiteral("o"));
        QVERIFY(!listActive(script->SQL_RichEdit));
        window->MDIArea->setActiveSubWindow(window->subWindowOf(sql));

        // A running window's editor is locked: a message, nothing inserted.
        e->setReadOnly(true);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(other).center());
        QCOMPARE(e->text(), QStringLiteral("select o"));
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(10)});
        e->setReadOnly(false);
    }

    void codeConvertCopiesTheEditorText_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("language");
        QTest::newRow("delphi") << "Delphi_Btn" << int(HostLanguage::Delphi);
        QTest::newRow("basic") << "basic_btn" << int(HostLanguage::VisualBasic);
        QTest::newRow("asp") << "asp_btn" << int(HostLanguage::Asp);
        QTest::newRow("php") << "php_btn" << int(HostLanguage::Php);
        QTest::newRow("jsp") << "jsp_btn" << int(HostLanguage::Jsp);
    }

    void codeConvertCopiesTheEditorText()
    {
        QFETCH(QString, command);
        QFETCH(int, language);
        QVERIFY(harness.connect(1));
        TFSQL *sql = newSqlWindow();
        QVERIFY(sql);
        const QString text = QStringLiteral("select \"a\", '$b' -- c\nfrom t\twhere x = '%>'");
        sql->SQL_RichEdit->setText(text);
        sql->SQL_RichEdit->setFocus();
        QVERIFY(harness.clickMenuItem(QStringLiteral("CodeConvert_Btn"), command));
        QCOMPARE(QApplication::clipboard()->text(), hostSource(HostLanguage(language), text));
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(103)});
    }

    void codeConvertTakesTheScriptEditor()
    {
        QVERIFY(harness.connect(1));
        QApplication::setActiveWindow(window);
        QTest::keyClick(test::focusedOr(window), Qt::Key_M, Qt::ControlModifier);
        auto *script = qobject_cast<TFScript *>(window->activeChild());
        QVERIFY(script);
        const QString text = QStringLiteral("select 'it''s'\n\tfrom t");
        script->SQL_RichEdit->setText(text);
        focusEditor(script->SQL_RichEdit);
        QVERIFY(harness.clickMenuItem(QStringLiteral("CodeConvert_Btn"), QStringLiteral("basic_btn")));
        QCOMPARE(QApplication::clipboard()->text(), hostSource(HostLanguage::VisualBasic, text));
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(103)});
    }

    void codeConvertIgnoresOtherControls()
    {
        QVERIFY(harness.connect(1));
        TFSQL *sql = newSqlWindow();
        QVERIFY(sql);
        sql->SQL_RichEdit->setText(QStringLiteral("select 1"));
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        // A result grid has the focus.
        focusEditor(sql->SQL_RichEdit);
        QTest::keyClick(sql->SQL_RichEdit, Qt::Key_F5);
        QTRY_VERIFY(sql->findChild<THalvDBGrid *>());
        auto *grid = sql->findChild<THalvDBGrid *>();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(sql->focusWidget(), grid);
        QVERIFY(harness.clickMenuItem(QStringLiteral("CodeConvert_Btn"), QStringLiteral("Delphi_Btn")));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));
        QVERIFY(Dialogs::shownTexts().isEmpty());
    }
};

QTEST_MAIN(TestEditorTools)
#include "tst_editortools.moc"
