#pragma once
// The main window: menus and toolbars, the object browser panel, the MDI area with its window
// tab bar, the monitor panel and the session tab bar. Its members live in the folders of the
// features that own them; this file declares the shell and the program's life cycle.

#include "app/AppOptions.h"
#include "app/MdiTabBar.h"
#include "app/SessionRules.h"
#include "app/UDM.h"
#include "browser/ObjectBrowserRules.h"
#include "platform/RecentList.h"
#include "platform/mysql/ResultSet.h"
#include "sql/SearchRules.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QKeyEvent;
class QTimer;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;
class QsciScintilla;

namespace halvora {

class ChildWindow;
class EditableResult;
class IniFile;
struct ScriptNames;
class TFSQL;
class TFFilterBox;
class TFQueryBuilder;
class THalvDBGrid;
struct RunStatement;
class LanguageSource;
class CompletionPopup;


class TFmain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFmain(QWidget *parent = nullptr);
    ~TFmain() override;

    // --- life cycle --------------------------------------------------------------------
    // The start-up step: reads and applies the settings. Runs at creation and again after the
    // options dialog's OK; the steps of the first run happen once.
    void FormCreate();
    void FormShow();
    void FormDestroy();

    // --- commands ----------------------------------------------------------------------
    QAction *action(const QString &name) const;   // by object name, letter case ignored
    QMenu *menu(const QString &name) const;
    QToolBar *toolbar(const QString &name) const;
    QList<QToolBar *> toolbars() const { return m_toolbars; }
    QToolBar *toolbarByNumber(int barNumber) const;

    void Exit_BtnClick();
    void New_BtnClick();
    void Login_BtnClick();
    void EnglishLanguage_BtnClick(QAction *button);
    void HelponThisProgram1Click();
    void SQL2Click();
    void HalvoraHomepageClick();
    void HalvoraforBBS1Click();
    void SendBug_BtnClick();
    void About1Click();
    // The options dialog; on OK the start-up step runs again and applies what it wrote.
    void ProgramOption1Click();
    void ToolbarCheckClick(QAction *check);
    void MainMenuBarVisibleChange(QToolBar *bar);
    void UserObjectList1Click();
    // The user manager and the host-status window (admin/), both modal.
    void Usermanager_BtnClick();
    void HostProperty_BtnClick();
    void ExportFile_BtnClick();
    void Export_BtnClick();
    void Import_BtnClick();

    // Re-translates the open child windows after a language change.
    void LangSourceLanguageChanged();

    // The text of message N of the catalogue.
    QString message(int n) const;

    // --- state -------------------------------------------------------------------------
    QStringList ErrorList;
    int firstPaintCounter = 0;
    int NextSQLNumber = 0, NextScriptNumber = 0, NextFilterNumber = 0, NextBuilderNumber = 0,
        NextTableNumber = 0, NextCreateNumber = 0;
    MainOptions options;
    int CharsetCode = 0;
    LanguageSource *LangSource = nullptr;

    // Widgets the features reach by name.
    QMdiArea *MDIArea = nullptr;
    MdiTabBar *MDITab = nullptr;
    QWidget *Object_Panel = nullptr;
    QWidget *Database_Panel = nullptr;
    QComboBox *DatabaseComboBox = nullptr;
    QTreeWidget *Object_Tree = nullptr;
    QSplitter *DivSplitter = nullptr;
    QSplitter *Monitor_Splitter = nullptr;
    QStackedWidget *Monitor_Panel = nullptr;
    QList<QsciScintilla *> monitorPanes;  // Monitor1_Synedit .. Monitor5_Synedit
    QWidget *bottom_Panel = nullptr;
    QTabBar *Session_PageControl = nullptr;

    // The header and footer that every Print command uses.
    struct PrintPart { int line; Qt::Alignment alignment; QString text; bool bold, italic; int pointSize; };
    QList<PrintPart> printHeader, printFooter;

    // The addresses the Help menu opens (settings).
    HelpAddresses helpAddresses;

    // The child windows of the MDI area, first to last.
    QList<QWidget *> childWindows() const;
    QWidget *activeChild() const;

    // --- child windows -------------------------------------------------------------------
    // The editor that editor commands and the object browser's insertions go to; guarded, so
    // a closed window's editor is never touched.
    QPointer<QsciScintilla> ActiveEditor;
    bool CreateSQLWindow(const QString &caption, const QString &hint, int number);
    // A script window on the active session tab; message 22 without one. The new window is
    // the active child and its editor ActiveEditor.
    bool CreateScriptWindow(const QString &caption, const QString &hint, int number);
    void plsqlNew_BtnClick();
    // The filter window: the factory (null with no session tab, after message 0), the main
    // menu's command and the object browser's, which chooses the selected table in it.
    TFFilterBox *CreateFilterWindow(const QString &caption, const QString &hint, int number);
    TFFilterBox *QueryFilter_BtnClick();
    void QueryFilterTable_BtnClick();
    void connectFilterCommands();
    // The query builder: a new window (null with no session tab, after message 6), and the
    // object browser's command that adds the selected table to the active one.
    TFQueryBuilder *QueryBuilder_BtnClick();
    void QueryBuilderAdd_BtnClick();
    void connectBuilderCommands();
    // Adds a child window to the MDI area, the window tab bar and the windows list.
    QMdiSubWindow *addChildWindow(ChildWindow *child, const QString &caption, const QString &kind, bool maximized);
    // The shown, not minimized child windows in the order they were opened.
    QList<QMdiSubWindow *> arrangeableSubWindows() const;
    void tileSubWindows(bool sideBySide);
    QStringList childWindowNames() const;
    QMdiSubWindow *subWindowOf(const QWidget *child) const;
    QWidget *windowOfTab(int index) const;
    int tabOfWindow(const QWidget *child) const;
    void Tab_PopupMenuPopup();
    void Rename_BtnChange();
    void WindowsList_MemuGetData();
    QMenu *Tab_PopupMenu = nullptr;
    QLineEdit *Rename_Btn = nullptr;
    QMenu *WindowsList_Memu = nullptr;

    // --- commands routed to the active child window, line commands, enabling -----------
    void Redo_BtnClick();
    void Save_BtnClick();
    void SaveAs_BtnClick();
    void Open_BtnClick();
    void Linenumber_BtnClick();
    void Uppercase_BtnClick();
    void Lowcase_btnClick();
    void Queryprint_BtnClick();
    void GridView_BtnClick();
    void GridFocus_BtnClick();
    void CloseTab_BtnClick();
    // The window arrangement commands (never disabled).
    void WindowCascade1Click();
    void WindowTileHorizontal1Click();
    void WindowTileVertical1Click();
    void WindowMinimizeAll1Click();
    void GotoLine_BTnClick();
    // --- monitor panes (app/UmainMonitor.cpp) --------------------------------------------
    QMenu *Monitor_PopupMenu = nullptr;
    bool CtrlEnterRun = false;  // a run started by Ctrl+Enter in a pane is under way
    void buildMonitorCommands();
    // The pane the commands act on: the focused one, or the one whose menu is open.
    QsciScintilla *focusedMonitorPane() const;
    void mClear_BtnClick();
    void mSelectEdit_BtnClick();
    void mSelectEditRun_BtnClick();
    bool mSave_BtnClick();
    void Closehistory_BtnClick();
    // Ctrl+Enter in a pane: the caret line in a new SQL window, run there.
    void runMonitorLine(QsciScintilla *pane);
    // The indicator that marks the masks of password values in a pane (never drawn).
    static constexpr int kMaskedIndicator = 20;
    // True, after a message, when the pane's text from byte `from` to byte `to` holds such a
    // mask: that text is not what was sent, so it is neither run nor copied.
    bool refuseMaskedText(QsciScintilla *pane, long from, long to);
    // The focused pane's selection, to copy or run: nothing (after a message) when it is
    // empty or holds a mask.
    std::optional<QString> monitorSelectionToUse();
    // A new SQL window holding `text`; false when none opened.
    bool openInNewSqlWindow(const QString &text);
    QPointer<QsciScintilla> m_menuPane;
    // --- recent files (app/UmainRecent.cpp) ---------------------------------------------
    RecentList MRUManager1;
    QList<QAction *> recentFileItems;  // the menu's entries, oldest first
    void LoadRecentFiles();
    // Lists the entries of MRUManager1 in the File menu as they are.
    void showRecentFiles();
    void addRecentFile(const QString &path);
    void DeleteOpenFile_BtnClick();
    void recentfilelist_BtnClick(const QString &path);
    // --- search and replace (sql/UmainSearch.cpp) ---------------------------------------
    SearchState searchState;
    void ShowSearchDialog(bool replace);
    void SearchReplaceText(bool replace, bool backward);
    void Find_BtnClick();
    void Replace_BtnClick();
    void actSearchNextExecute();
    void actSearchPrevExecute();
    // Find next and Find previous are disabled while there is no search text.
    void updateSearchEnabling();
    void DeleteSelectedline_BtnClick();
    void SelectAll_BtnClick();
    void ClearAll_BtnClick();
    // "&Print Setting": chooses and sets up the printer that every Print command uses.
    void PrintSetup1Click();
    // The printer of the Print commands, with the user's choices of this program run.
    QPrinter &printer();
    // Sets the enabled state of the command groups from the active session and child window.
    void AppIdle();
    // Runs AppIdle once at the end of this event-loop turn (after the first paint only).
    void scheduleEnabling();

    // --- run ---------------------------------------------------------------------------
    void Excute_BtnClick();
    void Stop_BtnClick();
    struct RunProgress {
        int total = 0;   // statements of the run
        int done = 0;    // statements finished, successfully or not
        bool cancelled = false;  // the parameter dialog was cancelled
        bool edit = false;       // Run & Edit: an editable grid, also for a statement without rows
    };
    bool PrepareRunStatement(TFSQL *window, Session &session, const RunStatement &statement, QSplitter *area,
                             int areaHeight, RunProgress &progress);
    // Run & Edit and Explain Plan of the active SQL window.
    void RunEdit_BtnClick();
    // Run & Edit in the given window (the active one for the command; the window's own
    // navigator for Refresh, also while a dialog of that window is the active one).
    // Run & Edit of the editor's statement (its selection or all its text), or of `statement`
    // when one is given (the navigator's Refresh runs the grid's own statement again).
    void runEditWindow(TFSQL *window, const QString &statement = QString());
    void ExcutePlan_BtnClick();
    void FillPlanList(TFSQL *window, const ResultSet &plan);
    // Makes a Run & Edit grid editable: its result's base table and key, the navigator.
    void attachEditing(TFSQL *window, Session &session, THalvDBGrid *grid);
    QString editStatusText(const EditableResult &edit, const SqlError &err) const;
    // The grid commands routed to the active SQL window, and the field list box.
    void SaveXML_BtnClick();
    void SaveHTML_BtnClick();
    void SaveExcel_BtnClick();
    void FieldListBox1Click();

    // --- sessions ------------------------------------------------------------------------
    // The session of the active session tab; null before the first login.
    QPointer<SessionSlot> ActiveSession;
    // The quote put around names in built SQL: a backquote, or empty for a 3.22 server.
    QString IdentQuote;
    bool hasActiveSession() const;
    // The active session when it is connected, else null.
    Session *activeConnection() const;
    // A name between identifier quotes, a quote inside it doubled.
    QString quoteName(const QString &name) const;

    void updateSessionCaption();
    int sessionTabIndex(const SessionSlot *slot) const;
    // How questions, captions and the object tree name a session: as its tab does,
    // "login@host", or "login@host:port" while another tab has the same host on another port.
    QString sessionLabel(const SessionSlot *slot) const;
    SessionSlot *sessionOfTab(int index) const;
    void addSessionTab(SessionSlot *slot);
    // The tabs' captions: login@host, with the port where two tabs share a host.
    void updateSessionTabCaptions();
    void removeSessionTab(SessionSlot *slot);
    QString sessionTabHint() const;          // of the active tab
    void setSessionTabHint(const QString &database);
    void Session_PageControlChange();
    void ShowSessionMonitor();
    // Logs a statement's text in the pane of a session slot. The panes take what was logged
    // once per event-loop turn (flushMonitorPanes), so a run of many statements appends and
    // repaints once, not per line.
    // `quoting`: the mode the statement was sent in, which its colours follow. `masked`: where
    // the text shows masks in place of password values; the pane marks them, and never runs
    // or copies them into an SQL window.
    void appendToMonitor(int slotNumber, const QString &text, SqlQuoting quoting = {},
                         const QList<MaskedPart> &masked = {});
    void flushMonitorPanes();
    // Empties the pane of a session slot (a new connection fills the slot: the pane shows
    // its statements only).
    void clearMonitor(int slotNumber);
    void Disconnect_BtnClick();
    void Commit_BtnClick();
    void RollBack_BtnClick();
    void DatabaseComboBoxChange();
    void closeWindowsOfSession(SessionSlot *slot);
    // The child windows of the session that close with it (SQL, table, query builder).
    QList<ChildWindow *> windowsClosingWith(SessionSlot *slot) const;
    // Before a session closes (Exit, Disconnect): when its transaction holds changes, asks
    // whether to commit them, roll them back or cancel, and does what was chosen. True when
    // the session may close (nothing to settle, or settled); false when the user cancelled or
    // the commit failed (its error shown).
    bool settleTransaction(SessionSlot *slot);
    // Before a command that commits by itself (an import, a copy, a statement the server
    // commits the transaction for, StatementCommits): when the transaction of `session` holds
    // changes, asks in the words of the Exit question whether the command may commit them too.
    // True when the command may run (nothing pending, or Commit chosen); false when the user
    // cancelled: nothing is to be sent.
    bool confirmCommitOfPending(Session *session);
    // Rolls back the session's transaction; the grids that wrote in it mark those rows stale.
    bool rollBack(Session *s, SqlError *err);

    // --- object browser ----------------------------------------------------------------
    // The loaders. Each does nothing without a connected active session; a failing statement
    // ends the load (the tree cleared or partly filled) and gives false with the server's
    // error, which the caller shows or ignores.
    // The database list and the All Object tree's databases; selects the session's current
    // database (the active tab's hint), else the first.
    bool LoadDatabaseList(SqlError *err = nullptr);
    // The object tree: login@host, the current database, its tables. While the panel is
    // hidden it only empties the tree, which is loaded when the panel is shown.
    bool LoadObjectTree(SqlError *err = nullptr);
    // The All Object tree with every database collapsed; reopens the database at `reopen`
    // (its position under the root) or, with -1, selects the current database again.
    bool LoadAllObjectTree(int reopen, SqlError *err = nullptr);
    // The table nodes of `database` under `databaseNode` (of any tree).
    bool LoadTableNodes(const QString &database, QTreeWidgetItem *databaseNode, SqlError *err = nullptr);
    // The columns (and, for the object tree, the status) of a table node.
    enum class ColumnList { One, All };
    bool LoadColumnLists(QTreeWidgetItem *node, ColumnList which, SqlError *err = nullptr);
    void clearObjectBrowser();
    // The object tree's cache in the session folder: saved for the login@host it shows,
    // loaded back when its session becomes active again; false when there is none to load
    // or it does not fit the session (other server or current database, unreadable file).
    bool saveObjectTreeCache(const QString &folder, QString *error = nullptr);
    bool loadObjectTreeCache(const QString &file);
    // Shows the panel on the side `object_align` names when `start_desktop` is not 0, hides
    // it otherwise (the options' re-run).
    void applyObjectBrowserOptions();
    // Builds the panel (called while the shell is built) and connects its handlers.
    void buildObjectBrowser(QWidget *parent);
    void connectObjectBrowser();

    void Object_BtnClick();
    void refresh_BtnClick();
    void Object_PageControlChange();
    void Object_TreeClick();
    void Object_TreeDblClick();
    void Object_TreeCopy();
    void Object_TreeContextMenu(const QPoint &pos);
    void Object_TreeEnter();
    void Object_TreeExit();
    void AllObject_TreeClick();
    void AllObject_TreeDblClick();
    void AllObject_TreeCopy();
    void AllObject_TreeContextMenu(const QPoint &pos);
    void AllObject_TreeChangeNode();
    void AllObject_TreeExpanded(QTreeWidgetItem *node);
    void Object_ListDblClick();
    void Object_ListCopy();
    void AllObject_ListDblClick();
    void AllObject_ListCopy();
    void Treeview_PopupmenuPopup();
    void Database_PopupMenuPopup();
    // F2 in a tree: renames the focused table node's table (the Rename Table command, when it
    // is enabled).
    void renameTableFromTree(QTreeWidget *tree);

    QToolButton *Object_Btn = nullptr;     // "x": hides the panel
    QToolButton *refresh_Btn = nullptr;
    QTabWidget *Object_PageControl = nullptr;
    QWidget *Table_Sheet = nullptr, *AllTable_Sheet = nullptr, *Keyword_Tabsheet = nullptr;
    QTabWidget *Property_PageControl = nullptr;
    QWidget *Colum_TabSheet = nullptr, *Table_TabSheet = nullptr;
    QTreeWidget *Object_List = nullptr;           // columns of the object tree's table
    QTreeWidget *ObjectProperty_List = nullptr;   // its status
    QTreeWidget *AllObject_Tree = nullptr;
    QTreeWidget *AllObject_List = nullptr;        // columns of the All Object tree's table
    QLabel *Object_ListBand = nullptr, *AllObject_ListBand = nullptr;
    QMenu *Treeview_Popupmenu = nullptr;          // the table menu
    QMenu *Database_PopupMenu = nullptr;

    // The selection the pop-up menus record. The commands act on SelectedTableRef, the table
    // as {database, table} from the node chosen; the text fields serve captions.
    TableRef SelectedTableRef;
    QString SelectedTable, SelectedTableName, SelectedOwner, AllObjectTableName, SelectedDatabase;
    QTreeWidget *PopupTree = nullptr;

    // --- schema commands (browser/UmainSchema.cpp) ---------------------------------------
    // The schema script of `table`, read with SHOW CREATE TABLE on `session` and headed by
    // `names`; none, with the server's error, when the statement fails.
    std::optional<QString> BuildTableScript(Session &session, const TableRef &table, const ScriptNames &names,
                                            bool drop, SqlError *err = nullptr);
    // The script of the selected table in a new SQL window (only once it could be read).
    void OpenSchemaWindow();
    void ViewScript_BtnClick();
    void PrintDDL_BtnClick();
    void foreignKey_BtnClick();
    // A table window for the selected table.
    void Open1Click();
    void connectSchemaCommands();

    // --- statement helpers --------------------------------------------------------------
    // Each runs one statement on the active session; a failure is shown in the error window
    // and gives false (or no result). Each returns its own result to its caller.
    bool ExecSQLText(QObject *sender, const QString &sql);
    std::optional<ResultSet> OpenSQLText(QObject *sender, const QString &sql);
    bool ExecQueryAndFlush(QObject *sender, const QString &sql);
    std::optional<ResultSet> OpenQuery(QObject *sender, const QString &sql);
    // The Flush submenu: "FLUSH " + the item's keyword ("Hosts", "Privileges", ...), then
    // message 27 on success. PrivilegesFlush_BtnClick is its "Privileges" item.
    void HostFlush_BtnClick(const QString &keyword);
    void PrivilegesFlush_BtnClick();
    // Shows the error window with these lines, modally.
    void showErrorWindow(const QStringList &lines);
    // The helpers on a window's own session instead of the active one: a session that has
    // gone since the window was opened gives message 13 and sends nothing.
    bool ExecSQLOn(const SessionRef &session, const QString &sql);
    std::optional<ResultSet> OpenSQLOn(const SessionRef &session, const QString &sql);

    // --- table, database and server commands of the object browser ---------------------
    // 1 for a new table, 2 for an existing one: set just before the designer is made.
    int DesignerMode = 0;
    void EditTable_BtnClick();
    void CreateTable_BtnClick();
    void Drop_BtnClick();
    void RenameTable_BtnClick();
    void saveasTable_BtnClick();
    // The "&Change Type" items: the engine keyword of the item.
    void isam_btnClick(const QString &engine);
    void OptimizeTable_BtnClick();
    void CheckTable_BtnClick();
    void AnalyzeTable_BtnClick();
    void RepareTable_BtnClick();
    void TableState_BtnClick();
    void CreataDatabase_BtnClick();
    void DropDatabase_BtnClick();
    // Reloads the tree of the visible browser page; the All Object tree reopens `database`.
    void reloadVisibleTree(const QString &database);

    // --- host-language source, snippets, templates, workspace files ---------------------
    // The five Code Convert commands: the text of the active child window's SQL editor (SQL,
    // script or query-builder window, when it has the focus there) as host-language source on
    // the clipboard, then message 103.
    void Delphi_BtnClick();
    void basic_btnClick();
    void asp_btnClick();
    void php_btnClick();
    void jsp_btnClick();
    // The table menu's snippets and statement generators for the selected table.
    void pasteall_BtnClick();
    void Paste100_BtnClick();
    void PasteField_BtnClick();
    void ReplaceAll_BtnClick();
    void Replace100_BtnClick();
    void ReplaceField_BtnClick();
    void Newall_BtnClick();
    void New100_BtnClick();
    void NewField_BtnClick();
    void InsertSQL_BtnClick();
    void UpdateSQL_BtnClick();
    void DeleteSQL_BtnClick();
    void DropSQL_BtnClick();
    // Code templates: the list on the "Reserved Words" tab and the SQL editors' completion.
    void LoadCodeTemplates();
    void AddCode_BtnClick();
    void EditCode_BtnClick();
    void DeleteCode_BtnClick();
    bool SaveCode_BtnClick();
    void CopyCode_BtnClick();
    void Sight_TreeListDblClick();
    // Binds the completion list to an SQL window's editor (the one active SQL window's).
    void bindCompletion(QsciScintilla *editor);
    // Opens the completion list at the editor's caret (Ctrl+Space, or after a typed ".").
    void showCompletion(QsciScintilla *editor);
    // Inserts item line `entry`'s template over the word the completion pop-up replaces.
    void insertCompletion(int entry);
    CompletionPopup *scpHalv = nullptr;           // the completion pop-up
    QTreeWidget *Sight_TreeList = nullptr;
    QsciScintilla *Insight_SynEdit = nullptr;
    QMenu *insight_PopupMenu = nullptr;
    QPointer<QsciScintilla> completionEditor;     // the editor the completion list is bound to
    QStringList completionItems, completionInserts;  // the item and insert lines as read
    // Workspace files.
    QString WorkspaceFile;
    void OpenWork_BtnClick();
    bool SaveWork_BtnClick();
    bool SaveAsWork_BtnClick();
    // Offers to save the open workspace, forgets it and closes the child windows; false when
    // a window stayed open.
    bool CloseWork_BtnClick();
    bool CloseAllTab_BtnClick();

Q_SIGNALS:
    // After the first paint's work, when the login dialog has closed.
    void firstPaintDone();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildShell();          // menus, toolbars, panels
    void buildWindowNavigation();
    void runSqlWindow(TFSQL *window);
    void removeRunResults(TFSQL *window);
    void removeLaterResults(TFSQL *window);
    bool beginWindowRun(TFSQL *window, Session **session);
    void endWindowRun(TFSQL *window);
    bool RunWindowStatement(TFSQL *window, Session &session, const RunStatement &statement, THalvDBGrid *grid,
                       RunProgress &progress);
    void finishRun(TFSQL *window, const RunProgress &progress, qint64 elapsedMs);
    void setRunCommandsRunning(bool running);
    void connectRoutedCommands();
    void connectAdminCommands();
    void connectTransferCommands();
    void connectTableCommands();
    void installEnabling();
    bool m_enablingInstalled = false;
    bool m_enablingQueued = false;
    // What waits for the pane of slot index + 1: the logged texts joined as the pane will
    // hold them (UTF-8, each on a line of its own), and the line, counted from the first
    // line of the batch, where each begins with the mode it was sent in.
    struct MonitorBatch {
        QByteArray bytes;
        std::vector<std::pair<int, SqlQuoting>> starts;
        int lines = 0;           // line breaks in bytes
        std::vector<std::pair<qsizetype, qsizetype>> masked;  // byte offset and length of each mask
        bool lineOpen = false;   // the last text did not end its line
    };
    QList<MonitorBatch> m_monitorPending;
    // A timer, not a queued call: a run delivers the calls queued by each statement's grid
    // before the next statement, and the panes would then take every statement apart.
    QTimer *m_monitorFlush = nullptr;
    void childWindowActivated(QMdiSubWindow *sub);
    void childWindowDestroyed(QObject *gone);
    void MDITabChange(int index);
    void MDITabMouseDown(const QPoint &pos);
    void setActiveChildState(Qt::WindowState state);
    void buildMenusAndToolbars();
    void buildPanels();
    void connectCommands();
    void applyPlacement(const IniFile &ini);
    // Once shown with a frame around it: a normal window whose frame sticks out of its screen
    // is moved (and shrunk) so that all of it is on the screen.
    void keepFrameOnScreen();
    void applyPanelSizes(const IniFile &ini);
    void applyMonitorVisibility();
    void fillPrintHeaderFooter();
    void FormPaint();           // the work of the first paint, queued after the first show
    bool openLoginDialog();     // false when the dialog could not be created or shown
    void AppDeactivate();
    // The keys the main window handles in its own controls (not in the child windows).
    void FormKeyDown(QWidget *control, const QKeyEvent *event);
    // The keys of New SQL Window and Run while these are disabled; true when it acted.
    bool disabledCommandKey(const QKeyEvent *event);
    void openAddress(const QString &address);
    void translateWindow(QWidget *window, const QString &kindSection);
    void setLanguageChecks(bool korean);

    QHash<QString, QAction *> m_actions;  // by lower-case object name
    QHash<QString, QMenu *> m_menus;
    QList<QToolBar *> m_toolbars;
    QMenu *Session_PopupMenu = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    bool m_firstShowDone = false;
    bool m_frameKeptOnScreen = false;  // the frame was seen and kept on the screen once
    QRect m_placedBounds;               // the normal bounds the placement at start gave
    bool m_closing = false;
    bool m_destroying = false;
    void connectCodeCommands();
    void buildTemplatePage();
    void copyAsHostSource(int language);
    void insertSnippet(int snippet, int mode);
    void insertGenerated(int generator);
    bool writeWorkspace(const QString &path);
    void closeChildWindowsLastFirst();
    // Message 26 for the open workspace: Yes saves it. False when that save failed: the
    // workspace stays open, and what was to close stays open with it. Otherwise the workspace
    // is forgotten.
    bool offerWorkspaceSave();
};

extern TFmain *Fmain;

} // namespace halvora
