// Workspace files in the main window, on a session of the test server: a workspace saved with
// two SQL windows, a script window and a window of another kind restores the SQL and script
// windows with their captions, numbers, document names and texts (markup characters, Korean,
// CR LF) in front-first order; Close Workspace asks to save and closes every window; a file
// that is not a workspace (or has a bad number) opens nothing and is not made the open
// workspace; a repeated number is replaced; a text that XML cannot hold stops the save with a
// message naming the window; a save or an open that fails says why; the save question at exit.

#include "app/ChildWindow.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/UScript.h"
#include "sql/USQL.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <Qsci/qsciscintilla.h>

using namespace halvora;
using test::FakeTableWindow;
using Dialogs::Answer;

namespace {

const QString kText1 = QStringLiteral("SELECT * FROM t WHERE a < 1 & b > '&lt;'\r\n-- 한글");
const QString kText2 = QStringLiteral("SELECT 2;\n");

} // namespace

class TestWorkspace : public test::UiTestCase {
    Q_OBJECT

    QTemporaryDir dir;

    TFSQL *newSqlWindow(const QString &text)
    {
        QApplication::setActiveWindow(window);
        // The commands follow the session on the next event-loop turn.
        QTest::qWaitFor([this] { return window->action(QStringLiteral("New_Btn"))->isEnabled(); });
        const qsizetype before = window->childWindows().size();
        QTest::keyClick(test::focusedOr(window), Qt::Key_N, Qt::ControlModifier);
        auto *sql = qobject_cast<TFSQL *>(window->activeChild());
        if (!sql || window->childWindows().size() != before + 1)
            return nullptr;
        sql->SQL_RichEdit->setText(text);
        return sql;
    }

    QList<TFSQL *> sqlWindows() const
    {
        QList<TFSQL *> out;
        for (QWidget *w : window->childWindows())
            if (auto *sql = qobject_cast<TFSQL *>(w))
                out << sql;
        return out;
    }

    TFScript *scriptWindow() const
    {
        for (QWidget *w : window->childWindows())
            if (auto *script = qobject_cast<TFScript *>(w))
                return script;
        return nullptr;
    }

    // Two SQL windows (the second renamed by its file), a script window and a table window.
    void openWindows()
    {
        QVERIFY(newSqlWindow(kText1));
        TFSQL *second = newSqlWindow(kText2);
        QVERIFY(second);
        second->setDocumentName(QStringLiteral("/tmp/second.sql"));
        QTest::keyClick(test::focusedOr(window), Qt::Key_M, Qt::ControlModifier);
        TFScript *script = scriptWindow();
        QVERIFY(script);
        script->SQL_RichEdit->setText(QStringLiteral("CREATE PROCEDURE p() BEGIN SELECT 1 > 0; END"));
        auto *table = new FakeTableWindow;
        QMdiSubWindow *sub = window->MDIArea->addSubWindow(table);
        sub->show();
        // The first window in front.
        window->MDIArea->setActiveSubWindow(window->subWindowOf(sqlWindows().first()));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpProgram()); }

    void init()
    {
        QVERIFY(startWindow("mysql"));
        // The window a connection opens is not needed.
        for (QMdiSubWindow *sub : window->MDIArea->subWindowList())
            sub->close();
        QVERIFY(window->childWindows().isEmpty());
    }

    void cleanup() { stopWindow(); }

    void savedWindowsComeBack()
    {
        openWindows();
        const QList<TFSQL *> saved = sqlWindows();
        const int n1 = saved.at(0)->windowNumber(), n2 = saved.at(1)->windowNumber();
        const QString caption1 = saved.at(0)->windowTitle(), document1 = saved.at(0)->documentName();
        const QString scriptCaption = scriptWindow()->windowTitle(), scriptDocument = scriptWindow()->documentName();
        const int scriptNumber = scriptWindow()->windowNumber();
        QCOMPARE(document1, QStringLiteral("SQL%1").arg(n1));
        const QString path = dir.filePath(QStringLiteral("two"));
        Dialogs::queueFileNames({path});
        QVERIFY(harness.clickMenuItem(QStringLiteral("File1"), QStringLiteral("SaveAsWork_Btn")));
        QCOMPARE(window->WorkspaceFile, path + QStringLiteral(".xml"));
        const QByteArray file = test::readText(window->WorkspaceFile);
        QVERIFY2(file.count("<WORK ") == 3, file.constData());  // the table window is not recorded
        QVERIFY(file.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

        // Close: the workspace question (No), then every window (its text not saved).
        Dialogs::clearShown();
        Dialogs::queueAnswers({Answer::No, Answer::No, Answer::No, Answer::No});
        QVERIFY(harness.clickMenuItem(QStringLiteral("File1"), QStringLiteral("CloseWork_Btn")));
        QCOMPARE(Dialogs::shownTexts().first(), window->message(26) + path + QStringLiteral(".xml"));
        QVERIFY(window->childWindows().isEmpty());
        QVERIFY(window->WorkspaceFile.isEmpty());

        Dialogs::queueFileNames({path + QStringLiteral(".xml")});
        QVERIFY(harness.clickMenuItem(QStringLiteral("File1"), QStringLiteral("OpenWork_Btn")));
        const QList<TFSQL *> restored = sqlWindows();
        QCOMPARE(restored.size(), 2);
        // Restored in the file's order, front window first; each new window comes to the
        // front, so the last one ends there.
        TFSQL *first = restored.at(0), *second = restored.at(1);
        QCOMPARE(window->activeChild(), second);
        QCOMPARE(first->windowNumber(), n1);
        QCOMPARE(first->documentName(), document1);
        QCOMPARE(first->windowTitle(), caption1);
        QCOMPARE(first->SQL_RichEdit->text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                 QString(kText1).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QCOMPARE(second->windowNumber(), n2);
        QCOMPARE(second->documentName(), QStringLiteral("/tmp/second.sql"));
        QCOMPARE(second->SQL_RichEdit->text(), kText2);
        TFScript *script = scriptWindow();
        QVERIFY(script);
        QCOMPARE(script->windowTitle(), scriptCaption);
        QCOMPARE(script->documentName(), scriptDocument);
        QCOMPARE(script->windowNumber(), scriptNumber);
        QCOMPARE(script->SQL_RichEdit->text(), QStringLiteral("CREATE PROCEDURE p() BEGIN SELECT 1 > 0; END"));
        QCOMPARE(window->WorkspaceFile, path + QStringLiteral(".xml"));
        // A new window takes the next free number.
        TFSQL *third = newSqlWindow(QString());
        QVERIFY(third);
        QCOMPARE(third->windowNumber(), n2 + 1);
    }

    void notAWorkspaceOpensNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fault");  // what the message adds about broken XML
        QTest::newRow("root ROOT") << QByteArray("<?xml version=\"1.0\"?><ROOT/>") << QString();
        QTest::newRow("bad number after a good window")
            << QByteArray("<WORKSPACE><WORK><TYPESQL>FSQL</TYPESQL><TAG>1</TAG><SQL>a</SQL></WORK>"
                          "<WORK><TYPESQL>FSQL</TYPESQL><TAG>one</TAG><SQL>b</SQL></WORK></WORKSPACE>")
            << QString();
        QTest::newRow("broken XML after a good window")
            << QByteArray("<WORKSPACE><WORK><TYPESQL>FSQL</TYPESQL><TAG>1</TAG><SQL>a</SQL></WORK>\n"
                          "<WORK><TYPESQL>FSQL</TYPE></WORK></WORKSPACE>")
            << QStringLiteral("The XML is not well-formed at line 2, column 26.");
    }

    void notAWorkspaceOpensNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fault);
        const QString path = dir.filePath(QStringLiteral("bad.xml"));
        test::writeText(path, bytes);
        QVERIFY(newSqlWindow(QString()));
        Dialogs::queueFileNames({path});
        QVERIFY(harness.clickMenuItem(QStringLiteral("File1"), QStringLiteral("OpenWork_Btn")));
        QCOMPARE(Dialogs::shownTexts(),
                 QStringList{fault.isEmpty() ? window->message(25) : window->message(25) + QLatin1Char('\n') + fault});
        QVERIFY(window->childWindows().isEmpty());
        QVERIFY(window->WorkspaceFile.isEmpty());
    }

    void repeatedNumbersAreReplaced()
    {
        const QString path = dir.filePath(QStringLiteral("twice.xml"));
        test::writeText(path, "<WORKSPACE>"
                        "<WORK><TABNAME>A</TABNAME><TYPESQL>FSQL</TYPESQL><HINT>SQL4</HINT><TAG>4</TAG><SQL>a</SQL></WORK>"
                        "<WORK><TABNAME>B</TABNAME><TYPESQL>FSQL</TYPESQL><HINT>SQL4</HINT><TAG>4</TAG><SQL>b</SQL></WORK>"
                        "<WORK><TABNAME>X</TABNAME><TYPESQL>FTable</TYPESQL><TAG>4</TAG></WORK>"
                        "</WORKSPACE>");
        Dialogs::queueFileNames({path});
        QVERIFY(harness.clickMenuItem(QStringLiteral("File1"), QStringLiteral("OpenWork_Btn")));
        const QList<TFSQL *> restored = sqlWindows();
        QCOMPARE(restored.size(), 2);
        QCOMPARE(restored.at(0)->windowNumber(), 4);
        QCOMPARE(restored.at(1)->windowNumber(), 1);
        QCOMPARE(restored.at(1)->windowTitle(), QStringLiteral("B"));
        QCOMPARE(restored.at(1)->SQL_RichEdit->text(), QStringLiteral("b"));
    }

    void unwritableTextStopsTheSave()
    {
        TFSQL *sql = newSqlWindow(QStringLiteral("SELECT '\x01'"));
        QVERIFY(sql);
        const QString path = dir.filePath(QStringLiteral("ctl.xml"));
        Dialogs::queueFileNames({path});
        QVERIFY(harness.clickMenuItem(QStringLiteral("File1"), QStringLiteral("SaveAsWork_Btn")));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(142).arg(sql->windowTitle())});
    }

    void aFailedSaveSaysSo()
    {
        QVERIFY(newSqlWindow(QStringLiteral("SELECT 1")));
        const QString path = dir.filePath(QStringLiteral("no/such/folder/ws.xml"));
        Dialogs::queueFileNames({path});
        QVERIFY(harness.clickMenuItem(QStringLiteral("File1"), QStringLiteral("SaveAsWork_Btn")));
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY2(Dialogs::shownTexts().first().startsWith(window->message(163).arg(path + QStringLiteral(": "))),
                 qPrintable(Dialogs::shownTexts().first()));
        QVERIFY(!QFile::exists(path));
    }

    void anUnreadableFileSaysSo()
    {
        Dialogs::queueFileNames({dir.path()});  // a folder: it cannot be read as a file
        QVERIFY(harness.clickMenuItem(QStringLiteral("File1"), QStringLiteral("OpenWork_Btn")));
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY2(Dialogs::shownTexts().first().startsWith(window->message(147).arg(dir.path(), QString())),
                 qPrintable(Dialogs::shownTexts().first()));
        QVERIFY(window->WorkspaceFile.isEmpty());
    }

    void restoredTextsAreKept()
    {
        // One window whose text is only in the workspace, one whose text its file also holds.
        const QString file = dir.filePath(QStringLiteral("kept.sql"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("SELECT 'kept';\n");
        }
        QVERIFY(newSqlWindow(QStringLiteral("SELECT 'only in the workspace'")));
        TFSQL *filed = newSqlWindow(QStringLiteral("SELECT 'kept';\n"));
        QVERIFY(filed);
        filed->setDocumentName(file);
        const QString path = dir.filePath(QStringLiteral("kept.xml"));
        Dialogs::queueFileNames({path});
        QVERIFY(harness.clickMenuItem(QStringLiteral("File1"), QStringLiteral("SaveAsWork_Btn")));
        Dialogs::queueAnswers({Answer::No, Answer::No, Answer::No});
        QVERIFY(harness.clickMenuItem(QStringLiteral("File1"), QStringLiteral("CloseWork_Btn")));
        QVERIFY(window->childWindows().isEmpty());
        Dialogs::queueFileNames({path});
        QVERIFY(harness.clickMenuItem(QStringLiteral("File1"), QStringLiteral("OpenWork_Btn")));
        const QList<TFSQL *> restored = sqlWindows();
        QCOMPARE(restored.size(), 2);

        for (TFSQL *w : restored) {
            const bool onlyHere = w->documentName() != file;
            const QString document = w->documentName();
            window->MDIArea->setActiveSubWindow(window->subWindowOf(w));
            w->SQL_RichEdit->setFocus();
            Dialogs::clearShown();
            Dialogs::queueAnswers({Answer::Cancel});
            QTest::keyClick(test::focusedOr(window), Qt::Key_F4, Qt::ControlModifier);
            QTest::qWait(1);
            if (onlyHere) {
                // Its text exists nowhere else: asked, and Cancel keeps it.
                QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(36) + document + window->message(37)});
                QVERIFY(window->childWindows().contains(w));
            } else {
                QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('|')));
                QVERIFY(!window->childWindows().contains(w));
                Dialogs::queueAnswers({});
            }
        }
    }

    void aFailedWorkspaceSaveStopsTheExit()
    {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ws")));
        const QString folder = dir.filePath(QStringLiteral("ws"));
        const QString path = folder + QStringLiteral("/exit.xml");
        TFSQL *sql = newSqlWindow(QStringLiteral("SELECT 1"));
        QVERIFY(sql);
        Dialogs::queueFileNames({path});
        QVERIFY(harness.clickMenuItem(QStringLiteral("File1"), QStringLiteral("SaveAsWork_Btn")));
        sql->SQL_RichEdit->setText(QStringLiteral("SELECT 'edit kept by the workspace'"));
        // The folder becomes a plain file: the workspace can no longer be written.
        QVERIFY(QDir(folder).removeRecursively());
        {
            QFile plain(folder);
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        Dialogs::clearShown();
        // No to the window's own question (the workspace is to keep the text), Yes to the
        // workspace's: that save fails, and the program stays with the text.
        Dialogs::queueAnswers({Answer::No, Answer::Yes});
        window->close();
        QCOMPARE(Dialogs::shownTexts().size(), 3);
        QVERIFY2(Dialogs::shownTexts().at(2).startsWith(window->message(163).arg(path + QStringLiteral(": "))),
                 qPrintable(Dialogs::shownTexts().at(2)));
        QVERIFY(window->isVisible());
        QVERIFY(window->childWindows().contains(sql));
        QCOMPARE(sql->SQL_RichEdit->text(), QStringLiteral("SELECT 'edit kept by the workspace'"));
        QCOMPARE(window->WorkspaceFile, path);
        QFile::remove(folder);
    }

    void exitOffersToSave()
    {
        TFSQL *sql = newSqlWindow(QStringLiteral("SELECT 1"));
        QVERIFY(sql);
        const QString path = dir.filePath(QStringLiteral("exit.xml"));
        Dialogs::queueFileNames({path});
        QVERIFY(harness.clickMenuItem(QStringLiteral("File1"), QStringLiteral("SaveAsWork_Btn")));
        sql->SQL_RichEdit->setText(QStringLiteral("SELECT 'changed'"));
        Dialogs::clearShown();
        // The window's own question first (No: do not save its text), then the workspace's.
        Dialogs::queueAnswers({Answer::No, Answer::Yes});
        window->close();
        QCOMPARE(Dialogs::shownTexts().size(), 2);
        QCOMPARE(Dialogs::shownTexts().at(1), window->message(26) + path);
        QVERIFY(test::readText(path).contains("SELECT 'changed'"));
    }
};

QTEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
