#pragma once
// The program's settings file (myapp.ini): the options of section "system" with their two
// sets of defaults (the start-up step's and the options dialog's differ while a key is
// missing), the highlighter styles, the encoding code, the window placement and the panel
// sizes. Pure functions over IniFile; the main window keeps the values in its fields.

#include "platform/HighlightStyle.h"
#include "platform/IniFile.h"

#include <QMargins>
#include <QRect>
#include <QString>
#include <array>

namespace halvora {

const char *highlightKeyPrefix(HighlightKind kind);  // "keyword_", "Comment_", ...

enum class DefaultsOf { StartUp, Dialog };

// The options of section "system" as the main window's fields hold them.
struct MainOptions {
    int EditorHeightPercent = 50;
    int startTab = 1;
    int startDesktop = 1;
    int objectAlign = 0;
    bool fieldList = false;       // kept for the options dialog only
    bool ShowSQLHistory = true;
    bool LineNumbersOn = true;
    bool multiLine = true;        // kept for the options dialog only
    bool DefaultAutoCommit = false;
    QString EditFontName;
    int EditFontSize = 9;
    int editRowSpace = 0;         // kept for the options dialog only
    QString GridFontName;
    int GridFontSize = 9;
    int LowerCaseSQL = 0;
    QString VersionText;
    bool ShowResultGrid = true;
    bool MultiSelectRows = false;
    HighlighterSettings highlight{};
    int charset = 0;              // the option: position in the dialog's encoding list
    QString proxyPort, proxyServer;
};

// Reads section "system" with the defaults of the start-up step or of the options dialog. An
// integer outside its range counts as missing and gives the default: "edit_interval" 0..100,
// "start_tab" up to 99, font sizes 1..200, "object_large" 0..1, colours 0..0xFFFFFF.
MainOptions readOptions(const IniFile &ini, DefaultsOf defaults);

// The options dialog's fields. The numeric texts are written as typed (a text that is not a
// number is stored and read back at start as the default); the rest as MainOptions holds them.
struct OptionsForm {
    QString editInterval, startTab, editRowSpace;
    int startDesktop = 0, objectAlign = 0, objectLarge = 0, charset = 0;
    bool multiLine = true, fieldList = true, sqlResult = true, lineNumbers = true, gridView = true,
         multiSelect = false, autoCommit = false, korean = false;
    QString editFontName, gridFontName;
    int editFontSize = 9, gridFontSize = 9;
    int editFontCharset = 1, gridFontCharset = 1;  // written only; 1 = the default character set
    HighlighterSettings highlight{};  // a style outside 0..3 shows as no selection
    QString proxyPort, proxyServer;
};

// The dialog's fields from the file, with the dialog's defaults.
OptionsForm readOptionsForm(const IniFile &ini);
// What OK writes, in the dialog's order, section "language" last.
QList<IniFile::Entry> optionsFormEntries(const OptionsForm &form);

// Maps option "charset" (0..6) to the connection encoding code; other values keep `current`.
int charsetCodeFor(int charsetOption, int current);

// The font the settings mean: the Korean Windows fixed-pitch default stands for the system's
// fixed-pitch font on this platform.
bool isDefaultFixedFontName(const QString &name);
extern const QString kDefaultEditorFontName;  // "굴림체"

// Section "postion": the main window placement.
struct WindowPlacement {
    int status = 0;  // 0 maximized, 1 minimized, 2 normal at the bounds below
    int left = 226, top = 111, width = 1024, height = 810;
};
// Bounds missing from the file, or out of range (beyond +-32767, sizes below 1), keep those of
// `current`.
WindowPlacement readPlacement(const IniFile &ini, const WindowPlacement &current);
// `wanted` shrunk to fit on `screen` (the available area of a screen) and moved onto it, so a
// window saved on a larger or a removed screen opens whole and reachable. `wanted` is the
// window's inside; `frame`, the window system's frame around it (title bar, borders), must
// fit on the screen too. An invalid screen leaves `wanted` as it is.
QRect fitOnScreen(const QRect &wanted, const QRect &screen, const QMargins &frame = {});
bool writePlacement(IniFile &ini, const WindowPlacement &p);
// Whether a window placed at `placed` (its inside) and now at `now`, framed by `frame`, is
// still where the program put it: the same size, at the same place or moved by no more than
// its frame (a window system that put the frame, not the inside, at the place asked for).
// A window the user has moved or sized since is not.
bool stillAsPlaced(const QRect &placed, const QRect &now, const QMargins &frame);

// The sizes of the two panels, sections "sqlhistory" and "objectbrowse"; a value out of
// 0..32767 gives the default.
int readMonitorHeight(const IniFile &ini);
int readObjectBrowserWidth(const IniFile &ini);

// Section "language": true when the stored language is exactly "Korean".
bool readKoreanLanguage(const IniFile &ini);
bool writeLanguage(IniFile &ini, bool korean);
// The entry that stores the language: "Korean" or "English".
IniFile::Entry languageEntry(bool korean);

// Section "help": the web and mail addresses of the Help menu and the about box.
struct HelpAddresses {
    QString homePage, helpPage, bugBoard, bugMail;
};
HelpAddresses readHelpAddresses(const IniFile &ini);

} // namespace halvora
