// Unit tests of the code-template files (sql/CodeTemplates):
// - reading: item lines with and without a tab (the latter still count for the numbering),
//   an insert file shorter than the item file, CR LF and LF files, a trailing line break,
//   "#13" as a line break, an old CP949 copy;
// - which pair is read: the user's copies as soon as insertlist2.txt exists;
// - writing: every kind of line break becomes "#13" (a two-line template stays on one line),
//   a tab or line break in a shortcut or description becomes a blank, the round trip keeps every template;
//   a write that fails leaves the old pair whole.

#include "sql/CodeTemplates.h"
#include "support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace halvora;
using namespace halvora::CodeTemplateFiles;

Q_DECLARE_METATYPE(halvora::CodeTemplate)

class TestCodeTemplates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QByteArray>("inserts");
        QTest::addColumn<QStringList>("itemList");
        QTest::addColumn<QStringList>("insertList");
        QTest::addColumn<QList<CodeTemplate>>("rows");

        const auto T = [](const char *s, const char *d, const char *t) {
            return CodeTemplate{QString::fromUtf8(s), QString::fromUtf8(d), QString::fromUtf8(t)};
        };
        QTest::newRow("one template, two-line text")
            << QByteArray("Select all rows\tsel\n") << QByteArray("SELECT *#13FROM t\n")
            << QStringList{"Select all rows\tsel"} << QStringList{"SELECT *\nFROM t"}
            << QList<CodeTemplate>{T("sel", "Select all rows", "SELECT *\nFROM t")};
        QTest::newRow("item without tab counts for the numbering")
            << QByteArray("heading\nb\tsb\n") << QByteArray("first\nsecond\n")
            << QStringList{"heading", "b\tsb"} << QStringList{"first", "second"}
            << QList<CodeTemplate>{T("sb", "b", "second")};
        QTest::newRow("missing insert line gives an empty text")
            << QByteArray("a\tsa\nb\tsb") << QByteArray("only a")
            << QStringList{"a\tsa", "b\tsb"} << QStringList{"only a"}
            << QList<CodeTemplate>{T("sa", "a", "only a"), T("sb", "b", "")};
        QTest::newRow("crlf files") << QByteArray("a\tsa\r\nb\tsb\r\n") << QByteArray("x#13y\r\n\r\n")
            << QStringList{"a\tsa", "b\tsb"} << QStringList{"x\ny", ""}
            << QList<CodeTemplate>{T("sa", "a", "x\ny"), T("sb", "b", "")};
        QTest::newRow("second tab stays in the shortcut") << QByteArray("d\ts\tmore") << QByteArray("t")
            << QStringList{"d\ts\tmore"} << QStringList{"t"}
            << QList<CodeTemplate>{T("s\tmore", "d", "t")};
        QTest::newRow("old CP949 copy") << QByteArray("\xC7\xD1\xB1\xDB\tk\r\n") << QByteArray("SELECT '\xC7\xD1'\r\n")
            << QStringList{QStringLiteral("한글\tk")} << QStringList{QStringLiteral("SELECT '한'")}
            << QList<CodeTemplate>{CodeTemplate{"k", QStringLiteral("한글"), QStringLiteral("SELECT '한'")}};
        QTest::newRow("empty files") << QByteArray() << QByteArray() << QStringList() << QStringList()
                                     << QList<CodeTemplate>();
    }

    void parse()
    {
        QFETCH(QByteArray, items);
        QFETCH(QByteArray, inserts);
        QFETCH(QStringList, itemList);
        QFETCH(QStringList, insertList);
        QFETCH(QList<CodeTemplate>, rows);
        const TemplateLists lists = CodeTemplateFiles::parse(items, inserts);
        QCOMPARE(lists.items, itemList);
        QCOMPARE(lists.inserts, insertList);
        QCOMPARE(lists.templates(), rows);
    }

    void pairChoice()
    {
        QTemporaryDir user, data;
        test::writeText(data.filePath("itemlist.txt"), "shipped\tsh\n");
        test::writeText(data.filePath("insertlist.txt"), "SHIPPED\n");
        QCOMPARE(read(choose(user.path(), data.path())).templates().size(), 1);
        // An item copy alone does not switch.
        test::writeText(user.filePath("itemlist2.txt"), "mine\tm\n");
        QCOMPARE(read(choose(user.path(), data.path())).templates().first().shortcut, QStringLiteral("sh"));
        // The insert copy alone switches, and then the list is empty.
        QFile::remove(user.filePath("itemlist2.txt"));
        test::writeText(user.filePath("insertlist2.txt"), "MINE\n");
        const TemplateLists lists = read(choose(user.path(), data.path()));
        QVERIFY(lists.items.isEmpty());
        QCOMPARE(lists.inserts, QStringList{"MINE"});
    }

    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("lf") << "a\nb" << "a#13b";
        QTest::newRow("crlf") << "a\r\nb" << "a#13b";
        QTest::newRow("lone cr") << "a\rb" << "a#13b";
        QTest::newRow("mixed, empty line kept") << "a\r\n\nb\r" << "a#13#13b";
        QTest::newRow("trailing break dropped") << "SELECT 1\n" << "SELECT 1";
        QTest::newRow("plain") << "x" << "x";
    }

    void encode()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(encodeText(text), line);
    }

    // Every text the user can type reads back as typed (a last line break aside), whatever
    // "#" codes it holds; the line stays one line.
    void textRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("typed #13") << "SELECT 1 -- ticket #13\nFROM dual" << "SELECT 1 -- ticket #3513#13FROM dual";
        QTest::newRow("typed #35") << "a #35 b" << "a #3535 b";
        QTest::newRow("typed #3513") << "#3513" << "#353513";
        QTest::newRow("hash then line break") << "#\n13" << "##1313";
        QTest::newRow("other hashes stay") << "# c\n#1 #3 #36 ##" << "# c#13#1 #3 #36 ##";
        QTest::newRow("hash at the end") << "x#" << "x#";
        QTest::newRow("hangul and a bar") << QStringLiteral("SELECT '|' AS p, '한글' -- #13") << QStringLiteral("SELECT '|' AS p, '한글' -- #3513");
    }

    void textRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(encodeText(text), line);
        QCOMPARE(decodeText(line), text);
        const TemplateLists lists = CodeTemplateFiles::parse("d\ts\n", (line + QStringLiteral("\n")).toUtf8());
        QCOMPARE(lists.inserts, QStringList{text});
    }

    void shortcutNamesItsEntry_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("descriptionMatched");
        QTest::addColumn<int>("expected");
        QTest::newRow("exact shortcut") << "crt" << false << 1;
        QTest::newRow("exact, other case, over a description") << "CNT" << true << 2;
        QTest::newRow("start of a shortcut") << "cn" << false << 2;
        QTest::newRow("start of one, a description matched") << "cn" << true << -1;
        QTest::newRow("nothing") << "zz" << false << -1;
        QTest::newRow("empty word") << "" << false << -1;
    }
    void shortcutNamesItsEntry()
    {
        QFETCH(QString, word);
        QFETCH(bool, descriptionMatched);
        QFETCH(int, expected);
        const QStringList items{"heading without a tab", "Create table\tcrt", "Count rows\tcnt", "Count again\tcnt"};
        QCOMPARE(entryForShortcut(items, word, descriptionMatched), expected);
    }

    // The entries the completion list keeps for a typed word, and the one it selects.
    void completionMatchesNarrow_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QList<int>>("entries");
        QTest::addColumn<int>("current");
        QTest::newRow("nothing typed: all") << "" << QList<int>{0, 1, 2, 3, 4} << 0;
        QTest::newRow("a description, letter case aside") << "COUNT" << QList<int>{2, 3} << 0;
        QTest::newRow("a shortcut's start") << "cr" << QList<int>{1} << 0;
        QTest::newRow("an exact shortcut wins over a description") << "c" << QList<int>{1, 2, 3, 4} << 3;
        QTest::newRow("two shortcuts start with it: the first") << "cn" << QList<int>{2, 3} << 0;
        QTest::newRow("a line without a tab") << "head" << QList<int>{0} << 0;
        QTest::newRow("nothing matches") << "zz" << QList<int>{} << -1;
    }

    void completionMatchesNarrow()
    {
        QFETCH(QString, word);
        QFETCH(QList<int>, entries);
        QFETCH(int, current);
        const QStringList items{"heading without a tab", "Create table\tcrt", "Count rows\tcnt", "Count again\tcnt",
                                "Other\tc"};
        const CompletionMatch m = completionMatches(items, word);
        QCOMPARE(m.entries, entries);
        QCOMPARE(m.current, current);
    }

    void writeAndReadBack()
    {
        QTemporaryDir home;
        const QString insite = home.filePath("insite");
        const QList<CodeTemplate> rows{
            {"two", "Two lines", "SELECT 1\nFROM dual"},
            {"t\tab", "with\ttab", "x"},
            {"kr", QStringLiteral("한글 설명"), QStringLiteral("SELECT '한'\r\n;")},
            {"empty", "Empty", ""},
            {"n\nl", "pasted\r\nlines", "y"},
        };
        QString error;
        QVERIFY2(write(insite, rows, &error), qPrintable(error));
        QCOMPARE(test::readText(insite + "/insertlist2.txt"),
                 QByteArray("SELECT 1#13FROM dual\nx\n") + QStringLiteral("SELECT '한'#13;").toUtf8() + "\n\ny\n");
        const QList<CodeTemplate> back = read(choose(insite, home.filePath("none"))).templates();
        QCOMPARE(back.size(), 5);
        QCOMPARE(back[0], rows[0]);
        QCOMPARE(back[1], (CodeTemplate{"t ab", "with tab", "x"}));
        QCOMPARE(back[2].text, QStringLiteral("SELECT '한'\n;"));
        QCOMPARE(back[2].description, rows[2].description);
        QCOMPARE(back[3], rows[3]);
        // A line break in a shortcut or description does not shift the pairs.
        QCOMPARE(back[4], (CodeTemplate{"n l", "pasted  lines", "y"}));
    }

    void failedWriteKeepsThePair()
    {
        QTemporaryDir home;
        const QString insite = home.filePath("insite");
        QVERIFY(write(insite, {{"old", "Old", "OLD"}}, nullptr));
        // The user's folder is a plain file: nothing can be written, and it stays as it was.
        const QString blocked = home.filePath("blocked");
        test::writeText(blocked, "a file\n");
        QString error;
        QVERIFY(!write(blocked, {{"new", "New", "NEW"}}, &error));
        QVERIFY(error.contains("blocked"));
        QCOMPARE(test::readText(blocked), QByteArray("a file\n"));
        QCOMPARE(test::readText(insite + "/itemlist2.txt"), QByteArray("Old\told\n"));
        // An insert copy that cannot be replaced in place (a folder of that name) no longer
        // splits the pair: the new pair replaces the old one whole.
        QFile::remove(insite + "/insertlist2.txt");
        QVERIFY(QDir(insite).mkdir("insertlist2.txt"));
        QVERIFY2(write(insite, {{"new", "New", "NEW"}}, &error), qPrintable(error));
        QCOMPARE(test::readText(insite + "/itemlist2.txt"), QByteArray("New\tnew\n"));
        QCOMPARE(test::readText(insite + "/insertlist2.txt"), QByteArray("NEW\n"));
    }

    // The pair is replaced as one: afterwards both files are new, another file of the folder
    // is kept, and no staging folder is left beside it.
    void pairReplacedAsOne()
    {
        QTemporaryDir home;
        const QString insite = home.filePath("insite");
        QVERIFY(write(insite, {{"old", "Old", "OLD"}}, nullptr));
        test::writeText(insite + "/notes.txt", "mine\n");
        QString error;
        QVERIFY2(write(insite, {{"new", "New", "NEW"}}, &error), qPrintable(error));
        QCOMPARE(test::readText(insite + "/itemlist2.txt"), QByteArray("New\tnew\n"));
        QCOMPARE(test::readText(insite + "/insertlist2.txt"), QByteArray("NEW\n"));
        QCOMPARE(test::readText(insite + "/notes.txt"), QByteArray("mine\n"));
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"insite"});
    }
};

QTEST_GUILESS_MAIN(TestCodeTemplates)
#include "tst_codetemplates.moc"
