#pragma once
// The object browser's pop-up menus as data: the table menu (with its submenus) and the
// database menu, row by row in the order they show. The main window builds them from here.

#include <QList>

namespace halvora {

struct BrowserMenuRow {
    enum Kind { Command, Separator, Submenu };
    const char *menu;     // the menu the row belongs to
    Kind kind;
    const char *name;     // the command's (or submenu's) object name
    const char *caption;  // its English caption
};

// The top-level pop-up menus.
inline constexpr const char kTableMenu[] = "Treeview_Popupmenu";
inline constexpr const char kDatabaseMenu[] = "Database_PopupMenu";

const QList<BrowserMenuRow> &browserMenuRows();

} // namespace halvora
