// Unit tests of finishing a program update (app/UpdateSwap), in a temporary folder:
// - running as "new_halvora" replaces "halvora" by a copy with the same bytes and the same
//   permission bits (the executable bit in particular), also when "halvora" is missing;
// - running as "halvora" removes "new_halvora";
// - any other name, including other letter case, touches neither file;
// - a failed copy (no "new_halvora", a folder in the way) leaves the old program whole and
//   no temporary file behind.

#include "app/UpdateSwap.h"
#include "support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace halvora;
using test::readText;
using test::unixMode;

namespace {

const QByteArray kOldProgram = "#!/bin/sh\necho old\n";

QByteArray newProgramBytes()
{
    QByteArray b;
    // Larger than one copy buffer, with every byte value.
    for (int i = 0; i < 200000; ++i)
        b.append(char((i * 7 + i / 256) & 0xFF));
    return b;
}

void writeFile(const QString &path, const QByteArray &bytes, int mode)
{
    test::writeText(path, bytes);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

} // namespace

class TestUpdateSwap : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program, m_newProgram;

    QStringList folderEntries() const
    {
        return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_program = m_dir->filePath(QString::fromLatin1(kProgramFileName));
        m_newProgram = m_dir->filePath(QString::fromLatin1(kNewProgramFileName));
    }

    void runningAsNewReplacesProgram_data()
    {
        QTest::addColumn<int>("newMode");
        QTest::addColumn<bool>("oldExists");
        QTest::newRow("0755 over old") << 0755 << true;
        QTest::newRow("0700 over old") << 0700 << true;
        QTest::newRow("0750, no old program") << 0750 << false;
    }

    void runningAsNewReplacesProgram()
    {
        QFETCH(int, newMode);
        QFETCH(bool, oldExists);
        const QByteArray bytes = newProgramBytes();
        if (oldExists)
            writeFile(m_program, kOldProgram, 0644);
        writeFile(m_newProgram, bytes, newMode);

        QCOMPARE(finishUpdateSwap(m_dir->path(), QString::fromLatin1(kNewProgramFileName)),
                 UpdateSwapResult::ReplacedProgram);
        QVERIFY(readText(m_program) == bytes);
        QCOMPARE(unixMode(m_program), newMode);
        QVERIFY(readText(m_newProgram) == bytes);  // the running file stays
        QCOMPARE(folderEntries(), (QStringList{"halvora", "new_halvora"}));
    }

    void runningAsProgramRemovesNew()
    {
        writeFile(m_program, kOldProgram, 0755);
        writeFile(m_newProgram, newProgramBytes(), 0755);
        QCOMPARE(finishUpdateSwap(m_dir->path(), QString::fromLatin1(kProgramFileName)),
                 UpdateSwapResult::RemovedNewFile);
        QCOMPARE(folderEntries(), QStringList{"halvora"});
        QCOMPARE(readText(m_program), kOldProgram);

        // Nothing left to remove.
        QCOMPARE(finishUpdateSwap(m_dir->path(), QString::fromLatin1(kProgramFileName)),
                 UpdateSwapResult::Nothing);
    }

    void otherNamesTouchNothing_data()
    {
        QTest::addColumn<QString>("runningName");
        QTest::newRow("other program") << "mysql-client";
        QTest::newRow("Halvora") << "Halvora";
        QTest::newRow("HALVORA") << "HALVORA";
        QTest::newRow("New_Halvora") << "New_Halvora";
        QTest::newRow("with suffix") << "halvora.bin";
        QTest::newRow("empty") << "";
    }

    void otherNamesTouchNothing()
    {
        QFETCH(QString, runningName);
        const QByteArray bytes = newProgramBytes();
        writeFile(m_program, kOldProgram, 0755);
        writeFile(m_newProgram, bytes, 0755);
        QCOMPARE(finishUpdateSwap(m_dir->path(), runningName), UpdateSwapResult::Nothing);
        QCOMPARE(readText(m_program), kOldProgram);
        QVERIFY(readText(m_newProgram) == bytes);
        QCOMPARE(folderEntries(), (QStringList{"halvora", "new_halvora"}));
    }

    void failedCopyKeepsOldProgram_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("source missing") << "none";
        QTest::newRow("source is a folder") << "folder";
    }

    void failedCopyKeepsOldProgram()
    {
        QFETCH(QString, obstacle);
        writeFile(m_program, kOldProgram, 0755);
        if (obstacle == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(m_newProgram));

        QCOMPARE(finishUpdateSwap(m_dir->path(), QString::fromLatin1(kNewProgramFileName)),
                 UpdateSwapResult::Failed);
        QCOMPARE(readText(m_program), kOldProgram);
        QCOMPARE(unixMode(m_program), 0755);
        QStringList expected{"halvora"};
        if (obstacle == QLatin1String("folder"))
            expected << "new_halvora";
        QCOMPARE(folderEntries(), expected);
    }

    void copyOntoFolderFails()
    {
        // The destination cannot be replaced: the source stays, no temporary file remains.
        const QString source = m_dir->filePath(QStringLiteral("source"));
        writeFile(source, kOldProgram, 0755);
        const QString destination = m_dir->filePath(QStringLiteral("dest"));
        QVERIFY(QDir().mkdir(destination));
        QVERIFY(QFile(destination + QStringLiteral("/inside")).open(QIODevice::WriteOnly));

        QVERIFY(!copyFileAtomically(source, destination));
        QVERIFY(QFileInfo(destination).isDir());
        QCOMPARE(folderEntries(), (QStringList{"dest", "source"}));
    }
};

QTEST_GUILESS_MAIN(TestUpdateSwap)
#include "tst_updateswap.moc"
