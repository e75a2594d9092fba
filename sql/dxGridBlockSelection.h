#pragma once
// The cell block of a grid: a rectangle of cells spanned with Shift and the arrow keys, with
// Shift and a click, or by dragging with the left mouse button; drawn as selected cells and
// read cell by cell by the copy commands.
//
// The block is a child of its grid, so it lives and dies with it. It watches the grid's input
// (an event filter on the grid and its viewport), follows the focused cell, and draws through
// a delegate that wraps the grid's own: a cell inside the block is handed on as selected, in
// the grid's highlight colours, within the grid's normal cell drawing.
//
// Corners: columns are positions among the grid's visible columns (0 for the first shown),
// rows are row indexes (0 for the first). All 0 after creation (the first cell); all -1 when
// there is no block.
//
// Following the focused cell:
// - Shift held: the current corner moves to the focused cell. When there was no block, the
//   anchor is the cell that had the focus before the move (so Shift+Down from a cell spans
//   two rows), never row -1.
// - a click (left button pressed): the block starts again at the clicked cell, also when the
//   click lands on the cell that already has the focus;
// - any other move (arrow keys, programmatic): the block stays while the focused cell lies in
//   it, otherwise it is cleared.
// - dragging with the left button alone moves the current corner to the cell under the
//   pointer (with Ctrl or another key held it does not).

#include <QObject>
#include <QPointer>

class QModelIndex;
class QTableView;
class QWidget;

namespace halvora {

class TSelectionBlock : public QObject {
    Q_OBJECT
public:
    // Attaches the block to `grid`, which becomes its owner (parent). The grid must have its
    // model (and so its selection model) already; THalvDBGrid has it from construction.
    explicit TSelectionBlock(QTableView *grid);
    // Stops watching the grid. The grid keeps the block's delegate, which draws cells unchanged
    // once the block is gone. A grid that owns blocks deletes them in its own destructor, before
    // it stops being a QTableView (THalvDBGrid does).
    ~TSelectionBlock() override;

    QTableView *grid() const { return m_grid; }

    int AnchorCol() const { return m_anchorCol; }
    int AnchorRow() const { return m_anchorRow; }
    int CurrentCol() const { return m_currentCol; }
    int CurrentRow() const { return m_currentRow; }
    // A corner changed since the grid was last repainted.
    bool Changed() const { return m_changed; }
    // Repaints happen only while the block is active (true from creation on).
    bool Active() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    // Sets the four corners (column positions and row indexes) and repaints when they changed.
    void setCorners(int anchorCol, int anchorRow, int currentCol, int currentRow);
    void clear() { setCorners(-1, -1, -1, -1); }   // no block
    void reset() { setCorners(0, 0, 0, 0); }       // the first cell, as after creation
    bool isCleared() const { return m_anchorCol < 0 && m_anchorRow < 0 && m_currentCol < 0 && m_currentRow < 0; }

    // (abs(AnchorCol - CurrentCol) + 1) * (abs(AnchorRow - CurrentRow) + 1).
    int CellCount() const;
    int width() const;   // columns
    int height() const;  // rows
    int firstRow() const { return qMin(m_anchorRow, m_currentRow); }
    int firstColumnPosition() const { return qMin(m_anchorCol, m_currentCol); }
    // The cell at a column position and row index lies inside the block.
    bool contains(int columnPosition, int row) const;
    bool containsIndex(const QModelIndex &index) const;

    // The text of the Index-th cell of the block, row by row (0-based): the whole value of the
    // cell; empty for a cell outside the grid.
    QString GetCellText(int index) const;

    // The block as the copy command puts it on the clipboard: the cells of a row joined by
    // tabs, the rows joined by CR LF, nothing after the last cell. A one-cell block (also a
    // cleared one) copies the focused cell's value.
    QString copyText() const;
    void copyToClipboard() const;

    // Column positions among the visible columns, and back.
    int positionOfColumn(int logicalColumn) const;
    int columnAtPosition(int position) const;

Q_SIGNALS:
    void cornersChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followFocus(const QModelIndex &current, const QModelIndex &previous);
    void attachToModel();
    QString cellText(int row, int logicalColumn) const;
    bool setCornersQuietly(int anchorCol, int anchorRow, int currentCol, int currentRow);
    void repaintIfChanged();

    QPointer<QTableView> m_grid;
    QPointer<QWidget> m_viewport;  // watched too; kept so the destructor needs no grid call

    int m_anchorCol = 0, m_anchorRow = 0, m_currentCol = 0, m_currentRow = 0;
    bool m_changed = false;
    bool m_active = true;

    // The input event the grid is handling, as far as following the focus needs it.
    enum class Input { None, Key, Press, Move };
    Input m_input = Input::None;
    Qt::KeyboardModifiers m_modifiers;
    bool m_leftDown = false;
};

} // namespace halvora
