/*
 * Works out which commands are on for one state of the session and the active child window. The
 * group functions return fixed lists of names, built on first use, and the wider groups contain
 * narrower ones. commandEnabling writes group after group into one hash, where a later write
 * replaces an earlier one, so the order of the calls decides the result. connectGroup holds every
 * name of the other groups, so each pass returns the same keys.
 */
#include "app/CommandEnabling.h"

namespace halvora {

const QStringList &editingGroup()
{
    static const QStringList g = {
        "UnDo_Btn", "Redo_Btn", "Cut_Btn", "Copy_Btn", "Paste_Btn", "Find_Btn", "Replace_Btn",
        "Uppercase_Btn", "Lowcase_btn", "Linenumber_Btn", "GridView_Btn", "GridFocus_Btn", "FindNext_Btn",
        "FindPrior_Btn", "GotoLine_BTn", "DeleteSelectedline_Btn", "SelectAll_Btn", "ClearAll_Btn",
        "Delphi_Btn", "basic_btn", "asp_btn", "php_btn", "jsp_btn"};
    return g;
}

const QStringList &activeFormGroup()
{
    static const QStringList g = {"RunEdit_Btn", "ExcutePlan_Btn", "Stop_Btn"};
    return g;
}

const QStringList &activeWindowGroup()
{
    // Calling the functions, rather than reading namespace-level lists, makes sure that both inner
    // groups are built first.
    static const QStringList g = editingGroup() + activeFormGroup() +
                                 QStringList{"Excute_Btn", "Commit_Btn", "RollBack_Btn", "Queryprint_Btn",
                                             "SaveXML_Btn", "SaveHTML_Btn", "SaveExcel_Btn", "PrintDDL_Btn"};
    return g;
}

const QStringList &connectGroup()
{
    static const QStringList g = activeWindowGroup() +
        QStringList{"New_Btn", "Export_Btn", "Import_Btn", "QueryBuilder_Btn", "HostFlush_Btn", "LogsFlush_Btn",
                    "PrivilegesFlush_Btn", "TablesFlush_Btn", "TablesWithReadlockFlush_Btn", "statusflush_Btn",
                    "Flush_Btn", "CreataDatabase_Btn", "CreateTable_Btn", "DropDatabase_Btn", "RefreshMenu_Btn",
                    "Usermanager_Btn", "Disconnect_Btn", "FieldListBox1", "Open_Btn", "Save_Btn", "SaveAs_Btn",
                    "CloseTab_Btn", "CloseAllTab_Btn", "OpenWork_Btn", "SaveWork_Btn", "SaveAsWork_Btn",
                    "CloseWork_Btn", "HostProperty_Btn", "TableState_Btn", "QueryFilter_Btn", "ExportSub_Btn",
                    "ExportFile_Btn"};
    return g;
}

const QStringList &saveDocumentGroup()
{
    static const QStringList g = {"SaveXML_Btn", "SaveHTML_Btn", "SaveExcel_Btn"};
    return g;
}

QHash<QString, bool> commandEnabling(const EnablingSituation &s)
{
    QHash<QString, bool> out;
    const auto set = [&out](const QStringList &group, bool on) {
        for (const QString &name : group)
            out.insert(name, on);
    };
    if (!s.sessionConnected) {
        set(connectGroup(), false);
        return out;
    }
    set(connectGroup(), true);
    if (!s.hasActiveChild) {
        set(activeWindowGroup(), false);
        // New_Btn stays on here, while Cut_Btn is off.
        return out;
    }
    const QString &name = s.activeChildName;
    // Matches a part of the name, so further characters around it do no harm. A name that none of
    // the tests matches keeps the whole connectGroup on.
    if (name.contains(QLatin1String("FSQL"))) {
        set(editingGroup(), true);
        set(activeFormGroup(), true);
        set(activeWindowGroup(), true);
    }
    // The wide group is switched on first because it contains the two switched off after it:
    // Commit_Btn stays on, Copy_Btn and Stop_Btn go off.
    for (const char *kind : {"FTable", "FFilterBox"}) {
        if (name.contains(QLatin1String(kind))) {
            set(activeWindowGroup(), true);
            set(editingGroup(), false);
            set(activeFormGroup(), false);
        }
    }
    if (name.contains(QLatin1String("FQueryBuilder"))) {
        set(activeWindowGroup(), true);
        set(activeFormGroup(), false);
        set(saveDocumentGroup(), false);
        set(editingGroup(), s.builderEditorFocused);
    }
    // What stays on is connectGroup without activeWindowGroup, for example Save_Btn.
    if (name.contains(QLatin1String("FDDLGen"))) {
        set(editingGroup(), false);
        set(activeWindowGroup(), false);
        set(saveDocumentGroup(), false);
    }
    return out;
}

} // namespace halvora
