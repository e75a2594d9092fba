#include "sql/dxGridBlockSelection.h"

#include "sql/ResultModel.h"

#include <QAbstractItemDelegate>
#include <QGuiApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

#include <cstdlib>
#include <vector>

namespace halvora {

// Draws the block's cells as selected and hands every cell on to the grid's own delegate.
class BlockDelegate : public QAbstractItemDelegate {
public:
    BlockDelegate(QTableView *grid, TSelectionBlock *block, QAbstractItemDelegate *saved)
        : QAbstractItemDelegate(grid), m_block(block), m_saved(saved)
    {
        connect(saved, &QAbstractItemDelegate::commitData, this, &QAbstractItemDelegate::commitData);
        connect(saved, &QAbstractItemDelegate::closeEditor, this, &QAbstractItemDelegate::closeEditor);
        connect(saved, &QAbstractItemDelegate::sizeHintChanged, this, &QAbstractItemDelegate::sizeHintChanged);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_saved)
            return;
        if (!m_block || !m_block->containsIndex(index)) {
            m_saved->paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        opt.state |= QStyle::State_Selected;
        // The grid's highlight colours, also while it does not have the focus.
        const QColor highlight = opt.palette.color(QPalette::Active, QPalette::Highlight);
        const QColor text = opt.palette.color(QPalette::Active, QPalette::HighlightedText);
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            opt.palette.setColor(group, QPalette::Highlight, highlight);
            opt.palette.setColor(group, QPalette::HighlightedText, text);
        }
        m_saved->paint(painter, opt, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_saved ? m_saved->sizeHint(option, index) : QSize();
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_saved ? m_saved->createEditor(parent, option, index) : nullptr;
    }
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        if (m_saved)
            m_saved->destroyEditor(editor, index);
        else
            QAbstractItemDelegate::destroyEditor(editor, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (m_saved)
            m_saved->setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (m_saved)
            m_saved->setModelData(editor, model, index);
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (m_saved)
            m_saved->updateEditorGeometry(editor, option, index);
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        return m_saved && m_saved->editorEvent(event, model, option, index);
    }
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        return m_saved && m_saved->helpEvent(event, view, option, index);
    }

    // The view installs the delegate it asks for (this one) on each cell editor; the keys
    // that commit or close the editor (Return, Tab, Esc, focus out) are the wrapped delegate's
    // to handle, which emits through this one.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QObject *saved = m_saved.data();
        return saved ? saved->eventFilter(watched, event) : false;
    }

private:
    QPointer<TSelectionBlock> m_block;  // once the block is gone, cells are drawn as they are
    QPointer<QAbstractItemDelegate> m_saved;
};

TSelectionBlock::TSelectionBlock(QTableView *grid) : QObject(grid), m_grid(grid)
{
    Q_ASSERT(grid);
    // The grid's own delegate stays its child; the block's wraps it.
    grid->setItemDelegate(new BlockDelegate(grid, this, grid->itemDelegate()));
    m_viewport = grid->viewport();
    grid->installEventFilter(this);
    m_viewport->installEventFilter(this);
    attachToModel();
}

// Only QObject calls here: the block may go while its grid is being destroyed, when the grid
// is no longer a QTableView.
TSelectionBlock::~TSelectionBlock()
{
    if (QObject *grid = m_grid.data())
        grid->removeEventFilter(this);
    if (m_viewport)
        m_viewport->removeEventFilter(this);
}

void TSelectionBlock::attachToModel()
{
    if (QItemSelectionModel *sm = m_grid->selectionModel())
        connect(sm, &QItemSelectionModel::currentChanged, this, &TSelectionBlock::followFocus);
    // A new result starts with the block on its first cell, as after creation.
    if (QAbstractItemModel *model = m_grid->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            setCornersQuietly(0, 0, 0, 0);
            m_changed = false;
        });
        // A sort moves the rows under the block's row numbers: the block starts again on the
        // focused cell, in the row it moved to.
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
            const QModelIndex focus = m_grid ? m_grid->currentIndex() : QModelIndex();
            const int col = focus.isValid() ? positionOfColumn(focus.column()) : -1;
            if (col >= 0)
                setCorners(col, focus.row(), col, focus.row());
            else
                clear();
        });
    }
}

int TSelectionBlock::width() const { return std::abs(m_anchorCol - m_currentCol) + 1; }
int TSelectionBlock::height() const { return std::abs(m_anchorRow - m_currentRow) + 1; }
int TSelectionBlock::CellCount() const { return width() * height(); }

bool TSelectionBlock::contains(int columnPosition, int row) const
{
    if (isCleared())
        return false;
    return columnPosition >= qMin(m_anchorCol, m_currentCol) && columnPosition <= qMax(m_anchorCol, m_currentCol)
        && row >= qMin(m_anchorRow, m_currentRow) && row <= qMax(m_anchorRow, m_currentRow);
}

bool TSelectionBlock::containsIndex(const QModelIndex &index) const
{
    return index.isValid() && contains(positionOfColumn(index.column()), index.row());
}

int TSelectionBlock::positionOfColumn(int logicalColumn) const
{
    const QHeaderView *h = m_grid->horizontalHeader();
    if (logicalColumn < 0 || logicalColumn >= h->count() || h->isSectionHidden(logicalColumn))
        return -1;
    // Fast path: nothing moved or hidden.
    if (h->hiddenSectionCount() == 0 && !h->sectionsMoved())
        return logicalColumn;
    const int visual = h->visualIndex(logicalColumn);
    int position = 0;
    for (int v = 0; v < visual; ++v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            ++position;
    return position;
}

int TSelectionBlock::columnAtPosition(int position) const
{
    const QHeaderView *h = m_grid->horizontalHeader();
    if (position < 0)
        return -1;
    if (h->hiddenSectionCount() == 0 && !h->sectionsMoved())
        return position < h->count() ? position : -1;
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical) && position-- == 0)
            return logical;
    }
    return -1;
}

bool TSelectionBlock::setCornersQuietly(int anchorCol, int anchorRow, int currentCol, int currentRow)
{
    if (anchorCol == m_anchorCol && anchorRow == m_anchorRow && currentCol == m_currentCol
        && currentRow == m_currentRow)
        return false;
    m_anchorCol = anchorCol;
    m_anchorRow = anchorRow;
    m_currentCol = currentCol;
    m_currentRow = currentRow;
    m_changed = true;
    Q_EMIT cornersChanged();
    return true;
}

void TSelectionBlock::repaintIfChanged()
{
    if (m_changed && m_active && m_grid) {
        m_grid->viewport()->update();
        m_changed = false;
    }
}

void TSelectionBlock::setCorners(int anchorCol, int anchorRow, int currentCol, int currentRow)
{
    setCornersQuietly(anchorCol, anchorRow, currentCol, currentRow);
    repaintIfChanged();
}

void TSelectionBlock::followFocus(const QModelIndex &current, const QModelIndex &previous)
{
    if (!m_grid || !current.isValid())
        return;  // no focused row: the block stays
    // While dragging, the view moves the focus along; the drag itself moves the corner.
    if (m_input == Input::Move && m_leftDown)
        return;
    const int col = positionOfColumn(current.column());
    const int row = current.row();
    // Keys and buttons count only while the grid handles the input event that holds them; a
    // focus change made by the program afterwards is a plain move.
    const bool shift = m_input != Input::None && (m_modifiers & Qt::ShiftModifier);
    if (shift) {
        int anchorCol = m_anchorCol, anchorRow = m_anchorRow;
        if (anchorCol < 0 || anchorRow < 0) {
            // No block: it starts at the cell the focus leaves.
            const bool from = previous.isValid() && positionOfColumn(previous.column()) >= 0;
            anchorCol = from ? positionOfColumn(previous.column()) : col;
            anchorRow = from ? previous.row() : row;
        }
        setCornersQuietly(anchorCol, anchorRow, col, row);
    } else if (!m_leftDown) {
        if (!contains(col, row))
            setCornersQuietly(-1, -1, -1, -1);
    } else {
        setCornersQuietly(col, row, col, row);
    }
    repaintIfChanged();
}

bool TSelectionBlock::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_grid)
        return false;
    const bool onViewport = watched == m_grid->viewport();
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (watched == m_grid) {
            m_modifiers = static_cast<QKeyEvent *>(event)->modifiers();
            m_input = event->type() == QEvent::KeyPress ? Input::Key : Input::None;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (onViewport) {
            auto *e = static_cast<QMouseEvent *>(event);
            m_modifiers = e->modifiers();
            m_leftDown = e->buttons() & Qt::LeftButton;
            m_input = Input::Press;
            // A click on the cell that already has the focus moves no focus; it starts the
            // block there all the same.
            const QModelIndex at = m_grid->indexAt(e->position().toPoint());
            if (e->button() == Qt::LeftButton && !(m_modifiers & (Qt::ShiftModifier | Qt::ControlModifier))
                && at.isValid() && at == m_grid->currentIndex()) {
                const int col = positionOfColumn(at.column());
                setCorners(col, at.row(), col, at.row());
            }
        }
        break;
    case QEvent::MouseMove:
        if (onViewport) {
            auto *e = static_cast<QMouseEvent *>(event);
            m_modifiers = e->modifiers();
            m_leftDown = e->buttons() & Qt::LeftButton;
            m_input = Input::Move;
            if (e->buttons() == Qt::LeftButton && e->modifiers() == Qt::NoModifier) {
                const QModelIndex at = m_grid->indexAt(e->position().toPoint());
                if (at.isValid()) {
                    const int col = positionOfColumn(at.column());
                    int anchorCol = m_anchorCol, anchorRow = m_anchorRow;
                    if (anchorCol < 0 || anchorRow < 0) {
                        // No block: the drag starts at the focused cell.
                        const QModelIndex focus = m_grid->currentIndex();
                        anchorCol = focus.isValid() ? positionOfColumn(focus.column()) : col;
                        anchorRow = focus.isValid() ? focus.row() : at.row();
                    }
                    // Repainted also when the block shrinks back to one cell, so that no
                    // cell stays drawn as selected.
                    if (setCornersQuietly(anchorCol, anchorRow, col, at.row()))
                        repaintIfChanged();
                }
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        if (onViewport) {
            auto *e = static_cast<QMouseEvent *>(event);
            m_modifiers = e->modifiers();
            m_leftDown = e->buttons() & Qt::LeftButton;
            m_input = Input::None;
        }
        break;
    case QEvent::FocusOut:
        if (watched == m_grid) {
            m_modifiers = Qt::NoModifier;
            m_input = Input::None;
        }
        break;
    default:
        break;
    }
    return false;
}

QString TSelectionBlock::cellText(int row, int logicalColumn) const
{
    const QAbstractItemModel *model = m_grid ? m_grid->model() : nullptr;
    if (!model || logicalColumn < 0)
        return QString();
    const QModelIndex index = model->index(row, logicalColumn);
    if (!index.isValid())
        return QString();
    const QVariant full = model->data(index, ResultModel::FullTextRole);
    return full.isValid() ? full.toString() : model->data(index, Qt::DisplayRole).toString();
}

QString TSelectionBlock::GetCellText(int index) const
{
    const int w = width();
    const int row = firstRow() + index / w;
    const int position = firstColumnPosition() + index % w;
    return cellText(row, columnAtPosition(position));
}

QString TSelectionBlock::copyText() const
{
    if (!m_grid)
        return QString();
    if (CellCount() <= 1) {
        const QModelIndex focus = m_grid->currentIndex();
        return focus.isValid() ? cellText(focus.row(), focus.column()) : QString();
    }
    const int w = width(), h = height();
    const int row0 = firstRow(), col0 = firstColumnPosition();
    std::vector<int> columns(static_cast<size_t>(w));
    for (int c = 0; c < w; ++c)
        columns[size_t(c)] = columnAtPosition(col0 + c);
    QString text;
    for (int r = 0; r < h; ++r) {
        if (r)
            text += QLatin1String("\r\n");
        for (int c = 0; c < w; ++c) {
            if (c)
                text += u'\t';
            text += cellText(row0 + r, columns[size_t(c)]);
        }
    }
    return text;
}

void TSelectionBlock::copyToClipboard() const
{
    QGuiApplication::clipboard()->setText(copyText());
}

} // namespace halvora
