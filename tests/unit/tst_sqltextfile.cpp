// Unit tests of reading and writing SQL text files (sql/SqlTextFile):
// - decoding: UTF-8 (with and without a byte-order mark), CP949 with the Hangul syllables
//   that EUC-KR lacks, UTF-16 with its mark, bytes that are neither (no character lost to a
//   replacement), CR LF and lone CR line ends;
// - reading fails for a missing file and a folder;
// - writing: UTF-8 without a mark, "\n" line ends; a failed write (target is a folder, parent
//   is a regular file, the file-size limit hit in the middle) reports false and leaves the
//   old file whole.

#include "sql/SqlTextFile.h"
#include "support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>


using namespace halvora;
using SqlTextFile::Encoding;

Q_DECLARE_METATYPE(SqlTextFile::Encoding)

class TestSqlTextFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Encoding>("encoding");

        QTest::newRow("empty") << QByteArray() << QString() << Encoding::Utf8;
        QTest::newRow("ascii") << QByteArray("SELECT 1;\n") << QStringLiteral("SELECT 1;\n") << Encoding::Utf8;
        QTest::newRow("utf-8 korean")
            << QStringLiteral("SELECT '한글 똠방각하' FROM t;").toUtf8()
            << QStringLiteral("SELECT '한글 똠방각하' FROM t;") << Encoding::Utf8;
        QTest::newRow("utf-8 mark dropped")
            << QByteArray("\xEF\xBB\xBF") + QStringLiteral("SELECT '가';").toUtf8()
            << QStringLiteral("SELECT '가';") << Encoding::Utf8;
        // 0x8C63 is a syllable of the CP949 extension, unknown to EUC-KR.
        QTest::newRow("cp949 with extended syllable")
            << QByteArray("SELECT '\x8C\x63\xC7\xD1\xB1\xDB';\r\n-- \xB3\xA1\r\n")
            << QStringLiteral("SELECT '똠한글';\n-- 끝\n") << Encoding::Cp949;
        QTest::newRow("utf-16le with mark")
            << QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(u"SELECT '한';\r\n"), sizeof(u"SELECT '한';\r\n") - 2)
            << QStringLiteral("SELECT '한';\n") << Encoding::Utf8;
        QTest::newRow("neither: every byte kept")
            << QByteArray("SELECT '\xFF\xFE\xFF'") << QStringLiteral("SELECT 'ÿþÿ'") << Encoding::Latin1;
        QTest::newRow("crlf and lone cr")
            << QByteArray("a\r\nb\rc\n\r\n") << QStringLiteral("a\nb\nc\n\n") << Encoding::Utf8;
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(Encoding, encoding);
        const SqlTextFile::Decoded d = SqlTextFile::decode(bytes);
        QCOMPARE(d.text, text);
        QCOMPARE(d.encoding, encoding);
    }

    void readFailures()
    {
        QVERIFY(m_dir.isValid());
        SqlTextFile::Decoded d;
        QString error;
        QVERIFY(!SqlTextFile::read(m_dir.filePath("missing.sql"), &d, &error));
        QVERIFY(!error.isEmpty());
        error.clear();
        QVERIFY(!SqlTextFile::read(m_dir.path(), &d, &error));
        QVERIFY(!error.isEmpty());
    }

    void writeIsUtf8WithUnixLineEnds()
    {
        const QString path = m_dir.filePath("w.sql");
        QString error;
        QVERIFY2(SqlTextFile::write(path, QStringLiteral("SELECT '한글';\r\nSELECT 2;\n"), &error), qPrintable(error));
        QCOMPARE(test::readText(path), QStringLiteral("SELECT '한글';\nSELECT 2;\n").toUtf8());

        SqlTextFile::Decoded d;
        QVERIFY(SqlTextFile::read(path, &d, &error));
        QCOMPARE(d.text, QStringLiteral("SELECT '한글';\nSELECT 2;\n"));
    }

    void failedWriteKeepsOldFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("target is a folder") << QStringLiteral("folder.sql");
        QTest::newRow("parent is a regular file") << QStringLiteral("plain.txt/x.sql");
    }

    void failedWriteKeepsOldFile()
    {
        QFETCH(QString, target);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.sql")));
        test::writeText(m_dir.filePath("plain.txt"), "keep me");
        QString error;
        QVERIFY(!SqlTextFile::write(m_dir.filePath(target), QStringLiteral("SELECT 1"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(m_dir.filePath("folder.sql")).isDir());
        QCOMPARE(test::readText(m_dir.filePath("plain.txt")), QByteArray("keep me"));
    }

    void writeCutShortKeepsOldFile()
    {
        const QString path = m_dir.filePath("old.sql");
        test::writeText(path, "SELECT 'old';\n");
        QString error;
        bool written = false;
        {
            test::FileSizeLimit limit(4096);
            QVERIFY(limit.active());
            written = SqlTextFile::write(path, QString(20000, QLatin1Char('x')), &error);
        }

        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QCOMPARE(test::readText(path), QByteArray("SELECT 'old';\n"));
        QCOMPARE(QDir(m_dir.path()).entryList({"old.sql*"}, QDir::Files | QDir::Hidden), QStringList{"old.sql"});
    }
};

QTEST_GUILESS_MAIN(TestSqlTextFile)
#include "tst_sqltextfile.moc"
