#include "app/AppOptions.h"

namespace halvora {

const QString kDefaultEditorFontName = QStringLiteral("굴림체");

namespace {

const QString kSystem = QStringLiteral("system");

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

} // namespace

const char *highlightKeyPrefix(HighlightKind kind) { return kHighlight[size_t(kind)].prefix; }

MainOptions readOptions(const IniFile &ini, DefaultsOf defaults)
{
    const bool startup = defaults == DefaultsOf::StartUp;
    const QString fontDefault = startup ? kDefaultEditorFontName : QStringLiteral("Courier New");
    MainOptions o;
    o.EditorHeightPercent = ini.readInteger(kSystem, QStringLiteral("edit_interval"), 50);
    o.startTab = ini.readInteger(kSystem, QStringLiteral("start_tab"), 1);
    o.startDesktop = ini.readInteger(kSystem, QStringLiteral("start_desktop"), startup ? 1 : 0);
    o.objectAlign = ini.readInteger(kSystem, QStringLiteral("object_align"), 0);
    o.fieldList = ini.readBool(kSystem, QStringLiteral("field_list"), !startup);
    o.ShowSQLHistory = ini.readBool(kSystem, QStringLiteral("sqlresult"), true);
    o.LineNumbersOn = ini.readBool(kSystem, QStringLiteral("LineNumber"), true);
    o.multiLine = ini.readBool(kSystem, QStringLiteral("multi_line"), true);
    o.DefaultAutoCommit = ini.readBool(kSystem, QStringLiteral("autocommit"), false);
    o.EditFontName = ini.readString(kSystem, QStringLiteral("edit_fontfont"), fontDefault);
    o.EditFontSize = ini.readInteger(kSystem, QStringLiteral("edit_fontsize"), 9);
    o.editRowSpace = ini.readInteger(kSystem, QStringLiteral("edit_rowspace"), 0);
    o.GridFontName = ini.readString(kSystem, QStringLiteral("grid_fontfont"), fontDefault);
    o.GridFontSize = ini.readInteger(kSystem, QStringLiteral("grid_fontsize"), 9);
    o.LowerCaseSQL = ini.readInteger(kSystem, QStringLiteral("object_large"), 0);
    o.VersionText = ini.readString(kSystem, QStringLiteral("version"), QString());
    o.ShowResultGrid = ini.readBool(kSystem, QStringLiteral("Grid_View"), true);
    o.MultiSelectRows = ini.readBool(kSystem, QStringLiteral("MultiSelect"), false);
    for (size_t i = 0; i < kHighlight.size(); ++i) {
        const HighlightDefaults &d = kHighlight[i];
        const QString prefix = QString::fromLatin1(d.prefix);
        o.highlight[i].style = ini.readInteger(kSystem, prefix + QStringLiteral("style"),
                                               startup ? d.startupStyle : d.dialogStyle);
        o.highlight[i].color = quint32(ini.readInteger(kSystem, prefix + QStringLiteral("Color"),
                                                       int(startup ? d.startupColor : d.dialogColor)));
    }
    o.charset = ini.readInteger(kSystem, QStringLiteral("charset"), 0);
    o.proxyPort = ini.readString(kSystem, QStringLiteral("ProxyPort"), QString());
    o.proxyServer = ini.readString(kSystem, QStringLiteral("ProxyServer"), QString());
    return o;
}

int charsetCodeFor(int charsetOption, int current)
{
    // Position in the options dialog's list -> the connection's encoding code.
    static constexpr int kCodes[] = {0, 1, 6, 4, 5, 2, 3};
    if (charsetOption < 0 || charsetOption >= int(std::size(kCodes)))
        return current;
    return kCodes[charsetOption];
}

bool isDefaultFixedFontName(const QString &name)
{
    return name.isEmpty() || name == kDefaultEditorFontName;
}

namespace {
const QString kPostion = QStringLiteral("postion");  // the section's name as the file has it
}

WindowPlacement readPlacement(const IniFile &ini, const WindowPlacement &current)
{
    WindowPlacement p = current;
    p.status = ini.readInteger(kPostion, QStringLiteral("status"), 0);
    if (p.status == 2) {
        p.left = ini.readInteger(kPostion, QStringLiteral("left"), current.left);
        p.top = ini.readInteger(kPostion, QStringLiteral("top"), current.top);
        p.width = ini.readInteger(kPostion, QStringLiteral("width"), current.width);
        p.height = ini.readInteger(kPostion, QStringLiteral("height"), current.height);
    }
    return p;
}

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

int readMonitorHeight(const IniFile &ini)
{
    return ini.readInteger(QStringLiteral("sqlhistory"), QStringLiteral("height"), 90);
}

int readObjectBrowserWidth(const IniFile &ini)
{
    return ini.readInteger(QStringLiteral("objectbrowse"), QStringLiteral("width"), 250);
}

bool readKoreanLanguage(const IniFile &ini)
{
    return ini.readString(QStringLiteral("language"), QStringLiteral("language")) == QLatin1String("Korean");
}

bool writeLanguage(IniFile &ini, bool korean)
{
    return ini.writeString(QStringLiteral("language"), QStringLiteral("language"),
                           korean ? QStringLiteral("Korean") : QStringLiteral("English"));
}

HelpAddresses readHelpAddresses(const IniFile &ini)
{
    const QString s = QStringLiteral("help");
    HelpAddresses a;
    a.homePage = ini.readString(s, QStringLiteral("homepage"), QStringLiteral("https://halvora.example.org/"));
    a.helpPage = ini.readString(s, QStringLiteral("helppage"), a.homePage + QStringLiteral("html/help/index.html?id=2"));
    a.bugBoard = ini.readString(s, QStringLiteral("bugboard"), a.homePage + QStringLiteral("bbs/zboard.php?id=bug_mysql"));
    a.bugMail = ini.readString(s, QStringLiteral("bugmail"), QStringLiteral("bugs@halvora.example.org"));
    return a;
}

} // namespace halvora
