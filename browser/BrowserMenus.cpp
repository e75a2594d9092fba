/*
 * Builds the rows of the browser's pop-up menus as one flat list, with nesting expressed by names
 * instead of by structure. Each row says which menu it belongs to, and a submenu row's own name is
 * the menu that its child rows refer to. The helper functions fill in the kind, so the table reads
 * like the menus themselves. The list is built once and shared by reference.
 */
#include "browser/BrowserMenus.h"

namespace halvora {

namespace {

// These names are used twice, as the name in a submenu row and as the menu of the rows inside it,
// and the two uses must match exactly. For example, kTableSub is added to the table menu and
// kEngines to kTableSub, which puts the engine commands two levels down.
constexpr const char kTableSub[] = "TableSub_Btn";
constexpr const char kEngines[] = "changtypesub_btn";
constexpr const char kGenerators[] = "GeneratorScript_Sub";

BrowserMenuRow cmd(const char *menu, const char *name, const char *caption)
{
    return {menu, BrowserMenuRow::Command, name, caption};
}
// Separators carry null for name and caption, so a reader has to check the kind before using
// either.
BrowserMenuRow rule(const char *menu) { return {menu, BrowserMenuRow::Separator, nullptr, nullptr}; }
BrowserMenuRow sub(const char *menu, const char *name, const char *caption)
{
    return {menu, BrowserMenuRow::Submenu, name, caption};
}

} // namespace

const QList<BrowserMenuRow> &browserMenuRows()
{
    // Created on the first call and kept for the life of the program, so the returned reference
    // stays valid. The rows hold plain pointers, which is fine for string literals and the
    // constants above but not for temporary strings. Order matters within a menu, because entries
    // are appended as they come; an "&" in a caption marks the mnemonic letter.
    static const QList<BrowserMenuRow> rows = {
        // The table menu.
        cmd(kTableMenu, "Open1", "Open Table"),
        cmd(kTableMenu, "QueryFilterTable_Btn", "Query Filter"),
        rule(kTableMenu),
        cmd(kTableMenu, "pasteall_Btn", "Paste | SELECT * FROM"),
        cmd(kTableMenu, "Paste100_Btn", "Paste | SELECT * FROM ... LIMIT 0, 99"),
        cmd(kTableMenu, "PasteField_Btn", "Paste | SELECT FIELDS FROM"),
        rule(kTableMenu),
        cmd(kTableMenu, "ReplaceAll_Btn", "Replace | SELECT * FROM"),
        cmd(kTableMenu, "Replace100_Btn", "Replace | SELECT * FROM ... LIMIT 0, 99"),
        cmd(kTableMenu, "ReplaceField_Btn", "Replace | SELECT FIELDS FROM"),
        rule(kTableMenu),
        cmd(kTableMenu, "Newall_Btn", "New Window | SELECT * FROM"),
        cmd(kTableMenu, "New100_Btn", "New Window | SELECT * FROM ... LIMIT 0, 99"),
        cmd(kTableMenu, "NewField_Btn", "New Window | SELECT FIELDS FROM"),
        rule(kTableMenu),
        cmd(kTableMenu, "CreateTable_Btn", "Create &Table"),
        rule(kTableMenu),
        sub(kTableMenu, kTableSub, "Table"),
        cmd(kTableSub, "RenameTable_Btn", "Rename Table"),
        cmd(kTableSub, "EditTable_Btn", "Edit Table"),
        cmd(kTableSub, "Drop_Btn", "Drop Table"),
        cmd(kTableSub, "foreignKey_Btn", "Alter Foreign Key"),
        rule(kTableSub),
        cmd(kTableSub, "saveasTable_Btn", "Save As"),
        rule(kTableSub),
        sub(kTableSub, kEngines, "&Change Type"),
        cmd(kEngines, "isam_btn", "ISAM"),
        cmd(kEngines, "myisam_btn", "MyISAM"),
        cmd(kEngines, "heap_btn", "HEAP"),
        cmd(kEngines, "merge_btn", "MERGE"),
        cmd(kEngines, "InnoDB_btn", "InnoDB"),
        cmd(kEngines, "bdb_btn", "BDB"),
        rule(kTableSub),
        cmd(kTableSub, "OptimizeTable_Btn", "OPTIMIZE"),
        cmd(kTableSub, "CheckTable_Btn", "CHECK"),
        cmd(kTableSub, "AnalyzeTable_Btn", "ANALYZE"),
        cmd(kTableSub, "RepareTable_Btn", "REPAIR"),
        rule(kTableSub),
        cmd(kTableSub, "ViewScript_Btn", "View table schema"),
        rule(kTableMenu),
        cmd(kTableMenu, "QueryBuilderAdd_Btn", "Add to Query Builder"),
        rule(kTableMenu),
        sub(kTableMenu, kGenerators, "Generate SQL"),
        cmd(kGenerators, "InsertSQL_Btn", "Insert(&I)"),
        cmd(kGenerators, "UpdateSQL_Btn", "Update(&U)"),
        cmd(kGenerators, "DeleteSQL_Btn", "Delete(&D)"),
        cmd(kGenerators, "DropSQL_Btn", "Drop(&R)"),
        rule(kTableMenu),
        cmd(kTableMenu, "RefreshMenu_Btn", "&Refresh"),

        // The database menu.
        cmd(kDatabaseMenu, "CreataDatabase_Btn", "Create &Database"),
        cmd(kDatabaseMenu, "CreateTable_Btn", "Create &Table"),
        rule(kDatabaseMenu),
        cmd(kDatabaseMenu, "DropDatabase_Btn", "Dro&p Database"),
        rule(kDatabaseMenu),
        cmd(kDatabaseMenu, "HostProperty_Btn", "&Host Status"),
        rule(kDatabaseMenu),
        cmd(kDatabaseMenu, "TableState_Btn", "Table &Status"),
        rule(kDatabaseMenu),
        cmd(kDatabaseMenu, "RefreshMenu_Btn", "&Refresh"),
    };
    return rows;
}

} // namespace halvora
