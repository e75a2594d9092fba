// Unit tests of the INI layer (platform/IniFile):
// - section and key names match without letter case, the file's first spelling is kept on
//   write, and of two spellings of one key the first line is the one read and written;
//   a whole section read in one pass lists its lines in file order;
// - values are raw text: commas, quotes, "=", ";", "#", "<<<", Korean text survive a round trip;
// - defaults: a missing file, a missing key, integers that are not whole numbers, the "$"
//   hexadecimal notation, booleans from any non-zero number;
// - every access reads the file anew; writes keep comments and the other sections;
// - line breaks in a section, key or value cannot start a new entry;
// - failed writes report false and leave the old file whole (the parent is a regular file;
//   the file-size limit hit in the middle of a write);
// - permissions: a new file gets the requested mode, a rewritten file keeps its mode.

#include "platform/IniFile.h"
#include "support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>


using namespace halvora;
using test::readText;
using test::unixMode;
using test::writeText;

// Each test writes an exact text to a file or lets IniFile create it, then checks both what the
// accessors return and, where layout matters, the raw bytes on disk. Qt runs init before every
// test function and before every data row, so m_path is set anew each time, while the temporary
// folder m_dir is shared by the whole run. Tests that use another name inside m_dir must therefore
// deal with leftovers themselves. Functions ending in _data fill the table for the function of the
// same name, which fetches each column by name and exact type.
class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set by init before each test. Several tests write to it without preparing a file first and
    // then expect only their own entries, so it must not point at a file filled by an earlier row.
    QString m_path;

private Q_SLOTS:
    void init()
    {
        // A failed check in init makes Qt skip the test function, so no test runs against a folder
        // that could not be created.
        QVERIFY(m_dir.isValid());
        m_path = test::freshPath(m_dir, QStringLiteral("myapp.ini"));
    }

    void namesIgnoreLetterCase()
    {
        writeText(m_path, "[System]\nEdit_FontSize=12\nGrid_fontfont=Arial\n");
        IniFile ini(m_path);
        QCOMPARE(ini.readInteger("system", "edit_fontsize", 9), 12);
        QCOMPARE(ini.readString("SYSTEM", "grid_FONTFONT"), QStringLiteral("Arial"));
        QVERIFY(ini.hasKey("sYsTeM", "EDIT_FONTSIZE"));
        // The parentheses around the list are needed: the preprocessor does not treat braces as
        // grouping, so the comma between the two strings would otherwise split the macro argument.
        // Lists of one string do without them.
        QCOMPARE(ini.keys("system"), (QStringList{"Edit_FontSize", "Grid_fontfont"}));

        // Written under other spellings: the file keeps its own.
        QVERIFY(ini.writeMany({{"SYSTEM", "EDIT_FONTSIZE", "14"}, {"system", "grid_fontfont", "Verdana"}}));
        // The accessors ignore case and could not tell which spelling is stored, so the checks
        // below search the raw bytes, where contains is case-sensitive.
        const QByteArray text = readText(m_path);
        QVERIFY2(text.contains("[System]") && !text.contains("[SYSTEM]") && !text.contains("[system]"), text);
        QVERIFY2(text.contains("Edit_FontSize=14") && !text.contains("EDIT_FONTSIZE"), text);
        QVERIFY2(text.contains("Grid_fontfont=Verdana") && !text.contains("grid_fontfont"), text);
        // One section left shows that neither "SYSTEM" nor "system" was added as a section of its
        // own.
        QCOMPARE(ini.sections(), QStringList{"System"});
    }

    void firstOfTwoSpellingsWins()
    {
        // A hand-edited file holding one key twice: the first line is the entry, as the
        // profile functions of the settings' home platform treat it.
        writeText(m_path, "[system]\nedit_fontsize=11\nother=x\nedit_fontSize=20\n");
        IniFile ini(m_path);
        QCOMPARE(ini.readInteger("system", "EDIT_FONTSIZE", 9), 11);
        QCOMPARE(ini.keys("system"), (QStringList{"edit_fontsize", "other"}));

        // A third spelling, equal to neither line in the file, so the entry can only be found by
        // ignoring case. The number 13 must land on the line that held 11, since that is the one
        // read back.
        QVERIFY(ini.writeInteger("system", "Edit_FontSize", 13));
        QCOMPARE(ini.readInteger("system", "edit_fontsize", 9), 13);
        const QByteArray text = readText(m_path);
        QVERIFY2(text.contains("edit_fontsize=13") && !text.contains("Edit_FontSize"), text);
        QCOMPARE(ini.readString("system", "other"), QStringLiteral("x"));

        // Deleting removes every line of the key.
        writeText(m_path, "[system]\nA=1\na=2\nb=3\n");
        // Both "A=1" and "a=2" have to go. If only the first went, "a=2" would become the first
        // line of the key and hasKey would still find it.
        QVERIFY(ini.deleteKey("system", "a"));
        QVERIFY(!ini.hasKey("system", "A"));
        QCOMPARE(ini.keys("system"), QStringList{"b"});
    }

    void wholeSectionInOneRead()
    {
        // In file order, each line of a doubled key listed, its first value the one read;
        // other sections and the section's other spelling do not disturb it.
        writeText(m_path, "[Login]\nitem_2=b,,h,1,d\nITEM_1=a,,h,1,d\n[other]\nx=1\n"
                          "[login]\nitem_1=late\nrecent_login=a,,h,1,d\n");
        const IniFile ini(m_path);
        QStringList got;
        for (const IniFile::Entry &e : ini.readSection("LOGIN"))
            got << e.key + QLatin1Char('=') + e.value;
        // Four entries are expected from two blocks: two lines under [Login], then two under
        // [login]. "x=1" stands between them in the file but belongs to [other], so it must not
        // appear. The doubled key shows up as "ITEM_1" and "item_1", each with its own value.
        QCOMPARE(got, (QStringList{"item_2=b,,h,1,d", "ITEM_1=a,,h,1,d", "item_1=late", "recent_login=a,,h,1,d"}));
        QCOMPARE(ini.readString("login", "item_1"), QStringLiteral("a,,h,1,d"));
        QVERIFY(ini.readSection("missing").isEmpty());
        // A file that does not exist gives the same empty list as a section that does not exist,
        // so a caller cannot tell the two apart from this result.
        QVERIFY(IniFile(m_path + QStringLiteral(".none")).readSection("login").isEmpty());

        // Several keys go in one rewrite, every line of each, in any spelling.
        IniFile writer(m_path);
        // The key "not_there" is in neither block, and the call must still report success. Of the
        // four lines, "ITEM_1", "item_1" and "recent_login" go, which means the deletion reaches
        // the second block as well as the first.
        QVERIFY(writer.deleteKeys("login", {"Item_1", "recent_login", "not_there"}));
        QCOMPARE(writer.keys("login"), QStringList{"item_2"});
        QCOMPARE(writer.readInteger("other", "x", 0), 1);
    }

    // Values that a parser might take for syntax: a comment sign at the start, a section header, a
    // second "=", surrounding quotes or a multi-line marker. Each has to be treated as plain text
    // when written and when read.
    void rawValueRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("Courier New");
        QTest::newRow("commas") << QStringLiteral("a, b,,c,");
        QTest::newRow("quoted whole") << QStringLiteral("\"quoted\"");
        QTest::newRow("inner quotes") << QStringLiteral("say \"hi\" and 'bye'");
        QTest::newRow("equals") << QStringLiteral("a=b==c=");
        QTest::newRow("Korean") << QStringLiteral("굴림체");
        QTest::newRow("semicolon first") << QStringLiteral(";not a comment");
        QTest::newRow("hash first") << QStringLiteral("#10 not a comment");
        QTest::newRow("multi-line tag") << QStringLiteral("<<<END");
        QTest::newRow("brackets") << QStringLiteral("[other]");
        QTest::newRow("backslashes") << QStringLiteral("C:\\dir\\file.sql");
        QTest::newRow("percent") << QStringLiteral("100% of %1");
        QTest::newRow("mixed") << QStringLiteral("x, \"y\" = 한글; #z");
        // A null QString compares equal to an empty one, so reading back "" passes this row.
        QTest::newRow("empty") << QString();
    }

    void rawValueRoundTrip()
    {
        QFETCH(QString, value);
        IniFile ini(m_path);
        QVERIFY(ini.writeString("Param", "p1", value));
        // The second key is a guard placed after the value under test. If that value were read as
        // the start of something longer, "p2" would be swallowed or changed, and the checks on it
        // and on the key list would fail.
        QVERIFY(ini.writeString("Param", "p2", QStringLiteral("after")));
        const IniFile other(m_path);
        // The default is a visible word so that the empty row means something: a stored empty
        // value must come back as empty and not be replaced by "default".
        QCOMPARE(other.readString("Param", "p1", QStringLiteral("default")), value);
        QCOMPARE(other.readString("Param", "p2"), QStringLiteral("after"));
        QCOMPARE(other.keys("Param"), (QStringList{"p1", "p2"}));
        // The "[other]" row would show a second section here if its value were taken for a header.
        QCOMPARE(other.sections(), QStringList{"Param"});
    }

    void missingFileGivesDefaults()
    {
        // The folder "none" does not exist either, so the reads have to cope with a missing parent
        // as well as a missing file.
        const IniFile ini(m_dir.filePath(QStringLiteral("none/missing.ini")));
        QCOMPARE(ini.readString("system", "version", QStringLiteral("def")), QStringLiteral("def"));
        QVERIFY(ini.readString("system", "version").isEmpty());
        QCOMPARE(ini.readInteger("system", "start_tab", 7), 7);
        // Asked with both defaults, so an implementation that returned one fixed value would fail
        // one of the two lines.
        QCOMPARE(ini.readBool("system", "autocommit", true), true);
        QCOMPARE(ini.readBool("system", "autocommit", false), false);
        QVERIFY(!ini.hasKey("system", "start_tab"));
        QVERIFY(ini.sections().isEmpty());
        QVERIFY(ini.keys("system").isEmpty());
        QVERIFY(!QFileInfo::exists(ini.path()));  // reading creates nothing

        // A missing key or section in an existing file: the default as well.
        writeText(m_path, "[system]\nstart_tab=3\n");
        const IniFile present(m_path);
        QCOMPARE(present.readInteger("system", "missing", -4), -4);
        // The key does exist in [system], so the default here proves that the lookup does not
        // stray into another section.
        QCOMPARE(present.readString("nosection", "start_tab", QStringLiteral("d")), QStringLiteral("d"));
    }

    // The default 77 is the result of no valid row, so getting it means the text was rejected.
    // Rejection is complete: "12abc" gives 77 and not 12, and "1.5" gives 77 and not 1.
    void readInteger_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("expected");  // the default is 77
        QTest::newRow("number") << QByteArray("42") << 42;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("negative") << QByteArray("-3") << -3;
        QTest::newRow("blanks around") << QByteArray("  8  ") << 8;
        QTest::newRow("letters") << QByteArray("abc") << 77;
        QTest::newRow("empty") << QByteArray("") << 77;
        QTest::newRow("trailing letters") << QByteArray("12abc") << 77;
        QTest::newRow("inner blank") << QByteArray("1 2") << 77;
        QTest::newRow("decimal point") << QByteArray("1.5") << 77;
        // Larger than 2147483647, the highest 32-bit signed value; it must fall back to the
        // default and not wrap around.
        QTest::newRow("too large") << QByteArray("99999999999") << 77;
        // 1 * 16 + 15 = 31. In the colour row below, FF0000 is 255 * 65536 = 16711680.
        QTest::newRow("hex") << QByteArray("$1F") << 31;
        QTest::newRow("hex lower case") << QByteArray("$ff00") << 0xFF00;
        QTest::newRow("hex colour") << QByteArray("$FF0000") << 16711680;
        // Eight hexadecimal digits fill all 32 bits, and the pattern is taken as a signed int, so
        // all ones become -1. Nine digits, as in "$100000000", no longer fit and give the default.
        QTest::newRow("hex all bits") << QByteArray("$FFFFFFFF") << -1;
        QTest::newRow("hex alone") << QByteArray("$") << 77;
        QTest::newRow("hex bad digit") << QByteArray("$1G") << 77;
        QTest::newRow("hex with sign") << QByteArray("$-1") << 77;
        QTest::newRow("hex too long") << QByteArray("$100000000") << 77;
    }

    void readInteger()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, expected);
        // The stored bytes are put into the file directly and not through writeString, so the
        // reader is tested on text as a person could have typed it. The blanks in "  8  " reach
        // the parser unchanged.
        writeText(m_path, "[system]\nvalue=" + stored + "\n");
        QCOMPARE(IniFile(m_path).readInteger("system", "value", 77), expected);
    }

    // The text "x" is tried with both defaults to show that the result follows the default. An
    // empty value also counts as no number, and the word "true" with a default of false stays
    // false.
    void readBool_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("def");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QByteArray("1") << false << true;
        QTest::newRow("0") << QByteArray("0") << true << false;
        QTest::newRow("5") << QByteArray("5") << false << true;
        QTest::newRow("-1") << QByteArray("-1") << false << true;
        QTest::newRow("x, default true") << QByteArray("x") << true << true;
        QTest::newRow("x, default false") << QByteArray("x") << false << false;
        QTest::newRow("empty, default true") << QByteArray("") << true << true;
        QTest::newRow("true as a word") << QByteArray("true") << false << false;
    }

    void readBool()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, def);
        QFETCH(bool, expected);
        writeText(m_path, "[system]\nflag=" + stored + "\n");
        QCOMPARE(IniFile(m_path).readBool("system", "flag", def), expected);
    }

    void writesNumbersAndBooleansAsText()
    {
        IniFile ini(m_path);
        QVERIFY(ini.writeBool("system", "on", true));
        QVERIFY(ini.writeBool("system", "off", false));
        QVERIFY(ini.writeInteger("system", "n", -12));
        // Compares the whole text, so it also fixes the layout: keys in the order of writing, no
        // blanks around "=", booleans as 1 and 0. The trim leaves the line break at the end of the
        // file out of the comparison.
        QCOMPARE(readText(m_path).trimmed(), QByteArray("[system]\non=1\noff=0\nn=-12"));
    }

    void everyAccessRereadsTheFile()
    {
        writeText(m_path, "[system]\nstart_tab=1\n");
        IniFile ini(m_path);
        QCOMPARE(ini.readInteger("system", "start_tab", 0), 1);

        // The file is replaced behind the back of the same IniFile object, which must return 4 and
        // find the new section without being told to reload.
        writeText(m_path, "[system]\nstart_tab=4\n[language]\nlanguage=Korean\n");
        QCOMPARE(ini.readInteger("system", "start_tab", 0), 4);
        QCOMPARE(ini.readString("language", "language"), QStringLiteral("Korean"));

        // A write starts from the file as it is now, not from what was read before.
        writeText(m_path, "[system]\nstart_tab=5\nsqlresult=0\n");
        QVERIFY(ini.writeInteger("system", "start_tab", 6));
        QCOMPARE(ini.readBool("system", "sqlresult", true), false);
        // The [language] section was in the file at the earlier read but not at the time of the
        // write. If the write had started from remembered content, the section would be back now.
        QVERIFY(!ini.hasKey("language", "language"));

        // Even after a successful write through this object, removing the file brings back the
        // default, so the value 6 is not kept in memory.
        QVERIFY(QFile::remove(m_path));
        QCOMPARE(ini.readInteger("system", "start_tab", 0), 0);
    }

    void writeKeepsCommentsAndSections()
    {
        // Comments are placed where a rewrite could easily lose them: before the first section,
        // between two keys, in the "#" style, and after the last key of the last section.
        const QByteArray before =
            "; settings of the program\n"
            "[postion]\n"
            "status=2\n"
            "; bounds of the normal window\n"
            "left=10\n"
            "\n"
            "[system]\n"
            "edit_fontfont=Courier New, bold\n"
            "# a comment of another style\n"
            "charset=3\n"
            "\n"
            "[Param]\n"
            "id=\"x\", 'y'\n"
            "; the end\n";
        writeText(m_path, before);
        IniFile ini(m_path);
        // One write changes an existing key and the next adds a new one, so both paths of a
        // rewrite run over the same comments.
        QVERIFY(ini.writeString("system", "charset", QStringLiteral("4")));
        QVERIFY(ini.writeString("system", "newkey", QStringLiteral("n")));

        const QByteArray after = readText(m_path);
        for (const char *line : {"; settings of the program", "; bounds of the normal window",
                                 "# a comment of another style", "edit_fontfont=Courier New, bold",
                                 "id=\"x\", 'y'", "; the end", "status=2", "left=10", "charset=4", "newkey=n"})
            QVERIFY2(after.contains(line), line);
        // Being present is not enough: a comment has to stay in front of the line it stood before.
        QVERIFY2(after.indexOf("; settings") < after.indexOf("[postion]"), after);
        QVERIFY2(after.indexOf("; bounds") < after.indexOf("left=10"), after);
        QCOMPARE(ini.sections(), (QStringList{"postion", "system", "Param"}));
        // The new key comes last in its section, and the existing keys keep their order.
        QCOMPARE(ini.keys("system"), (QStringList{"edit_fontfont", "charset", "newkey"}));

        QVERIFY(ini.deleteKey("postion", "left"));
        QVERIFY(ini.eraseSection("Param"));
        QCOMPARE(ini.sections(), (QStringList{"postion", "system"}));
        QCOMPARE(ini.keys("postion"), QStringList{"status"});
        QCOMPARE(ini.readString("system", "edit_fontfont"), QStringLiteral("Courier New, bold"));
        const QByteArray last = readText(m_path);
        QCOMPARE(last.count("; settings of the program"), 1);
        // This comment stood below the last key of [Param], the section just erased. It must
        // outlive that section, and exactly once, so repeated rewrites may neither drop nor double
        // it.
        QCOMPARE(last.count("; the end"), 1);
    }

    void writeKeepsCommentsOfCommentOnlyFile()
    {
        // With no section or key in the file, there is no entry the comments could belong to.
        writeText(m_path, "; opening block\n; second line\n\n; later note\n");
        IniFile ini(m_path);
        QVERIFY(ini.writeString("a", "k", QStringLiteral("1")));
        // The second write rewrites a file that the first one already produced. A comment added
        // again on each rewrite would give a count of 2 below.
        QVERIFY(ini.writeString("a", "k", QStringLiteral("2")));
        const QByteArray text = readText(m_path);
        for (const char *line : {"; opening block", "; second line", "; later note", "k=2"})
            QCOMPARE(text.count(line), 1);
        QVERIFY2(text.indexOf("; opening block") < text.indexOf("[a]"), text);
    }

    // Each row tries to smuggle a second line in through a different argument. In the last one the
    // section name closes its own bracket and opens "[system" on a new line, so careless writing
    // would create the key "autocommit" there.
    void lineBreaksCannotStartAnEntry_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("value LF") << "Param" << "p" << "a\ninjected=1";
        QTest::newRow("value CRLF with section") << "Param" << "p" << "a\r\n[system]\r\nautocommit=1";
        QTest::newRow("value CR") << "Param" << "p" << "a\rinjected=1";
        QTest::newRow("key") << "Param" << "p\ninjected" << "1";
        QTest::newRow("section") << "Param]\n[system" << "autocommit" << "1";
    }

    void lineBreaksCannotStartAnEntry()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        IniFile ini(m_path);
        // The write must succeed: a line break in the input is no reason to refuse it, only to
        // keep it from ending the line.
        QVERIFY(ini.writeString(section, key, value));

        QCOMPARE(ini.sections().size(), 1);
        // The section is looked up by whatever name was stored, because the name in the last row
        // cannot stay as it was passed in.
        QCOMPARE(ini.keys(ini.sections().first()).size(), 1);
        QVERIFY(!ini.hasKey("system", "autocommit"));
        QVERIFY(!ini.hasKey("Param", "injected"));
        QCOMPARE(readText(m_path).count('\n'), 2);  // "[section]" and "key=value"
    }

    void writeIntoFileUnderRegularFileFails()
    {
        // A path below a regular file cannot be opened or created by anyone, so this failure does
        // not depend on permissions and happens for root too.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        writeText(blocker, "not a folder\n");
        IniFile ini(blocker + QStringLiteral("/myapp.ini"));
        QVERIFY(!ini.writeString("system", "version", QStringLiteral("1")));
        QVERIFY(!ini.lastError().isEmpty());
        QVERIFY(!ini.writeMany({{"system", "a", "1"}, {"system", "b", "2"}}));
        // The file in the way must not be replaced by a folder or otherwise touched in the attempt
        // to create the path.
        QCOMPARE(readText(blocker), QByteArray("not a folder\n"));

        // The next successful write clears the error text.
        IniFile good(m_path);
        QVERIFY(good.writeString("system", "version", QStringLiteral("1")));
        QVERIFY(good.lastError().isEmpty());
    }

    void writeFailingMidwayKeepsOldFile()
    {
        // The file-size limit makes the write fail after part of the new text went out, the
        // way a full disk does; root is subject to it too.
        const QByteArray before = "; keep me\n[system]\nversion=old\n";
        writeText(m_path, before);
        IniFile ini(m_path);

        // Declared outside the block so that the result can be checked after the limit object is
        // gone. Only the write itself should run under the limit.
        bool written = false;
        {
            test::FileSizeLimit limit(4096);
            QVERIFY(limit.active());
            // 20000 characters of one byte each are well past the limit of 4096, while the old
            // file is far below it, so the write has to break off partway.
            written = ini.writeString("system", "version", QString(20000, QLatin1Char('x')));
        }

        QVERIFY(!written);
        QVERIFY(!ini.lastError().isEmpty());
        // The old text must be there byte for byte, which rules out an implementation that
        // truncates the file first and then writes into it.
        QCOMPARE(readText(m_path), before);
        // No temporary file is left beside it.
        QCOMPARE(QDir(m_dir.path()).entryList({"*myapp.ini*"}, QDir::Files | QDir::Hidden),
                 QStringList{"myapp.ini"});
    }

    // The modes are octal literals; without the leading 0 they would be other numbers.
    void newFileGetsRequestedMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0600") << 0600;
        QTest::newRow("0640") << 0640;
        QTest::newRow("0644") << 0644;
    }

    void newFileGetsRequestedMode()
    {
        QFETCH(int, mode);
        // Nothing in this test creates the folder "sub", so the first write has to make it along
        // with the file.
        const QString path = m_dir.filePath(QStringLiteral("sub/Openfile.ini"));
        // All rows use this same path. A file left by the row before would be rewritten with its
        // old mode, and the 0640 row would then find 0600.
        QFile::remove(path);
        IniFile ini(path, mode);
        QVERIFY(ini.writeString("file", "1", QStringLiteral("a.sql")));
        QCOMPARE(unixMode(path), mode);
        QCOMPARE(ini.readString("file", "1"), QStringLiteral("a.sql"));
    }

    void rewriteKeepsTheFileMode()
    {
        writeText(m_path, "[system]\nversion=1\n");
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ReadUser | QFileDevice::WriteUser));
        // Confirms the starting point, since the later checks would mean little if the file had
        // not been set to 0600 first.
        QCOMPARE(unixMode(m_path), 0600);
        IniFile plain(m_path);
        QVERIFY(plain.writeString("system", "version", QStringLiteral("2")));
        // A rewrite that puts a new file in place of the old one has to carry the mode over, or
        // private settings could become readable to others.
        QCOMPARE(unixMode(m_path), 0600);
        IniFile asked(m_path, 0644);  // the mode is for files this class creates only
        QVERIFY(asked.writeString("system", "version", QStringLiteral("3")));
        QCOMPARE(unixMode(m_path), 0600);
    }

    void readsFileWithByteOrderMark()
    {
        // The mark is glued to the first line, so unless it is skipped that line does not begin
        // with "[" and the section is not recognised.
        writeText(m_path, "\xEF\xBB\xBF[system]\nedit_fontfont=\xEA\xB5\xB4\xEB\xA6\xBC\xEC\xB2\xB4\n");
        IniFile ini(m_path);
        QCOMPARE(ini.sections(), QStringList{"system"});
        QCOMPARE(ini.readString("system", "edit_fontfont"), QStringLiteral("굴림체"));
        QVERIFY(ini.writeString("system", "edit_fontsize", QStringLiteral("10")));
        // Reads the Korean text once more after a rewrite, so both directions have to use the same
        // encoding.
        QCOMPARE(ini.readString("system", "edit_fontfont"), QStringLiteral("굴림체"));
    }
};

// Provides a main function with a QCoreApplication and no window system, so the test runs without
// a display. The .moc include after it is needed because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
