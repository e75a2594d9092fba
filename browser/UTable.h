#pragma once
// The table window: the rows of one table of one session, editable through the navigator and
// the grid, with the BLOB pane for byte columns, and the table's columns, indexes and schema
// script on tabs of their own. Every statement names the table with its database, so that a
// USE elsewhere on the session cannot turn the window to another table.

#include "app/ChildWindow.h"
#include "browser/ObjectBrowserRules.h"

#include <QPixmap>
#include <QPointer>

#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QsciScintilla;

namespace halvora {

class DataNavigator;
class EditableResult;
class Session;
class THalvDBGrid;

class TFTable : public ChildWindow {
    Q_OBJECT
public:
    enum Page { DataPage, ColumnPage, IndexesPage, ScriptPage };
    enum StatusPanel { RecordPanel, TablePanel, LoginPanel, MessagePanel };

    TFTable(const SessionRef &session, const TableRef &table, QWidget *parent = nullptr);
    ~TFTable() override;

    const TableRef &table() const { return m_table; }
    int windowNumber() const { return m_number; }
    void setWindowNumber(int number) { m_number = number; }
    // The table name as the browser showed it and the session's login, for the tool bar and
    // the status bar.
    void setHeader(const QString &tableName, const QString &login);
    QString statusText(int panel) const;

    // --- components ----------------------------------------------------------------------
    QTabWidget *Table_PageControl = nullptr;
    QWidget *Data_TabSheet = nullptr, *Column_TabSheet = nullptr, *Indexes_TabSheet = nullptr,
            *Script_TabSheet = nullptr;
    QToolBar *ToolBar1 = nullptr;
    DataNavigator *SQL_DBNavigator = nullptr;
    QAction *FieldList_Btn = nullptr, *Size_Btn = nullptr, *Close_Btn = nullptr;
    QLabel *TableName_Panel = nullptr;
    THalvDBGrid *All_DBGrid = nullptr;
    QSplitter *SQL_Splitter = nullptr;
    QWidget *SQLBlob_Panel = nullptr;
    QPushButton *OpenImage_Btn = nullptr, *SaveImage_Btn = nullptr, *ClearImage_Btn = nullptr;
    QTabWidget *Blob_PageControl = nullptr;
    QWidget *Image_TabSheet = nullptr, *Text_TabSheet = nullptr;
    QLabel *Graphic = nullptr;
    QPlainTextEdit *SQLBlob_DBMemo = nullptr;
    QTreeWidget *Object_List = nullptr;
    QTreeWidget *Index_TreeList = nullptr;
    QsciScintilla *SQL_RichEdit = nullptr;
    QPushButton *refresh_Btn = nullptr, *New_Btn = nullptr, *Copy_Btn = nullptr, *SelectAll_Btn = nullptr;
    QCheckBox *Drop_CheckBox = nullptr;
    QStatusBar *SQL_StatusBar = nullptr;
    QMenu *Grid_PopupMenu = nullptr;

    // --- commands ----------------------------------------------------------------------
    // Reads the rows again (the main window's Run); a changed row is posted first.
    bool loadRows();
    void LoadColumnList();
    void LoadIndexList();
    void LoadScript();
    void Table_PageControlChange();
    void refresh_BtnClick();
    void New_BtnClick();
    void Copy_BtnClick();
    void SelectAll_BtnClick();
    void Print_BtnClick();
    void Close_BtnClick();

    // BLOB pane.
    void All_DBGridChangeColumn();
    bool OpenImage_BtnClick();
    bool SaveImage_BtnClick();
    void SetNullClick();
    void ClearImage_BtnClick();
    bool loadBlobFile(const QString &path);
    // The focused BLOB column (-1 when the pane is closed) and whether a picture is shown.
    int blobColumn() const { return m_blobColumn; }
    bool showsPicture() const;

    // Grid commands.
    void ppmCopyClick();
    void CopyRow_BtnClick();
    void CopyAll_BtnClick();
    void SaveXML_BtnClick();
    void SaveHTML_BtnClick();
    void SaveExcel_BtnClick();
    void gridexport_btnClick();
    void AutoSize_BtnClick();
    void Fieldlisbox_BtnClick();
    void PreviewDetail1Click();
    void All_DBGridColumnClick(int column);
    void Object_ListCopy();

    std::shared_ptr<EditableResult> editable() const;

    bool queryClose() override;
    void applyOptions(const MainOptions &options) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildDataPage();
    void buildListPages();
    void buildScriptPage();
    void buildGridMenu();
    void FormShow();
    void FormActivate();
    void showState();
    void showBlob();
    void clearBlobViews();
    void blobTextEdited();
    void setBlob(const std::optional<QByteArray> &bytes);
    void setStatus(int panel, const QString &text);
    THalvDBGrid *gridForCommand();
    Session *session();
    QString message(int n) const;

    TableRef m_table;
    int m_number = 0;
    bool m_shown = false;
    bool m_editing = true;
    int m_blobColumn = -1;
    bool m_loadingBlob = false;
    QString m_blobValue;  // the value the Text tab edits, as it is (line ends and all)
    QString m_blobShown;  // the memo's text of it
    QLabel *m_panels[4] = {};
    QPointer<QWidget> m_lastFocus;
    QPixmap m_picture;  // the BLOB's picture at its own size; shown scaled to fit
    void fitPicture();
};

} // namespace halvora
