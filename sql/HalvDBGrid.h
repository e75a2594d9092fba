#pragma once
// The data grid of the SQL, table, filter and query-builder windows: a QTableView over a
// ResultModel (the stored result read in place).
//
// Besides the table view it has:
// - a record-number column at the left (the row header): each row's record number, the
//   focused row's on a colour of its own, "No Record" when there is no result and "1" for a
//   result without rows; as wide as the record count (or that text) plus 13 pixels;
// - sort marks on any number of column headers, set by the caller (a click on a header sorts
//   nothing: it emits columnHeaderClicked());
// - the option sets of Run and of Run & Edit, with several selected rows when the
//   MultiSelectRows option is on;
// - a best fit of the column widths from a bounded sample of rows, so that it costs the same
//   for a million rows as for a thousand;
// - no context menu of its own: a right button press on its cells, column headers or record
//   numbers asks the window over it for one (a context-menu request sent to its parent);
// - the copy texts of the grid command family: selected rows, all rows (header line, empty
//   line, one line per row, every line ended by CR LF) and, through its TSelectionBlock, the
//   cell block.

#include "platform/RecordHeader.h"
#include "sql/OrderBy.h"

#include <QTableView>

#include <memory>
#include <vector>

namespace halvora {

class ResultSet;
class ResultModel;
class TSelectionBlock;

// Which command the grid serves; the values are the mode numbers of the grid set-up.
enum class GridMode { Run = 1, RunEdit = 2 };

class THalvDBGrid : public QTableView {
    Q_OBJECT
public:
    // Indicator column: the text width plus this many pixels.
    static constexpr int kIndicatorExtra = RecordHeader::kExtra;
    // The focused row's number is drawn on this colour.
    static inline const QColor &kFocusedRecordColor = RecordHeader::kFocusedColor;
    // Best fit reads at most about this many rows per column (plus the visible ones).
    static constexpr int kFitSampleRows = 2000;

    explicit THalvDBGrid(QWidget *parent = nullptr);
    ~THalvDBGrid() override;

    // The result to show; null shows no result ("No Record"). Sort marks are cleared, the
    // focus goes to the first cell, the cell block (if any) starts again on it.
    void setResult(std::shared_ptr<const ResultSet> result);
    const std::shared_ptr<const ResultSet> &result() const;
    // The statement whose result the grid shows (the web pages rebuild it from this).
    void setStatementText(const QString &sql) { m_statementText = sql; }
    const QString &statementText() const { return m_statementText; }
    ResultModel *resultModel() const { return m_model; }
    bool hasResult() const;

    // The option set of Run (read-only, cell focus) or Run & Edit (editing keys; the model
    // decides whether a cell can be edited); with multiSelectRows whole rows are selected and
    // several at once (Ctrl and Shift with the mouse and keys, Ctrl+A all).
    void setupOptions(GridMode mode, bool multiSelectRows);
    GridMode mode() const { return m_mode; }
    bool multiSelectRows() const { return m_multiSelectRows; }

    // The font of the cells, the column headers and the record numbers; the row height
    // follows it.
    void setGridFont(const QFont &font);

    void setSortMark(int column, SortMark mark);
    SortMark sortMark(int column) const;
    void clearSortMarks();
    // Marks every column as the ORDER BY list orders it (GetOrderByDirection with the column's
    // field name): DESC descending, ASC ascending, anything else no mark.
    void applyOrderBy(const QString &orderByList, SqlQuoting quoting = {});

    // Best fit: every column as wide as its header and the widest cell of a sample of rows
    // (the visible rows, the first and last rows and rows spread over the whole result). Cell
    // contents count up to kMaxFitChars characters wide; the header always fits.
    void fitColumns();
    void fitColumn(int column);
    static constexpr int kMaxFitChars = 80;
    // Of a column's sampled texts, this many of the widest-looking are measured.
    static constexpr int kFitMeasured = 16;
    // The rows the best fit reads for a result of rowCount rows (sorted, no duplicates).
    static std::vector<int> fitSampleRows(int rowCount, int firstVisible, int lastVisible);

    // Does now what the grid has left for the event loop since it was set up: the item layouts
    // of the grid and its headers, and the zero-interval timers they started. For grids built
    // while the caller holds the event loop (a run of many statements): Qt searches its whole
    // list of timers each time a view restarts one, and a hidden view lays itself out again
    // when it is shown.
    void settlePendingWork();

    // Records: the count, and the focused record's number from 1 (0 when none is focused).
    int recordCount() const;
    int recordNumber() const;
    // Whether an open result without rows numbers its first line "1" (the grid's default: the
    // line a new record would take). A read-only result that nothing is added to (the query
    // builder's) shows an empty line instead.
    void setNumberEmptyResult(bool on);

    // The cell block of this grid: the TSelectionBlock among its own children named "Block"
    // followed by the grid's name, else the first one; null when it has none (Run & Edit).
    TSelectionBlock *selectionBlock() const;

    // Logical columns in the order they are shown, hidden ones left out.
    std::vector<int> visibleColumns() const;

    // Rows the copy of the selected rows takes: the selected rows when several rows may be
    // selected and some are, else the focused row. Sorted.
    std::vector<int> selectedRows() const;
    int selectedRowCount() const;
    // The copy layout: the captions of the visible columns joined by tabs, an empty line, then
    // one line per row of the cells' texts joined by tabs; every line ends with CR LF.
    QString rowsText(const std::vector<int> &rows) const;
    QString selectedRowsText() const;
    QString allRowsText() const;
    // The copy commands themselves (to the clipboard).
    void copySelectedRows();
    void copyAllRows();
    // Ctrl+C: the selected rows when more than one row is selected or MultiSelectRows is on,
    // else the cell block (the focused cell for a one-cell block or a grid without a block).
    void copyDefault();
    // Writes the text of an open cell editor into the model and closes the editor.
    void commitEdit();
    // Sets the focused cell to NULL (Ctrl+0, in the grid or in its cell editor) where it can
    // be edited; false otherwise.
    bool setCurrentCellNull();

Q_SIGNALS:
    // The focused record changed (number from 1, 0 for none) or the result was replaced.
    void currentRecordChanged(int recordNumber, int recordCount);
    // A click on a column header (the grid sorts nothing itself).
    void columnHeaderClicked(int column);
    // The grid received the focus.
    void entered();
    // A copy command put text on the clipboard.
    void copied();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void updateRowHeight();
    void requestPopupMenu(const QPoint &globalPos, Qt::KeyboardModifiers modifiers);

    ResultModel *m_model = nullptr;
    RecordHeader *m_recordHeader = nullptr;
    class SortMarkHeader *m_sortHeader = nullptr;
    GridMode m_mode = GridMode::Run;
    bool m_multiSelectRows = false;
    bool m_numberEmptyResult = true;
    QString m_statementText;
};

} // namespace halvora
