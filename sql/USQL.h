#pragma once
// The SQL window: the editor in which the user writes SQL, the result area below it with its
// "Data", "Explain" and "Message" pages, and the status bar. The window keeps what a run of
// its statements needs (result area, running mark, statement count, status panels); the run
// itself is the main window's work.

#include "app/ChildWindow.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <Qsci/qsciscintilla.h>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QTreeWidget;

namespace halvora {

class DataNavigator;
class EditorDocument;
class THalvDBGrid;
enum class ExportFormat;

class TFSQL : public ChildWindow {
    Q_OBJECT
public:
    // Images of the "Data" tab. The image is the window's running mark and shows the save
    // state of the text while the window is idle.
    static constexpr int kMarkIdle = 6;       // untitled, or changed since opened or saved
    static constexpr int kMarkRunning = 23;   // a run is in progress
    static constexpr int kMarkSaved = 32;     // saved and unchanged

    // The status bar's panels, numbered from 0.
    enum StatusPanel {
        KindPanel = 0,      // kind of the last finished statement
        RecordPanel = 1,    // record position of the current result
        ElapsedPanel = 2,   // elapsed time of the last run
        GaugePanel = 3,     // enabled while a statement executes
        CaretPanel = 4,     // caret line and column
        MessagePanel = 5,   // status messages
    };
    static constexpr int kStatusPanels = 6;

    explicit TFSQL(QWidget *parent = nullptr);
    ~TFSQL() override;

    // --- components ----------------------------------------------------------------------
    QWidget *SQL_Toolbar = nullptr;          // holds the editor; its tool tip is the document name
    QsciScintilla *SQL_RichEdit = nullptr;
    QSplitter *SQL_Splitter = nullptr;       // editor above, result area below
    QTabWidget *SQL_PageControl = nullptr;   // the result area
    QWidget *Data_TabSheet = nullptr;
    QWidget *Plan_TabSheet = nullptr;
    QWidget *Message_TabSheet = nullptr;
    QToolBar *SQL_CenterPanel = nullptr;     // navigator bar of Run & Edit, hidden
    QWidget *SQL_GridPanel = nullptr;        // parent of a run's result panels (has a QVBoxLayout)
    QTreeWidget *Plan_TreeList = nullptr;
    QPlainTextEdit *Message_Memo = nullptr;  // the run log
    QStatusBar *SQL_StatusBar = nullptr;
    QMenu *Rich_PopupMenu = nullptr;         // the editor's context menu
    QMenu *Grid_PopupMenu = nullptr;         // the result grids' context menu

    // --- state ---------------------------------------------------------------------------
    // Path of the file last opened or saved through the window; empty while untitled. It
    // changes only when an open or a save succeeded.
    QString FileName;
    // Statements of the window's last run (Run, Run & Edit or Explain Plan); 1 at creation.
    int statementCount = 1;

    int windowNumber() const { return m_windowNumber; }
    void setWindowNumber(int number);

    // The document name (ChildWindow::documentName): "SQL" and the window number at creation,
    // the file's path once opened or saved, a new caption after a tab rename.

    // No file was opened into or saved from the editor yet.
    bool isUntitled() const { return FileName.isEmpty(); }
    // "Untitled" (translated) or the file's path.
    QString editorHint() const;

    // The running mark: the image number of the "Data" tab.
    int runningMark() const { return m_runningMark; }
    void setRunningMark(int mark);
    bool isRunning() const { return m_runningMark == kMarkRunning; }
    // The window's side of a run's start and end: the mark, the editor's read-only state and
    // the gauge panel. Returning to idle sets mark 6, whatever the save state.
    void enterRunningState();
    void returnToIdle();

    bool gaugeEnabled() const;
    void setGaugeEnabled(bool on);

    // A command item of the window by object name ("Run_Btn", "ppmCopy", ...), letter case
    // ignored. Items whose feature is not there yet exist disabled.
    QAction *command(const QString &name) const;

    // --- commands ------------------------------------------------------------------------
    // Each returns true when it did what it was asked (false: cancelled or failed, and the
    // failure was shown).
    bool Open_BtnClick();
    bool openFile(const QString &path);
    bool Save_BtnClick();
    bool SaveAs_BtnClick();
    void Upper_BtnClick();
    void Lower_BtnClick();
    void Clear_BtnClick();
    void redo_BtnClick();
    void GridView_BtnClick();
    // Moves the keyboard focus from the editor to the result grid the user was last in (else
    // the first one), showing the result area when it is hidden, and from a grid back to the
    // editor. Nothing happens while the window has no grid.
    void GridFocus_BtnClick();
    void Print_BtnClick();
    void Close_BtnClick();
    // Prints the text with the main window's header and footer into a PDF file.
    bool printToFile(const QString &pdfPath);

    // Brings the "Explain" page to the front without starting Explain Plan.
    void showPlanPage();
    // The grid menu at a screen position (a result grid's right click).
    void showGridMenu(const QPoint &globalPos);
    // F12: the focus to the object browser's column list.
    void focusObjectList();

    // The result area is shown (Grid View).
    bool resultAreaVisible() const;

    // --- grid commands (USQLGrid.cpp) --------------------------------------------------
    // The navigator of a Run & Edit grid, inside SQL_CenterPanel.
    DataNavigator *SQL_DBNavigator = nullptr;
    // The grid the grid commands act on: the window's last focused control when that is a
    // result grid (a menu taking the focus does not change it); else null.
    THalvDBGrid *activeGrid() const;
    // Connects a new result grid's focus, header clicks and copies to the window.
    void bindResultGrid(THalvDBGrid *grid);
    // The navigator works on this (Run & Edit) grid.
    void attachNavigator(THalvDBGrid *grid);
    // The navigator works on no grid and its Refresh is off (the grid's result went away).
    void detachNavigator();
    // Before the result grids go (a run, the window's close): an unposted Run & Edit row is
    // saved or dropped after message 45; false when saving it failed.
    bool settlePendingEdits();

    void ppmCopyClick();
    void CopyRow_BtnClick();
    void N35Click();
    void CopyFieldClick();
    void gridexport_btnClick();
    void AutoSize_BtnClick();
    void SaveHTML_BtnClick();
    void SaveExcel_BtnClick();
    void SaveXML_BtnClick();
    void PreviewDetail1Click();
    void Fieldlisbox_BtnClick();
    void GridEnter(THalvDBGrid *grid);
    void GridColumnClick(THalvDBGrid *grid, int column);
    // The save step of Save to HTML and Save to Excel; true when a file was written.
    bool SaveGridAs(ExportFormat format);
    // The Code Generator items: a server page of the active grid's result.
    void asp_btnClick();
    void jsp_btnClick();
    void php_btnClick();
    // A PageKind as a number; true when the page was written.
    bool makeWebPage(int kind);

    bool queryClose() override;
    void applyOptions(const MainOptions &options) override;

Q_SIGNALS:
    // A file was opened into the editor (for the recent-files list).
    void fileOpened(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildEditor();
    void buildResultArea();
    void buildStatusBar();
    void buildCommands();
    void buildMenus();
    void buildGridCommands();
    // The grid for a command that needs one: message 34 when the last focused control is
    // not a grid; null also when it has no result.
    THalvDBGrid *gridForCommand(bool needsResult = true);
    QAction *addCommand(const char *name, const QString &caption, const QString &shortcut = {});
    void routeToMain(QAction *item, const char *mainCommand);

    void updateCaretPanel();
    void updateSaveMark();
    void changeCase(bool upper);
    bool handleEditorKey(QKeyEvent *event);
    void pageChanged(int index);
    QString text(const char *key, const QString &fallback) const;
    QString message(int n) const;

    int m_windowNumber = 0;
    int m_runningMark = kMarkIdle;
    bool m_firstShowDone = false;
    bool m_switchingPage = false;
    QHash<QString, QAction *> m_commands;  // by lower-case object name
    QProgressBar *m_gauge = nullptr;
    QPointer<QWidget> m_lastFocus;
    std::unique_ptr<EditorDocument> m_document;  // the file behind SQL_RichEdit
};

} // namespace halvora
