// The SQL window in the main window, on a session of the test server: its state at creation
// and the editor's share of the height, the running mark following the save state, open and
// save of files with Korean text (UTF-8 and CP949), the close question with every answer
// (also when the save it starts fails or is cancelled, after an aborted close, once the
// session is gone, and in an aborted shutdown), case change, Tab indent, Grid View, Ctrl+Enter,
// F12 to the object browser and back, the grid menu on a result grid's right click, the gutter
// click, the "Explain" page, translation and printing.

#include "app/UDM.h"
#include "app/UIngShow.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/LanguageSource.h"
#include "platform/Localizer.h"
#include "sql/HalvDBGrid.h"
#include "sql/USQL.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <memory>

using namespace halvora;
using Dialogs::Answer;

// The answers column of closeQuestion_data() stores whole lists of answers, and test table columns
// keep their values by meta type. The macro has to stand at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(QList<Dialogs::Answer>)

namespace {

// Writes the bytes as they are, without text mode, so the CR LF ends of the CP949 sample survive
// on disk. A short write counts as failure just like a failed open. The file closes when f leaves
// scope, before the caller lets the window read it.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The Korean text of the file tests, and its bytes in CP949 (0x8C63 is a syllable that only
// CP949's extension has).
const QString kKorean = QStringLiteral("SELECT '똠한글' FROM t;\n-- 끝\n");
// The same text as kKorean but with CR LF line ends. Since openFile() compares the editor with
// kKorean, the CP949 row passes only if the line ends are converted as well as the characters.
const QByteArray kKoreanCp949("SELECT '\x8C\x63\xC7\xD1\xB1\xDB' FROM t;\r\n-- \xB3\xA1\r\n");

// Counts the presses of one key that reach a widget.
class KeyCounter : public QObject {
public:
    // The filter goes on in the constructor and Qt drops it when the counter is destroyed, so a
    // counter sees just the presses made during its own lifetime. Neither the widget nor the count
    // is owned.
    KeyCounter(QWidget *widget, int key, int *count) : m_key(key), m_count(count) { widget->installEventFilter(this); }

protected:
    // Qt asks the most recently installed filter of an object first, so the press is counted
    // before filters set earlier on the same widget. A filter on the application runs sooner
    // still; if that one swallowed the key, the count would stay at 0.
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type test must come first, because the cast to QKeyEvent is valid only for key
        // events.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == m_key)
            ++*m_count;
        // Returning false passes the event on, so counting does not change what the widget does
        // with the key.
        return false;
    }

private:
    int m_key;
    // Points at the caller's variable, which therefore has to be declared before the counter and
    // outlive it.
    int *m_count;
};

} // namespace

// Each test function, and each row of a table, gets its own main window, session and temporary
// directory from init(), and cleanup() takes them down again. Dialogs do not wait for a person: a
// test queues the file names and answers first, then acts, then reads the texts that were shown.
// An answer queued too late does not reach the dialog it was meant for.
class TestSqlWindow : public test::UiTestCase {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> files;
    // The test server's user name, which the window titles are expected to begin with.
    QString login;

    // A window made the way the main window's factory makes it (the login already opened
    // "FSQL" through the factory itself).
    TFSQL *newSqlWindow()
    {
        // The title and document name use the number itself, the object name one less: number 2
        // gives "SQL2" and "FSQL_1". That leaves the plain name "FSQL" to window number 1.
        const int number = window->NextSQLNumber++;
        auto *w = new TFSQL(nullptr);
        w->setObjectName(QStringLiteral("FSQL_%1").arg(number - 1));
        // Ties the window to the session that is active now. closeQuestionAfterSessionGone() later
        // checks that this reference notices the disconnect.
        w->SessionTab = SessionRef(window->ActiveSession);
        w->setWindowTitle(login + QStringLiteral("@ / SQL%1").arg(number));
        w->setDocumentName(QStringLiteral("SQL%1").arg(number));
        w->setWindowNumber(number);
        // Both the window and its frame are deleted on close. closeAndCheckGone() depends on this:
        // without it an accepted close would only hide the window and the guard would stay set.
        w->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow *sub = window->MDIArea->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(600, 573);
        sub->show();
        window->MDIArea->setActiveSubWindow(sub);
        return w;
    }

    // addSubWindow() makes the frame the parent of the window, so the parent is the frame to close
    // or resize.
    static QMdiSubWindow *subOf(TFSQL *w) { return qobject_cast<QMdiSubWindow *>(w->parentWidget()); }

    // Closes the window as the user does (its frame's close) and lets deferred deletes run.
    static bool closeAndCheckGone(TFSQL *w)
    {
        // The guard turns null when the window is destroyed. When this function returns true, the
        // caller's pointer is dangling and must not be used again.
        QPointer<TFSQL> guard(w);
        subOf(w)->close();
        // Processing events by hand, without a running event loop, does not carry out deferred
        // deletes, so they are sent explicitly. Otherwise a closed window would still look alive
        // here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return guard.isNull();
    }

    // Builds the text of the close question from the document name, so it has to be called while
    // the window still exists. Tests that may lose the window take it before closing.
    QString question(TFSQL *w) const
    {
        return window->message(36) + w->documentName() + window->message(37);
    }

    // Adds text at the end, as typing there does.
    static void typeText(TFSQL *w, const QString &text)
    {
        w->SQL_RichEdit->setFocus();
        // The insertion goes in at the caret and leaves the caret in front of the new text, so the
        // caret is sent to the end both before and after. Without the second move the caret panel
        // would show the old position.
        w->SQL_RichEdit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        w->SQL_RichEdit->insert(text);
        w->SQL_RichEdit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    // Runs once for the whole program. When the server check fails here, Qt Test skips all the
    // test functions instead of letting each one fail on its connection.
    void initTestCase()
    {
        QVERIFY2(server.valid(), "no test server");
        login = server.user;
        test::MainWindowHarness::setUpOnce();
    }

    // Runs before every test function and every table row. The connection also opens the SQL
    // window "FSQL", so tests that call newSqlWindow() have two SQL windows.
    void init()
    {
        files = std::make_unique<QTemporaryDir>();
        QVERIFY(files->isValid());
        QVERIFY(startWindow());
        QString error;
        QVERIFY2(harness.connect(1, test::connectParams(server), false, &error), qPrintable(error));
        QCOMPARE(window->ActiveSession.data(), DM->OraSession(1));
    }

    // Runs after failed tests too, so it must cope with windows left in any state. Order matters:
    // the texts are marked as saved before the windows close, and the directory goes last, when no
    // window can still use a file in it.
    void cleanup()
    {
        // Nothing asks any more: the windows' texts count as saved.
        for (QWidget *w : window->childWindows())
            if (auto *sql = qobject_cast<TFSQL *>(w))
                sql->SQL_RichEdit->setModified(false);
        harness.stop();  // also lets the deferred deletes of the closed windows run
        window = nullptr;
        files.reset();
    }

    // Checks the window from the login and not one from newSqlWindow(), because the names, number
    // and title given by the real factory are part of what is tested.
    void creationState()
    {
        // The window the login opened through the main window's factory.
        QCOMPARE(window->childWindows().size(), 1);
        auto *w = qobject_cast<TFSQL *>(window->childWindows().constFirst());
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("FSQL"));
        QCOMPARE(w->windowTitle(), login + QStringLiteral("@ / SQL1"));
        QCOMPARE(w->SQL_PageControl->count(), 3);
        QCOMPARE(w->SQL_PageControl->tabText(0), QStringLiteral("Data"));
        QCOMPARE(w->SQL_PageControl->tabText(1), QStringLiteral("Explain"));
        QCOMPARE(w->SQL_PageControl->tabText(2), QStringLiteral("Message"));
        QCOMPARE(w->SQL_PageControl->tabPosition(), QTabWidget::South);
        QCOMPARE(w->SQL_PageControl->currentWidget(), w->Data_TabSheet);
        QCOMPARE(w->runningMark(), TFSQL::kMarkIdle);
        QCOMPARE(w->statementCount, 1);
        QCOMPARE(w->CloseCount, 1);
        QVERIFY(w->FileName.isEmpty());
        QCOMPARE(w->editorHint(), QStringLiteral("Untitled"));
        QCOMPARE(w->documentName(), QStringLiteral("SQL1"));
        QCOMPARE(w->windowNumber(), 1);
        QVERIFY(w->SQL_CenterPanel->isHidden());
        QVERIFY(w->SQL_GridPanel->isVisible());
        QCOMPARE(w->SQL_GridPanel->windowTitle(), QStringLiteral("Halvora for MySQL"));
        QCOMPARE(w->Plan_TreeList->columnCount(), 8);
        QCOMPARE(w->Plan_TreeList->headerItem()->text(2), QStringLiteral("possible_keys"));

        QCOMPARE(w->SQL_StatusBar->findChildren<QLabel *>().size(), 5);  // the sixth is the gauge
        QCOMPARE(w->statusText(TFSQL::MessagePanel), window->message(99));
        // The panel counts lines and columns from 1, so an empty text shows 1 and 1.
        QCOMPARE(w->statusText(TFSQL::CaretPanel), window->message(98).arg(1).arg(1));
        QVERIFY(!w->gaugeEnabled());

        // The window's own commands work.
        QVERIFY(w->command("asp_btn") && w->command("asp_btn")->isEnabled());
        QVERIFY(w->command("ppmCopy") && w->command("ppmCopy")->isEnabled());
        QVERIFY(w->command("upper_btn") && w->command("upper_btn")->isEnabled());
        QVERIFY(w->Rich_PopupMenu->actions().contains(w->command("GridView_Btn")));
        QVERIFY(w->Grid_PopupMenu->actions().contains(w->command("SaveXML_Btn")));
    }

    void editorShareOfHeight_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("showGrid");
        QTest::newRow("half") << 50 << true;
        QTest::newRow("thirty") << 30 << true;
        QTest::newRow("result area hidden") << 50 << false;
    }

    void editorShareOfHeight()
    {
        QFETCH(int, percent);
        QFETCH(bool, showGrid);
        // The options are set before the window is made, since the window is expected to come up
        // with this share already.
        window->options.EditorHeightPercent = percent;
        window->options.ShowResultGrid = showGrid;
        TFSQL *w = newSqlWindow();
        // The splitter has real sizes only after the window has been laid out and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->resultAreaVisible(), showGrid);
        // In the hidden row Grid View brings the area back, and from there on the same share
        // checks apply to all rows.
        if (!showGrid) {
            QVERIFY(w->SQL_PageControl->isHidden());
            w->GridView_BtnClick();
            QVERIFY(w->resultAreaVisible());
        }
        const QList<int> shown = w->SQL_Splitter->sizes();
        const int total = shown.at(0) + shown.at(1);
        // Keeps the shares below meaningful: with a collapsed splitter the division would say
        // nothing.
        QVERIFY(total > 100);
        // The result area takes its share of the window's height, the editor the rest.
        const int h = w->height();
        // The editor's part is rounded down and the result area gets the remainder. With a height
        // of 505 and 30 percent, 505 * 30 / 100 is 151, which leaves 354. The share is taken from
        // the whole window, bars included, so it can exceed what the splitter has; then the result
        // area is capped at the total.
        QCOMPARE(shown.at(1), qMin(total, h - h * percent / 100));

        // The editor and the result area keep their shares when the window is resized.
        const double share = double(shown.at(1)) / total;
        subOf(w)->resize(600, 300);
        QCoreApplication::processEvents();
        const QList<int> after = w->SQL_Splitter->sizes();
        // Sizes are whole pixels and the window is now much lower, so the share may move a little;
        // up to five hundredths is accepted.
        QVERIFY2(qAbs(double(after.at(1)) / (after.at(0) + after.at(1)) - share) < 0.05,
                 qPrintable(QStringLiteral("%1 %2").arg(after.at(0)).arg(after.at(1))));

        // Grid View hides the area and gives it back its height.
        const int height = after.at(1);
        w->GridView_BtnClick();
        QVERIFY(!w->resultAreaVisible());
        w->GridView_BtnClick();
        // Hiding and showing must return the exact pixel height, not one computed afresh from the
        // percentage.
        QCOMPARE(w->SQL_Splitter->sizes().at(1), height);
    }

    // Walks the mark through untitled, saved, changed, undone and run, in that order, on one text.
    void markFollowsSaveState()
    {
        TFSQL *w = newSqlWindow();
        typeText(w, QStringLiteral("SELECT 1;\nSELECT 22"));
        QCOMPARE(w->runningMark(), TFSQL::kMarkIdle);  // untitled
        QCOMPARE(w->statusText(TFSQL::CaretPanel), window->message(98).arg(2).arg(10));

        Dialogs::queueFileNames({files->filePath("mark.sql")});
        QVERIFY(w->Save_BtnClick());
        QCOMPARE(w->runningMark(), TFSQL::kMarkSaved);
        typeText(w, QStringLiteral("x"));
        QCOMPARE(w->runningMark(), TFSQL::kMarkIdle);
        w->SQL_RichEdit->undo();
        // Undo returns to the state that was saved, so the mark comes back without another save.
        QCOMPARE(w->runningMark(), TFSQL::kMarkSaved);

        // A run owns the mark; its end sets 6.
        w->enterRunningState();
        QCOMPARE(w->runningMark(), TFSQL::kMarkRunning);
        QVERIFY(w->SQL_RichEdit->isReadOnly());
        QVERIFY(w->gaugeEnabled());
        w->returnToIdle();
        // The text still equals the file, yet the mark is idle and not saved: the end of a run
        // does not bring back the mark from before it.
        QCOMPARE(w->runningMark(), TFSQL::kMarkIdle);
        QVERIFY(!w->SQL_RichEdit->isReadOnly());
        QVERIFY(!w->gaugeEnabled());
    }

    void openFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("utf-8") << kKorean.toUtf8();
        // The byte order mark must not end up in the editor, since the text is compared with the
        // plain kKorean.
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + kKorean.toUtf8();
        // These bytes are not valid UTF-8, as 0x8C cannot begin a sequence there, so they can be
        // told apart from the other two rows by content.
        QTest::newRow("cp949") << kKoreanCp949;
    }

    void openFile()
    {
        QFETCH(QByteArray, bytes);
        const QString path = files->filePath(QStringLiteral("korean.sql"));
        QVERIFY(writeBytes(path, bytes));
        TFSQL *w = newSqlWindow();
        // Connected before the cancelled attempt, so the count of one at the end also proves that
        // cancelling emitted nothing.
        QSignalSpy opened(w, &TFSQL::fileOpened);

        // A cancelled dialog changes nothing.
        QVERIFY(!w->Open_BtnClick());
        QVERIFY(w->FileName.isEmpty());

        Dialogs::queueFileNames({path});
        QVERIFY(w->Open_BtnClick());
        QCOMPARE(w->SQL_RichEdit->text(), kKorean);
        QCOMPARE(w->FileName, path);
        QCOMPARE(w->editorHint(), path);
        QCOMPARE(w->documentName(), path);
        QCOMPARE(w->windowTitle(), login + QStringLiteral("@ / korean.sql"));
        QCOMPARE(w->runningMark(), TFSQL::kMarkSaved);
        QVERIFY(!w->SQL_RichEdit->isModified());
        QCOMPARE(opened.size(), 1);

        // Saving writes UTF-8 whatever the file was.
        typeText(w, QStringLiteral("SELECT 2;\n"));
        QVERIFY(w->Save_BtnClick());
        // The expected bytes have no byte order mark and plain LF ends, so in the other two rows
        // the file changes its encoding, mark or line ends on the first save.
        QCOMPARE(test::readText(path), (kKorean + QStringLiteral("SELECT 2;\n")).toUtf8());
    }

    // A file that cannot be read must be reported once and leave the name, text and mark as they
    // were. The typed text is the part a user could lose here.
    void openFailureKeepsWindow()
    {
        TFSQL *w = newSqlWindow();
        const QString name = w->documentName();
        typeText(w, QStringLiteral("SELECT 1"));
        Dialogs::queueFileNames({files->filePath("missing.sql")});
        QVERIFY(!w->Open_BtnClick());
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY(w->FileName.isEmpty());
        QCOMPARE(w->documentName(), name);
        QCOMPARE(w->SQL_RichEdit->text(), QStringLiteral("SELECT 1"));
        QCOMPARE(w->runningMark(), TFSQL::kMarkIdle);
    }

    // Opening replaces the text as a step that can be undone, so typed text is recoverable with a
    // single undo. After it the mark is idle, because the text is no longer the file's.
    void openOverChangedTextCanBeUndone()
    {
        const QString path = files->filePath(QStringLiteral("other.sql"));
        QVERIFY(writeBytes(path, "SELECT 'file';\n"));
        TFSQL *w = newSqlWindow();
        typeText(w, QStringLiteral("SELECT 'typed'"));
        QVERIFY(w->openFile(path));
        QCOMPARE(w->SQL_RichEdit->text(), QStringLiteral("SELECT 'file';\n"));
        w->SQL_RichEdit->undo();
        QCOMPARE(w->SQL_RichEdit->text(), QStringLiteral("SELECT 'typed'"));
        QCOMPARE(w->runningMark(), TFSQL::kMarkIdle);
    }

    void saveAndSaveAs()
    {
        TFSQL *w = newSqlWindow();
        typeText(w, QStringLiteral("SELECT '한글';"));

        // Save on an untitled text asks for a name; the default suffix is added.
        const int dialogs = Dialogs::fileDialogsShown();
        // Queued without a suffix on purpose; the file is then looked for as "first.sql". The
        // dialog count is compared with a value taken beforehand, so dialogs of earlier tests do
        // not disturb it.
        Dialogs::queueFileNames({files->filePath("first")});
        QVERIFY(w->Save_BtnClick());
        QCOMPARE(Dialogs::fileDialogsShown(), dialogs + 1);
        const QString first = files->filePath("first.sql");
        QCOMPARE(w->FileName, first);
        QCOMPARE(w->documentName(), first);
        QCOMPARE(w->windowTitle(), login + QStringLiteral("@ / first.sql"));
        QCOMPARE(test::readText(first), QStringLiteral("SELECT '한글';").toUtf8());
        QCOMPARE(w->runningMark(), TFSQL::kMarkSaved);

        // Save on a titled text writes without a dialog.
        typeText(w, QStringLiteral("\nSELECT 2;"));
        QVERIFY(w->Save_BtnClick());
        QCOMPARE(Dialogs::fileDialogsShown(), dialogs + 1);
        QCOMPARE(test::readText(first), QStringLiteral("SELECT '한글';\nSELECT 2;").toUtf8());

        // Save As cancelled, refused overwrite, failed write: name, file and state stay.
        typeText(w, QStringLiteral("\nSELECT 3;"));
        // No file name is queued here, and a file dialog without one counts as cancelled.
        QVERIFY(!w->SaveAs_BtnClick());
        const QString other = files->filePath("other.sql");
        QVERIFY(writeBytes(other, "old"));
        Dialogs::queueFileNames({other});
        Dialogs::queueAnswers({Answer::No});
        // Clears earlier texts so that the comparison below sees the overwrite question alone.
        Dialogs::clearShown();
        QVERIFY(!w->SaveAs_BtnClick());
        QCOMPARE(Dialogs::shownTexts(), QStringList{QStringLiteral("OK to overwrite %1").arg(other)});
        QCOMPARE(test::readText(other), QByteArray("old"));
        // A plain file stands where the next path needs a directory, so the write fails whatever
        // rights the user running the test has.
        QVERIFY(writeBytes(files->filePath("plain.txt"), "x"));
        Dialogs::queueFileNames({files->filePath("plain.txt/x.sql")});
        QVERIFY(!w->SaveAs_BtnClick());
        QCOMPARE(w->FileName, first);
        QCOMPARE(w->documentName(), first);
        QCOMPARE(w->windowTitle(), login + QStringLiteral("@ / first.sql"));
        QCOMPARE(w->runningMark(), TFSQL::kMarkIdle);
        // The text must still count as changed after the three failed attempts, or closing would
        // drop it without a question.
        QVERIFY(w->SQL_RichEdit->isModified());

        // Overwrite accepted.
        Dialogs::queueFileNames({other});
        Dialogs::queueAnswers({Answer::Yes});
        QVERIFY(w->SaveAs_BtnClick());
        QCOMPARE(w->FileName, other);
        QCOMPARE(test::readText(other), QStringLiteral("SELECT '한글';\nSELECT 2;\nSELECT 3;").toUtf8());
    }

    // Each row gives the answer to the close question and, for Yes, the outcome of the save it
    // starts. Only a save that succeeds may close the window; a cancelled dialog and a failed
    // write both keep it open.
    void closeQuestion_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QString>("saveAs");   // the save dialog's answer; empty: cancelled
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");

        QTest::newRow("unchanged: no question") << false << QList<Answer>{} << QString() << true << false;
        QTest::newRow("yes, saved") << true << QList<Answer>{Answer::Yes} << "saved.sql" << true << true;
        QTest::newRow("yes, dialog cancelled") << true << QList<Answer>{Answer::Yes} << QString() << false << false;
        QTest::newRow("yes, write fails") << true << QList<Answer>{Answer::Yes} << "plain.txt/x.sql" << false << false;
        QTest::newRow("no") << true << QList<Answer>{Answer::No} << QString() << true << false;
        QTest::newRow("cancel") << true << QList<Answer>{Answer::Cancel} << QString() << false << false;
    }

    void closeQuestion()
    {
        QFETCH(bool, changed);
        QFETCH(QList<Answer>, answers);
        QFETCH(QString, saveAs);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        QVERIFY(writeBytes(files->filePath("plain.txt"), "x"));

        TFSQL *w = newSqlWindow();
        if (changed)
            typeText(w, QStringLiteral("SELECT '한글';"));
        // Taken now because the window may be gone after the close.
        const QString expectedQuestion = question(w);
        Dialogs::queueAnswers(answers);
        // A file name is queued only for Yes, as no other answer opens the save dialog; an unused
        // one would stay in the queue. An empty value means a cancelled dialog.
        if (answers.contains(Answer::Yes))  // Yes saves the untitled text through the save dialog
            Dialogs::queueFileNames({saveAs.isEmpty() ? std::nullopt : std::optional<QString>(files->filePath(saveAs))});
        Dialogs::clearShown();

        QCOMPARE(closeAndCheckGone(w), closes);
        // value(0) gives an empty string for an empty list, so the unchanged row checks that
        // nothing was asked. Only the first text is compared, which leaves room for an error
        // message after a failed write.
        QCOMPARE(Dialogs::shownTexts().value(0), changed ? expectedQuestion : QString());
        QCOMPARE(QFileInfo::exists(files->filePath("saved.sql")), written);
        if (written)
            QCOMPARE(test::readText(files->filePath("saved.sql")), QStringLiteral("SELECT '한글';").toUtf8());
        // In these rows the window has been deleted, so nothing below may touch it.
        if (closes)
            return;

        // The window stays with its text, and the next close asks again.
        QCOMPARE(w->SQL_RichEdit->text(), QStringLiteral("SELECT '한글';"));
        QVERIFY(w->SQL_RichEdit->isModified());
        // The refused close leaves the counter at its value from creation.
        QCOMPARE(w->CloseCount, 1);
        Dialogs::clearShown();
        Dialogs::queueAnswers({Answer::No});
        QVERIFY(closeAndCheckGone(w));
        QCOMPARE(Dialogs::shownTexts(), QStringList{expectedQuestion});
    }

    void closeQuestionAfterSessionGone()
    {
        TFSQL *w = newSqlWindow();
        typeText(w, QStringLiteral("SELECT 1;"));
        const QString expectedQuestion = question(w);
        QPointer<TFSQL> guard(w);

        // The disconnect closes the window; Cancel keeps it with its text.
        Dialogs::queueAnswers({Answer::Cancel});
        DM->disconnectSlot(DM->OraSession(1));
        // Runs any pending delete first. Without it a window wrongly scheduled for deletion would
        // still pass the guard check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard);
        QCOMPARE(Dialogs::shownTexts(), QStringList{expectedQuestion});
        QVERIFY(!w->SessionTab.alive());

        // Closing it later asks the same question; Yes saves.
        Dialogs::clearShown();
        Dialogs::queueAnswers({Answer::Yes});
        Dialogs::queueFileNames({files->filePath("gone.sql")});
        QVERIFY(closeAndCheckGone(w));
        QCOMPARE(Dialogs::shownTexts(), QStringList{expectedQuestion});
        QCOMPARE(test::readText(files->filePath("gone.sql")), QByteArray("SELECT 1;"));
    }

    // Closing the main window asks each changed SQL window in turn. One refusal must keep all of
    // them, including those that already agreed to close.
    void abortedShutdownAsksAgain()
    {
        TFSQL *first = newSqlWindow();
        typeText(first, QStringLiteral("SELECT 1;"));
        TFSQL *second = newSqlWindow();
        typeText(second, QStringLiteral("SELECT 2;"));

        // The first may close without saving, the second refuses: the program stays.
        Dialogs::queueAnswers({Answer::No, Answer::Cancel});
        const qsizetype open = window->childWindows().size();
        QVERIFY(!window->close());
        // The window from the login is empty and unchanged, so three SQL windows lead to only two
        // questions.
        QCOMPARE(Dialogs::shownTexts().size(), 2);
        QCOMPARE(window->childWindows().size(), open);
        // Gives a close that was wrongly left pending the chance to run before the first window is
        // used again.
        QCoreApplication::processEvents();

        // Its text is still unsaved, so closing it asks again.
        Dialogs::clearShown();
        Dialogs::queueAnswers({Answer::Cancel});
        QVERIFY(!closeAndCheckGone(first));
        QCOMPARE(Dialogs::shownTexts(), QStringList{question(first)});
    }

    void caseChange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selFrom");   // -1: no selection
        QTest::addColumn<int>("selTo");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("expected");

        // Only the ASCII letters change. The accented letter and the "ß" stay, the latter because
        // its upper case form can be two letters and would shift the text behind it.
        QTest::newRow("upper, whole text")
            << QStringLiteral("select 'é한글ß' from t") << -1 << -1 << true << QStringLiteral("SELECT 'é한글ß' FROM T");
        QTest::newRow("lower, whole text")
            << QStringLiteral("SELECT 'É' FROM T") << -1 << -1 << false << QStringLiteral("select 'É' from t");
        QTest::newRow("upper, selection")
            << QStringLiteral("select a from t") << 7 << 15 << true << QStringLiteral("select A FROM T");
        // Indexes count characters, not bytes: "ABC" starts at index 5, but at byte 9 in UTF-8,
        // since each Korean syllable takes three bytes. Mixing the two up would change the wrong
        // part of the line.
        QTest::newRow("lower, selection after Korean")
            << QStringLiteral("'한글' ABC DEF") << 5 << 8 << false << QStringLiteral("'한글' abc DEF");
    }

    void caseChange()
    {
        QFETCH(QString, text);
        QFETCH(int, selFrom);
        QFETCH(int, selTo);
        QFETCH(bool, upper);
        QFETCH(QString, expected);
        TFSQL *w = newSqlWindow();
        w->SQL_RichEdit->setText(text);
        if (selFrom >= 0)
            w->SQL_RichEdit->setSelection(0, selFrom, 0, selTo);
        upper ? w->Upper_BtnClick() : w->Lower_BtnClick();
        QCOMPARE(w->SQL_RichEdit->text(), expected);
        // The selection has to stay on the changed part. The same indexes fit the expected text
        // because changing case here keeps its length.
        if (selFrom >= 0)
            QCOMPARE(w->SQL_RichEdit->selectedText(), expected.mid(selFrom, selTo - selFrom));
        w->SQL_RichEdit->undo();
        QCOMPARE(w->SQL_RichEdit->text(), text);
    }

    void caseChangeRefusedDuringRun()
    {
        TFSQL *w = newSqlWindow();
        w->SQL_RichEdit->setText(QStringLiteral("select 1"));
        w->enterRunningState();
        w->Upper_BtnClick();
        QCOMPARE(w->SQL_RichEdit->text(), QStringLiteral("select 1"));
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(24)});
        w->returnToIdle();
    }

    void tabKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("selection");  // line, index, line, index; empty: caret only
        QTest::addColumn<QList<int>>("caret");      // line, index when there is no selection
        QTest::addColumn<bool>("back");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QList<int>>("caretAfter");  // empty: not checked

        QTest::newRow("tab indents the selected lines")
            << "a\nb\nc" << QList<int>{0, 0, 1, 1} << QList<int>{} << false << "    a\n    b\nc" << QList<int>{};
        // A selection within one line does not get replaced by the tab, as many editors would do;
        // the whole line moves instead.
        QTest::newRow("a selection inside one line indents the line")
            << "select 1" << QList<int>{0, 2, 0, 4} << QList<int>{} << false << "    select 1" << QList<int>{};
        QTest::newRow("a selection ending at a line start leaves that line")
            << "a\nb\nc" << QList<int>{0, 0, 2, 0} << QList<int>{} << false << "    a\n    b\nc" << QList<int>{};
        // Up to four blanks go from each line: eight become four, and the line with only two loses
        // both.
        QTest::newRow("shift+tab unindents the selected lines")
            << "        a\n  b\nc" << QList<int>{0, 3, 1, 3} << QList<int>{} << true << "    a\nb\nc" << QList<int>{};
        // Stops lie at multiples of four, so from column 2 just two blanks are inserted and the
        // caret lands on 4.
        QTest::newRow("tab without selection: blanks to the next stop")
            << "abcd" << QList<int>{} << QList<int>{0, 2} << false << "ab  cd" << QList<int>{0, 4};
        // Without a selection only the caret moves, from 9 back to the stop at 8, and the text
        // stays as it is.
        QTest::newRow("shift+tab without selection: back one stop")
            << "         x" << QList<int>{} << QList<int>{0, 9} << true << "         x" << QList<int>{0, 8};
    }

    void tabKeys()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, selection);
        QFETCH(QList<int>, caret);
        QFETCH(bool, back);
        QFETCH(QString, expected);
        QFETCH(QList<int>, caretAfter);
        TFSQL *w = newSqlWindow();
        QsciScintilla *e = w->SQL_RichEdit;
        e->setText(text);
        if (!selection.isEmpty())
            e->setSelection(selection[0], selection[1], selection[2], selection[3]);
        else
            e->setCursorPosition(caret[0], caret[1]);
        e->setFocus();
        // Qt reports Shift+Tab as its own key, Backtab, together with the Shift modifier.
        if (back)
            QTest::keyClick(e, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(e, Qt::Key_Tab);
        QCOMPARE(e->text(), expected);
        if (!caretAfter.isEmpty()) {
            int line = 0, index = 0;
            e->getCursorPosition(&line, &index);
            QCOMPARE(QList<int>({line, index}), caretAfter);
        }
        // The row that only moves the caret has made no edit to take back. For the others a single
        // undo must restore all the lines at once.
        if (expected != text) {
            e->undo();  // one step
            QCOMPARE(e->text(), text);
        }
    }

    void ctrlEnterRuns()
    {
        TFSQL *w = newSqlWindow();
        QAction *run = window->action(QStringLiteral("Excute_Btn"));
        QVERIFY(run);
        // A disabled action does not emit triggered, so the spy would see nothing.
        run->setEnabled(true);
        QSignalSpy runs(run, &QAction::triggered);
        QsciScintilla *e = w->SQL_RichEdit;
        e->setText(QStringLiteral("SELECT 1"));
        e->setCursorPosition(0, 8);
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(runs.size(), 1);
        // The key must start the run without also breaking the line at the caret.
        QCOMPARE(e->text(), QStringLiteral("SELECT 1"));
        QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        // The count staying at one means that adding Shift does not start a run.
        QCOMPARE(runs.size(), 1);
    }

    void f12BetweenEditorAndColumnList_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F12") << int(Qt::NoModifier);
        QTest::newRow("Shift+F12") << int(Qt::ShiftModifier);
        QTest::newRow("Ctrl+F12") << int(Qt::ControlModifier);
        QTest::newRow("Alt+F12") << int(Qt::AltModifier);
    }

    void f12BetweenEditorAndColumnList()
    {
        // F12 in the SQL window goes to the object browser's column list; the main window's
        // F12 (with any of Shift, Ctrl, Alt) goes back to the active SQL window's editor, and
        // the control it was pressed in still gets the key.
        QFETCH(int, modifiers);
        auto *w = qobject_cast<TFSQL *>(window->childWindows().constFirst());
        QVERIFY(w);
        QVERIFY(window->Object_Panel->isVisible());
        window->Property_PageControl->setCurrentIndex(1);  // the status page hides the list
        QApplication::setActiveWindow(window);
        w->SQL_RichEdit->setFocus();
        // Activating a window can take effect later, so the focus is waited for. The keys below go
        // to whichever widget has it.
        QTRY_COMPARE(QApplication::focusWidget(), w->SQL_RichEdit);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
        QCOMPARE(QApplication::focusWidget(), window->Object_List);
        QCOMPARE(window->Property_PageControl->currentWidget(), window->Colum_TabSheet);

        int reached = 0;
        // Created after the first F12, so it counts just the press that leaves the list. One press
        // shows that the list still got the key although the focus moved away, and that it got it
        // once.
        KeyCounter counter(window->Object_List, Qt::Key_F12, &reached);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(QApplication::focusWidget(), w->SQL_RichEdit);
        QCOMPARE(reached, 1);
    }

    // With the browser hidden there is no list to go to, and F12 must not leave the focus on an
    // invisible control.
    void f12WithoutTheBrowserKeepsTheFocus()
    {
        auto *w = qobject_cast<TFSQL *>(window->childWindows().constFirst());
        QVERIFY(w);
        window->action("UserObjectList1")->trigger();  // F11's command hides the browser
        QVERIFY(!window->Object_Panel->isVisible());
        QApplication::setActiveWindow(window);
        w->SQL_RichEdit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w->SQL_RichEdit);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
        QCOMPARE(QApplication::focusWidget(), w->SQL_RichEdit);
    }

    void rightClickOnResultGridShowsGridMenu()
    {
        auto *w = qobject_cast<TFSQL *>(window->childWindows().constFirst());
        QVERIFY(w);
        w->SQL_RichEdit->setText(QStringLiteral("SELECT 1 AS a, 2 AS b"));
        // The grid is looked up straight after this call without waiting, so the run has to be
        // complete when it returns.
        window->Excute_BtnClick();
        auto *grid = w->findChild<THalvDBGrid *>();
        QVERIFY(grid);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCoreApplication::processEvents();

        // The cells and the two headers have separate viewports, each receiving its own mouse
        // events, so the menu has to work on all three. The positions are in the coordinates of
        // the viewport beside them.
        const QList<QPair<QWidget *, QPoint>> places = {
            {grid->viewport(), grid->visualRect(grid->model()->index(0, 1)).center()},
            {grid->horizontalHeader()->viewport(), QPoint(grid->horizontalHeader()->sectionViewportPosition(0) + 5, 5)},
            {grid->verticalHeader()->viewport(), QPoint(5, grid->verticalHeader()->sectionViewportPosition(0) + 3)},
        };
        for (const auto &[widget, at] : places) {
            QTest::mouseClick(widget, Qt::RightButton, {}, at);
            QTRY_VERIFY(w->Grid_PopupMenu->isVisible());
            QCOMPARE(QApplication::activePopupWidget(), w->Grid_PopupMenu);
            QCOMPARE(w->Grid_PopupMenu->pos(), widget->mapToGlobal(at));
            // An open popup would take the next click, so it is closed and waited for before the
            // next place is tried.
            w->Grid_PopupMenu->close();
            QTRY_VERIFY(!w->Grid_PopupMenu->isVisible());
        }

        // The grid menu's entries, in their groups.
        QStringList entries;
        for (QAction *a : w->Grid_PopupMenu->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QCOMPARE(entries, (QStringList{"PreviewDetail1", "-", "ppmCopy", "CopyField", "CopyRow_Btn", "CopyAll_Btn",
                                       "-", "SaveXML_Btn", "SaveHTML_Btn", "SaveExcel_Btn", "-", "gridexport_btn",
                                       "-", "sub_btn", "-", "AutoSize_Btn", "-", "Fieldlisbox_Btn"}));

        // Elsewhere in the window the grid menu stays closed.
        QTest::mouseClick(w->SQL_StatusBar, Qt::RightButton, {}, QPoint(5, 5));
        QVERIFY(!w->Grid_PopupMenu->isVisible());
        // The status bar may have a menu of its own; left open, it would catch later input.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }

    void gutterClickSelectsLineText()
    {
        TFSQL *w = newSqlWindow();
        w->SQL_RichEdit->setText(QStringLiteral("SELECT 1;\nSELECT '한글';\nSELECT 3;"));
        // Emits the editor's signal directly instead of clicking. Lines count from 0, so 1 is the
        // second line, and its text is selected without the line end.
        Q_EMIT w->SQL_RichEdit->marginClicked(0, 1, Qt::NoModifier);
        QCOMPARE(w->SQL_RichEdit->selectedText(), QStringLiteral("SELECT '한글';"));
    }

    void explainPageStartsExplainPlan()
    {
        TFSQL *w = newSqlWindow();
        QAction *plan = window->action(QStringLiteral("ExcutePlan_Btn"));
        QVERIFY(plan);
        plan->setEnabled(true);
        QSignalSpy plans(plan, &QAction::triggered);
        w->SQL_RichEdit->setText(QStringLiteral("SELECT 1"));

        w->SQL_PageControl->setCurrentWidget(w->Plan_TabSheet);  // text not saved: explains
        QCOMPARE(plans.size(), 1);
        w->SQL_PageControl->setCurrentWidget(w->Data_TabSheet);
        w->showPlanPage();                                       // Explain Plan's own switch
        // Still one: if showing the page for a finished plan counted as a request, Explain Plan
        // would start itself again.
        QCOMPARE(plans.size(), 1);
        QCOMPARE(w->SQL_PageControl->currentWidget(), w->Plan_TabSheet);

        w->SQL_PageControl->setCurrentWidget(w->Data_TabSheet);
        // Only the mark is set, and the text has no file. The page switch goes by the mark, so it
        // does not explain this time.
        w->setRunningMark(TFSQL::kMarkSaved);
        w->SQL_PageControl->setCurrentWidget(w->Plan_TabSheet);
        QCOMPARE(plans.size(), 1);
    }

    void translatedTabs()
    {
        TFSQL *w = newSqlWindow();
        const int korean = 1;
        // Checks the index first, so that a change in the order of the languages fails here and
        // not in the texts below.
        QCOMPARE(window->LangSource->languages().value(korean).name, QStringLiteral("Korean"));
        // The language has to be active before localize() applies the texts to the window.
        window->LangSource->setActive(korean);
        localize(w, *window->LangSource, QStringLiteral("FSQL"));
        QCOMPARE(w->SQL_PageControl->tabText(0), QStringLiteral("데이터"));
        QCOMPARE(w->command("Upper_Btn")->text(), QStringLiteral("대문자로"));
        QCOMPARE(w->editorHint(), QStringLiteral("제목 없음"));
    }

    void printsToPdf()
    {
        TFSQL *w = newSqlWindow();
        QString text;
        for (int i = 0; i < 200; ++i)
            text += QStringLiteral("SELECT %1, '한글' FROM t;\n").arg(i);
        w->SQL_RichEdit->setText(text);
        const QString pdf = files->filePath("print.pdf");
        QVERIFY(w->printToFile(pdf));
        // Only the PDF signature at the start is checked, not the printed pages.
        QVERIFY(test::readText(pdf).startsWith("%PDF"));
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc include after it is
// needed because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestSqlWindow)
#include "tst_sqlwindow.moc"
