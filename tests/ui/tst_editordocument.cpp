// The file commands that the SQL and the script window share, driven through the same keys in
// both: Ctrl+S on an untitled text (named in the dialog, or a write that fails), Save As from
// the File menu (cancelled, over an existing file refused and accepted), Ctrl+S on a titled
// text, and the case keys. The evidence is the file on disk and the texts the program showed.

#include "app/ChildWindow.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "support/UiTestCase.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <Qsci/qsciscintilla.h>

using namespace halvora;
using Dialogs::Answer;

Q_DECLARE_METATYPE(QList<Dialogs::Answer>)

namespace {

// The window kinds: the key that opens one.
const struct {
    const char *name;
    Qt::Key key;
} kKinds[] = {{"SQL window", Qt::Key_N}, {"script window", Qt::Key_M}};

} // namespace

class TestEditorDocument : public test::UiTestCase {
    Q_OBJECT

    // A new window of the kind opened with Ctrl+`key`, its editor focused.
    QsciScintilla *newWindow(Qt::Key key)
    {
        QApplication::setActiveWindow(window);
        QWidget *before = window->activeChild();
        QTest::keyClick(test::focusedOr(window), key, Qt::ControlModifier);
        QWidget *w = window->activeChild();
        if (!w || w == before)
            return nullptr;
        auto *editor = w->findChild<QsciScintilla *>(QStringLiteral("SQL_RichEdit"));
        if (editor) {
            editor->setFocus();
            QTest::qWait(20);  // the commands follow the active window on the next turn
        }
        return editor;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpProgram()); }

    void init() { QVERIFY(startWindow("mysql", true)); }

    void cleanup()
    {
        // Nothing asks any more: the texts count as saved.
        for (QWidget *w : window->childWindows())
            if (auto *editor = w->findChild<QsciScintilla *>(QStringLiteral("SQL_RichEdit")))
                editor->setModified(false);
        stopWindow();
    }

    void saveKeys_data()
    {
        QTest::addColumn<Qt::Key>("kind");
        QTest::addColumn<bool>("saveAs");          // Save As from the menu; else Ctrl+S
        QTest::addColumn<QByteArray>("existing");  // the file's bytes before; null: no file
        QTest::addColumn<QString>("chosen");       // the dialog's answer; empty: cancelled
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QString>("shown");        // the question or message asked; empty: none
        QTest::addColumn<bool>("named");           // the text is now the chosen file's

        const QString written = QStringLiteral("The file %1 could not be written: ");
        const QString overwrite = QStringLiteral("OK to overwrite %1");
        for (const auto &k : kKinds) {
            QTest::addRow("%s: Ctrl+S, untitled, named", k.name)
                << k.key << false << QByteArray() << "doc" << QList<Answer>{} << QString() << true;
            QTest::addRow("%s: Ctrl+S, untitled, write fails", k.name)
                << k.key << false << QByteArray() << "plain.txt/x.sql" << QList<Answer>{} << written << false;
            QTest::addRow("%s: Save As cancelled", k.name)
                << k.key << true << QByteArray() << QString() << QList<Answer>{} << QString() << false;
            QTest::addRow("%s: Save As over a file, No", k.name)
                << k.key << true << QByteArray("old") << "doc.sql" << QList<Answer>{Answer::No} << overwrite << false;
            QTest::addRow("%s: Save As over a file, Yes", k.name)
                << k.key << true << QByteArray("old") << "doc.sql" << QList<Answer>{Answer::Yes} << overwrite << true;
        }
    }

    void saveKeys()
    {
        QFETCH(Qt::Key, kind);
        QFETCH(bool, saveAs);
        QFETCH(QByteArray, existing);
        QFETCH(QString, chosen);
        QFETCH(QList<Answer>, answers);
        QFETCH(QString, shown);
        QFETCH(bool, named);

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("doc.sql"));  // where a write goes
        const QString plain = dir.filePath(QStringLiteral("plain.txt"));
        test::writeText(plain, "x");
        if (!existing.isNull())
            test::writeText(target, existing);
        const QString path = chosen.isEmpty() ? QString() : dir.filePath(chosen);

        QsciScintilla *editor = newWindow(kind);
        QVERIFY(editor);
        auto *w = qobject_cast<ChildWindow *>(window->activeChild());
        QVERIFY(w);
        const QString name = w->documentName();
        const QString title = w->windowTitle();
        QTest::keyClicks(editor, QStringLiteral("select 'a'"));
        QCOMPARE(editor->text(), QStringLiteral("select 'a'"));

        Dialogs::clearShown();
        const int dialogs = Dialogs::fileDialogsShown();
        Dialogs::queueFileNames({path.isEmpty() ? std::nullopt : std::optional<QString>(path)});
        Dialogs::queueAnswers(answers);
        if (saveAs) {
            chooseFromMenu(editor, Qt::Key_F, "SaveAs_Btn");
            // The Alt release that the test sends past the open menu leaves the menu bar in
            // keyboard mode, which opens the menu again; Esc ends that, as for a user.
            QTest::qWait(1);
            while (QWidget *popup = QApplication::activePopupWidget())
                QTest::keyClick(popup, Qt::Key_Escape);
            if (QWidget *focus = QApplication::focusWidget(); focus && focus != editor)
                QTest::keyClick(focus, Qt::Key_Escape);
        } else {
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        }

        QCOMPARE(Dialogs::fileDialogsShown(), dialogs + 1);
        const QStringList texts = Dialogs::shownTexts();
        if (shown.isEmpty()) {
            QCOMPARE(texts, QStringList());
        } else {
            QCOMPARE(texts.size(), 1);
            QVERIFY2(texts.first().startsWith(shown.arg(path)), qPrintable(texts.first()));
        }
        QCOMPARE(test::readText(plain), QByteArray("x"));
        QCOMPARE(QFileInfo::exists(target), named || !existing.isNull());
        if (!named) {
            if (!existing.isNull())
                QCOMPARE(test::readText(target), existing);
            QCOMPARE(w->documentName(), name);
            QCOMPARE(w->windowTitle(), title);
            QVERIFY(editor->isModified());
            return;
        }
        QCOMPARE(test::readText(target), QStringLiteral("select 'a'").toUtf8());
        QCOMPARE(w->documentName(), target);
        QCOMPARE(w->windowTitle(), server.user + QStringLiteral("@ / doc.sql"));
        QVERIFY(!editor->isModified());

        // Ctrl+S on the titled text writes to its file without a dialog.
        QTRY_VERIFY(editor->hasFocus());
        QTest::keyClicks(editor, QStringLiteral(" x"));
        QCOMPARE(editor->text(), QStringLiteral("select 'a' x"));
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Dialogs::fileDialogsShown(), dialogs + 1);
        QCOMPARE(test::readText(target), QStringLiteral("select 'a' x").toUtf8());
        QVERIFY(!editor->isModified());
        QCOMPARE(Dialogs::shownTexts(), texts);
    }

    // Alt+F5 and Ctrl+F5: the whole text, or the selection, in upper or lower case.
    void caseKeys_data()
    {
        QTest::addColumn<Qt::Key>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("selected");  // characters selected back from the end
        QTest::addColumn<Qt::KeyboardModifier>("modifier");
        QTest::addColumn<QString>("expected");
        for (const auto &k : kKinds) {
            QTest::addRow("%s: Alt+F5, whole text", k.name)
                << k.key << QStringLiteral("select 'é한ß' from t") << 0 << Qt::AltModifier
                << QStringLiteral("SELECT 'é한ß' FROM T");
            QTest::addRow("%s: Ctrl+F5, selection", k.name)
                << k.key << QStringLiteral("SELECT A FROM T") << 6 << Qt::ControlModifier
                << QStringLiteral("SELECT A from t");
        }
    }

    void caseKeys()
    {
        QFETCH(Qt::Key, kind);
        QFETCH(QString, typed);
        QFETCH(int, selected);
        QFETCH(Qt::KeyboardModifier, modifier);
        QFETCH(QString, expected);
        QsciScintilla *editor = newWindow(kind);
        QVERIFY(editor);
        editor->setText(typed);  // set-up: the test's keys cannot type the accented letters
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < selected; ++i)
            QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(editor, Qt::Key_F5, modifier);
        QCOMPARE(editor->text(), expected);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->text(), typed);
    }
};

QTEST_MAIN(TestEditorDocument)
#include "tst_editordocument.moc"
