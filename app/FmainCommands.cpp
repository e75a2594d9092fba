// The main window's menu bar, toolbars and commands. The rows are checked at compile time
// (see the end of the file): names are unique, every menu and toolbar a row names exists,
// every submenu has exactly one row that places it, and no shortcut is bound twice.

#include "FmainCommands.h"

#include <iterator>

namespace halvora {
namespace {

// Menus of the menu bar, in their order.
constexpr const char kFile[] = "File1";
constexpr const char kEdit[] = "Edit1";
constexpr const char kSearch[] = "Search1";
constexpr const char kView[] = "View1";
constexpr const char kQuery[] = "Query1";
constexpr const char kCreate[] = "Create1";
constexpr const char kTools[] = "Tools1";
constexpr const char kWindow[] = "Window1";
constexpr const char kLanguages[] = "Languages1";
constexpr const char kHelp[] = "Help1";

// Submenus.
constexpr const char kPrint[] = "PrintSub_Btn";
// A submenu's constant serves twice: as the name of its kMenus entry and as the name of the
// command row that places it in its holding menu. placesValid pairs the two by this text.
constexpr const char kRecent[] = "RecentOpenfile_Btn";
constexpr const char kCodeConvert[] = "CodeConvert_Btn";
constexpr const char kToolbarMenu[] = "Toolbar1";
// This name and the next one also stand in connectGroup in CommandEnabling.cpp as plain text. The
// checks below do not reach that list, so a rename has to be made there by hand.
constexpr const char kFlush[] = "Flush_Btn";
constexpr const char kExport[] = "ExportSub_Btn";

// Toolbars.
constexpr const char kFileBar[] = "File_Bar";
constexpr const char kEditBar[] = "Edit_Bar";
constexpr const char kViewBar[] = "View_Bar";
constexpr const char kQueryBar[] = "Query_Bar";
constexpr const char kWindowBar[] = "Window_Bar";
constexpr const char kHelpBar[] = "Help_Bar";
constexpr const char kCreateBar[] = "Create_Bar";

// A plain command.
constexpr CommandSpec cmd(const char *name, const char *caption, const char *hint,
                          const char *shortcut, const char *icon, const char *menu,
                          const char *toolbar = nullptr)
{
    // The values are given by position, so their order must follow the members of CommandSpec. The
    // last three make the row not checkable, shown, and without a tag.
    return {name, caption, hint, shortcut, icon, menu, toolbar, false, true, 0};
}

// A check item; `tag` is its bar number or language number.
constexpr CommandSpec check(const char *name, const char *caption, const char *hint,
                            const char *shortcut, const char *icon, const char *menu,
                            const char *toolbar, int tag = 0)
{
    // A tag left out is 0, which is no toolbar's bar number. A check item in the Toolbar submenu
    // therefore has to give its tag, or toolbarTogglesValid stops the build.
    return {name, caption, hint, shortcut, icon, menu, toolbar, true, true, tag};
}

// A command that exists (it can be triggered and enabled) but is never shown.
constexpr CommandSpec hidden(const char *name, const char *caption, const char *hint,
                             const char *menu)
{
    // Shortcut and icon are empty texts and not null, since placesValid refuses a null in either.
    // The menu may be null, as for Stop_Btn: the caption then still tells the row from a placement
    // row.
    return {name, caption, hint, "", "", menu, nullptr, false, false, 0};
}

// Places a command that a row above defined (in its menu) on a toolbar at this point, for a
// toolbar whose order differs from the menu's.
constexpr CommandSpec place(const char *name, const char *toolbar)
{
    // The null menu together with the empty caption is what isPlacement recognises. Giving either
    // one a value would turn the row into a second definition of the command, and namesUnique
    // would refuse it.
    return {name, "", "", "", "", nullptr, toolbar, false, true, 0};
}

// With a menu and a toolbar the separator belongs to both; a null for one of them leaves it in the
// other only, as separator(nullptr, kCreateBar) does.
constexpr CommandSpec separator(const char *menu, const char *toolbar = nullptr)
{
    // The null name marks the row as a separator, so code that goes through the rows has to test
    // the name before reading it as text.
    return {nullptr, "", "", "", "", menu, toolbar, false, true, 0};
}

} // namespace

// A null parent means a menu of the menu bar; otherwise the parent names the holding menu. Each
// holding menu stands above its submenus here. The caption of a submenu is repeated in its command
// row, and a change to one of them needs the same change to the other.
static constexpr MenuSpec kMenus[] = {
    {kFile, "&File", nullptr},
    {kEdit, "&Edit", nullptr},
    {kSearch, "&Search", nullptr},
    {kView, "&View", nullptr},
    {kQuery, "&Query", nullptr},
    {kCreate, "&Create", nullptr},
    {kTools, "&Tools", nullptr},
    {kWindow, "&Window", nullptr},
    {kLanguages, "&Languages", nullptr},
    {kHelp, "&Help", nullptr},
    {kPrint, "P&rint", kFile},
    {kRecent, "Recent Open &file list", kFile},
    {kCodeConvert, "Code Conve&rt", kEdit},
    {kToolbarMenu, "Toolbar", kView},
    {kFlush, "&Flush", kTools},
    {kExport, "&Export", kTools},
};

// Bar 0 of the command-bar layout is the menu bar itself.
static constexpr ToolbarSpec kToolbars[] = {
    {kFileBar, "FileToolbar", 1},
    {kEditBar, "Edit", 2},
    {kViewBar, "View", 3},
    {kQueryBar, "Query", 4},
    {kWindowBar, "Window", 5},
    {kHelpBar, "Help", 6},
    {kCreateBar, "Create", 7},
};

// The order of the rows carries meaning: a row with a menu and a toolbar takes its turn in both,
// so moving it can change two places at once. SendBug_Btn shows the way round this: it is defined
// first in the Help menu without a toolbar, and a placement row after the home page row puts it
// last on the Help toolbar. A placement row has to stay below the definition it refers to.
static constexpr CommandSpec kCommands[] = {
    // File
    cmd("Login_Btn", "&Connect", "Connect to a MySQL server", "Ctrl+L", "network-connect",
        kFile, kFileBar),
    cmd("Disconnect_Btn", "&Disconnect", "Disconnect the active session", "",
        "network-disconnect", kFile, kFileBar),
    separator(kFile, kFileBar),
    cmd("New_Btn", "&New SQL Window", "Open a new SQL window", "Ctrl+N", "document-new", kFile,
        kWindowBar),
    cmd("plsqlNew_Btn", "New &PL/SQL Window", "Open a new script window", "Ctrl+M",
        "text-x-script", kFile, kWindowBar),
    separator(kFile),
    cmd("Open_Btn", "&Open", "Open an SQL file in a new SQL window", "Ctrl+O", "document-open",
        kFile, kFileBar),
    cmd("Save_Btn", "&Save", "Save the text of the active window", "Ctrl+S", "document-save",
        kFile, kFileBar),
    cmd("SaveAs_Btn", "Save &As..", "Save the text of the active window under another name", "",
        "document-save-as", kFile),
    separator(kFile),
    cmd("OpenWork_Btn", "Open &Workspace",
        "Close all windows and open the SQL and script windows of a workspace file", "",
        "folder-open", kFile),
    cmd("SaveWork_Btn", "Save Wor&kspace", "Save the open SQL and script windows to the workspace file",
        "", "document-save-all", kFile),
    cmd("SaveAsWork_Btn", "Sa&ve As Workspace",
        "Save the open SQL and script windows to a new workspace file", "", "", kFile),
    cmd("CloseWork_Btn", "C&lose Workspace", "Close the workspace and all windows", "",
        "document-close", kFile),
    separator(kFile),
    cmd("SaveXML_Btn", "Save to X&ML", "Save the active result grid as an XML file", "",
        "text-xml", kFile),
    cmd("SaveHTML_Btn", "Save to &HTML", "Save the active result grid as an HTML file", "",
        "text-html", kFile),
    cmd("SaveExcel_Btn", "Save to &Excel", "Save the active result grid as an Excel file", "",
        "x-office-spreadsheet", kFile),
    separator(kFile, kFileBar),
    cmd(kPrint, "P&rint", "Printing", "", "document-print", kFile),
    cmd("Queryprint_Btn", "&Query Print", "Print the text or the rows of the active window", "",
        "document-print", kPrint, kFileBar),
    cmd("PrintDDL_Btn", "Print &DDL",
        "Write the schema script of every table of the current database into a new SQL window",
        "", "document-print-preview", kPrint),
    separator(kPrint),
    cmd("PrintSetup1", "&Print Setting", "Choose and set up the printer", "",
        "preferences-devices-printer", kPrint),
    separator(kFile),
    cmd(kRecent, "Recent Open &file list", "SQL files opened recently", "",
        "document-open-recent", kFile),
    cmd("DeleteOpenFile_Btn", "&Delete Open file list", "Empty the list of recent files", "",
        "edit-clear", kRecent),
    separator(kRecent),
    cmd("recentfilelist_Btn", "FileHistory", "Open this file in a new SQL window", "", "",
        kRecent),
    separator(kFile),
    cmd("Exit_Btn", "E&xit", "Close the program", "", "application-exit", kFile),

    // Edit
    cmd("UnDo_Btn", "&Undo", "Undo the last change", "Ctrl+Z", "edit-undo", kEdit, kEditBar),
    cmd("Redo_Btn", "Red&o", "Redo the last change undone", "Ctrl+Shift+Z", "edit-redo", kEdit,
        kEditBar),
    separator(kEdit, kEditBar),
    cmd("Cut_Btn", "Cu&t", "Cut the selection to the clipboard", "Ctrl+X", "edit-cut", kEdit,
        kEditBar),
    cmd("Copy_Btn", "&Copy", "Copy the selection to the clipboard", "Ctrl+C", "edit-copy", kEdit,
        kEditBar),
    cmd("Paste_Btn", "&Paste", "Paste the text of the clipboard", "Ctrl+V", "edit-paste", kEdit,
        kEditBar),
    separator(kEdit, kEditBar),
    cmd("SelectAll_Btn", "Select All", "Select the whole text of the editor", "Ctrl+A",
        "edit-select-all", kEdit),
    cmd("ClearAll_Btn", "Clear All", "Delete the whole text of the editor", "", "edit-clear",
        kEdit),
    cmd("DeleteSelectedline_Btn", "Delete Select Line", "Delete the line of the caret", "Ctrl+Y",
        "edit-delete", kEdit),
    cmd("GotoLine_BTn", "Goto Line", "Move the caret to the start of a line", "Ctrl+G",
        "go-jump", kEdit),
    separator(kEdit),
    cmd("Uppercase_Btn", "Upp&ercase", "Change the selection, or the whole text, to upper case",
        "Alt+F5", "format-text-uppercase", kEdit),
    cmd("Lowcase_btn", "&Lowercase", "Change the selection, or the whole text, to lower case",
        "Ctrl+F5", "format-text-lowercase", kEdit),
    separator(kEdit),
    cmd(kCodeConvert, "Code Conve&rt",
        "Copy the SQL text to the clipboard as source code of a programming language", "", "",
        kEdit),
    cmd("Delphi_Btn", "Delphi", "Copy the SQL text to the clipboard as Delphi source", "", "",
        kCodeConvert),
    cmd("basic_btn", "Visual Basic", "Copy the SQL text to the clipboard as Visual Basic source",
        "", "", kCodeConvert),
    cmd("asp_btn", "ASP (Active Server Page)", "Copy the SQL text to the clipboard as ASP source",
        "", "", kCodeConvert),
    cmd("php_btn", "PHP (Hypertext Preprocessor)",
        "Copy the SQL text to the clipboard as PHP source", "", "", kCodeConvert),
    cmd("jsp_btn", "JSP (Java Server Page)", "Copy the SQL text to the clipboard as JSP source",
        "", "", kCodeConvert),

    // Search
    cmd("Find_Btn", "&Find", "Find a text in the editor", "Ctrl+F", "edit-find", kSearch,
        kEditBar),
    cmd("Replace_Btn", "&Replace", "Replace a text in the editor", "Ctrl+R", "edit-find-replace",
        kSearch, kEditBar),
    separator(kSearch),
    cmd("FindNext_Btn", "Find &next", "Find the next occurrence of the search text", "F3",
        "go-down", kSearch),
    cmd("FindPrior_Btn", "Find &previous", "Find the previous occurrence of the search text",
        "Ctrl+F3", "go-up", kSearch),

    // View
    cmd(kToolbarMenu, "Toolbar", "Show or hide the toolbars", "", "", kView),
    check("FileToolbar1", "File Toolbar", "Show or hide the file toolbar", "", "", kToolbarMenu,
          nullptr, 1),
    check("EditToolbar1", "Edit Toolbar", "Show or hide the edit toolbar", "", "", kToolbarMenu,
          nullptr, 2),
    check("QueryToolbar1", "Query Toolbar", "Show or hide the query toolbar", "", "",
          kToolbarMenu, nullptr, 4),
    check("WindowToolbar1", "Window Toolbar", "Show or hide the window toolbar", "", "",
          kToolbarMenu, nullptr, 5),
    check("HelpToolbar1", "Help Toolbar", "Show or hide the help toolbar", "", "", kToolbarMenu,
          nullptr, 6),
    separator(kView),
    check("UserObjectList1", "&Object Window", "Show or hide the object browser", "F11",
          "view-list-tree", kView, kViewBar),
    cmd("FieldListBox1", "FieldList &Box", "Open the field list window", "F10",
        "view-list-details", kView, kViewBar),
    separator(kView, kViewBar),
    cmd("GridView_Btn", "Grid View", "Show or hide the result area of the active window", "F4",
        "view-split-top-bottom", kView, kViewBar),
    cmd("GridFocus_Btn", "Editor / Result &Grid",
        "Move the keyboard focus between the editor and the result grid of the active window", "F8", "",
        kView),
    check("Linenumber_Btn", "Display Line &Number",
          "Show or hide the line numbers of the active window's editor", "", "format-list-ordered", kView,
          kViewBar),

    // Query
    cmd("Excute_Btn", "&Run", "Run the statements of the active window", "F5",
        "media-playback-start", kQuery, kQueryBar),
    cmd("RunEdit_Btn", "Run && &Edit", "Run one statement into a result that can be edited",
        "F6", "document-edit", kQuery, kQueryBar),
    cmd("ExcutePlan_Btn", "Explain &Plan", "Show how the server executes one SELECT statement",
        "F7", "", kQuery, kQueryBar),
    hidden("Stop_Btn", "Stop", "Stop", nullptr),
    separator(kQuery, kQueryBar),
    cmd("Commit_Btn", "&Commit", "Commit the transaction of the active session", "",
        "dialog-ok-apply", kQuery, kQueryBar),
    cmd("RollBack_Btn", "R&ollback", "Roll back the transaction of the active session", "",
        "document-revert", kQuery, kQueryBar),
    separator(kQuery, kWindowBar),
    cmd("QueryBuilder_Btn", "Query Builder", "Open a new query-builder window", "", "", kQuery,
        kWindowBar),
    cmd("QueryFilter_Btn", "Query Filter", "Open a new filter window", "Ctrl+W", "view-filter",
        kQuery, kWindowBar),

    // Create
    cmd("CreataDatabase_Btn", "Create &Database", "Create a new database", "",
        "network-server-database", kCreate, kCreateBar),
    cmd("CreateTable_Btn", "Create &Table", "Design a new table in the current database", "",
        "insert-table", kCreate, kCreateBar),
    separator(nullptr, kCreateBar),
    cmd("RefreshMenu_Btn", "&Refresh", "Load the object browser again", "", "view-refresh",
        nullptr, kCreateBar),
    // On the object browser's database menu only.
    cmd("DropDatabase_Btn", "Dro&p Database", "Drop the selected database", "", "list-remove",
        nullptr),

    // Tools
    cmd("Usermanager_Btn", "&User Manager", "Manage the server's users and their privileges", "",
        "system-users", kTools),
    cmd("HostProperty_Btn", "&Host Status", "Show the server variables and the process list", "",
        "utilities-system-monitor", kTools),
    cmd("TableState_Btn", "Table &Status", "Show the status of the tables of the current database",
        "", "document-properties", kTools),
    separator(kTools),
    cmd(kFlush, "&Flush", "Flush server caches", "", "", kTools),
    cmd("HostFlush_Btn", "&Hosts", "Empty the server's host cache (FLUSH HOSTS)", "", "", kFlush),
    cmd("LogsFlush_Btn", "&Logs", "Close and reopen the server's log files (FLUSH LOGS)", "", "",
        kFlush),
    cmd("PrivilegesFlush_Btn", "&Privileges", "Reload the grant tables (FLUSH PRIVILEGES)", "",
        "", kFlush),
    cmd("TablesFlush_Btn", "&Tables", "Close all open tables (FLUSH TABLES)", "", "", kFlush),
    cmd("TablesWithReadlockFlush_Btn", "Tables &with read lock",
        "Close all open tables and lock them for reading (FLUSH TABLES WITH READ LOCK)", "", "",
        kFlush),
    cmd("statusflush_Btn", "&Status", "Reset the server's status counters (FLUSH STATUS)", "", "",
        kFlush),
    separator(kTools),
    cmd(kExport, "&Export", "Export data", "", "document-export", kTools),
    cmd("Export_Btn", "&Export Table", "Export the rows of a table to a file", "", "", kExport),
    cmd("ExportFile_Btn", "Export &Tables/DB",
        "Copy tables as an SQL script to a file, another database or another session", "", "",
        kExport),
    cmd("Import_Btn", "&Import", "Import a file into a table", "", "document-import", kTools),
    separator(kTools),
    cmd("ProgramOption1", "&Options", "Change the program options", "", "preferences-system",
        kTools),

    // Window
    separator(nullptr, kWindowBar),
    cmd("CloseTab_Btn", "&Close", "Close the active window", "Ctrl+F4", "window-close", kWindow,
        kWindowBar),
    cmd("CloseAllTab_Btn", "Close A&ll", "Close all windows", "", "tab-close-other", kWindow,
        kWindowBar),
    separator(kWindow),
    cmd("WindowCascade1", "C&ascade", "Arrange the windows overlapping", "", "", kWindow),
    cmd("WindowTileHorizontal1", "Tile &Horizontally", "Arrange the windows one below the other",
        "", "", kWindow),
    cmd("WindowTileVertical1", "Tile &Vertically", "Arrange the windows side by side", "", "",
        kWindow),
    cmd("WindowMinimizeAll1", "&Minimize All", "Minimize all windows", "", "", kWindow),
    separator(kWindow),
    cmd("WindowsList_Memu", "&Windows List", "Activate this window", "", "", kWindow),

    // Languages
    check("EnglishLanguage_Btn", "English", "Show the program in English", "", "", kLanguages,
          nullptr, 81),
    check("KoreanLanguage_Btn", "Korean", "Show the program in Korean", "", "", kLanguages,
          nullptr, 82),

    // Help
    cmd("SendBug_Btn", "Send mail Bug", "Write a bug report in your mail program", "",
        "mail-message-new", kHelp),
    separator(kHelp),
    cmd("SQL2", "&MySQL Help", "Open the MySQL help", "", "help-browser", kHelp),
    cmd("HelponThisProgram1", "Program &Help", "Open the help pages of the program", "",
        "help-contents", kHelp, kHelpBar),
    separator(kHelp),
    cmd("HalvoraHomepage", "Halvora Home&page", "Open the program's home page", "", "go-home",
        kHelp, kHelpBar),
    hidden("HalvoraforBBS1", "&Bug Report", "Open the bug-report board", kHelp),
    separator(kHelp),
    cmd("About1", "&About", "Show the program's version", "", "help-about", kHelp),
    // The Help toolbar: help, home page, then the bug mail.
    place("SendBug_Btn", kHelpBar),
};

// Lists only the commands that have a numbered image. The names are written out again as text, so
// renaming a command above means renaming it here too; commandImagesValid stops the build when a
// name no longer matches.
static constexpr CommandImage kCommandImages[] = {
    {"New_Btn", 68},
    {"plsqlNew_Btn", 69},
    {"ExcutePlan_Btn", 56},
    {"QueryBuilder_Btn", 76},
    {"QueryFilter_Btn", 80},
    {"Usermanager_Btn", 75},
    {"Export_Btn", 74},
    {"ExportFile_Btn", 81},
};

// The span points into a constexpr table with static storage, so a caller may keep it for the
// whole run without copying. The same holds for the three functions below.
std::span<const CommandImage> fmainCommandImages()
{
    return kCommandImages;
}

// Going through the span in order meets every holding menu before its submenus, so a caller can
// create the menus in one pass and look up the parent among those already made.
std::span<const MenuSpec> fmainMenus()
{
    return kMenus;
}

// The bar numbers run from 1 to 7 here and are the values that the check items of the Toolbar
// submenu carry as tags.
std::span<const ToolbarSpec> fmainToolbars()
{
    return kToolbars;
}

// The rows are of mixed kinds: definitions, separators with a null name, and placement rows that
// repeat a name defined earlier. A caller that takes each row for a new command would read a null
// name or create SendBug_Btn twice.
std::span<const CommandSpec> fmainCommands()
{
    return kCommands;
}

// ---- Compile-time checks of the tables ---------------------------------------------------

namespace {

// A comparison of its own, because std::strcmp cannot be used in a constant expression and the
// checks have to run in the compiler.
constexpr bool sameText(const char *a, const char *b)
{
    // Two nulls are equal, but a null and an empty text are not. This lets the checks pass the
    // null name of a separator or the null menu of a toolbar-only row without a test of their own.
    if (a == nullptr || b == nullptr)
        return a == b;
    // Stops at the first difference or at the end of `a`. If `b` is the shorter text, its closing
    // zero is the difference, so the loop does not run past either end.
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    // Equal only if both texts ended together: for \"File1\" and \"File\" the loop stops at '1'
    // against the closing zero, and the result is false.
    return *a == *b;
}

// Returns the entry itself, because placesValid also needs its parent and caption. A null result
// means that no such menu exists. Callers test for a null name first, since a row without a menu
// is allowed and must not look like a row with an unknown one.
constexpr const MenuSpec *findMenu(const char *name)
{
    for (const MenuSpec &m : kMenus)
        if (sameText(m.name, name))
            return &m;
    return nullptr;
}

// Used in two directions: placesValid needs the name to be a toolbar, while namesUnique refuses a
// menu or a command that has a toolbar's name.
constexpr bool isToolbar(const char *name)
{
    for (const ToolbarSpec &t : kToolbars)
        if (sameText(t.name, name))
            return true;
    return false;
}

// Checks the number that a check item carries as its tag. It is compared with the barNumber values
// and not with positions in kToolbars, so the entries there may be put in another order.
constexpr bool isBarNumber(int number)
{
    for (const ToolbarSpec &t : kToolbars)
        if (t.barNumber == number)
            return true;
    return false;
}

constexpr bool isPlacement(const CommandSpec &c)
{
    // All three conditions are needed. Separators have an empty caption too and are kept out by
    // their null name. RefreshMenu_Btn, DropDatabase_Btn and Stop_Btn have no menu either, but
    // their captions make them definitions.
    return c.name != nullptr && c.menu == nullptr && c.caption[0] == '\0';
}

// A placement row names a command that a row above it defines.
constexpr bool placementsValid()
{
    // Runs by index because the position counts: the inner loop looks only at the rows above row
    // i.
    for (std::size_t i = 0; i < std::size(kCommands); ++i) {
        if (!isPlacement(kCommands[i]))
            continue;
        bool defined = false;
        // Other placement rows do not count as definitions, so two of them cannot vouch for each
        // other. For SendBug_Btn in the last row, the row in the Help menu gives the match.
        for (std::size_t j = 0; j < i; ++j)
            defined = defined || (!isPlacement(kCommands[j]) && sameText(kCommands[j].name, kCommands[i].name));
        // The toolbar is the one thing a placement row adds, so a row without it would have no
        // effect and is refused.
        if (!defined || kCommands[i].toolbar == nullptr)
            return false;
    }
    return true;
}

// Every name (menus, toolbars, commands other than submenu and placement rows) occurs once.
constexpr bool namesUnique()
{
    for (const MenuSpec &a : kMenus) {
        int count = 0;
        // Each entry meets itself once in the inner loop, so 1 is the count of a unique name and 2
        // or more means a duplicate. The other counting checks below work the same way.
        for (const MenuSpec &b : kMenus)
            count += sameText(a.name, b.name) ? 1 : 0;
        // Menu names are compared with toolbar names but not with command names, because a submenu
        // shares its name with its command row on purpose.
        if (count != 1 || isToolbar(a.name))
            return false;
    }
    for (const ToolbarSpec &a : kToolbars) {
        int count = 0;
        // The condition of ?: is the whole of the || expression, so an entry that shares the name,
        // the number or both adds 1. Two toolbars with different names but one bar number are
        // refused as well.
        for (const ToolbarSpec &b : kToolbars)
            count += sameText(a.name, b.name) || a.barNumber == b.barNumber ? 1 : 0;
        // Numbers start at 1 because 0 belongs to the menu bar, and because 0 is also the tag of a
        // check item that was given none.
        if (count != 1 || a.barNumber < 1)
            return false;
    }
    for (const CommandSpec &a : kCommands) {
        // Separators have no name to compare, and placement rows repeat a name on purpose. Both
        // are left out here, and placement rows again in the inner loop.
        if (a.name == nullptr || isPlacement(a))
            continue;
        int count = 0;
        for (const CommandSpec &b : kCommands)
            count += !isPlacement(b) && sameText(a.name, b.name) ? 1 : 0;
        // Submenu rows are counted here like other commands, so a submenu has at most one defining
        // row. placesValid asks for at least one, and the two checks together give exactly one.
        if (count != 1 || isToolbar(a.name))
            return false;
    }
    return true;
}

// Every menu and toolbar a row names exists; a submenu row stands in the submenu's holding
// menu with the submenu's caption, on no toolbar; every submenu has its row.
constexpr bool placesValid()
{
    for (const CommandSpec &c : kCommands) {
        if (c.menu != nullptr && findMenu(c.menu) == nullptr)
            return false;
        if (c.toolbar != nullptr && !isToolbar(c.toolbar))
            return false;
        // Refuses a separator that would appear nowhere. A command with neither menu nor toolbar
        // is allowed, as DropDatabase_Btn shows.
        if (c.menu == nullptr && c.toolbar == nullptr && c.name == nullptr)
            return false;
        // Empty texts stand for \"none\" in these four members. Other checks read the first
        // character of the caption or the shortcut without a test for null, so a null must not get
        // into the table.
        if (c.caption == nullptr || c.hint == nullptr || c.shortcut == nullptr || c.icon == nullptr)
            return false;
        // Only rows that bear a menu's name go on to the inner test. The row of kPrint passes
        // because it stands in kFile, the parent given in kMenus, and has the same caption
        // \"P&rint\". A command named after a menu of the menu bar fails on the null parent.
        if (const MenuSpec *sub = c.name ? findMenu(c.name) : nullptr) {
            if (sub->parent == nullptr || !sameText(sub->parent, c.menu)
                || !sameText(sub->caption, c.caption) || c.toolbar != nullptr)
                return false;
        }
    }
    for (const MenuSpec &m : kMenus) {
        // Menus of the menu bar need no command row; the rest of the loop concerns submenus only.
        if (m.parent == nullptr)
            continue;
        if (findMenu(m.parent) == nullptr)
            return false;
        bool placed = false;
        // Separators reach this comparison with a null name, which sameText treats as different
        // from every menu name.
        for (const CommandSpec &c : kCommands)
            placed = placed || sameText(c.name, m.name);
        if (!placed)
            return false;
    }
    return true;
}

// No key is bound to two commands.
constexpr bool shortcutsUnique()
{
    // The shortcuts are compared as text, character by character. Write a new one in the form the
    // other rows use, with the same case and order of modifiers: \"Shift+Ctrl+Z\" would not be
    // matched with the \"Ctrl+Shift+Z\" of Redo_Btn.
    for (const CommandSpec &a : kCommands) {
        // Rows without a shortcut are skipped, or their empty texts would all count as one shared
        // key. Placement rows fall under this too, so placing a command on a toolbar does not
        // count its key twice.
        if (a.name == nullptr || a.shortcut[0] == '\0')
            continue;
        int count = 0;
        for (const CommandSpec &b : kCommands)
            count += b.name != nullptr && sameText(a.shortcut, b.shortcut) ? 1 : 0;
        if (count != 1)
            return false;
    }
    return true;
}

// Every command with a numbered image exists, once in the image table.
constexpr bool commandImagesValid()
{
    for (const CommandImage &i : kCommandImages) {
        bool defined = false;
        // Only a defining row counts. A separator gets past isPlacement, but its null name does
        // not match the name of an image entry.
        for (const CommandSpec &c : kCommands)
            defined = defined || (!isPlacement(c) && sameText(c.name, i.name));
        int count = 0;
        for (const CommandImage &j : kCommandImages)
            count += sameText(i.name, j.name) ? 1 : 0;
        // An entry fails when its command is not defined, when its name occurs twice in the image
        // table, or when its image number is negative. An upper limit is not checked here.
        if (!defined || count != 1 || i.image < 0)
            return false;
    }
    return true;
}

// The toolbar check items name existing bars.
constexpr bool toolbarTogglesValid()
{
    for (const CommandSpec &c : kCommands)
        if (sameText(c.menu, kToolbarMenu) && (!c.checkable || !isBarNumber(c.tag)))
            return false;
    return true;
}

// Evaluated while compiling, so the checks cost nothing when the program runs. A failure names the
// check but not the row: the conditions inside that function tell what to look for in the rows
// last changed. The functions stand above these lines because a constexpr function must be defined
// before a constant expression calls it.
static_assert(namesUnique());
static_assert(placementsValid());
static_assert(placesValid());
static_assert(shortcutsUnique());
static_assert(toolbarTogglesValid());
static_assert(commandImagesValid());

} // namespace

} // namespace halvora
