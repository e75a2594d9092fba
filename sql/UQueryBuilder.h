#pragma once
// The query-builder window: tables dragged from the object browser (or sent by its
// "QueryBuilder" command) are placed on a diagram whose statement the "SQL" page shows and
// Run executes into the grid of the "Data" page (hidden until a run succeeds).
//
// Two diagrams: one for a server that quotes names with backquotes (session Tag 1), one in
// the generic form (Tag 0); the window shows the one its session's Tag chooses each time it
// is activated, and each keeps its own tables.

#include "app/ChildWindow.h"
#include "sql/TableNames.h"
#include "sql/QueryDiagram.h"

#include <QHash>

#include <functional>

class QAction;
class QCheckBox;
class QTableWidget;
class QLabel;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QsciScintilla;

namespace halvora {

class DataNavigator;
class QueryDiagramView;
class THalvDBGrid;

class TFQueryBuilder : public ChildWindow {
    Q_OBJECT
public:
    enum Page { BuilderPage = 0, SqlPage = 1, DataPage = 2 };
    enum StatusPanel { RecordPanel = 0, MessagePanel = 1 };

    explicit TFQueryBuilder(QWidget *parent = nullptr);
    ~TFQueryBuilder() override;

    void languageChanged() override;

    int windowNumber() const { return m_windowNumber; }
    void setWindowNumber(int number) { m_windowNumber = number; }

    QTabWidget *Builder_PageControl = nullptr;
    QWidget *Builder_TabSheet = nullptr, *SQL_TabSheet = nullptr, *Data_TabSheet = nullptr;
    QueryDiagramView *emsQueryBuilder2 = nullptr;  // names in backquotes (Tag 1)
    QueryDiagramView *emsQueryBuilder1 = nullptr;  // the generic form (Tag 0)
    // Below the diagram: DISTINCT, and one row per column of the diagram's tables: shown
    // (the box's tick), aggregate, sort, sort order and criteria.
    enum CriteriaColumn { NameColumn, ShowColumn, AggregateColumn, SortColumn, SortOrderColumn, CriteriaColumn, CriteriaColumnCount };
    QCheckBox *Distinct_Check = nullptr;
    QTableWidget *Criteria_Grid = nullptr;
    QsciScintilla *SQL_RichEdit = nullptr;
    QToolBar *SQL_CenterPanel = nullptr;      // the Data page's bar with the navigator
    DataNavigator *SQL_DBNavigator = nullptr;  // first, prior, next, last, refresh (runs again)
    THalvDBGrid *All_DBGrid = nullptr;
    QStatusBar *SQL_StatusBar = nullptr;
    QMenu *Grid_PopupMenu = nullptr;

    // The diagram the session's Tag chooses (the one shown).
    QueryDiagramView *builder() const;
    bool quotesNames() const;
    // The statement of the shown diagram.
    QString builderSql() const;
    bool dataPageVisible() const;
    QString statusText(int panel) const;
    QAction *command(const QString &name) const;

    // Activation: the editor commands go to the SQL editor, the diagram follows the Tag.
    void FormActivate();
    // Adds {database, table} with the columns of its one-row query on the window's session;
    // a failure shows the server's text and adds nothing. False when nothing was added.
    bool AddSelectedTable(const TableRef &table);
    void Builder_PageControlChange(int index);
    // Runs the diagram's statement (never the SQL page's edits) on the active session.
    bool RunQuery();
    // The main window's Find and Replace while the SQL editor has the focus: its search or
    // replace dialog on the editor (a replace here asks nothing). False (nothing shown) when
    // another control has the focus.
    bool ShowFindDialog();
    bool ShowReplaceDialog();

    void ppmCopyClick();
    void CopyRow_BtnClick();
    void CopyAll_BtnClick();
    void gridexport_btnClick();
    void AutoSize_BtnClick();
    void PreviewDetail1Click();
    // The options' re-run: the grid's selection of several rows follows them.
    void applyOptions(const MainOptions &options) override;

protected:
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCommands();
    void setDataPageVisible(bool on);
    // The column list from the shown diagram.
    void fillCriteriaGrid();
    // A change made in the column list's row, applied to the shown diagram.
    void setColumnFromGrid(int row, const std::function<void(bool &ticked, ColumnOptions &options)> &change);
    int nextSortPriority() const;
    bool m_fillingGrid = false;  // the list is being filled, not edited
    bool m_editingGrid = false;  // the diagram changes from the list: no refill
    bool showSearch(bool replace);
    QString text(const char *key, const QString &fallback) const;
    QString message(int n) const;

    int m_windowNumber = 0;
    bool m_firstShowDone = false;
    QHash<QString, QAction *> m_commands;
    QLabel *m_status[2] = {};
};

} // namespace halvora
