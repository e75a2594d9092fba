// Why a file could not be read or written, told from the path: a folder's name, a missing
// file or folder, a file or folder without the right (not for root, whom no mode stops), and
// the cases the path cannot explain; the system's and the toolkit's reasons and the XML
// reader's faults put in our words (here the built-in English ones: no language is chosen).

#include "platform/FileFailure.h"
#include "support/FileConditions.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace halvora;

Q_DECLARE_METATYPE(halvora::FileFailure)

namespace {

QString systemText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// A file operation that fails; it leaves its reason (errorString()) on the device it returns.
using Failing = std::function<std::unique_ptr<QFileDevice>(const QDir &)>;

} // namespace

Q_DECLARE_METATYPE(Failing)

class TestFileFailure : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classify_data()
    {
        QTest::addColumn<QString>("name");  // below a fresh folder holding "file", "pipe" and "locked/"
        QTest::addColumn<bool>("writing");
        QTest::addColumn<bool>("needsModes");  // the row means nothing to root
        QTest::addColumn<FileFailure>("expected");
        QTest::newRow("folder, reading") << "locked" << false << false << FileFailure::IsFolder;
        QTest::newRow("folder, writing") << "locked" << true << false << FileFailure::IsFolder;
        QTest::newRow("pipe, reading") << "pipe" << false << false << FileFailure::NotAFile;
        QTest::newRow("pipe, writing") << "pipe" << true << false << FileFailure::NotAFile;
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
        QCOMPARE(::mkfifo(QFile::encodeName(d.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
        QVERIFY(d.mkdir(QStringLiteral("locked")));
        QVERIFY(QFile::setPermissions(d.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner));
        QCOMPARE(classifyFileFailure(d.filePath(name), writing), expected);
        QFile::setPermissions(d.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // On a file system mounted read-only the reason is the read-only disk, never a missing
    // right: for a file there, a new file there, and a folder to be made there.
    void readOnlyDisk()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString mount = dir.filePath(QStringLiteral("ro"));
        const auto disk = test::FileCondition::readOnlyDisk(mount, [](const QDir &d) {
            QFile f(d.filePath(QStringLiteral("myapp.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
        });
        if (!disk->holds())
            QSKIP(qPrintable(disk->why()));
        const QString readOnly = QStringLiteral("The disk is read-only.");
        for (const QString &name : QStringList{QStringLiteral("myapp.ini"), QStringLiteral("new.ini")}) {
            const QString path = QDir(mount).filePath(name);
            QCOMPARE(classifyFileFailure(path, true), FileFailure::ReadOnlyDisk);
            QCOMPARE(fileFailureText(path, true, QString()), readOnly);
        }
        QCOMPARE(classifyFileFailure(QDir(mount).filePath(QStringLiteral("myapp.ini")), false), FileFailure::Other);
        QCOMPARE(folderFailureText(QDir(mount).filePath(QStringLiteral("db/deeper"))), readOnly);
        QCOMPARE(folderFailureText(QDir(mount).filePath(QStringLiteral("myapp.ini/db"))),
                 QStringLiteral("A part of the path is not a folder."));
    }

    // The error numbers a file operation commonly meets have words of ours, given from the
    // number and from the system's text for it; another number keeps the system's text.
    void systemErrors_data()
    {
        QTest::addColumn<int>("err");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no space") << ENOSPC << "There is no space left on the disk.";
        QTest::newRow("quota") << EDQUOT << "The disk quota is used up.";
        QTest::newRow("read-only file system") << EROFS << "The disk is read-only.";
        QTest::newRow("permission") << EACCES << "Access is denied.";
        QTest::newRow("operation not permitted") << EPERM << "Access is denied.";
        QTest::newRow("not found") << ENOENT << "The file or folder does not exist.";
        QTest::newRow("is a directory") << EISDIR << "The name is that of a folder.";
        QTest::newRow("name too long") << ENAMETOOLONG << "The file name is too long.";
        QTest::newRow("input/output") << EIO << "The disk reported an input/output error.";
        QTest::newRow("too many open files") << EMFILE << "Too many files are open.";
        QTest::newRow("file exists") << EEXIST << "The file already exists.";
        QTest::newRow("file too large") << EFBIG << "The file is larger than the system allows.";
        QTest::newRow("unknown") << ENOTSOCK << QStringLiteral("The system reports: ") + systemText(ENOTSOCK);
    }

    void systemErrors()
    {
        QFETCH(int, err);
        QFETCH(QString, expected);
        QCOMPARE(systemErrorText(err), expected);
        QCOMPARE(systemReasonText(systemText(err)), expected);
    }

    // Real failures of the toolkit's file classes: their reasons, the C library's texts or
    // the toolkit's own, come back in our words.
    void deviceFailures_data()
    {
        QTest::addColumn<Failing>("fail");
        QTest::addColumn<QString>("expected");
        QTest::newRow("write to a full device") << Failing([](const QDir &) {
            auto f = std::make_unique<QFile>(QStringLiteral("/dev/full"));
            if (f->open(QIODevice::WriteOnly) && f->write("x") == 1)
                f->flush();
            return f;
        }) << "There is no space left on the disk.";
        QTest::newRow("read a missing file") << Failing([](const QDir &d) {
            auto f = std::make_unique<QFile>(d.filePath(QStringLiteral("none")));
            f->open(QIODevice::ReadOnly);
            return f;
        }) << "The file or folder does not exist.";
        QTest::newRow("write a folder") << Failing([](const QDir &d) {
            auto f = std::make_unique<QFile>(d.path());
            f->open(QIODevice::WriteOnly);
            return f;
        }) << "The name is that of a folder.";
        QTest::newRow("save over a folder") << Failing([](const QDir &d) {
            auto f = std::make_unique<QSaveFile>(d.path());
            f->open(QIODevice::WriteOnly);
            return f;
        }) << "The name is that of a folder.";
        QTest::newRow("copy onto a file") << Failing([](const QDir &d) {
            auto f = std::make_unique<QFile>(d.filePath(QStringLiteral("a")));
            f->open(QIODevice::WriteOnly);
            f->close();
            QFile(d.filePath(QStringLiteral("b"))).open(QIODevice::WriteOnly);
            f->copy(d.filePath(QStringLiteral("b")));
            return f;
        }) << "The file already exists.";
        QTest::newRow("name too long") << Failing([](const QDir &d) {
            auto f = std::make_unique<QFile>(d.filePath(QString(300, QLatin1Char('n'))));
            f->open(QIODevice::WriteOnly);
            return f;
        }) << "The file name is too long.";
    }

    void deviceFailures()
    {
        QFETCH(Failing, fail);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::unique_ptr<QFileDevice> device = fail(QDir(dir.path()));
        QVERIFY(device->error() != QFileDevice::NoError);
        QCOMPARE(fileDeviceText(*device), expected);
    }

    // A write that fits the toolkit's buffer but not the disk: the commit fails and says why,
    // and the file of that name keeps its old bytes (the toolkit's commit alone would put an
    // empty file in its place and report success).
    void commitOnAFullDisk()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString disk = QDir(dir.path()).filePath(QStringLiteral("disk"));
        const auto full = test::FileCondition::fullDisk(disk, [](const QDir &d) {
            QFile old(d.filePath(QStringLiteral("old.sql")));
            if (old.open(QIODevice::WriteOnly))
                old.write("SELECT 'old'");
        });
        if (!full->holds())
            QSKIP(qPrintable(full->why()));
        const QString path = QDir(disk).filePath(QStringLiteral("old.sql"));
        {
            QSaveFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write("SELECT 'new'"), qint64(12));
            QVERIFY(!commitSaveFile(file));
            QCOMPARE(fileDeviceText(file), QStringLiteral("There is no space left on the disk."));
        }
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("SELECT 'old'"));
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden).size(), 2);  // the file and the filler
    }

    // A pipe (or a device) is never replaced by a saved file: the commit fails, says why,
    // and the pipe stays.
    void commitOverAPipe()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = QDir(dir.path()).filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        {
            QSaveFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write("SELECT 1"), qint64(8));
            QVERIFY(!commitSaveFile(file));
            QCOMPARE(fileFailureText(path, true, file),
                     QStringLiteral("The name is that of a device or a pipe, not of a file."));
        }
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 1);
    }

    // A reason we have no words for follows ours; where the path tells more, the path's
    // reason is given.
    void unknownReasons()
    {
        QCOMPARE(systemReasonText(QStringLiteral("Stale file handle?")),
                 QStringLiteral("The system reports: Stale file handle?"));
        QCOMPARE(systemReasonText(QString()), QString());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(fileFailureText(dir.path(), true, QStringLiteral("Stale file handle?")),
                 QStringLiteral("The name is that of a folder."));
        QCOMPARE(fileFailureText(dir.filePath(QStringLiteral("new.sql")), true, QStringLiteral("Stale file handle?")),
                 QStringLiteral("The system reports: Stale file handle?"));
    }

    // What the XML reader stopped at, in our words with the place; a reason our own reader
    // raised keeps its words.
    void xmlFaults_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("raised");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mismatched end tag") << QByteArray("<a>\n<b></a>") << QString()
                                            << "The XML is not well-formed at line 2, column 7.";
        QTest::newRow("cut short") << QByteArray("<a>\n<b>text") << QString()
                                   << "The XML document ends too early, at line 2, column 7.";
        QTest::newRow("two roots") << QByteArray("<a/><b/>") << QString()
                                   << "The XML is not well-formed at line 1, column 8.";
        QTest::newRow("raised by the reader") << QByteArray("<a><b/></a>") << QStringLiteral("No sheet here.")
                                              << "No sheet here. (line 1, column 7)";
    }

    void xmlFaults()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, raised);
        QFETCH(QString, expected);
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            reader.readNext();
            if (!raised.isEmpty() && reader.isEndElement() && reader.name() == QLatin1String("b"))
                reader.raiseError(raised);
        }
        QVERIFY(reader.hasError());
        QCOMPARE(xmlFailureText(reader), expected);
    }
};

QTEST_GUILESS_MAIN(TestFileFailure)
#include "tst_filefailure.moc"
