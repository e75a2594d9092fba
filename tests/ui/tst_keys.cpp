// What the keys a user presses do, through real key events on the focused widget: running
// with and without a selection (also after typing over one), Ctrl+Enter, new windows, the
// editor line commands, the case keys, Esc on the parameter dialog, and the keys the main
// window takes before the editor.

#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/HalvDBGrid.h"
#include "sql/UParam.h"
#include "sql/USQL.h"
#include "support/UiTestCase.h"
#include "support/WindowSteps.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

namespace {

// One step a user takes: keys typed as text, or one key with its modifiers.
struct Step {
    QString text;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
Step typed(const QString &t) { return {t}; }
Step key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { return {QString(), k, m}; }

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestKeys : public test::UiTestCase {
    Q_OBJECT

    // Presses the steps on whatever has the focus at each step, as the keyboard would.
    static void press(const QList<Step> &steps)
    {
        for (const Step &s : steps) {
            QWidget *target = QApplication::focusWidget();
            QVERIFY2(target, "nothing has the focus");
            if (!s.text.isEmpty())
                QTest::keyClicks(target, s.text);
            else
                QTest::keyClick(target, s.key, s.modifiers);
        }
    }

    // The first column of every row of every result grid of the window, grid by grid.
    static QStringList gridResults(TFSQL *w)
    {
        QList<THalvDBGrid *> grids = w->findChildren<THalvDBGrid *>();
        std::sort(grids.begin(), grids.end(), [](auto *a, auto *b) { return a->objectName() < b->objectName(); });
        QStringList out;
        for (THalvDBGrid *g : grids) {
            QStringList rows;
            for (int r = 0; r < g->model()->rowCount(); ++r)
                rows << g->model()->index(r, 0).data().toString();
            out << rows.join(',');
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpProgram()); }

    void init()
    {
        QVERIFY(startWindow("mysql", true));
        QVERIFY(sqlWindow());
    }

    void cleanup()
    {
        TFParam::clearScripts();
        harness.stop();
    }

    // Keys in the editor of an SQL window and the results the run shows.
    void runKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QString>("editorText");

        const QString two = QStringLiteral("SELECT 1;\nSELECT 2");
        QTest::newRow("F5 runs the whole text") << two << QList<Step>{key(Qt::Key_F5)} << QStringList{"1", "2"} << two;
        QTest::newRow("F5 runs the selection only")
            << two << QList<Step>{key(Qt::Key_End, Qt::ControlModifier), key(Qt::Key_Home, Qt::ShiftModifier), key(Qt::Key_F5)}
            << QStringList{"2"} << two;
        QTest::newRow("F5 after typing over Ctrl+A")
            << two << QList<Step>{key(Qt::Key_A, Qt::ControlModifier), typed("SELECT 7"), key(Qt::Key_F5)}
            << QStringList{"7"} << QStringLiteral("SELECT 7");
        QTest::newRow("F5 after typing over Shift+Home")
            << QStringLiteral("SELECT 1;\nSELECT 2")
            << QList<Step>{key(Qt::Key_End, Qt::ControlModifier), key(Qt::Key_Home, Qt::ShiftModifier), typed("SELECT 8"),
                           key(Qt::Key_F5)}
            << QStringList{"1", "8"} << QStringLiteral("SELECT 1;\nSELECT 8");
        QTest::newRow("Ctrl+Enter runs") << two << QList<Step>{key(Qt::Key_Return, Qt::ControlModifier)}
                                         << QStringList{"1", "2"} << two;
        QTest::newRow("Enter alone types a line end")
            << QStringLiteral("SELECT 1") << QList<Step>{key(Qt::Key_End, Qt::ControlModifier), key(Qt::Key_Return)}
            << QStringList{} << QStringLiteral("SELECT 1\n");
        QTest::newRow("Alt+F5 upper-cases the text")
            << QStringLiteral("select 'a'") << QList<Step>{key(Qt::Key_F5, Qt::AltModifier)} << QStringList{}
            << QStringLiteral("SELECT 'A'");
        QTest::newRow("Ctrl+F5 lower-cases the selection")
            << QStringLiteral("SELECT 'A'")
            << QList<Step>{key(Qt::Key_Home, Qt::ControlModifier), key(Qt::Key_Right, Qt::ShiftModifier),
                           key(Qt::Key_Right, Qt::ShiftModifier), key(Qt::Key_F5, Qt::ControlModifier)}
            << QStringList{} << QStringLiteral("seLECT 'A'");
        QTest::newRow("Ctrl+Y deletes the caret's line")
            << QStringLiteral("SELECT 1;\nSELECT 2;\nSELECT 3")
            << QList<Step>{key(Qt::Key_Home, Qt::ControlModifier), key(Qt::Key_Down), key(Qt::Key_Y, Qt::ControlModifier)}
            << QStringList{} << QStringLiteral("SELECT 1;\nSELECT 3");
        QTest::newRow("Ctrl+A then Delete clears")
            << two << QList<Step>{key(Qt::Key_A, Qt::ControlModifier), key(Qt::Key_Delete)} << QStringList{} << QString();
    }

    void runKeys()
    {
        QFETCH(QString, text);
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, results);
        QFETCH(QString, editorText);
        TFSQL *w = sqlWindow();
        focusEditor(w, text);
        press(steps);
        QCOMPARE(w->SQL_RichEdit->text(), editorText);
        QCOMPARE(gridResults(w), results);
        if (!results.isEmpty())
            QVERIFY(w->Message_Memo->toPlainText().contains(QStringLiteral("SELECT")));
        QVERIFY(Dialogs::shownTexts().isEmpty());
    }

    // Keys that open, close or move between windows, and keys that reach dialogs.
    void windowKeys()
    {
        TFSQL *first = sqlWindow();
        focusEditor(first, QStringLiteral("SELECT 1"));
        const int before = window->childWindows().size();
        press({key(Qt::Key_N, Qt::ControlModifier)});
        QCOMPARE(window->childWindows().size(), before + 1);
        TFSQL *second = sqlWindow();
        QVERIFY(second && second != first);
        QTRY_VERIFY(second->SQL_RichEdit->hasFocus());

        // Ctrl+G asks for a line and moves the caret there.
        focusEditor(second, QStringLiteral("a\nb\nc\nd"));
        test::answerGoto(QStringLiteral("3"));
        press({key(Qt::Key_G, Qt::ControlModifier)});
        int line = -1, index = -1;
        second->SQL_RichEdit->getCursorPosition(&line, &index);
        QCOMPARE(line, 2);
        // The dialog has closed: the main window is the active one again, as on a desktop.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_COMPARE(QApplication::focusWidget(), second->SQL_RichEdit);

        // Ctrl+L is the main window's (connect), never the editor's own line command: the
        // login dialog opens and the text is unchanged; Esc closes the dialog.
        press({key(Qt::Key_L, Qt::ControlModifier)});
        QCOMPARE(second->SQL_RichEdit->text(), QStringLiteral("a\nb\nc\nd"));
        QWidget *login = QApplication::activeModalWidget();
        QTRY_VERIFY((login = QApplication::activeModalWidget()));
        QTest::keyClick(login, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activeModalWidget());

        // Ctrl+F4 closes the active window (unchanged text: no question).
        second->SQL_RichEdit->setModified(false);
        second->SQL_RichEdit->setFocus();
        QTRY_VERIFY(second->SQL_RichEdit->hasFocus());
        press({key(Qt::Key_F4, Qt::ControlModifier)});
        QTRY_COMPARE(window->childWindows().size(), before);
    }

    // Alt with a letter opens the main window's menu of that letter from the editor, and types
    // nothing there; a letter no menu has types nothing either.
    void menuKeysLeaveTheEditor()
    {
        TFSQL *w = sqlWindow();
        focusEditor(w, QStringLiteral("SELECT 1"));
        press({key(Qt::Key_Q, Qt::AltModifier)});
        QTRY_VERIFY(QApplication::activePopupWidget());
        QCOMPARE(QApplication::activePopupWidget()->objectName(), QStringLiteral("Query1"));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : window,
                        Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        w->SQL_RichEdit->setFocus();
        QTRY_VERIFY(w->SQL_RichEdit->hasFocus());
        press({key(Qt::Key_J, Qt::AltModifier)});
        QCOMPARE(w->SQL_RichEdit->text(), QStringLiteral("SELECT 1"));
    }

    // Two window-wide actions on one key make Qt refuse both ("ambiguous shortcut"): no key of
    // the main window, with an SQL window open, may be bound twice.
    void noKeyBoundTwice()
    {
        QHash<QString, QStringList> owners;
        for (QAction *a : window->findChildren<QAction *>()) {
            if (a->shortcutContext() == Qt::WidgetShortcut)
                continue;
            for (const QKeySequence &k : a->shortcuts())
                owners[k.toString(QKeySequence::PortableText)] << a->objectName() + '/' + a->text();
        }
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            QVERIFY2(it.value().size() == 1, qPrintable(it.key() + ": " + it.value().join(", ")));
    }

    // Esc on the parameter dialog cancels the run: no rows, no log line, the window idle again.
    void escapeOnParameterDialog()
    {
        TFSQL *w = sqlWindow();
        bool escaped = false;
        TFParam::queueScript([&](TFParam &dialog) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
            escaped = !dialog.isVisible();
        });
        focusEditor(w, QStringLiteral("SELECT :value"));
        press({key(Qt::Key_F5)});
        QVERIFY(escaped);
        for (const QString &rows : gridResults(w))
            QVERIFY(rows.isEmpty());
        QVERIFY(!w->Message_Memo->toPlainText().contains(QStringLiteral("SELECT")));
        QVERIFY(!w->isRunning());
        QVERIFY(!w->SQL_RichEdit->isReadOnly());
    }
};

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
