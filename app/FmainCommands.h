#pragma once
// The main window's menus, toolbars and commands as data. TFmain builds its QMenuBar,
// QToolBars and QActions from these tables, so that the object names (which the language
// files key on) and the order of every menu live in one place.

#include <span>

namespace halvora {

// One menu of the menu bar or a submenu. `parent` is the object name of the menu that
// holds it, or nullptr for a top-level menu of the menu bar. Menus appear in table order.
struct MenuSpec {
    const char *name;     // object name, e.g. "File1"
    const char *caption;  // design caption in English, e.g. "&File"
    const char *parent;   // holding menu's object name, nullptr for the menu bar
};

// One toolbar. `barNumber` is the bar's position in the command-bar layout (the View menu's
// toolbar check items refer to bars by this number).
struct ToolbarSpec {
    const char *name;     // object name, e.g. "File_Bar"
    const char *caption;  // design caption, e.g. "File"
    int barNumber;
};

// One command (a QAction). A command may stand in one menu and in one toolbar; separators
// are rows whose name is nullptr (they go into `menu` and/or `toolbar`, before the next row).
// A row whose name is that of a submenu in fmainMenus() places that submenu (its menu
// action) at this point of its holding menu; its caption is the submenu's caption. Two rows
// are list items whose entries TFmain fills at run time in their place: recentfilelist_Btn
// (the recent files) and WindowsList_Memu (the open windows).
struct CommandSpec {
    const char *name;      // object name, e.g. "New_Btn"; nullptr for a separator
    const char *caption;   // design caption in English, e.g. "&New SQL Window"
    const char *hint;      // tool tip / status text in English, may be ""
    const char *shortcut;  // QKeySequence portable text, e.g. "Ctrl+N", or ""
    const char *icon;      // freedesktop icon-theme name, e.g. "document-new", or ""
    const char *menu;      // object name of the menu holding it, or nullptr
    const char *toolbar;   // object name of the toolbar holding it, or nullptr
    bool checkable;        // a check button (toolbar toggles, language buttons)
    bool visible;          // false for commands that exist but are never shown
    int tag = 0;           // the bar number a toolbar check item shows and hides; 81 plus the
                           // language's position for a language button; 0 otherwise
};

// A command that shows one of the numbered images (platform/Icons.h maps the numbers to
// pictures); its picture replaces the row's icon name.
struct CommandImage {
    const char *name;  // the command's object name
    int image;         // its number in the commands' image list
};

std::span<const MenuSpec> fmainMenus();
std::span<const ToolbarSpec> fmainToolbars();
std::span<const CommandSpec> fmainCommands();
std::span<const CommandImage> fmainCommandImages();

} // namespace halvora
