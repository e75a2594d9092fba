// The editing keys of the SQL window's editor, pressed on the focused editor in the main
// window: the word and line deletions, undo and redo on their second keys, block indent and
// unindent, overwrite, the matching bracket, bookmarks 0 to 9, the three selection modes, the
// removal of trailing blanks from edited lines, and the main window's keys that the editor
// leaves to it (Ctrl+N, Ctrl+M, Ctrl+Y). The bracket highlighting's match looks only so far
// from the bracket, so that an unmatched one in a large text costs no scan of the whole text.

#include "app/Umain.h"
#include "platform/EditorFactory.h"
#include "sql/USQL.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

class TestSqlEditorKeys : public test::UiTestCase {
    Q_OBJECT

    TFSQL *sql = nullptr;
    QsciScintilla *editor = nullptr;

    // Sets the text, with "|" marking the caret, and gives the editor the focus.
    void setText(const QString &marked)
    {
        QString text = marked;
        const qsizetype caret = text.indexOf(u'|');
        text.remove(u'|');
        editor->setText(text);
        editor->setModified(false);
        editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(caret < 0 ? 0 : caret));
        QApplication::setActiveWindow(window);
        editor->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), editor);
    }

    // The text with "|" at the caret (ASCII texts only).
    QString markedText() const
    {
        QString text = editor->text();
        const long pos = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        return text.insert(pos, u'|');
    }

    static void press(const QString &keys)
    {
        for (const QString &chord : keys.split(QStringLiteral(", ")))
            QTest::keySequence(QApplication::focusWidget(), QKeySequence(chord));
        QCoreApplication::processEvents();
    }

    int line() const
    {
        int l = 0, i = 0;
        editor->getCursorPosition(&l, &i);
        return l;
    }
    int column() const
    {
        int l = 0, i = 0;
        editor->getCursorPosition(&l, &i);
        return i;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram());
        QVERIFY(startWindow("mysql"));
        sql = qobject_cast<TFSQL *>(window->childWindows().constFirst());
        QVERIFY(sql);
        editor = sql->SQL_RichEdit;
    }

    void cleanupTestCase()
    {
        for (QWidget *w : window->childWindows())
            if (auto *s = qobject_cast<TFSQL *>(w))
                s->SQL_RichEdit->setModified(false);
        harness.stop();
    }

    void keys_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("after");
        QTest::newRow("Ctrl+T deletes the word") << "SELECT |abc def" << "Ctrl+T" << "SELECT |def";
        QTest::newRow("Ctrl+T in blanks") << "SELECT|   abc" << "Ctrl+T" << "SELECT|abc";
        QTest::newRow("Shift+Ctrl+Y deletes to the line end") << "SEL|ECT 1\nx" << "Shift+Ctrl+Y" << "SEL|\nx";
        QTest::newRow("Ctrl+Y deletes the line") << "a\nb|b\nc" << "Ctrl+Y" << "a\nc";
        QTest::newRow("Ctrl+Backspace deletes the previous word") << "abc def|" << "Ctrl+Backspace" << "abc |";
        QTest::newRow("Alt+Backspace undoes") << "ab|" << "X, Alt+Backspace" << "ab|";
        QTest::newRow("Shift+Alt+Backspace redoes") << "ab|" << "X, Ctrl+Z, Shift+Alt+Backspace" << "abx|";
        QTest::newRow("Shift+Ctrl+Z redoes") << "ab|" << "X, Ctrl+Z, Shift+Ctrl+Z" << "abx|";
        QTest::newRow("Shift+Ctrl+I indents the caret's line") << "a|b\nc" << "Shift+Ctrl+I" << "    a|b\nc";
        QTest::newRow("Shift+Ctrl+U unindents") << "    a|b\n    c" << "Shift+Ctrl+U" << "a|b\n    c";
        QTest::newRow("Shift+Ctrl+I twice, undone in two steps") << "ab|" << "Shift+Ctrl+I, Shift+Ctrl+I, Ctrl+Z"
                                                                 << "    ab";
        QTest::newRow("Insert toggles overwrite") << "a|bc" << "Insert, X, Insert, Y" << "axy|c";
        QTest::newRow("Shift+Ctrl+B to the matching bracket") << "|(a (b) c)" << "Shift+Ctrl+B" << "(a (b) c)|";
        QTest::newRow("Shift+Ctrl+B back") << "(a (b) c)|" << "Shift+Ctrl+B" << "|(a (b) c)";
        QTest::newRow("Shift+Ctrl+B on an inner bracket") << "(a |(b) c)" << "Shift+Ctrl+B" << "(a (b)| c)";
        QTest::newRow("Shift+Ctrl+B skips a bracket in a string") << "|(a ')' b)" << "Shift+Ctrl+B"
                                                                   << "(a ')' b)|";
        QTest::newRow("Ctrl+N is the new SQL window's") << "a|b" << "Ctrl+N" << "a|b";
        QTest::newRow("Ctrl+M is the new script window's") << "a|b" << "Ctrl+M" << "a|b";
        QTest::newRow("Ctrl+L is the connect command's") << "a|b" << "Ctrl+L" << "a|b";
    }

    void bracketMatchIsBounded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("maxScan");
        QTest::addColumn<int>("match");
        const QString longText = QStringLiteral("(") + QString(100, u'x') + QStringLiteral(")");
        QTest::newRow("forwards") << "(a (b) c)" << 0 << 1000 << 8;
        QTest::newRow("backwards, inner") << "(a (b) c)" << 5 << 1000 << 3;
        QTest::newRow("a bracket in a string does not count") << "(a ')' b)" << 0 << 1000 << 8;
        QTest::newRow("a bracket in a comment does not count") << "(a /* ) */ b)" << 0 << 1000 << 12;
        QTest::newRow("unmatched") << "((a)" << 0 << 1000 << -1;
        QTest::newRow("not a bracket") << "(a)" << 1 << 1000 << -1;
        QTest::newRow("within the range") << longText << 0 << 200 << 101;
        QTest::newRow("beyond the range") << longText << 0 << 50 << -1;
        QTest::newRow("beyond the range, backwards") << longText << 101 << 50 << -1;
    }

    void bracketMatchIsBounded()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, maxScan);
        QFETCH(int, match);
        editor->setText(text);
        editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        QCOMPARE(boundedBraceMatch(editor, position, maxScan), long(match));
    }

    void keys()
    {
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QString, after);
        const int windows = int(window->childWindows().size());
        setText(before);
        press(keys);
        if (after.contains(u'|'))
            QCOMPARE(markedText(), after);
        else
            QCOMPARE(editor->text(), after);
        // Close what Ctrl+N and Ctrl+L opened.
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("FLogin") && top->isVisible())
                top->close();
        const QList<QWidget *> children = window->childWindows();
        for (int i = windows; i < children.size(); ++i) {
            if (auto *s = qobject_cast<TFSQL *>(children.at(i)))
                s->Close_BtnClick();
            else if (auto *sub = window->subWindowOf(children.at(i)))
                sub->close();  // the script window Ctrl+M opened
        }
        QTRY_COMPARE(int(window->childWindows().size()), windows);
        window->MDIArea->setActiveSubWindow(window->subWindowOf(sql));
    }

    void ctrlNOpensOneWindow()
    {
        setText(QStringLiteral("a|b"));
        const int windows = int(window->childWindows().size());
        press(QStringLiteral("Ctrl+N"));
        QCOMPARE(int(window->childWindows().size()), windows + 1);
        QCOMPARE(editor->text(), QStringLiteral("ab"));
        qobject_cast<TFSQL *>(window->childWindows().constLast())->Close_BtnClick();
        QTRY_COMPARE(int(window->childWindows().size()), windows);
        window->MDIArea->setActiveSubWindow(window->subWindowOf(sql));
    }

    void selectedLinesIndentAndUnindent()
    {
        setText(QStringLiteral("|one\ntwo\nthree"));
        editor->setSelection(0, 1, 1, 2);
        press(QStringLiteral("Shift+Ctrl+I"));
        QCOMPARE(editor->text(), QStringLiteral("    one\n    two\nthree"));
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        QCOMPARE(QList<int>({lineFrom, indexFrom, lineTo, indexTo}), QList<int>({0, 0, 1, 7}));
        press(QStringLiteral("Shift+Ctrl+U, Shift+Ctrl+U"));
        QCOMPARE(editor->text(), QStringLiteral("one\ntwo\nthree"));
    }

    void bookmarks_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("go");
        QTest::newRow("1") << 1 << "Shift+Ctrl+1" << "Ctrl+1";
        QTest::newRow("0") << 0 << "Shift+Ctrl+0" << "Ctrl+0";
        QTest::newRow("9") << 9 << "Shift+Ctrl+9" << "Ctrl+9";
    }

    void bookmarks()
    {
        QFETCH(int, number);
        QFETCH(QString, set);
        QFETCH(QString, go);
        setText(QStringLiteral("line0\nline1\nline2\n"));
        editor->setCursorPosition(1, 3);
        press(set);
        QCOMPARE(bookmarkLine(editor, number), 1);
        QCOMPARE(editor->markersAtLine(1) != 0, true);

        press(QStringLiteral("Ctrl+End"));
        press(go);
        QCOMPARE(QList<int>({line(), column()}), QList<int>({1, 3}));

        // A line typed above moves the bookmark with its line.
        press(QStringLiteral("Ctrl+Home, Return, Ctrl+End"));
        QCOMPARE(bookmarkLine(editor, number), 2);
        press(go);
        QCOMPARE(QList<int>({line(), column()}), QList<int>({2, 3}));

        // Set again on its own line: cleared; going to it then leaves the caret.
        press(set);
        QCOMPARE(bookmarkLine(editor, number), -1);
        press(QStringLiteral("Ctrl+Home"));
        press(go);
        QCOMPARE(QList<int>({line(), column()}), QList<int>({0, 0}));
        // Another bookmark is untouched by these keys.
        QCOMPARE(bookmarkLine(editor, (number + 1) % kBookmarks), -1);
    }

    void bookmarkKeyWithShiftedSymbol()
    {
        // On a real keyboard Shift+Ctrl+2 arrives as the symbol of the "2" key.
        setText(QStringLiteral("a\nb|\n"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_At, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(bookmarkLine(editor, 2), 1);
        press(QStringLiteral("Ctrl+Home, Ctrl+2"));
        QCOMPARE(QList<int>({line(), column()}), QList<int>({1, 1}));
        press(QStringLiteral("Shift+Ctrl+2"));
        QCOMPARE(bookmarkLine(editor, 2), -1);
    }

    void selectionModes()
    {
        setText(QStringLiteral("a|bcd\nefgh\nijkl"));
        // Column selection: Shift and the caret keys span a block of columns.
        press(QStringLiteral("Shift+Ctrl+C, Shift+Right, Shift+Down"));
        QCOMPARE(selectionMode(editor), SelectionMode::Column);
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONS), 2L);
        QList<long> ranges;
        for (unsigned long n = 0; n < 2; ++n)
            ranges << editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONNSTART, n)
                   << editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONNEND, n);
        QCOMPARE(ranges, (QList<long>{1, 2, 6, 7}));  // "b" of the first line, "f" of the second

        // Normal selection keeps the ends; the caret keys move without selecting again.
        press(QStringLiteral("Shift+Ctrl+N"));
        QCOMPARE(selectionMode(editor), SelectionMode::Normal);
        QCOMPARE(editor->selectedText(), QStringLiteral("bcd\nef"));
        press(QStringLiteral("Right"));
        QVERIFY(!editor->hasSelectedText());

        // Line selection: whole lines from the anchor's line to the caret's.
        press(QStringLiteral("Ctrl+Home, Right, Shift+Ctrl+L, Down"));
        QCOMPARE(selectionMode(editor), SelectionMode::Line);
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        QCOMPARE(QList<int>({lineFrom, indexFrom}), QList<int>({0, 0}));
        QVERIFY(editor->selectedText().startsWith(QStringLiteral("abcd\nefgh")));
        // Pressing the mode's key again keeps extending.
        press(QStringLiteral("Shift+Ctrl+L, Down"));
        QVERIFY(editor->selectedText().startsWith(QStringLiteral("abcd\nefgh\nijkl")));
        press(QStringLiteral("Shift+Ctrl+N, Ctrl+Home"));
        QVERIFY(!editor->hasSelectedText());
    }

    void trailingBlanksOfEditedLines()
    {
        // Typed blanks at a line's end go when the caret leaves the line.
        setText(QStringLiteral("|"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc   "));
        press(QStringLiteral("Return"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("d  "));
        QCOMPARE(editor->text(), QStringLiteral("abc\nd  "));  // the caret's own line keeps them
        press(QStringLiteral("Up"));
        QCOMPARE(editor->text(), QStringLiteral("abc\nd"));

        // Lines the user did not edit keep theirs: opening a file and moving through it
        // changes nothing.
        setText(QStringLiteral("|x   \ny  \n"));
        press(QStringLiteral("Down, Down, Up"));
        QCOMPARE(editor->text(), QStringLiteral("x   \ny  \n"));
        QVERIFY(!editor->isModified());
    }

    void readOnlyEditorIgnoresEditingKeys()
    {
        setText(QStringLiteral("a|b"));
        editor->setReadOnly(true);
        press(QStringLiteral("Shift+Ctrl+I, Ctrl+T, Shift+Ctrl+Y"));
        editor->setReadOnly(false);
        QCOMPARE(markedText(), QStringLiteral("a|b"));
    }
};

QTEST_MAIN(TestSqlEditorKeys)
#include "tst_sqleditorkeys.moc"
