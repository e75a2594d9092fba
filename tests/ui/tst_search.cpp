// Search and replace as a user does it: Ctrl+F and Ctrl+R in an SQL window open the main
// window's dialogs, which are filled by typing and clicking; F3 and Ctrl+F3 repeat the search;
// each replacement is confirmed through the dialog layer. The script window's own box
// searches from the caret and replaces without asking. Ctrl+G in an SQL or script editor asks
// for a line in the goto dialog and moves the caret to its start.

#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/TextSearch.h"
#include "sql/UScript.h"
#include "sql/USQL.h"
#include "support/UiTestCase.h"
#include "support/WindowSteps.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

namespace {

// One set of answers for the search or replace dialog. The tests fill it by position, as in {"x",
// {}, false, false, false, false, false, true}, so the order of the fields is part of its use: two
// bools swapped here would still compile and quietly change what every such call asks for.
struct DialogInput {
    QString search;
    QString replace;
    bool backward = false;
    bool matchCase = false;
    bool wholeWords = false;
    bool fromCaret = false;
    bool selectedOnly = false;
    // The dialog is still filled in completely, but closed with Escape instead of Return.
    bool cancel = false;
};

// Clicks only when the state differs, because a click toggles. The point lies near the left edge,
// where the indicator is; the middle of a wide check box can fall beyond its label, where a click
// has no effect.
void setCheck(QAbstractButton *box, bool on)
{
    if (box->isChecked() != on)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
}

// Fills the search or replace dialog that is open as a user would and closes it.
void answerDialog(const DialogInput &in)
{
    // The answers are captured by value, since the handler runs when a modal window is up, which
    // can be after answerDialog has returned. It returns false for a modal window that is not a
    // search dialog, and touches nothing in it.
    test::whenModal([in](QWidget *modal) {
        auto *d = qobject_cast<TFTextSearchDialog *>(modal);
        if (!d)
            return false;
        // The box can open already filled, with the selection for example, so its text is deleted
        // first. Otherwise the typed keys would be added to it.
        d->cbSearchText->lineEdit()->selectAll();
        QTest::keyClick(d->cbSearchText->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(d->cbSearchText->lineEdit(), in.search);
        // The replace dialog is a kind of search dialog, so one handler serves both. In a plain
        // search dialog the cast gives null and in.replace is ignored.
        if (auto *r = qobject_cast<TFTextReplaceDialog *>(d)) {
            r->cbReplaceText->lineEdit()->selectAll();
            QTest::keyClick(r->cbReplaceText->lineEdit(), Qt::Key_Delete);
            QTest::keyClicks(r->cbReplaceText->lineEdit(), in.replace);
        }
        setCheck(d->cbSearchCaseSensitive, in.matchCase);
        setCheck(d->cbSearchWholeWords, in.wholeWords);
        setCheck(d->cbSearchFromCursor, in.fromCaret);
        setCheck(d->cbSearchSelectedOnly, in.selectedOnly);
        // Clicked without asking for its state, unlike the check boxes: a radio button that is
        // already on stays on.
        QTest::mouseClick(in.backward ? d->rbBackward : d->rbForward, Qt::LeftButton, {}, QPoint(5, 5));
        // This comes last because it closes the dialog; the fields have to be complete by then.
        QTest::keyClick(d->cbSearchText->lineEdit(), in.cancel ? Qt::Key_Escape : Qt::Key_Return);
        return true;
    });
}

} // namespace

// Each test puts text and a selection into the SQL window's editor, sends keys through find,
// replace or press, and then reads the selection, the beep count, the shown questions or
// window->searchState. The window is made anew in init, so sql and editor() hold only between init
// and cleanup.
class TestSearch : public test::UiTestCase {
    Q_OBJECT

    TFSQL *sql = nullptr;

    QsciScintilla *editor() const { return sql->SQL_RichEdit; }

    // Sends a key to the SQL window with its editor focused. It is tied to editor(), so the tests
    // with a script window send their keys themselves.
    void press(int key, Qt::KeyboardModifiers mods = {})
    {
        // After a dialog the main window is the active one again, as on a desktop.
        window->activateWindow();
        // The window system activates a window in its own time. Focus and shortcuts work only in
        // the active window, so the key must not be sent before this.
        QTest::qWaitForWindowActive(window);
        editor()->setFocus();
        QTest::qWait(10);  // the program falls idle and enables its commands
        QTest::keyClick(test::focusedOr(editor()), Qt::Key(key), mods);
    }

    // The answer is prepared before the key is pressed: the dialog is modal, and nothing after
    // press could fill it while it is open. When find returns, the search has run and its result
    // can be read.
    void find(const DialogInput &in)
    {
        answerDialog(in);
        press(Qt::Key_F, Qt::ControlModifier);
    }
    // Works as find does. A test whose text holds a match must also queue its answers to the
    // confirmations first, because they are asked before this returns.
    void replace(const DialogInput &in)
    {
        answerDialog(in);
        press(Qt::Key_R, Qt::ControlModifier);
    }

    // Scintilla counts positions in bytes, not characters. The texts here are plain ASCII, so the
    // positions equal the indexes in the QString.
    long selStart() const { return editor()->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART); }
    long selEnd() const { return editor()->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND); }
    // The first position becomes the anchor and the second the caret, so the caret stands at "to".
    // With from equal to "to" nothing is selected and only the caret moves.
    void select(long from, long to) { editor()->SendScintilla(QsciScintillaBase::SCI_SETSEL, from, to); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpProgram()); }

    void init()
    {
        QVERIFY(startWindow("mysql"));
        QVERIFY((sql = qobject_cast<TFSQL *>(window->activeChild())));
    }

    void cleanup() { stopWindow(); }

    // One row for each rule of the search. Options are given in the order of the dialog's fields,
    // and "caret" is read only when found is -1, so rows with a match carry a 0 there that means
    // nothing.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selFrom");  // the selection before the search (from == to: the caret)
        QTest::addColumn<int>("selTo");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWords");
        QTest::addColumn<bool>("fromCaret");
        QTest::addColumn<bool>("selectedOnly");
        QTest::addColumn<int>("found");    // start of the match selected; -1: no match
        QTest::addColumn<int>("caret");    // after a miss: where the caret stands

        // The last "select" starts at 32, after the line break at 31. "selection" at 22 also holds
        // "select", which is why the rows can tell a whole word from a part of one.
        const QString t = QStringLiteral("Select sel (x) SELECT selection\nselect");
        //                                0      7   11     15     22
        QTest::newRow("whole text forward, any case") << t << 20 << 20 << "select" << false << false << false << false << false << 0 << 0;
        // The caret at 3 plays no part without "from caret": a backward search over the whole text
        // begins at the end and finds 32.
        QTest::newRow("whole text backward") << t << 3 << 3 << "select" << true << false << false << false << false << 32 << 0;
        QTest::newRow("match case") << t << 0 << 0 << "SELECT" << false << true << false << false << false << 15 << 0;
        // The "Sel" at 0 is part of "Select" and is passed over, so the word at 7 is the first
        // match.
        QTest::newRow("whole words") << t << 0 << 0 << "sel" << false << false << true << false << false << 7 << 0;
        QTest::newRow("from the caret forward") << t << 11 << 11 << "select" << false << false << false << true << false << 15 << 0;
        // Backward from 11 only the "Select" at 0 lies before the caret; "sel (" at 7 does not
        // match.
        QTest::newRow("from the caret backward") << t << 11 << 11 << "select" << true << false << false << true << false << 0 << 0;
        QTest::newRow("a parenthesis is literal") << t << 0 << 0 << "(x)" << false << false << false << false << false << 11 << 0;
        // As a regular expression a dot would match at 0. The miss shows that the text is taken
        // literally.
        QTest::newRow("dot is literal") << t << 0 << 0 << "." << false << false << false << false << false << -1 << 0;
        // The selection runs from 12 to 30, so the matches at 0 and 7 lie outside and the one at
        // 15 is found.
        QTest::newRow("selection only") << t << 12 << 30 << "sel" << false << false << false << false << true << 15 << 0;
        QTest::newRow("selection only, none inside") << t << 0 << 5 << "(x)" << false << false << false << false << true << -1 << 5;
        // Both places that match, 0 and 15, lie before the caret at 33. A search that wrapped
        // around would select 0.
        QTest::newRow("no wrap at the end") << t << 33 << 33 << "Select sel" << false << false << false << true << false << -1 << 33;
        // With 2 to 9 selected, a miss leaves the caret at the end the search was heading for: 9
        // forward, and 2 backward in the next row.
        QTest::newRow("miss collapses the selection forward") << t << 2 << 9 << "zzz" << false << false << false << true << false << -1 << 9;
        QTest::newRow("miss collapses the selection backward") << t << 2 << 9 << "zzz" << true << false << false << true << false << -1 << 2;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(int, selFrom);
        QFETCH(int, selTo);
        QFETCH(QString, search);
        QFETCH(bool, backward);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWords);
        QFETCH(bool, fromCaret);
        QFETCH(bool, selectedOnly);
        QFETCH(int, found);
        QFETCH(int, caret);

        editor()->setText(text);
        select(selFrom, selTo);
        // The counter is never reset here, so the checks compare it with its value just before the
        // search.
        const int beeps = searchBeepCount();
        // The selection is the search text unless the box is given one.
        find({search, {}, backward, matchCase, wholeWords, fromCaret, selectedOnly});
        if (found >= 0) {
            QCOMPARE(selStart(), long(found));
            // The match is as long as the search text because the search is literal and the text
            // ASCII.
            QCOMPARE(selEnd() - selStart(), long(search.size()));
            QCOMPARE(searchBeepCount(), beeps);
        } else {
            QCOMPARE(searchBeepCount(), beeps + 1);
            QCOMPARE(selStart(), long(caret));
            QCOMPARE(selEnd(), long(caret));
        }
        // The search text is stored after a miss as well as after a match.
        QCOMPARE(window->searchState.SearchText, search);
    }

    // The x's stand at 4, 10 and 18. Repeating is disabled until a search text has been stored,
    // and each repeat starts from the match now selected.
    void findNextAndPrevious()
    {
        QAction *next = window->action("FindNext_Btn");
        QAction *prev = window->action("FindPrior_Btn");
        editor()->setText("one x two x three x");
        // The key itself does not matter here; press lets the program fall idle, so the enabled
        // states read next are up to date.
        press(Qt::Key_Home);
        QVERIFY(!next->isEnabled());
        QVERIFY(!prev->isEnabled());
        // Cancelling with a selection still stores the selected text for F3.
        select(4, 5);
        find({"x", {}, false, false, false, false, false, true});
        QCOMPARE(window->searchState.SearchText, QStringLiteral("x"));
        // Moves the caret to 0, so that F3 has to find the x at 4 and not go on from the selection
        // there.
        press(Qt::Key_Home, Qt::ControlModifier);
        QVERIFY(next->isEnabled());
        QVERIFY(prev->isEnabled());
        press(Qt::Key_F3);
        QCOMPARE(selStart(), 4L);
        press(Qt::Key_F3);
        QCOMPARE(selStart(), 10L);
        press(Qt::Key_F3, Qt::ControlModifier);
        QCOMPARE(selStart(), 4L);
    }

    // The x's stand at 0, 3 and 6 and the caret at 6. If F3 searched the whole text again, it
    // would stay at 0 instead of reaching 3.
    void fromCaretStateAfterTheFirstSearch()
    {
        // Without "from caret" the first search covers the whole text; F3 then goes on from
        // the caret.
        editor()->setText("x1 x2 x3");
        select(6, 6);
        find({"x", {}, false, false, false, false, false});
        QCOMPARE(selStart(), 0L);
        press(Qt::Key_F3);
        QCOMPARE(selStart(), 3L);
    }

    // The text is "a b a c a", with matches at 0, 4 and 8. "asked" counts the questions shown,
    // which is less than three once an answer settles the rest.
    void replaceAnswers_data()
    {
        QTest::addColumn<QList<int>>("answers");  // Dialogs::Answer
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("asked");
        const int yes = int(Dialogs::Answer::Yes), no = int(Dialogs::Answer::No),
                  all = int(Dialogs::Answer::YesToAll), cancel = int(Dialogs::Answer::Cancel);
        QTest::newRow("yes to each") << QList<int>{yes, yes, yes} << "X b X c X" << 3;
        QTest::newRow("no skips") << QList<int>{yes, no, yes} << "X b a c X" << 3;
        // The No keeps the a at 0; Yes to all at the second question replaces that match and the
        // one at 8 without a third question.
        QTest::newRow("yes to all asks no more") << QList<int>{no, all} << "a b X c X" << 2;
        // Cancel ends the run but does not take back the replacement already made at 0.
        QTest::newRow("cancel stops at once") << QList<int>{yes, cancel} << "X b a c a" << 2;
    }
    void replaceAnswers()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QString, result);
        QFETCH(int, asked);
        const QString original = QStringLiteral("a b a c a");
        editor()->setText(original);
        editor()->setModified(false);
        QList<Dialogs::Answer> queued;
        for (int a : answers)
            queued << Dialogs::Answer(a);
        // Queued before replace, since the questions come up while it runs.
        Dialogs::queueAnswers(queued);
        replace({"a", "X"});
        QCOMPARE(editor()->text(), result);
        const QStringList shown = Dialogs::shownTexts();
        QCOMPARE(shown.size(), asked);
        QCOMPARE(shown.value(0), window->message(97).arg("a"));
        // One Undo takes back every replacement.
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor()->text(), original);
    }

    // Here "asked" is the number of matches to be replaced, not of questions: one Yes to all
    // covers them, so the check allows at most one question.
    void replaceSpecialCases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("selectedOnly");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("asked");
        // Each search goes on after the inserted text. If it looked into "aa" again, it would find
        // the search text there without end.
        QTest::newRow("replacement holds the search text") << "a-a" << "a" << "aa" << false << "aa-aa" << 2;
        QTest::newRow("replacement equal to the search text") << "a-a" << "a" << "a" << false << "a-a" << 0;
        QTest::newRow("parenthesis") << "f(x) g(y)" << "(" << "[" << false << "f[x) g[y)" << 2;
        // The a's stand at 0, 2, 4 and 6, and the selection from 2 to 5 covers just the middle
        // two.
        QTest::newRow("within the selection only") << "a a a a" << "a" << "b" << true << "a b b a" << 2;
    }
    void replaceSpecialCases()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(bool, selectedOnly);
        QFETCH(int, asked);
        editor()->setText(text);
        if (selectedOnly)
            select(2, 5);
        Dialogs::queueAnswers({Dialogs::Answer::YesToAll});
        replace({search, replacement, false, false, false, false, selectedOnly});
        // QTEST reads the expected value from the "result" column itself, so that column is not
        // fetched above.
        QTEST(editor()->text(), "result");
        QCOMPARE(Dialogs::shownTexts().size(), qMin(asked, 1));
    }

    // None of the t texts occurs in "abc", so every one of these searches misses and still enters
    // the history. Ten entries are kept, newest first: after t11 the list runs from t11 to t2 and
    // t1 has dropped out.
    void histories()
    {
        editor()->setText("abc");
        for (int i = 1; i <= 11; ++i)
            find({QStringLiteral("t%1").arg(i)});
        QStringList want;
        for (int i = 11; i >= 2; --i)
            want << QStringLiteral("t%1").arg(i);
        QCOMPARE(window->searchState.SearchHistory, want);
        // The same text in other letters moves up in its new spelling.
        find({"T5"});
        QCOMPARE(window->searchState.SearchHistory.first(), QStringLiteral("T5"));
        QCOMPARE(window->searchState.SearchHistory.filter("5", Qt::CaseInsensitive).size(), 1);
        // A cancelled dialog stores nothing.
        find({"ignored", {}, true, true, true, true, true, true});
        QCOMPARE(window->searchState.SearchText, QStringLiteral("T5"));
        // The cancelled dialog had Backward chosen, so this shows that the options are left alone
        // as well as the text.
        QVERIFY(!window->searchState.SearchBackward);
        // The replace dialog keeps its own history.
        Dialogs::queueAnswers({Dialogs::Answer::No});
        // The question is answered No and nothing is replaced, yet the replacement text is stored.
        replace({"abc", "r1"});
        QCOMPARE(window->searchState.ReplaceHistory, QStringList{"r1"});
        QCOMPARE(window->searchState.ReplaceText, QStringLiteral("r1"));
    }

    void scriptWindowOwnBox()
    {
        QWidget *focus = test::focusedOr(window);
        QTest::keyClick(focus, Qt::Key_M, Qt::ControlModifier);
        auto *script = qobject_cast<TFScript *>(window->activeChild());
        QVERIFY(script);
        QsciScintilla *e = script->SQL_RichEdit;
        e->setText("ab ab ab");
        // The matches stand at 0, 3 and 6. From 4 the one at 3 reaches past the caret, so
        // searching up must select 0, and a second search finds nothing before it.
        e->setCursorPosition(0, 4);
        e->setFocus();
        QTest::qWait(10);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        auto *box = script->findChild<TextFindDialog *>();
        QVERIFY(box && box->isVisible());
        // As the box is not modal, the test can work in it directly, without a handler waiting for
        // it.
        QVERIFY(!box->isModal());
        QTest::keyClicks(box->FindText, "ab");
        // Down is the default here; Up searches backwards from the caret.
        QTest::mouseClick(box->Up, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(box->FindNextBtn, Qt::LeftButton);
        QCOMPARE(e->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), 0L);
        const int beeps = searchBeepCount();
        QTest::mouseClick(box->FindNextBtn, Qt::LeftButton);
        QCOMPARE(searchBeepCount(), beeps + 1);
        // Replace All from the caret, without a question.
        box->close();
        // The caret stands inside the first "ab", so only the matches at 3 and 6 are replaced.
        e->setCursorPosition(0, 1);
        QTest::keyClick(e, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(box->isVisible() && box->ReplaceWith->isVisible());
        QTest::keyClicks(box->ReplaceWith, "Z");
        QTest::mouseClick(box->ReplaceAllBtn, Qt::LeftButton);
        QCOMPARE(e->text(), QStringLiteral("ab Z Z"));
        QVERIFY(Dialogs::shownTexts().isEmpty());
        // An empty search text beeps.
        box->FindText->clear();
        QTest::mouseClick(box->FindNextBtn, Qt::LeftButton);
        // Two beeps since the count was taken: one for the second search upwards, one for the
        // empty text. Replace All added none.
        QCOMPARE(searchBeepCount(), beeps + 2);
    }

    void gotoLineByKey_data()
    {
        QTest::addColumn<bool>("script");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("line");     // expected caret line from 0; -1: where it was
        QTest::addColumn<bool>("message");  // the not-a-number message is shown
        QTest::newRow("SQL window") << false << "12" << false << 11 << false;
        QTest::newRow("script window") << true << "12" << false << 11 << false;
        // The box takes four characters: "00029" is line 2.
        QTest::newRow("four characters") << false << "00029" << false << 1 << false;
        QTest::newRow("beyond the text: the last line") << true << "999" << false << 29 << false;
        QTest::newRow("zero moves nothing") << false << "0" << false << -1 << false;
        QTest::newRow("not a number") << true << "x1" << false << -1 << true;
        QTest::newRow("Esc") << false << "7" << true << -1 << false;
    }

    void gotoLineByKey()
    {
        QFETCH(bool, script);
        QFETCH(QString, typed);
        QFETCH(bool, cancel);
        QFETCH(int, line);
        QFETCH(bool, message);
        QsciScintilla *e = editor();
        if (script) {
            QTest::keyClick(test::focusedOr(window), Qt::Key_M, Qt::ControlModifier);
            auto *w = qobject_cast<TFScript *>(window->activeChild());
            QVERIFY(w);
            e = w->SQL_RichEdit;
        }
        QStringList lines;
        for (int i = 1; i <= 30; ++i)
            lines << QStringLiteral("SELECT %1;").arg(i);
        e->setText(lines.join(QLatin1Char('\n')));
        e->setCursorPosition(4, 3);
        e->setFocus();
        QTest::qWait(10);  // the program falls idle and enables its commands
        // Shared with the goto answer, which writes the point while the dialog is open. It stays
        // at -1, -1 if no dialog came up, and the comparison below then fails.
        auto at = std::make_shared<QPoint>(-1, -1);
        test::answerGoto(typed, cancel, at);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(*at, window->activeChild()->mapToGlobal(QPoint(200, 100)));
        int caretLine = -1, index = -1;
        e->getCursorPosition(&caretLine, &index);
        QCOMPARE(caretLine, line < 0 ? 4 : line);
        QCOMPARE(index, line < 0 ? 3 : 0);
        QCOMPARE(Dialogs::shownTexts().size(), message ? 1 : 0);
        if (message)
            QVERIFY(Dialogs::shownTexts().first().contains(QStringLiteral("'x1'")));
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
