// Why a file could not be read or written, told from the path: a folder's name, a missing
// file or folder, a file or folder without the right (not for root, whom no mode stops), and
// the cases the path cannot explain.

#include "platform/FileFailure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace halvora;

Q_DECLARE_METATYPE(halvora::FileFailure)

class TestFileFailure : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classify_data()
    {
        QTest::addColumn<QString>("name");  // below a fresh folder holding "file" and "locked/"
        QTest::addColumn<bool>("writing");
        QTest::addColumn<bool>("needsModes");  // the row means nothing to root
        QTest::addColumn<FileFailure>("expected");
        QTest::newRow("folder, reading") << "locked" << false << false << FileFailure::IsFolder;
        QTest::newRow("folder, writing") << "locked" << true << false << FileFailure::IsFolder;
        QTest::newRow("missing file") << "none.sql" << false << false << FileFailure::NotFound;
        QTest::newRow("missing folder") << "none/x.sql" << true << false << FileFailure::NotFound;
        QTest::newRow("new file in a free folder") << "new.sql" << true << false << FileFailure::Other;
        QTest::newRow("existing file") << "file" << false << false << FileFailure::Other;
        QTest::newRow("read-only file, writing") << "readonly" << true << true << FileFailure::NoPermission;
        QTest::newRow("new file in a locked folder") << "locked/x.sql" << true << true << FileFailure::NoPermission;
    }

    void classify()
    {
        QFETCH(QString, name);
        QFETCH(bool, writing);
        QFETCH(bool, needsModes);
        QFETCH(FileFailure, expected);
        if (needsModes && ::geteuid() == 0)
            QSKIP("file modes do not stop root");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir d(dir.path());
        for (const char *f : {"file", "readonly"}) {
            QFile file(d.filePath(QString::fromLatin1(f)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::setPermissions(d.filePath(QStringLiteral("readonly")), QFile::ReadOwner));
        QVERIFY(d.mkdir(QStringLiteral("locked")));
        QVERIFY(QFile::setPermissions(d.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner));
        QCOMPARE(classifyFileFailure(d.filePath(name), writing), expected);
        QFile::setPermissions(d.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestFileFailure)
#include "tst_filefailure.moc"
