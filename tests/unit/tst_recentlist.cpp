// The recent-files list and its section in Openfile.ini.

#include "platform/IniFile.h"
#include "platform/RecentList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace halvora;

// Checks the list on its own and through real ini files in temporary folders. load() runs once for
// each row of load_data(); the other slots build their own lists and share no state, so their
// order does not matter. The save tests write with one RecentList and read back with a fresh one,
// so a comparison covers both writing and reading, and they look at single keys through IniFile.
// Lists are compared with the latest path first.
class TestRecentList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void load_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("paths");
        // Item_3 stands first in the file yet comes back second: the number in the key gives the
        // order, and the missing 1 and 2 do not end the reading.
        QTest::newRow("gaps in the numbering") << "[Recent]\nItem_3=/b.sql\nItem_0=/a.sql\n"
                                               << QStringList{"/a.sql", "/b.sql"};
        QTest::newRow("keys in other letters, empty values skipped")
            << "[recent]\nITEM_1=/two.sql\nItem_0=\nhistory_Count=16\n" << QStringList{"/two.sql"};
        QTest::newRow("values with , and = stay whole") << "[Recent]\nItem_0=/x,y=z.sql\n" << QStringList{"/x,y=z.sql"};
        QTest::newRow("no section") << "[Other]\nItem_0=/a.sql\n" << QStringList{};
        // A null string, unlike an empty one, makes load() write no file; a missing file must give
        // an empty list.
        QTest::newRow("no file") << QString() << QStringList{};
    }
    void load()
    {
        QFETCH(QString, file);
        QTemporaryDir dir;
        const QString path = dir.filePath("Openfile.ini");
        if (!file.isNull()) {
            // f lives only in this block: its destructor closes the file, so the bytes are written
            // out before the list reads them.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file.toUtf8());
        }
        RecentList list;
        list.load(path);
        QTEST(list.paths(), "paths");
    }

    // Paths that differ in letter case are two entries, a path added again moves to the front
    // without a second entry, and a refused one (empty or with a line break) leaves the list as it
    // was.
    void addRules()
    {
        RecentList list;
        QVERIFY(list.add("/A.sql"));
        QVERIFY(list.add("/a.sql"));
        QCOMPARE(list.paths(), QStringList({"/a.sql", "/A.sql"}));
        QVERIFY(!list.add("/with\nbreak.sql"));
        QVERIFY(!list.add(QString()));
        QVERIFY(list.add("/A.sql"));
        QCOMPARE(list.paths(), QStringList({"/A.sql", "/a.sql"}));
    }

    void saveCreatesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Openfile.ini");
        RecentList list;
        QVERIFY(list.add("/a.sql"));
        QVERIFY(list.save(path));
        RecentList back;
        back.load(path);
        QCOMPARE(back.paths(), QStringList{"/a.sql"});
    }

    void saveReplacesTheSection()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Openfile.ini");
        IniFile ini(path);
        QVERIFY(ini.writeMany({{"Recent", "Item_7", "/stale.sql"}, {"Recent", "User_7", "3"}, {"Other", "k", "v"}}));
        RecentList list;
        // Seventeen paths for 15 places: /f0 and /f1 fall out, and Item_n holds /f(16-n), so
        // Item_7 is /f9 and no longer the stale path.
        for (int i = 0; i < 17; ++i)
            list.add(QStringLiteral("/f%1.sql").arg(i));
        QVERIFY(list.save(path));
        QCOMPARE(ini.keys("Recent").size(), 16);  // 15 items and history_Count
        QCOMPARE(ini.readString("Recent", "Item_0"), QStringLiteral("/f16.sql"));
        QCOMPARE(ini.readString("Recent", "Item_14"), QStringLiteral("/f2.sql"));
        QCOMPARE(ini.readString("Recent", "Item_7"), QStringLiteral("/f9.sql"));
        QVERIFY(!ini.hasKey("Recent", "User_7"));
        QCOMPARE(ini.readString("Other", "k"), QStringLiteral("v"));
        RecentList back;
        back.load(path);
        QCOMPARE(back.paths(), list.paths());

        // Saving an empty list leaves no key in the section, not even history_Count.
        list.clear();
        QVERIFY(list.save(path));
        QVERIFY(ini.keys("Recent").isEmpty());
    }

    // Two copies of the program sharing one file: each one's added files stay in it, the
    // latest first; a save that fails keeps the path in this copy's list and says why.
    void twoCopiesShareTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Openfile.ini");
        // Both lists load before the file exists and start empty, so b can learn of /a1.sql only
        // from the file, at the moment it saves its own path.
        RecentList a, b;
        a.load(path);
        b.load(path);
        QVERIFY(a.addAndSave("/a1.sql", path));
        QVERIFY(b.addAndSave("/b1.sql", path));
        QVERIFY(a.addAndSave("/a2.sql", path));
        RecentList back;
        back.load(path);
        QCOMPARE(back.paths(), (QStringList{"/a2.sql", "/b1.sql", "/a1.sql"}));
        QCOMPARE(a.paths(), back.paths());
        QVERIFY(!a.addAndSave("", path));
        QCOMPARE(a.paths(), back.paths());

        // The file cannot be written (a folder in its place): the list keeps the new path.
        const QString blocked = dir.filePath("blocked.ini");
        QVERIFY(QDir().mkpath(blocked));
        QString error;
        QVERIFY(!a.addAndSave("/a3.sql", blocked, &error));
        QCOMPARE(error, QStringLiteral("The name is that of a folder."));
        QCOMPARE(a.paths().first(), QStringLiteral("/a3.sql"));
        QCOMPARE(a.paths().size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestRecentList)
#include "tst_recentlist.moc"
