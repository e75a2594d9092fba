/*
 * Turns the settings file into typed option values and back, with a default for a missing key and,
 * where a range is given, for a value outside it. readOptions serves the start-up step directly
 * and the options dialog through readOptionsForm; optionsFormEntries turns the dialog's fields
 * back into entries, which the caller has to write. The window placement has its own read and
 * write pair, while fitOnScreen and stillAsPlaced work on plain rectangles without touching the
 * file. Nothing is kept between calls: what the functions share is constant key names and default
 * tables.
 */
#include "app/AppOptions.h"

#include <algorithm>
#include <climits>

namespace halvora {

// The extern declaration in the header gives this constant external linkage; without it a const at
// namespace scope would be local to this file.
const QString kDefaultEditorFontName = QStringLiteral("굴림체");

namespace {

const QString kSystem = QStringLiteral("system");

// One row per highlighter attribute. The prefix is joined with "style" and "Color" to form the two
// keys, and HighlightKind is used as the row index, so the rows must stay in the order of that
// enum.
struct HighlightDefaults {
    const char *prefix;
    int startupStyle, dialogStyle;
    quint32 startupColor, dialogColor;
};

// Style and colour defaults of the six highlighter attributes.
constexpr std::array<HighlightDefaults, kHighlightKinds> kHighlight{{
    {"keyword_", 1, 1, kMaroon, kMaroon},
    {"Comment_", 2, 2, kGreen, kGreen},
    {"String_", 2, 0, kBlue, kBlue},
    {"Function_", 2, 1, kBlue, kMaroon},
    {"Package_", 2, 2, kBlue, kGreen},
    {"Plsql_", 2, 0, kBlue, kBlue},
}};

// An integer setting whose value outside [lo, hi] counts as missing: a damaged or
// hand-edited file gives the default, never a size, count or position the program cannot use.
int readInRange(const IniFile &ini, const QString &section, const QString &key, int def, int lo, int hi)
{
    // The value is replaced, not clamped: an "edit_interval" of 150 gives 50, not 100. The default
    // itself is not checked against the range, so callers must pass one they can use.
    const int v = ini.readInteger(section, key, def);
    return v < lo || v > hi ? def : v;
}

int readSystem(const IniFile &ini, const char *key, int def, int lo, int hi)
{
    return readInRange(ini, kSystem, QString::fromLatin1(key), def, lo, hi);
}

// The ranges of the settings. Percent of the SQL window; SQL windows opened at start (the
// options field holds two digits; zero and below open none); font sizes in points; colours as
// 0x00BBGGRR; the object browser's case option is 0 or 1.
constexpr int kMaxStartTab = 99;
constexpr int kMinFontSize = 1, kMaxFontSize = 200;
constexpr int kMaxColor = 0xFFFFFF;
// Window positions and sizes in pixels, as far as the window system can place them.
constexpr int kMaxWindowCoordinate = 32767;

} // namespace

// The kind indexes the table unchecked, so it must be below kHighlightKinds.
const char *highlightKeyPrefix(HighlightKind kind) { return kHighlight[size_t(kind)].prefix; }

// The two default sets matter only while a key is missing or out of range. With no "field_list"
// key, for example, StartUp gives false and Dialog gives true; once the key is stored, both read
// the same value.
MainOptions readOptions(const IniFile &ini, DefaultsOf defaults)
{
    const bool startup = defaults == DefaultsOf::StartUp;
    const QString fontDefault = startup ? kDefaultEditorFontName : QStringLiteral("Courier New");
    MainOptions o;
    o.EditorHeightPercent = readSystem(ini, "edit_interval", 50, 0, 100);
    // INT_MIN as the lower bound lets zero and negative values through unchanged, since they mean
    // that no window is opened; 100 is above the limit and gives 1.
    o.startTab = readSystem(ini, "start_tab", 1, INT_MIN, kMaxStartTab);
    // This option, the alignment, the row space, the styles and the charset are read without a
    // range, so code that uses them has to cope with any integer.
    o.startDesktop = ini.readInteger(kSystem, QStringLiteral("start_desktop"), startup ? 1 : 0);
    o.objectAlign = ini.readInteger(kSystem, QStringLiteral("object_align"), 0);
    o.fieldList = ini.readBool(kSystem, QStringLiteral("field_list"), !startup);
    o.ShowSQLHistory = ini.readBool(kSystem, QStringLiteral("sqlresult"), true);
    o.LineNumbersOn = ini.readBool(kSystem, QStringLiteral("LineNumber"), true);
    o.multiLine = ini.readBool(kSystem, QStringLiteral("multi_line"), true);
    o.DefaultAutoCommit = ini.readBool(kSystem, QStringLiteral("autocommit"), false);
    o.EditFontName = ini.readString(kSystem, QStringLiteral("edit_fontfont"), fontDefault);
    o.EditFontSize = readSystem(ini, "edit_fontsize", 9, kMinFontSize, kMaxFontSize);
    o.editRowSpace = ini.readInteger(kSystem, QStringLiteral("edit_rowspace"), 0);
    o.GridFontName = ini.readString(kSystem, QStringLiteral("grid_fontfont"), fontDefault);
    o.GridFontSize = readSystem(ini, "grid_fontsize", 9, kMinFontSize, kMaxFontSize);
    o.LowerCaseSQL = readSystem(ini, "object_large", 0, 0, 1);
    // Nothing ships this key: by default the About box and the caption show the program's own
    // version.
    o.VersionText = ini.readString(kSystem, QStringLiteral("version"), QStringLiteral(HALVORA_VERSION));
    o.ShowResultGrid = ini.readBool(kSystem, QStringLiteral("Grid_View"), true);
    o.MultiSelectRows = ini.readBool(kSystem, QStringLiteral("MultiSelect"), false);
    for (size_t i = 0; i < kHighlight.size(); ++i) {
        const HighlightDefaults &d = kHighlight[i];
        const QString prefix = QString::fromLatin1(d.prefix);
        o.highlight[i].style = ini.readInteger(kSystem, prefix + QStringLiteral("style"),
                                               startup ? d.startupStyle : d.dialogStyle);
        // The range check comes before the cast to unsigned: a stored -1 gives the default colour
        // instead of wrapping to 0xFFFFFFFF.
        o.highlight[i].color = quint32(readInRange(ini, kSystem, prefix + QStringLiteral("Color"),
                                                   int(startup ? d.startupColor : d.dialogColor), 0, kMaxColor));
    }
    o.charset = ini.readInteger(kSystem, QStringLiteral("charset"), 0);
    o.proxyPort = ini.readString(kSystem, QStringLiteral("ProxyPort"), QString());
    o.proxyServer = ini.readString(kSystem, QStringLiteral("ProxyServer"), QString());
    return o;
}

OptionsForm readOptionsForm(const IniFile &ini)
{
    // The dialog shows values that have already been through the range checks, so a damaged number
    // appears as its default, and is stored as that default if the form is written back unchanged.
    // The two font character sets are not read and keep the form's initial 1.
    const MainOptions o = readOptions(ini, DefaultsOf::Dialog);
    OptionsForm f;
    f.editInterval = QString::number(o.EditorHeightPercent);
    f.startTab = QString::number(o.startTab);
    f.editRowSpace = QString::number(o.editRowSpace);
    f.startDesktop = o.startDesktop;
    f.objectAlign = o.objectAlign;
    f.objectLarge = o.LowerCaseSQL;
    f.charset = o.charset;
    f.multiLine = o.multiLine;
    f.fieldList = o.fieldList;
    f.sqlResult = o.ShowSQLHistory;
    f.lineNumbers = o.LineNumbersOn;
    f.gridView = o.ShowResultGrid;
    f.multiSelect = o.MultiSelectRows;
    f.autoCommit = o.DefaultAutoCommit;
    f.korean = readKoreanLanguage(ini);
    f.editFontName = o.EditFontName;
    f.editFontSize = o.EditFontSize;
    f.gridFontName = o.GridFontName;
    f.gridFontSize = o.GridFontSize;
    f.highlight = o.highlight;
    f.proxyPort = o.proxyPort;
    f.proxyServer = o.proxyServer;
    return f;
}

// Builds the list without writing or checking anything; ranges are applied when the values are
// next read. A new dialog option needs a line here as well as in readOptions and readOptionsForm,
// or it will not survive a restart.
QList<IniFile::Entry> optionsFormEntries(const OptionsForm &f)
{
    QList<IniFile::Entry> out;
    const auto put = [&out](const char *key, const QString &value) {
        out.append({kSystem, QString::fromLatin1(key), value});
    };
    const auto number = [](int v) { return QString::number(v); };
    const auto flag = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    put("edit_interval", f.editInterval);
    put("start_tab", f.startTab);
    put("start_desktop", number(f.startDesktop));
    put("object_align", number(f.objectAlign));
    put("multi_line", flag(f.multiLine));
    put("field_list", flag(f.fieldList));
    put("sqlresult", flag(f.sqlResult));
    put("LineNumber", flag(f.lineNumbers));
    put("edit_fontfont", f.editFontName);
    put("edit_fontsize", number(f.editFontSize));
    put("edit_fontCharSet", number(f.editFontCharset));
    put("edit_rowspace", f.editRowSpace);
    put("Grid_View", flag(f.gridView));
    put("object_large", number(f.objectLarge));
    put("Grid_fontfont", f.gridFontName);
    put("Grid_fontsize", number(f.gridFontSize));
    put("Grid_fontCharset", number(f.gridFontCharset));
    put("MultiSelect", flag(f.multiSelect));
    put("autocommit", flag(f.autoCommit));
    for (size_t i = 0; i < kHighlight.size(); ++i) {
        const QString prefix = QString::fromLatin1(kHighlight[i].prefix);
        out.append({kSystem, prefix + QStringLiteral("style"), number(f.highlight[i].style)});
        // Colours are stored as decimal numbers: 0xFF0000 becomes "16711680".
        out.append({kSystem, prefix + QStringLiteral("Color"), number(int(f.highlight[i].color))});
    }
    put("charset", number(f.charset));
    put("ProxyPort", f.proxyPort);
    put("ProxyServer", f.proxyServer);
    out.append(languageEntry(f.korean));
    return out;
}

int charsetCodeFor(int charsetOption, int current)
{
    // Position in the options dialog's list -> the connection's encoding code.
    static constexpr int kCodes[] = {0, 1, 6, 4, 5, 2, 3};
    // Tested before the lookup because the option comes from the file without a range. Option 2
    // gives code 6 and option 5 gives code 2, while -1 or 7 leaves the current code.
    if (charsetOption < 0 || charsetOption >= int(std::size(kCodes)))
        return current;
    return kCodes[charsetOption];
}

// An empty name counts as the default font too.
bool isDefaultFixedFontName(const QString &name)
{
    return name.isEmpty() || name == kDefaultEditorFontName;
}

namespace {
const QString kPostion = QStringLiteral("postion");  // the section's name as the file has it
}

WindowPlacement readPlacement(const IniFile &ini, const WindowPlacement &current)
{
    // Starting from a copy means that the bounds stay those of `current` when the status is not 2,
    // whatever the file holds for them.
    WindowPlacement p = current;
    p.status = ini.readInteger(kPostion, QStringLiteral("status"), 0);
    if (p.status == 2) {
        // Window-system coordinates are 16-bit: anything beyond is damage, and would overflow
        // the window's right and bottom edges.
        const auto bound = [&](const char *key, int def, int lo) {
            return readInRange(ini, kPostion, QString::fromLatin1(key), def, lo, kMaxWindowCoordinate);
        };
        // Positions may be negative, as on a screen left of or above the primary one; sizes start
        // at 1, so a stored width of 0 keeps the current width.
        p.left = bound("left", current.left, -kMaxWindowCoordinate);
        p.top = bound("top", current.top, -kMaxWindowCoordinate);
        p.width = bound("width", current.width, 1);
        p.height = bound("height", current.height, 1);
    }
    return p;
}

QRect fitOnScreen(const QRect &wanted, const QRect &screen, const QMargins &frame)
{
    if (!screen.isValid())
        return wanted;
    // The inside may lie where the frame around it stays on the screen.
    if (!frame.isNull()) {
        // The recursive call passes no frame, so it goes one level deep. If the frame leaves no
        // room at all, the whole screen is used instead.
        const QRect inside = screen.marginsRemoved(frame);
        return fitOnScreen(wanted, inside.isValid() ? inside : screen);
    }
    // 64-bit arithmetic: the rectangles may come from anywhere.
    const qint64 w = std::clamp<qint64>(wanted.width(), 1, screen.width());
    const qint64 h = std::clamp<qint64>(wanted.height(), 1, screen.height());
    // The size is limited first, so the upper bound here cannot fall below the lower one, which
    // std::clamp requires. On a 1920x1080 screen at 0,0, a 1024x810 window wanted at 1800,-50 is
    // placed at 896,0.
    const qint64 x = std::clamp<qint64>(wanted.x(), screen.x(), qint64(screen.x()) + screen.width() - w);
    const qint64 y = std::clamp<qint64>(wanted.y(), screen.y(), qint64(screen.y()) + screen.height() - h);
    return QRect(int(x), int(y), int(w), int(h));
}

bool stillAsPlaced(const QRect &placed, const QRect &now, const QMargins &frame)
{
    if (placed.size() != now.size())
        return false;
    // Only shifts right and down count as the frame's doing. With a frame of 8 left and 30 top, a
    // window placed at 100,100 and now at 108,130 is still as placed; at 99,100 it has been moved.
    const int dx = now.x() - placed.x(), dy = now.y() - placed.y();
    return dx >= 0 && dx <= frame.left() && dy >= 0 && dy <= frame.top();
}

// The bounds are stored whatever the status, although readPlacement uses them only for status 2.
// The result is that of the single writeMany call.
bool writePlacement(IniFile &ini, const WindowPlacement &p)
{
    return ini.writeMany({
        {kPostion, QStringLiteral("status"), QString::number(p.status)},
        {kPostion, QStringLiteral("left"), QString::number(p.left)},
        {kPostion, QStringLiteral("top"), QString::number(p.top)},
        {kPostion, QStringLiteral("width"), QString::number(p.width)},
        {kPostion, QStringLiteral("height"), QString::number(p.height)},
    });
}

// Zero is within the range, so a stored 0 is returned as 0 and not replaced by 90.
int readMonitorHeight(const IniFile &ini)
{
    return readInRange(ini, QStringLiteral("sqlhistory"), QStringLiteral("height"), 90, 0, kMaxWindowCoordinate);
}

int readObjectBrowserWidth(const IniFile &ini)
{
    return readInRange(ini, QStringLiteral("objectbrowse"), QStringLiteral("width"), 250, 0, kMaxWindowCoordinate);
}

bool readKoreanLanguage(const IniFile &ini)
{
    // The comparison is case-sensitive: "korean" counts as not Korean.
    return ini.readString(QStringLiteral("language"), QStringLiteral("language")) == QLatin1String("Korean");
}

// Shared by writeLanguage and optionsFormEntries, so both store the exact word that
// readKoreanLanguage compares with.
IniFile::Entry languageEntry(bool korean)
{
    return {QStringLiteral("language"), QStringLiteral("language"),
            korean ? QStringLiteral("Korean") : QStringLiteral("English")};
}

bool writeLanguage(IniFile &ini, bool korean)
{
    const IniFile::Entry e = languageEntry(korean);
    return ini.writeString(e.section, e.key, e.value);
}

HelpAddresses readHelpAddresses(const IniFile &ini)
{
    const QString s = QStringLiteral("help");
    HelpAddresses a;
    // Read first because the defaults of the help page and the bug board are built on it. They are
    // appended as they stand, so a home page set in the file must end with a slash for them to
    // work.
    a.homePage = ini.readString(s, QStringLiteral("homepage"), QStringLiteral("https://halvora.example.org/"));
    a.helpPage = ini.readString(s, QStringLiteral("helppage"), a.homePage + QStringLiteral("html/help/index.html?id=2"));
    a.bugBoard = ini.readString(s, QStringLiteral("bugboard"), a.homePage + QStringLiteral("bbs/zboard.php?id=bug_mysql"));
    a.bugMail = ini.readString(s, QStringLiteral("bugmail"), QStringLiteral("bugs@halvora.example.org"));
    return a;
}

} // namespace halvora
