// Unit tests of the settings readers of the main window (app/AppOptions) and of the Help
// addresses (app/HelpLinks):
// - section "system" without a file, in an empty file and in a file of other sections gives
//   the start-up defaults or the options dialog's, field by field;
// - keys stored in other letter case are found; a non-number falls back to the default of
//   the set asked for;
// - the encoding option maps to the connection's code, other values keep the current code;
// - window placement: status 2 reads the bounds (missing ones keep the current), other
//   statuses are kept as they are, a write reads back; bounds the window system cannot place
//   keep the current ones, and the bounds are fitted onto a screen;
// - integers out of their range (start_tab, font sizes, colours, panel sizes) give the default;
// - the language choice is Korean only for exactly "Korean";
// - the options dialog's fields: OK on a missing file writes the dialog's defaults, which the
//   start-up step then reads; a complete file goes through unchanged; texts are written as
//   typed; keys stored in other letter case are replaced, not doubled;
// - only https/http addresses with a host and mailto addresses are opened; the bug-report
//   mail keeps any version text inside its two query items.

#include "app/AppOptions.h"
#include "app/HelpLinks.h"
#include "support/TestServer.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <QUrlQuery>

using namespace halvora;
using test::writeText;

// Needed for DefaultsOf as a table column. Like any specialization of a Qt template it stands at
// global scope, before the first use in a test.
Q_DECLARE_METATYPE(halvora::DefaultsOf)

namespace {

// The two sets of defaults, written out as the settings document them.
MainOptions expectedDefaults(DefaultsOf which)
{
    // The two sets differ in the start desktop, the field list, the font and the highlight tables.
    // The other values are common to both.
    const bool startup = which == DefaultsOf::StartUp;
    MainOptions o;
    o.EditorHeightPercent = 50;
    o.startTab = 1;
    o.startDesktop = startup ? 1 : 0;
    o.objectAlign = 0;
    o.fieldList = !startup;
    o.ShowSQLHistory = true;
    o.LineNumbersOn = true;
    o.multiLine = true;
    o.DefaultAutoCommit = false;
    o.EditFontName = startup ? QStringLiteral("굴림체") : QStringLiteral("Courier New");
    o.EditFontSize = 9;
    o.editRowSpace = 0;
    // Copied from the editor font, so this line has to stay below the one that chooses that font.
    o.GridFontName = o.EditFontName;
    o.GridFontSize = 9;
    o.LowerCaseSQL = 0;
    o.VersionText = QStringLiteral(HALVORA_VERSION);  // the program's own
    o.ShowResultGrid = true;
    o.MultiSelectRows = false;
    // keyword, Comment, String, Function, Package, Plsql
    const int startupStyles[] = {1, 2, 2, 2, 2, 2};
    const int dialogStyles[] = {1, 2, 0, 1, 2, 0};
    const quint32 startupColors[] = {128, 32768, 16711680, 16711680, 16711680, 16711680};
    const quint32 dialogColors[] = {128, 32768, 16711680, 128, 32768, 16711680};
    // The arrays have six entries in the order of the comment above them, which must be the order
    // of HighlightKind. If kHighlightKinds grows, all four need another entry, or the loop reads
    // past their ends.
    for (int i = 0; i < kHighlightKinds; ++i) {
        o.highlight[size_t(i)].style = startup ? startupStyles[i] : dialogStyles[i];
        o.highlight[size_t(i)].color = startup ? startupColors[i] : dialogColors[i];
    }
    // The proxy port and server are not set here. They keep the values of a default-made
    // MainOptions, and compareOptions checks them against those.
    o.charset = 0;
    return o;
}

// A failing QCOMPARE returns from this function, not from the test that called it. A caller that
// should stop then has to ask QTest::currentTestFailed() itself.
void compareOptions(const MainOptions &actual, const MainOptions &expected)
{
    QCOMPARE(actual.EditorHeightPercent, expected.EditorHeightPercent);
    QCOMPARE(actual.startTab, expected.startTab);
    QCOMPARE(actual.startDesktop, expected.startDesktop);
    QCOMPARE(actual.objectAlign, expected.objectAlign);
    QCOMPARE(actual.fieldList, expected.fieldList);
    QCOMPARE(actual.ShowSQLHistory, expected.ShowSQLHistory);
    QCOMPARE(actual.LineNumbersOn, expected.LineNumbersOn);
    QCOMPARE(actual.multiLine, expected.multiLine);
    QCOMPARE(actual.DefaultAutoCommit, expected.DefaultAutoCommit);
    QCOMPARE(actual.EditFontName, expected.EditFontName);
    QCOMPARE(actual.EditFontSize, expected.EditFontSize);
    QCOMPARE(actual.editRowSpace, expected.editRowSpace);
    QCOMPARE(actual.GridFontName, expected.GridFontName);
    QCOMPARE(actual.GridFontSize, expected.GridFontSize);
    QCOMPARE(actual.LowerCaseSQL, expected.LowerCaseSQL);
    QCOMPARE(actual.VersionText, expected.VersionText);
    QCOMPARE(actual.ShowResultGrid, expected.ShowResultGrid);
    QCOMPARE(actual.MultiSelectRows, expected.MultiSelectRows);
    // The message carries the key prefix of the kind, as a bare position would not tell which
    // highlight setting differs.
    for (int i = 0; i < kHighlightKinds; ++i) {
        const QByteArray what = highlightKeyPrefix(HighlightKind(i));
        QVERIFY2(actual.highlight[size_t(i)].style == expected.highlight[size_t(i)].style, what + "style");
        QVERIFY2(actual.highlight[size_t(i)].color == expected.highlight[size_t(i)].color, what + "Color");
    }
    QCOMPARE(actual.charset, expected.charset);
    QCOMPARE(actual.proxyPort, expected.proxyPort);
    QCOMPARE(actual.proxyServer, expected.proxyServer);
}

} // namespace

class TestAppOptions : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

private Q_SLOTS:
    // QTest calls this before each test function and again before each of its data rows, so
    // settings written for one row do not reach the next. Tests that need a missing file count on
    // m_path naming none yet.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = test::freshPath(m_dir, QStringLiteral("myapp.ini"));
    }

    // A missing file and an empty one have the same content, so createFile tells them apart. The
    // third kind has sections, but none of them is "system".
    void defaults_data()
    {
        QTest::addColumn<DefaultsOf>("which");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("createFile");
        // Each pass adds three rows, and the name of the set goes into the row name through the
        // format, as in "dialog, no file". That gives six rows in all.
        for (const auto &[name, which] : {std::pair{"start-up", DefaultsOf::StartUp},
                                          std::pair{"dialog", DefaultsOf::Dialog}}) {
            QTest::addRow("%s, no file", name) << which << QByteArray() << false;
            QTest::addRow("%s, empty file", name) << which << QByteArray() << true;
            QTest::addRow("%s, other sections", name)
                << which << QByteArray("[postion]\nstatus=2\n[language]\nlanguage=English\n") << true;
        }
    }

    void defaults()
    {
        QFETCH(DefaultsOf, which);
        QFETCH(QByteArray, content);
        QFETCH(bool, createFile);
        if (createFile)
            writeText(m_path, content);
        const IniFile ini(m_path);
        compareOptions(readOptions(ini, which), expectedDefaults(which));
        // A mismatch inside compareOptions has not ended this function. Without the return the
        // checks below would still run and add failures to the report.
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(readMonitorHeight(ini), 90);
        QCOMPARE(readObjectBrowserWidth(ini), 250);
        QCOMPARE(readKoreanLanguage(ini), false);
        // The default encoding option is 0, and charsetCodeFor maps it to code 0.
        QCOMPARE(charsetCodeFor(readOptions(ini, which).charset, 0), 0);
    }

    void keysInOtherLetterCase_data()
    {
        QTest::addColumn<DefaultsOf>("which");
        QTest::newRow("start-up") << DefaultsOf::StartUp;
        QTest::newRow("dialog") << DefaultsOf::Dialog;
    }

    void keysInOtherLetterCase()
    {
        QFETCH(DefaultsOf, which);
        // Section and key names are written in mixed letter case on purpose, and two values are
        // not numbers. The file is read once with each set, so the fallback has to follow the set
        // asked for.
        writeText(m_path,
                  "[System]\n"
                  "edit_fontSize=12\n"
                  "Grid_fontfont=Arial\n"
                  "Grid_fontsize=11\n"
                  "EDIT_FONTFONT=Noto Sans Mono\n"
                  "linenumber=0\n"
                  "function_color=255\n"
                  "STRING_STYLE=3\n"
                  "Autocommit=1\n"
                  "version=1.2 (test)\n"
                  "start_desktop=yes\n"
                  "package_style=abc\n"
                  "[SQLHISTORY]\nHEIGHT=120\n"
                  "[ObjectBrowse]\nWidth=300\n");
        const IniFile ini(m_path);
        // Starts from the full set and changes just what the file really sets. For
        // start_desktop=yes that leaves 1 in the start-up set and 0 in the dialog's.
        MainOptions expected = expectedDefaults(which);
        expected.EditFontSize = 12;
        expected.GridFontName = QStringLiteral("Arial");
        expected.GridFontSize = 11;
        expected.EditFontName = QStringLiteral("Noto Sans Mono");
        expected.LineNumbersOn = false;
        expected.highlight[size_t(HighlightKind::Function)].color = 255;
        expected.highlight[size_t(HighlightKind::String)].style = 3;
        expected.DefaultAutoCommit = true;
        expected.VersionText = QStringLiteral("1.2 (test)");
        // "start_desktop" and "package_style" are not numbers: the defaults of the set stand.
        compareOptions(readOptions(ini, which), expected);
        QCOMPARE(readMonitorHeight(ini), 120);
        QCOMPARE(readObjectBrowserWidth(ini), 300);
    }

    void valuesOutOfRangeGiveTheDefault_data()
    {
        // A damaged or hand-edited file: a value the program cannot use counts as missing.
        QTest::addColumn<QByteArray>("line");   // in section "system"
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        // The default of start_tab is 1 and the highest value accepted is 99. Anything above
        // counts as missing and is not cut down to 99.
        QTest::newRow("start_tab huge") << QByteArray("start_tab=1000000") << "startTab" << 1;
        QTest::newRow("start_tab int limit") << QByteArray("start_tab=2147483647") << "startTab" << 1;
        // A leading $ marks a hexadecimal number in these files, so this is the same value as in
        // the row before, written another way.
        QTest::newRow("start_tab hex limit") << QByteArray("start_tab=$7FFFFFFF") << "startTab" << 1;
        QTest::newRow("start_tab beyond int") << QByteArray("start_tab=2147483648") << "startTab" << 1;
        QTest::newRow("start_tab highest") << QByteArray("start_tab=99") << "startTab" << 99;
        // There is an upper limit for start_tab but no lower one. Even the smallest int is kept,
        // since a negative number has a meaning of its own: no tab is opened.
        QTest::newRow("start_tab negative opens none") << QByteArray("start_tab=-2147483648") << "startTab"
                                                       << int(INT_MIN);
        QTest::newRow("edit_interval above 100") << QByteArray("edit_interval=101") << "EditorHeightPercent" << 50;
        QTest::newRow("edit_interval negative") << QByteArray("edit_interval=-1") << "EditorHeightPercent" << 50;
        QTest::newRow("edit_interval 100") << QByteArray("edit_interval=100") << "EditorHeightPercent" << 100;
        // A font size of 0 or below gives 9, and so does 201, while 200 is still accepted.
        QTest::newRow("edit_fontsize 0") << QByteArray("edit_fontsize=0") << "EditFontSize" << 9;
        QTest::newRow("edit_fontsize int limit") << QByteArray("edit_fontsize=2147483647") << "EditFontSize" << 9;
        QTest::newRow("edit_fontsize 200") << QByteArray("edit_fontsize=200") << "EditFontSize" << 200;
        QTest::newRow("grid_fontsize negative") << QByteArray("grid_fontsize=-12") << "GridFontSize" << 9;
        QTest::newRow("grid_fontsize 201") << QByteArray("grid_fontsize=201") << "GridFontSize" << 9;
        QTest::newRow("object_large 2") << QByteArray("object_large=2") << "LowerCaseSQL" << 0;
        QTest::newRow("object_large 1") << QByteArray("object_large=1") << "LowerCaseSQL" << 1;
        QTest::newRow("colour negative") << QByteArray("keyword_Color=-1") << "keyword_Color" << 128;
        // 16777216 is 2^24, one more than 24 bits can hold, so the default of Comment stands. The
        // next row has the largest value that is kept, 16777215.
        QTest::newRow("colour above 24 bits") << QByteArray("Comment_Color=16777216") << "Comment_Color" << 32768;
        QTest::newRow("colour white") << QByteArray("String_Color=16777215") << "String_Color" << 16777215;
    }

    void valuesOutOfRangeGiveTheDefault()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, field);
        QFETCH(int, expected);
        writeText(m_path, "[system]\n" + line + "\n");
        const MainOptions o = readOptions(IniFile(m_path), DefaultsOf::StartUp);
        // Maps the field name of a data row to the value read. The colours are unsigned, but a
        // value within 24 bits fits an int, so the cast loses nothing.
        const QHash<QString, int> fields{
            {"startTab", o.startTab},
            {"EditorHeightPercent", o.EditorHeightPercent},
            {"EditFontSize", o.EditFontSize},
            {"GridFontSize", o.GridFontSize},
            {"LowerCaseSQL", o.LowerCaseSQL},
            {"keyword_Color", int(o.highlight[size_t(HighlightKind::Keyword)].color)},
            {"Comment_Color", int(o.highlight[size_t(HighlightKind::Comment)].color)},
            {"String_Color", int(o.highlight[size_t(HighlightKind::String)].color)},
        };
        // QHash::value() gives 0 for an unknown name, which would pass in a row that expects 0. A
        // misspelt field therefore has to fail here first.
        QVERIFY(fields.contains(field));
        QCOMPARE(fields.value(field), expected);
    }

    // Both sizes accept 0 to 32767. Outside that range the height goes back to 90 and the width to
    // 250, so -1 and 40000 are replaced while 0 and 32767 are kept.
    void panelSizesOutOfRange_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("monitorHeight");
        QTest::addColumn<int>("browserWidth");
        QTest::newRow("int limits") << QByteArray("[sqlhistory]\nheight=2147483647\n[objectbrowse]\nwidth=-2147483648\n")
                                    << 90 << 250;
        QTest::newRow("negative and beyond the screen coordinates")
            << QByteArray("[sqlhistory]\nheight=-1\n[objectbrowse]\nwidth=40000\n") << 90 << 250;
        QTest::newRow("zero and the largest kept")
            << QByteArray("[sqlhistory]\nheight=0\n[objectbrowse]\nwidth=32767\n") << 0 << 32767;
    }

    void panelSizesOutOfRange()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, monitorHeight);
        QFETCH(int, browserWidth);
        writeText(m_path, content);
        const IniFile ini(m_path);
        QCOMPARE(readMonitorHeight(ini), monitorHeight);
        QCOMPARE(readObjectBrowserWidth(ini), browserWidth);
    }

    // The option is the position in the dialog's list and the code is the connection's own number,
    // and the two run in different orders: option 2 is code 6. The list and the mapping must be
    // changed together.
    void charsetCode_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("code");  // the current code is 9
        QTest::newRow("None") << 0 << 0;
        QTest::newRow("866") << 1 << 1;
        QTest::newRow("Cp1250") << 2 << 6;
        QTest::newRow("Cp1251") << 3 << 4;
        QTest::newRow("Iso88592") << 4 << 5;
        QTest::newRow("Koi8r") << 5 << 2;
        QTest::newRow("Koi8u") << 6 << 3;
        QTest::newRow("7 keeps") << 7 << 9;
        QTest::newRow("-1 keeps") << -1 << 9;
        QTest::newRow("large keeps") << 1000000 << 9;
    }

    void charsetCode()
    {
        QFETCH(int, option);
        QFETCH(int, code);
        // The current code 9 is none of the mapped codes, which run from 0 to 6. A kept code can
        // therefore not be mistaken for a mapped one.
        QCOMPARE(charsetCodeFor(option, 9), code);
    }

    void readPlacement_data()
    {
        QTest::addColumn<QByteArray>("content");  // empty: no file
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<int>>("bounds");   // left, top, width, height; the current are 1, 2, 3, 4
        // The current status is 7, yet 0 is expected: a missing status is not taken from the
        // current placement, while missing bounds are.
        QTest::newRow("no file") << QByteArray() << 0 << QList<int>{1, 2, 3, 4};
        QTest::newRow("normal with bounds")
            << QByteArray("[postion]\nstatus=2\nleft=10\ntop=20\nwidth=800\nheight=600\n") << 2
            << QList<int>{10, 20, 800, 600};
        // A negative left edge is valid, as a window may reach past the edge of a screen or stand
        // on one further left. The width and height are missing and stay 3 and 4.
        QTest::newRow("normal, other letter case")
            << QByteArray("[Postion]\nStatus=2\nLEFT=-5\nTop=0\n") << 2 << QList<int>{-5, 0, 3, 4};
        QTest::newRow("normal, bounds missing") << QByteArray("[postion]\nstatus=2\n") << 2 << QList<int>{1, 2, 3, 4};
        // Each bound is judged by itself: the unreadable width keeps the current 3 while the
        // height of 700 is still taken.
        QTest::newRow("normal, bad bound") << QByteArray("[postion]\nstatus=2\nwidth=wide\nheight=700\n") << 2
                                           << QList<int>{1, 2, 3, 700};
        // Bounds are read for status 2 alone. With another status the window keeps its current
        // ones, even if the file has good numbers.
        QTest::newRow("maximized ignores bounds")
            << QByteArray("[postion]\nstatus=0\nleft=10\ntop=20\nwidth=800\nheight=600\n") << 0
            << QList<int>{1, 2, 3, 4};
        QTest::newRow("minimized") << QByteArray("[postion]\nstatus=1\nleft=10\n") << 1 << QList<int>{1, 2, 3, 4};
        QTest::newRow("status 5 as is") << QByteArray("[postion]\nstatus=5\nleft=10\n") << 5 << QList<int>{1, 2, 3, 4};
        QTest::newRow("status not a number") << QByteArray("[postion]\nstatus=max\nleft=10\n") << 0
                                             << QList<int>{1, 2, 3, 4};
        QTest::newRow("bounds at the int limits keep the current")
            << QByteArray("[postion]\nstatus=2\nleft=2147483647\ntop=-2147483648\nwidth=2147483647\nheight=$7FFFFFFF\n")
            << 2 << QList<int>{1, 2, 3, 4};
        // Zero is a valid position but not a valid size. So left and top become 0, while width and
        // height stay 3 and 4.
        QTest::newRow("sizes of zero and below keep the current")
            << QByteArray("[postion]\nstatus=2\nleft=0\ntop=0\nwidth=0\nheight=-600\n") << 2 << QList<int>{0, 0, 3, 4};
        // Positions may run from -32767 to 32767 and sizes from 1 to 32767. The next row goes one
        // step beyond for left, top and width, and each of them is refused without touching the
        // height.
        QTest::newRow("the window system's limits are kept")
            << QByteArray("[postion]\nstatus=2\nleft=-32767\ntop=32767\nwidth=32767\nheight=1\n") << 2
            << QList<int>{-32767, 32767, 32767, 1};
        QTest::newRow("just beyond them keep the current")
            << QByteArray("[postion]\nstatus=2\nleft=-32768\ntop=32768\nwidth=32768\nheight=700\n") << 2
            << QList<int>{1, 2, 3, 700};
    }

    void readPlacement()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QFETCH(QList<int>, bounds);
        if (!content.isEmpty())
            writeText(m_path, content);
        WindowPlacement current;
        // No row expects 7, so a reader that passed the current status through would be noticed.
        // The bounds 1 to 4 are all different, so mixed-up fields would show as well.
        current.status = 7;
        current.left = 1;
        current.top = 2;
        current.width = 3;
        current.height = 4;
        // The namespace is needed because this slot has the name of the function it tests and
        // hides it.
        const WindowPlacement p = halvora::readPlacement(IniFile(m_path), current);
        QCOMPARE(p.status, status);
        QCOMPARE((QList<int>{p.left, p.top, p.width, p.height}), bounds);
    }

    // The size is first cut down to the screen, then the position is moved just as far as needed.
    // A rectangle that already fits must come back untouched.
    void fitOnScreen_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("screen");  // its available area
        QTest::addColumn<QRect>("expected");
        const QRect hd(0, 0, 1920, 1040);
        QTest::newRow("fits: unchanged") << QRect(100, 100, 800, 600) << hd << QRect(100, 100, 800, 600);
        QTest::newRow("larger than the screen") << QRect(40, 30, 3000, 2000) << hd << hd;
        // The right edge would be at 2600 and the bottom at 1600. Moved back, left becomes 1920 -
        // 800 = 1120 and top becomes 1040 - 600 = 440, with the size unchanged.
        QTest::newRow("past the right and bottom edges") << QRect(1800, 1000, 800, 600) << hd
                                                         << QRect(1120, 440, 800, 600);
        QTest::newRow("above and left of the screen") << QRect(-500, -300, 800, 600) << hd << QRect(0, 0, 800, 600);
        QTest::newRow("at the window system's limits") << QRect(32767, -32767, 32767, 32767) << hd << hd;
        // This screen starts at x 1920, so left moves there from 100. The top of 100 already lies
        // within it and stays.
        QTest::newRow("a second screen to the right")
            << QRect(100, 100, 800, 600) << QRect(1920, 0, 1280, 1024) << QRect(1920, 100, 800, 600);
        // The screen reaches from y -1080 to 0. The width is cut from 2000 to 1920, which leaves 0
        // as the only left edge, and the height of 300 puts the top at 0 - 300 = -300.
        QTest::newRow("a screen above the first")
            << QRect(10, 10, 2000, 300) << QRect(0, -1080, 1920, 1080) << QRect(0, -300, 1920, 300);
        // A default-made QRect is not valid and stands for no screen. There is nothing to fit to,
        // so the rectangle comes back as it was.
        QTest::newRow("no screen: unchanged") << QRect(5000, 5000, 800, 600) << QRect() << QRect(5000, 5000, 800, 600);
    }

    void fitOnScreen()
    {
        QFETCH(QRect, wanted);
        QFETCH(QRect, screen);
        QFETCH(QRect, expected);
        const QRect got = halvora::fitOnScreen(wanted, screen);
        QCOMPARE(got, expected);
        // An invalid screen contains nothing, so this check would fail in the row without a
        // screen.
        if (screen.isValid())
            QVERIFY(screen.contains(got));
    }

    // After the window system framed the window: still the program's placement (then kept on
    // the screen with its frame) or the user's.
    void stillAsPlaced_data()
    {
        // The rectangle asked for is fixed in the test below: 800, 400 with a size of 800 by 600,
        // and a frame of 4 left, 28 top, 4 right and 4 bottom.
        QTest::addColumn<QRect>("now");
        QTest::addColumn<bool>("expected");
        QTest::newRow("where it was put") << QRect(800, 400, 800, 600) << true;
        // Placed at 800,400 by its frame: the inside sits a title bar lower.
        QTest::newRow("frame put at the place asked for") << QRect(804, 428, 800, 600) << true;
        QTest::newRow("moved by the user") << QRect(200, 100, 800, 600) << false;
        // Ten pixels up fits neither the place asked for nor that place shifted by the frame, so
        // it has to be a move by the user.
        QTest::newRow("moved up by the user") << QRect(800, 390, 800, 600) << false;
        QTest::newRow("sized by the user") << QRect(800, 400, 700, 600) << false;
    }

    void stillAsPlaced()
    {
        QFETCH(QRect, now);
        QFETCH(bool, expected);
        QCOMPARE(halvora::stillAsPlaced(QRect(800, 400, 800, 600), now, QMargins(4, 28, 4, 4)), expected);
    }

    // The frame the window system puts around the window stays on the screen as well.
    void fitOnScreenWithAFrame_data()
    {
        // Both wanted and expected are the inside of the window. The frame is extra space around
        // it that must fit on the screen too.
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("expected");
        const QMargins frame(4, 28, 4, 4);
        QTest::newRow("fits with its frame: unchanged") << QRect(100, 100, 800, 600) << frame << QRect(100, 100, 800, 600);
        // The screen is 1600 by 1000. Left becomes 1600 - 4 - 800 = 796 and top becomes 1000 - 4 -
        // 600 = 396, which leaves 4 pixels for the frame at the right and at the bottom.
        QTest::newRow("saved far beyond the bottom right") << QRect(3000, 2000, 800, 600) << frame
                                                           << QRect(796, 396, 800, 600);
        // The title bar needs 28 pixels above the inside, so top moves from 0 to 28. The left edge
        // already has room for its 4 pixels and stays.
        QTest::newRow("title bar above the top") << QRect(100, 0, 800, 600) << frame << QRect(100, 28, 800, 600);
        // The frame takes 4 + 4 from the width and 28 + 4 from the height, so 1600 by 1000 shrinks
        // to 1592 by 968, and the inside starts at 4, 28.
        QTest::newRow("as high as the screen") << QRect(0, 0, 1600, 1000) << frame << QRect(4, 28, 1592, 968);
        QTest::newRow("no frame") << QRect(3000, 2000, 800, 600) << QMargins() << QRect(800, 400, 800, 600);
    }

    void fitOnScreenWithAFrame()
    {
        QFETCH(QRect, wanted);
        QFETCH(QMargins, frame);
        QFETCH(QRect, expected);
        const QRect screen(0, 0, 1600, 1000);
        const QRect got = halvora::fitOnScreen(wanted, screen, frame);
        QCOMPARE(got, expected);
        // Checks the rule itself besides the numbers: the inside with its frame added must lie
        // within the screen, or the title bar could end up out of reach.
        QVERIFY(screen.contains(got.marginsAdded(frame)));
    }

    void placementRoundTrip()
    {
        // The section is already there in another letter case and with another status, next to an
        // unrelated one. Writing has to update it in place.
        writeText(m_path, "[Postion]\nstatus=0\n[system]\nstart_tab=3\n");
        IniFile ini(m_path);
        WindowPlacement written;
        written.status = 2;
        written.left = -20;
        written.top = 15;
        written.width = 1280;
        written.height = 720;
        QVERIFY(writePlacement(ini, written));

        // The fallback is a default-made placement, so the numbers compared below must come from
        // the file and not from the one written.
        const WindowPlacement back = halvora::readPlacement(ini, WindowPlacement{});
        QCOMPARE((QList<int>{back.status, back.left, back.top, back.width, back.height}),
                 (QList<int>{2, -20, 15, 1280, 720}));
        // Still two sections: a second "postion" beside "Postion" would leave two places for the
        // same settings. The start tab must survive the write as well.
        QCOMPARE(ini.sections(), (QStringList{"Postion", "system"}));
        QCOMPARE(ini.readInteger("system", "start_tab", 0), 3);
    }

    // Section and key are found in any letter case, but the value has to match exactly. Anything
    // else, and a missing key too, means not Korean.
    void koreanLanguage_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("korean");
        QTest::newRow("Korean") << QByteArray("[language]\nlanguage=Korean\n") << true;
        QTest::newRow("names in other case") << QByteArray("[LANGUAGE]\nLanguage=Korean\n") << true;
        QTest::newRow("value lower case") << QByteArray("[language]\nlanguage=korean\n") << false;
        QTest::newRow("value upper case") << QByteArray("[language]\nlanguage=KOREAN\n") << false;
        QTest::newRow("longer") << QByteArray("[language]\nlanguage=Korean2\n") << false;
        QTest::newRow("English") << QByteArray("[language]\nlanguage=English\n") << false;
        QTest::newRow("empty") << QByteArray("[language]\nlanguage=\n") << false;
        QTest::newRow("missing key") << QByteArray("[language]\n") << false;
    }

    void koreanLanguage()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, korean);
        writeText(m_path, content);
        QCOMPARE(readKoreanLanguage(IniFile(m_path)), korean);
    }

    void writeLanguageReadsBack()
    {
        IniFile ini(m_path);
        QVERIFY(writeLanguage(ini, true));
        QCOMPARE(ini.readString("language", "language"), QStringLiteral("Korean"));
        QVERIFY(readKoreanLanguage(ini));
        // The second write has to replace the first value, and the language is always stored as a
        // word, so switching back writes "English" and does not remove the key.
        QVERIFY(writeLanguage(ini, false));
        QCOMPARE(ini.readString("language", "language"), QStringLiteral("English"));
        QVERIFY(!readKoreanLanguage(ini));
    }

    // ---- The options dialog's fields ----

    void optionsFormOnMissingFileWritesDialogDefaults()
    {
        IniFile ini(m_path);
        // The data goes from the file to the form and from the form to a list of entries, which
        // writeMany stores in one call. With no file, the form is filled with the dialog's
        // defaults.
        const OptionsForm form = readOptionsForm(ini);
        QVERIFY(ini.writeMany(optionsFormEntries(form)));
        // The start-up step now reads what the dialog showed.
        compareOptions(readOptions(ini, DefaultsOf::StartUp), expectedDefaults(DefaultsOf::Dialog));
        // The start-up set would have 2 and 16711680 for these two keys, so 0 and 32768 prove that
        // the dialog's set was written.
        QCOMPARE(ini.readString("system", "String_style"), QStringLiteral("0"));
        QCOMPARE(ini.readString("system", "Package_Color"), QStringLiteral("32768"));
        QCOMPARE(ini.readString("system", "edit_fontsize"), QStringLiteral("9"));
        QCOMPARE(ini.readString("language", "language"), QStringLiteral("English"));
    }

    void optionsFormRoundTrip()
    {
        // Nearly every key has a value other than its default, so a field lost on the way shows
        // up. Two values contain commas and one an equals sign, to check that neither cuts the
        // text short. Most highlight keys are left out on purpose.
        writeText(m_path, "[system]\nedit_interval=30\nstart_tab=3\nstart_desktop=1\nobject_align=1\n"
                          "field_list=0\nsqlresult=0\nLineNumber=0\nmulti_line=0\nautocommit=1\n"
                          "edit_fontfont=DejaVu Sans Mono\nedit_fontsize=12\nedit_rowspace=2\n"
                          "grid_fontfont=Arial, Narrow\ngrid_fontsize=11\nobject_large=1\nGrid_View=0\n"
                          "MultiSelect=1\nkeyword_style=3\nkeyword_Color=255\nPlsql_style=7\ncharset=4\n"
                          "ProxyPort=8080\nProxyServer=proxy=a,b\n[language]\nlanguage=Korean\n");
        const IniFile before(m_path);
        // The form is written to a second file, so whatever is read from it passed through the
        // form and is not a remainder of the first file.
        const QString copy = test::freshPath(m_dir, QStringLiteral("copy.ini"));
        IniFile after(copy);
        QVERIFY(after.writeMany(optionsFormEntries(readOptionsForm(before))));
        // What the dialog showed is kept; every key is written, so the start-up step now
        // reads the same (keys the file lacked take the dialog's defaults).
        compareOptions(readOptions(after, DefaultsOf::Dialog), readOptions(before, DefaultsOf::Dialog));
        // Read with the start-up defaults on purpose: a key that was not written would fall back
        // to that set and differ from the dialog's.
        compareOptions(readOptions(after, DefaultsOf::StartUp), readOptions(before, DefaultsOf::Dialog));
        QVERIFY(readKoreanLanguage(after));
        // A style outside 0..3 shows as no selection and is written as such.
        QCOMPARE(after.readString("system", "Plsql_style"), QStringLiteral("7"));
        QCOMPARE(after.readString("system", "grid_fontfont"), QStringLiteral("Arial, Narrow"));
    }

    void optionsFormWritesTextsAsTypedAndReplacesKeys()
    {
        writeText(m_path, "[system]\ngrid_fontfont=Arial\nEDIT_INTERVAL=40\n");
        IniFile ini(m_path);
        OptionsForm form = readOptionsForm(ini);
        QCOMPARE(form.editInterval, QStringLiteral("40"));
        // The form holds texts, not numbers, so nothing is checked when it is written. Ranges are
        // applied when readOptions reads the file again.
        form.editInterval = QStringLiteral("x1");
        form.startTab = QStringLiteral("-2");
        form.gridFontName = QStringLiteral("Mono");
        QVERIFY(ini.writeMany(optionsFormEntries(form)));
        QCOMPARE(ini.readString("system", "edit_interval"), QStringLiteral("x1"));
        QCOMPARE(readOptions(ini, DefaultsOf::StartUp).EditorHeightPercent, 50);  // read back as the default
        QCOMPARE(readOptions(ini, DefaultsOf::StartUp).startTab, -2);
        QCOMPARE(ini.readString("system", "Grid_fontfont"), QStringLiteral("Mono"));
        const QStringList keys = ini.keys("system");
        // The filter ignores letter case and so finds both spellings of a key. Two hits would mean
        // that the new value was added beside the old one, and which of them is read would depend
        // on their order.
        QCOMPARE(keys.filter(QStringLiteral("grid_fontfont"), Qt::CaseInsensitive).size(), 1);
        QCOMPARE(keys.filter(QStringLiteral("edit_interval"), Qt::CaseInsensitive).size(), 1);
    }

    // ---- Help addresses ----

    void openableAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://halvora.example.org/" << true;
        QTest::newRow("http with query") << "http://example.com/bbs/zboard.php?id=bug_mysql" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://EXAMPLE.COM/" << true;
        QTest::newRow("mailto") << "mailto:bugs@example.org" << true;
        QTest::newRow("mailto with query") << "mailto:bugs@example.org?subject=x" << true;
        QTest::newRow("https without host") << "https://" << false;
        // Without the two slashes QUrl takes example.com as the path and leaves the host empty.
        // The same goes for the row with one slash, so the scheme alone is not enough.
        QTest::newRow("http without slashes") << "http:example.com" << false;
        QTest::newRow("http path only") << "http:/index.html" << false;
        // A mailto address has no host. Its recipient is the path, so for this scheme the path
        // must not be empty.
        QTest::newRow("mailto without address") << "mailto:" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("ftp") << "ftp://example.com/" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("empty") << "" << false;
        // Without a scheme the text is a relative address, even if it looks like a host name, and
        // it is refused like the file paths below it.
        QTest::newRow("relative host") << "example.com/help" << false;
        QTest::newRow("relative path") << "html/help/index.html" << false;
        QTest::newRow("absolute path") << "/usr/bin/halvora" << false;
    }

    void openableAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, openable);
        QCOMPARE(isOpenableAddress(QUrl(address)), openable);
    }

    void defaultHelpAddressesOpen()
    {
        // There is no file at m_path, so these are the built-in addresses. Each of them has to
        // pass the same check that is applied to an address from a settings file.
        const HelpAddresses a = readHelpAddresses(IniFile(m_path));
        QVERIFY(isOpenableAddress(QUrl(a.homePage)));
        QVERIFY(isOpenableAddress(QUrl(a.helpPage)));
        QVERIFY(isOpenableAddress(QUrl(a.bugBoard)));
        QVERIFY(isOpenableAddress(bugReportMailUrl(a.bugMail, QStringLiteral("1.0"))));
    }

    void bugReportMail_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("expectedAddress");
        const QString bugs = QStringLiteral("bugs@example.org");
        QTest::newRow("plain") << bugs << "1.0" << bugs;
        QTest::newRow("empty version") << bugs << "" << bugs;
        // An & left as it is would end the body and start another item, here one named " cc". It
        // has to be percent-encoded and come back as part of the version text.
        QTest::newRow("ampersand") << bugs << "1.0 & cc=evil@example.com" << bugs;
        QTest::newRow("query items") << bugs << "2.0?subject=x&body=y" << bugs;
        // A bare # would start the fragment and cut the mail text off, and a + is read as a blank
        // by some programs. Both must come back as typed.
        QTest::newRow("equals, plus, hash") << bugs << "a=b+c #frag" << bugs;
        // The text %26 is meant literally. Unless its percent sign is encoded as %25, it would be
        // decoded to an & on the way back.
        QTest::newRow("percent") << bugs << "100% %26 %zz" << bugs;
        QTest::newRow("Korean") << bugs << "버전 3.1" << bugs;
        // The line break has to stay inside the body item. Left bare, the text after it could be
        // taken for a header line of the mail.
        QTest::newRow("line break") << bugs << "1.0\r\nBcc: x@example.com" << bugs;
        QTest::newRow("address blanks") << "  bugs@example.org  " << "1.0" << bugs;
    }

    void bugReportMail()
    {
        QFETCH(QString, address);
        QFETCH(QString, version);
        QFETCH(QString, expectedAddress);
        const QUrl url = bugReportMailUrl(address, version);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), expectedAddress);
        QVERIFY(!url.hasFragment());
        QVERIFY(isOpenableAddress(url));

        // Reparsed from its text, as the mail program gets it.
        const QUrl reparsed(url.toString(QUrl::FullyEncoded), QUrl::StrictMode);
        QVERIFY(reparsed.isValid());
        const QUrlQuery query(reparsed);
        const auto items = query.queryItems(QUrl::FullyDecoded);
        // Exactly two items: a third would mean that part of the version text was read as an item
        // of its own.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).first, QStringLiteral("subject"));
        QCOMPARE(items.at(0).second, QStringLiteral("Bug title:"));
        QCOMPARE(items.at(1).first, QStringLiteral("body"));
        // The body is compared with the version as given, so encoding and decoding together must
        // not change a single character of it.
        QCOMPARE(items.at(1).second, QStringLiteral("Halvora for MySQL ") + version + QStringLiteral(" bug Information "));
        QVERIFY(!reparsed.hasFragment());
    }
};

QTEST_GUILESS_MAIN(TestAppOptions)
#include "tst_appoptions.moc"
