// The recent-files list as a user meets it: File > Open adds the file, the File menu's
// "Recent Open file list" offers the entries (oldest first) and "Delete Open file list"
// empties it; the list lives in Openfile.ini and comes back after a restart.

#include "app/Umain.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "sql/USQL.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

class TestRecentFiles : public test::UiTestCase {
    Q_OBJECT

    QTemporaryDir dir;

    QString makeFile(const QString &name, const QString &text = QStringLiteral("SELECT 1"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(text.toUtf8());
        return path;
    }

    // File > Open with the file dialog answered.
    void openByMenu(const QString &path)
    {
        Dialogs::queueFileNames({path});
        QTest::qWait(10);  // the program falls idle and enables its commands
        QTest::keyClick(test::focusedOr(window), Qt::Key_O, Qt::ControlModifier);
    }

    QStringList menuEntries() const
    {
        QStringList out;
        for (QAction *a : window->menu("RecentOpenfile_Btn")->actions())
            if (a->objectName().startsWith("recentfile_"))
                out << a->text();
        return out;
    }

    QString iniPath() const { return AppPaths::userFile(QStringLiteral("Openfile.ini")); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpProgram()); }

    void init()
    {
        QVERIFY(startWindow("mysql"));
    }

    void cleanup() { stopWindow(); }

    void sixteenOpensKeepFifteen()
    {
        QStringList opened;
        for (int i = 0; i < 16; ++i) {
            opened << makeFile(QStringLiteral("f%1.sql").arg(i));
            openByMenu(opened.last());
        }
        QStringList newestFirst = opened;
        std::reverse(newestFirst.begin(), newestFirst.end());
        newestFirst.removeLast();  // the first file opened is gone
        QCOMPARE(window->MRUManager1.paths(), newestFirst);
        QStringList oldestFirst = newestFirst;
        std::reverse(oldestFirst.begin(), oldestFirst.end());
        QCOMPARE(menuEntries(), oldestFirst);
        const IniFile ini(iniPath());
        QCOMPARE(ini.readString("Recent", "Item_0"), opened.last());
        QCOMPARE(ini.readString("Recent", "history_Count"), QStringLiteral("16"));
        QVERIFY(!ini.hasKey("Recent", "Item_15"));

        // Reopening moves the file up without a second entry.
        openByMenu(opened[3]);
        QCOMPARE(window->MRUManager1.paths().first(), opened[3]);
        QCOMPARE(window->MRUManager1.paths().count(opened[3]), 1);
        QCOMPARE(window->MRUManager1.paths().size(), 15);
    }

    void namesKeptExactly()
    {
        // Two files whose names differ in letter case are two entries; "," and "=" stay.
        const QString upper = makeFile("A.sql"), lower = makeFile("a.sql"), odd = makeFile("x,y=z.sql");
        openByMenu(upper);
        openByMenu(lower);
        openByMenu(odd);
        QCOMPARE(window->MRUManager1.paths(), QStringList({odd, lower, upper}));
        // After a restart the list is read back as it was written.
        harness.stop();
        QVERIFY((window = harness.startKeepingSettings()));
        QCOMPARE(menuEntries(), QStringList({upper, lower, odd}));
    }

    void entryOpensWithoutChangingTheList()
    {
        const QString a = makeFile("one.sql", "SELECT 'one'"), b = makeFile("two.sql");
        openByMenu(a);
        openByMenu(b);
        const int windows = window->childWindows().size();
        QAction *older = window->findChild<QAction *>("recentfile_1");
        QVERIFY(older && older->isVisible());
        older->trigger();
        QCOMPARE(window->childWindows().size(), windows + 1);
        auto *sql = qobject_cast<TFSQL *>(window->activeChild());
        QVERIFY(sql);
        QCOMPARE(sql->SQL_RichEdit->text(), QStringLiteral("SELECT 'one'"));
        QVERIFY(!sql->SQL_RichEdit->isModified());
        QCOMPARE(sql->documentName(), a);
        QVERIFY(sql->windowTitle().endsWith("@ / one.sql"));
        QCOMPARE(window->MRUManager1.paths(), QStringList({b, a}));

        // A file that is gone: the read error, the new window stays empty, the entry stays.
        QVERIFY(QFile::remove(b));
        Dialogs::clearShown();
        window->findChild<QAction *>("recentfile_0")->trigger();
        QCOMPARE(window->childWindows().size(), windows + 2);
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY(Dialogs::shownTexts().first().contains(b));
        QVERIFY(qobject_cast<TFSQL *>(window->activeChild())->SQL_RichEdit->text().isEmpty());
        QCOMPARE(window->MRUManager1.paths(), QStringList({b, a}));
    }

    void deleteEmptiesSectionAndMenu()
    {
        openByMenu(makeFile("d.sql"));
        QVERIFY(!menuEntries().isEmpty());
        window->action("DeleteOpenFile_Btn")->trigger();
        QVERIFY(menuEntries().isEmpty());
        QVERIFY(IniFile(iniPath()).keys("Recent").isEmpty());
    }
};

QTEST_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
