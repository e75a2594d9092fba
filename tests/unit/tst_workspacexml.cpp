// Unit tests of the workspace file format (sql/WorkspaceXml):
// - round trips of texts holding "<", ">", "&", a literal "&lt;", Korean, CR LF (back as LF)
//   and blanks; the file's UTF-8 declaration, SEQ 0 to 2, the two layers of escaping;
// - files that are not a workspace open nothing: not well-formed, another root, a TAG that is
//   not a number (also after good elements), a DTD; an element of another kind is skipped;
// - an old file declared euc-kr (CP949 bytes) is read;
// - a text XML cannot hold is found before writing;
// - repeated numbers are renumbered.

#include "sql/WorkspaceXml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace halvora;

Q_DECLARE_METATYPE(halvora::WorkspaceWindow)

namespace {
QByteArray workspace(const QByteArray &works)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WORKSPACE>" + works + "</WORKSPACE>\n";
}
QByteArray work(const QByteArray &type, const QByteArray &tag, const QByteArray &sql = "x")
{
    return "<WORK SEQ=\"0\"><TABNAME>c</TABNAME><TYPESQL>" + type + "</TYPESQL><HINT>h</HINT><TAG>" + tag +
           "</TAG><GRIDHEIGHT>100</GRIDHEIGHT><SQL>" + sql + "</SQL></WORK>";
}
} // namespace

class TestWorkspaceXml : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A restored window may close without a question only when its file holds its text.
    void textIsInFile_data()
    {
        QTest::addColumn<QByteArray>("file");  // empty: no file
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("relative");
        QTest::addColumn<bool>("expected");
        QTest::newRow("same text") << QByteArray("SELECT 'kept';\n") << "SELECT 'kept';\n" << false << true;
        QTest::newRow("CR LF in the file") << QByteArray("SELECT 1;\r\nSELECT 2;") << "SELECT 1;\nSELECT 2;" << false << true;
        QTest::newRow("CP949 file") << QByteArray("SELECT '\xc7\xd1';") << QString::fromUtf8("SELECT '한';") << false << true;
        QTest::newRow("edited since") << QByteArray("SELECT 1;") << "SELECT 1; -- unsaved change" << false << false;
        QTest::newRow("no such file") << QByteArray() << "SELECT 1;" << false << false;
        QTest::newRow("a relative name") << QByteArray("SELECT 1;") << "SELECT 1;" << true << false;
    }
    void textIsInFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        QFETCH(bool, relative);
        QFETCH(bool, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("w.sql"));
        if (!file.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        const QString name = relative ? QStringLiteral("w.sql") : path;
        if (relative)
            QDir::setCurrent(dir.path());
        QCOMPARE(WorkspaceXml::textIsInFile(name, text), expected);
        // A device is never read.
        QVERIFY(!WorkspaceXml::textIsInFile(QStringLiteral("/dev/zero"), text));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup characters") << "SELECT * FROM t WHERE a < 1 AND b > 2 && c <> '&'";
        QTest::newRow("literal entity text") << "SELECT '&lt;' , '&amp;gt;', '&#60;'";
        QTest::newRow("korean") << QStringLiteral("SELECT '한글 똠방각하' FROM 테이블");
        QTest::newRow("crlf and lf") << "SELECT 1;\r\nSELECT 2;\nSELECT 3;\r\n";
        QTest::newRow("blanks and tabs kept") << "  \tSELECT 1  \n\n  ";
        QTest::newRow("cdata end and quotes") << "SELECT ']]>', \"q\", 'a'";
        QTest::newRow("empty") << "";
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        const QList<WorkspaceWindow> windows{
            {QStringLiteral("root@ / SQL1"), "FSQL", "SQL1", 1, 240, text},
            {QStringLiteral("스크립트 <2>"), "FScript", "/tmp/a&b.sql", 2, 0, text},
            {"third", "FSQL", "SQL7", 7, 15, QStringLiteral("x")},
        };
        const QByteArray file = WorkspaceXml::write(windows);
        QVERIFY(file.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        for (const char *seq : {"SEQ=\"0\"", "SEQ=\"1\"", "SEQ=\"2\""})
            QVERIFY2(file.contains(seq), seq);
        QVERIFY(file.contains("<GRIDHEIGHT>240</GRIDHEIGHT>"));
        const auto back = WorkspaceXml::read(file);
        QVERIFY(back);
        QCOMPARE(back->size(), 3);
        for (int i = 0; i < 3; ++i) {
            WorkspaceWindow expected = windows[i];
            expected.gridHeight = 0;  // written, never read
            // XML reads every line end as a line feed; the editors take either.
            expected.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QCOMPARE(back->at(i), expected);
        }
    }

    void escapedTwice()
    {
        // Older versions read the text with one more layer of escaping; it stays in the file.
        const QByteArray file = WorkspaceXml::write({{"c", "FSQL", "h", 1, 0, "a<b&c"}});
        QVERIFY2(file.contains("<SQL>a&amp;lt;b&amp;amp;c</SQL>"), file.constData());
    }

    void notAWorkspace_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("not xml") << QByteArray("SELECT 1;");
        QTest::newRow("not well-formed") << QByteArray("<WORKSPACE>") + work("FSQL", "1") + "<WORK>";
        QTest::newRow("root ROOT") << QByteArray("<ROOT>") + work("FSQL", "1") + "</ROOT>";
        QTest::newRow("tag not a number after a good window")
            << workspace(work("FSQL", "1") + work("FScript", "two"));
        QTest::newRow("empty tag") << workspace(work("FSQL", ""));
        QTest::newRow("negative tag") << workspace(work("FSQL", "-3"));
        QTest::newRow("tag beyond int") << workspace(work("FSQL", "99999999999"));
        QTest::newRow("tag at the top of int") << workspace(work("FScript", "2147483647"));
        QTest::newRow("dtd with an entity")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE WORKSPACE [<!ENTITY e \"boom\">]><WORKSPACE>") +
                   work("FSQL", "1", "&e;") + "</WORKSPACE>";
        QTest::newRow("undeclared entity") << workspace(work("FSQL", "1", "&nope;"));
    }

    void notAWorkspace()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!WorkspaceXml::read(bytes));
    }

    void otherKindsSkipped()
    {
        const auto windows =
            WorkspaceXml::read(workspace(work("FTable", "bad") + work("FSQL", " 3 ") + "<WORK/>" + work("", "x")));
        QVERIFY(windows);
        QCOMPARE(windows->size(), 1);
        QCOMPARE(windows->first().number, 3);
        QVERIFY(WorkspaceXml::read(workspace(""))->isEmpty());
    }

    void oldEucKrFile()
    {
        // Written by an older version: euc-kr, CR LF, the text pre-escaped.
        const QByteArray bytes =
            "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<WORKSPACE>\r\n  <WORK SEQ=\"0\">\r\n"
            "    <TABNAME>root@ / \xC7\xD1\xB1\xDB</TABNAME>\r\n    <TYPESQL>FSQL</TYPESQL>\r\n"
            "    <HINT>SQL1</HINT>\r\n    <TAG>1</TAG>\r\n    <GRIDHEIGHT>120</GRIDHEIGHT>\r\n"
            "    <SQL>SELECT '\xC7\xD1' FROM t WHERE a &amp;lt; 1</SQL>\r\n  </WORK>\r\n</WORKSPACE>\r\n";
        const auto windows = WorkspaceXml::read(bytes);
        QVERIFY(windows);
        QCOMPARE(windows->size(), 1);
        QCOMPARE(windows->first().caption, QStringLiteral("root@ / 한글"));
        QCOMPARE(windows->first().text, QStringLiteral("SELECT '한' FROM t WHERE a < 1"));
    }

    void unwritable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unwritable");
        QTest::newRow("tab, lf, cr") << "a\tb\r\nc" << false;
        QTest::newRow("korean and emoji") << QStringLiteral("한 \U0001F600") << false;
        QTest::newRow("control character") << QStringLiteral("a\x01") << true;
        QTest::newRow("nul") << QString(QChar(0)) << true;
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << true;
        QTest::newRow("U+FFFE") << QString(QChar(0xFFFE)) << true;
    }

    void unwritable()
    {
        QFETCH(QString, text);
        QFETCH(bool, unwritable);
        QCOMPARE(WorkspaceXml::holdsUnwritableCharacter({"c", "FSQL", "h", 1, 0, text}), unwritable);
        QCOMPARE(WorkspaceXml::holdsUnwritableCharacter({text, "FSQL", "h", 1, 0, "x"}), unwritable);
    }

    void renumber()
    {
        QList<WorkspaceWindow> w{
            {"a", "FSQL", "", 1, 0, ""}, {"b", "FSQL", "", 1, 0, ""},    {"c", "FSQL", "", 2, 0, ""},
            {"d", "FScript", "", 1, 0, ""}, {"e", "FScript", "", 4, 0, ""},
        };
        // Script window 4 is open already.
        QCOMPARE(WorkspaceXml::renumber(w, {}, {4}), 2);
        QCOMPARE(w[0].number, 1);
        QCOMPARE(w[1].number, 3);  // 2 belongs to a later window of the file
        QCOMPARE(w[2].number, 2);
        QCOMPARE(w[3].number, 1);
        QCOMPARE(w[4].number, 2);
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceXml)
#include "tst_workspacexml.moc"
