#pragma once
// The script window: an editor whose whole text runs statement by statement on the session
// the window was opened on, with no result grids. A failing statement is reported in the
// error window and the run goes on; the compile errors of a stored program the script creates
// are listed on the "Error" page below the editor. The "DBMS OUTPUT" page is a free text
// area. The window shares the file, case, print and Tab commands of the SQL window and has
// its own non-modal find and replace dialogs.

#include "app/ChildWindow.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QsciScintilla;

namespace halvora {

class EditorDocument;
class TextFindDialog;

class TFScript : public ChildWindow {
    Q_OBJECT
public:
    // Images of the "Error" tab: the save state of the text.
    static constexpr int kMarkSaved = 32;    // a named document, unchanged
    static constexpr int kMarkChanged = 63;  // untitled or changed

    enum StatusPanel { CaretPanel = 0, RunningPanel = 1, RunStatusPanel = 2, GaugePanel = 3 };
    static constexpr int kStatusPanels = 6;

    explicit TFScript(QWidget *parent = nullptr);
    ~TFScript() override;

    // --- components ----------------------------------------------------------------------
    QWidget *SQL_Toolbar = nullptr;        // holds the editor; its tool tip is the document name
    QsciScintilla *SQL_RichEdit = nullptr;
    QSplitter *SQL_Splitter = nullptr;
    QTabWidget *SQL_PageControl = nullptr;
    QWidget *Data_TabSheet = nullptr;      // "Error"
    QWidget *Dbmsoutput_TabSheet = nullptr;
    QTreeWidget *SQL_TreeList = nullptr;   // compile errors: Line, Column, Message
    QPlainTextEdit *Output_Memo = nullptr;
    QToolButton *New_Btn1 = nullptr;
    QToolButton *Save_Btn1 = nullptr;
    QStatusBar *SQL_StatusBar = nullptr;
    QMenu *Rich_PopupMenu = nullptr;

    // --- state ---------------------------------------------------------------------------
    QString FileName;            // the file last opened or saved; empty while untitled
    QString CreatedObjectType;   // noted by the last run
    QString CreatedObjectName;

    int windowNumber() const { return m_windowNumber; }
    void setWindowNumber(int number);
    bool isUntitled() const { return FileName.isEmpty(); }
    int saveMark() const { return m_saveMark; }
    bool isRunning() const { return m_running; }

    QAction *command(const QString &name) const;

    // --- commands ------------------------------------------------------------------------
    // Runs the whole text on the window's session.
    void Run_BtnClick();
    bool Open_BtnClick();
    bool openFile(const QString &path);
    bool Save_BtnClick();
    bool SaveAs_BtnClick();
    void Upper_BtnClick();
    void Lower_BtnClick();
    void redo_BtnClick();
    void GridView_BtnClick();
    void Print_BtnClick();
    void Find_BtnClick();
    void Replace_BtnClick();
    void New_Btn1Click();
    bool Save_Btn1Click();
    // Double-click on an error row: the caret to its line and column.
    void SQL_TreeListDblClick();

    bool resultAreaVisible() const;
    bool queryClose() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildEditor();
    void buildLowerArea();
    void buildStatusBar();
    void buildCommands();
    void updateCaretPanel();
    void updateSaveMark();
    void showFailure(const QString &text, int line, int column);
    QString text(const char *key, const QString &fallback) const;
    QString message(int n) const;

    int m_windowNumber = 0;
    int m_saveMark = kMarkChanged;
    bool m_running = false;
    bool m_firstShowDone = false;
    QHash<QString, QAction *> m_commands;
    QProgressBar *m_gauge = nullptr;
    QPointer<TextFindDialog> m_findDialog;
    std::unique_ptr<EditorDocument> m_document;  // the file behind SQL_RichEdit
};

} // namespace halvora
