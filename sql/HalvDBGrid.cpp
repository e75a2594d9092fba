#include "sql/HalvDBGrid.h"
#include "app/AppTexts.h"

#include "sql/DataNavigator.h"
#include "sql/EditableResult.h"
#include "sql/OrderBy.h"
#include "sql/ResultModel.h"
#include "sql/dxGridBlockSelection.h"
#include "platform/RecordHeader.h"

#include <QAbstractEventDispatcher>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStyleOptionHeader>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {
QString noRecordText() { return windowText(QStringLiteral("HalvDBGrid"), QStringLiteral("NoRecord"), QStringLiteral("No Record")); }
}

// Column headers with a sort mark on any number of columns.
class SortMarkHeader : public QHeaderView {
public:
    explicit SortMarkHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
    }

    SortMark mark(int column) const
    {
        return (column >= 0 && size_t(column) < m_marks.size()) ? m_marks[size_t(column)] : SortMark::None;
    }
    void setMark(int column, SortMark mark)
    {
        if (column < 0)
            return;
        if (size_t(column) >= m_marks.size())
            m_marks.resize(size_t(column) + 1, SortMark::None);
        m_marks[size_t(column)] = mark;
        updateSection(column);
    }
    void clearMarks()
    {
        m_marks.clear();
        viewport()->update();
    }

    // The width the header of `column` needs: caption, margins and, when marked, the mark.
    int neededWidth(int column) const
    {
        int w = sectionSizeFromContents(column).width();
        if (mark(column) != SortMark::None)
            w += style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this)
                + style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        return w;
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // Drawn as the view draws its own sort indicator for the same order.
        switch (mark(logicalIndex)) {
        case SortMark::Ascending:
            option->sortIndicator = QStyleOptionHeader::SortDown;
            break;
        case SortMark::Descending:
            option->sortIndicator = QStyleOptionHeader::SortUp;
            break;
        case SortMark::None:
            option->sortIndicator = QStyleOptionHeader::None;
            break;
        }
    }

private:
    std::vector<SortMark> m_marks;
};

// The cells: NULL drawn greyed as "(NULL)", apart from an empty value; a cell editor writes
// its text back only when the user changed it (an editor opened and closed on a NULL cell
// leaves it NULL), and Ctrl+0 in it sets the cell to NULL.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QString nullText() { return DataNavigator::text("NullText", QStringLiteral("(NULL)")); }

    static bool isNullKey(const QKeyEvent *key)
    {
        return key->key() == Qt::Key_0 && (key->modifiers() & Qt::ControlModifier) &&
               !(key->modifiers() & (Qt::AltModifier | Qt::MetaModifier));
    }

protected:
    // A cell editor that opens on a browsed row puts the row into edit, as the Edit button
    // does, so that the window's state says what the typing does; closed with nothing changed,
    // it gives the row back to browsing.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto *model = qobject_cast<ResultModel *>(const_cast<QAbstractItemModel *>(index.model()));
        const auto &e = model ? model->editable() : nullptr;
        if (editor && e && e->state() == EditableResult::State::Browse && e->edit(model->sourceRow(index.row()))) {
            editor->setProperty("startedEdit", true);
            Q_EMIT model->editStateChanged();
        }
        return editor;
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        // (A typed value that was refused leaves the row in edit, its message shown.)
        const bool started = editor->property("startedEdit").toBool() && !editor->property("wrote").toBool();
        QStyledItemDelegate::destroyEditor(editor, index);
        auto *model = qobject_cast<ResultModel *>(const_cast<QAbstractItemModel *>(index.model()));
        const auto &e = model ? model->editable() : nullptr;
        if (started && e && e->state() == EditableResult::State::Edit && !e->isModified()) {
            e->cancel();
            Q_EMIT model->editStateChanged();
        }
    }

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A value the server chose for a row not read back since is not known: said so, never
        // drawn as NULL.
        const bool unknown = index.data(ResultModel::UnknownRole).toBool();
        if (unknown || index.data(ResultModel::NullRole).toBool()) {
            option->text = unknown ? DataNavigator::text("UnknownText", QStringLiteral("(not read)")) : nullText();
            option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Disabled, QPalette::Text));
            option->font.setItalic(true);
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (editor->property("setsNull").toBool()) {
            editor->setProperty("wrote", true);
            model->setData(index, QVariant(), Qt::EditRole);
            return;
        }
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && !line->isModified())
            return;  // opened and closed: nothing was typed
        editor->setProperty("wrote", true);
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(watched);
        if (editor && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
            isNullKey(static_cast<QKeyEvent *>(event))) {
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                editor->setProperty("setsNull", true);
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            }
            return true;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }
};

THalvDBGrid::THalvDBGrid(QWidget *parent) : QTableView(parent)
{
    setItemDelegate(new CellDelegate(this));
    // Without rows the first record cell reads "No Record" while there is no result and "1"
    // for an open result that holds no rows (nothing where such a line means nothing).
    m_recordHeader = new RecordHeader(this);
    m_recordHeader->setEmptyLabel([this] {
        if (!m_model || !m_model->hasResult())
            return noRecordText();
        return m_numberEmptyResult ? QStringLiteral("1") : QString();
    });
    m_sortHeader = new SortMarkHeader(this);
    setHorizontalHeader(m_sortHeader);
    m_model = new ResultModel(this);
    setModel(m_model);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSortingEnabled(false);
    connect(m_sortHeader, &QHeaderView::sectionClicked, this, &THalvDBGrid::columnHeaderClicked);
    // The record count follows rows that come and go (a delete, a cancelled insert) once they
    // are gone, not when the focus moves before they go; after a sort the cell selection
    // follows the focused cell to its new row.
    const auto recount = [this] {
        m_recordHeader->viewport()->update();
        Q_EMIT currentRecordChanged(recordNumber(), recordCount());
    };
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, recount);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, recount);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this, recount] {
        if (!m_multiSelectRows && currentIndex().isValid() && selectionModel())
            selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
        recount();
    });
    updateRowHeight();
    setupOptions(GridMode::Run, false);
    // The grid has no menu of its own: a right button press on it asks its window for one.
    setContextMenuPolicy(Qt::PreventContextMenu);
    m_sortHeader->viewport()->installEventFilter(this);
    m_recordHeader->viewport()->installEventFilter(this);
}

void THalvDBGrid::requestPopupMenu(const QPoint &globalPos, Qt::KeyboardModifiers modifiers)
{
    // A context-menu request from the grid's place, which the window over it answers (the
    // SQL window with its grid menu); it travels up the parents until one takes it.
    QWidget *target = parentWidget();
    if (!target)
        return;
    QContextMenuEvent request(QContextMenuEvent::Mouse, target->mapFromGlobal(globalPos), globalPos, modifiers);
    QCoreApplication::sendEvent(target, &request);
}

void THalvDBGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        requestPopupMenu(event->globalPosition().toPoint(), event->modifiers());
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

bool THalvDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The column headers and the record numbers are the grid's too.
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == m_sortHeader->viewport() || watched == m_recordHeader->viewport())) {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::RightButton) {
            requestPopupMenu(press->globalPosition().toPoint(), press->modifiers());
            return true;
        }
    }
    if (event->type() == QEvent::ContextMenu &&
        (watched == m_sortHeader->viewport() || watched == m_recordHeader->viewport()))
        return true;  // the press asked already
    return QTableView::eventFilter(watched, event);
}

// The cell blocks go first, while this is still a grid: their event filters must not see the
// events that the widget's own teardown sends (focus out, hide) to a half-destroyed view.
THalvDBGrid::~THalvDBGrid()
{
    qDeleteAll(findChildren<TSelectionBlock *>(Qt::FindDirectChildrenOnly));
}

void THalvDBGrid::updateRowHeight()
{
    m_recordHeader->fitRowHeight(font());
}

void THalvDBGrid::setupOptions(GridMode mode, bool multiSelectRows)
{
    m_mode = mode;
    m_multiSelectRows = multiSelectRows;
    setEditTriggers(mode == GridMode::Run
                        ? QAbstractItemView::NoEditTriggers
                        : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    setSelectionBehavior(multiSelectRows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setSelectionMode(multiSelectRows ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
}

void THalvDBGrid::setGridFont(const QFont &font)
{
    setFont(font);
    m_sortHeader->setFont(font);
    m_recordHeader->setFont(font);
    updateRowHeight();
    updateGeometries();
}

const std::shared_ptr<const ResultSet> &THalvDBGrid::result() const { return m_model->result(); }

bool THalvDBGrid::hasResult() const { return m_model->hasResult(); }

void THalvDBGrid::setResult(std::shared_ptr<const ResultSet> result)
{
    m_sortHeader->clearMarks();
    m_model->setResult(std::move(result));
    updateGeometries();
    if (m_model->rowCount() > 0 && m_model->columnCount() > 0) {
        const QSignalBlocker quiet(this);  // announced once, below
        setCurrentIndex(m_model->index(0, 0));
    }
    m_recordHeader->viewport()->update();
    Q_EMIT currentRecordChanged(recordNumber(), recordCount());
}

void THalvDBGrid::settlePendingWork()
{
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(this), static_cast<QAbstractItemView *>(m_sortHeader),
                                    static_cast<QAbstractItemView *>(m_recordHeader)}) {
        view->doItemsLayout();
        // A zero-interval timer is due at once: it is delivered now rather than at the next
        // turn of the event loop (each handler stops its own timer).
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(view->thread()))
            for (const QAbstractEventDispatcher::TimerInfo &timer : dispatcher->registeredTimers(view))
                if (timer.interval == 0) {
                    QTimerEvent due(timer.timerId);
                    QCoreApplication::sendEvent(view, &due);
                }
    }
}

void THalvDBGrid::setNumberEmptyResult(bool on)
{
    m_numberEmptyResult = on;
    m_recordHeader->updateGeometry();
    m_recordHeader->viewport()->update();
}

int THalvDBGrid::recordCount() const { return m_model->rowCount(); }

int THalvDBGrid::recordNumber() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

void THalvDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.row() != previous.row()) {
        m_recordHeader->viewport()->update();
        Q_EMIT currentRecordChanged(recordNumber(), recordCount());
    }
}

void THalvDBGrid::setSortMark(int column, SortMark mark)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    m_sortHeader->setMark(column, mark);
    // The mark takes room: a column sized to its caption grows to keep the caption whole.
    const int need = m_sortHeader->neededWidth(column);
    if (mark != SortMark::None && columnWidth(column) < need)
        setColumnWidth(column, need);
}

SortMark THalvDBGrid::sortMark(int column) const { return m_sortHeader->mark(column); }

void THalvDBGrid::clearSortMarks() { m_sortHeader->clearMarks(); }

void THalvDBGrid::applyOrderBy(const QString &orderByList, SqlQuoting quoting)
{
    if (!hasResult())
        return;
    for (int c = 0; c < m_model->columnCount(); ++c)
        setSortMark(c, sortMarkFromOrderBy(orderByList, result()->field(c).name, quoting));
}

namespace {

// Display columns a text takes in a fixed-pitch font: East Asian wide characters take two.
int estimatedColumns(const QString &text)
{
    int n = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        n += (c >= 0x1100 && (c <= 0x115F || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
                                 || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
                                 || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6)
                                 || ch.isSurrogate()))
            ? 2 : 1;
    }
    return n;
}

} // namespace

std::vector<int> THalvDBGrid::fitSampleRows(int rowCount, int firstVisible, int lastVisible)
{
    std::vector<int> rows;
    if (rowCount <= 0)
        return rows;
    if (rowCount <= kFitSampleRows) {
        rows.resize(size_t(rowCount));
        for (int r = 0; r < rowCount; ++r)
            rows[size_t(r)] = r;
        return rows;
    }
    const int head = kFitSampleRows / 2, tail = kFitSampleRows / 10, spread = kFitSampleRows - head - tail;
    rows.reserve(size_t(kFitSampleRows) + 100);
    for (int r = 0; r < head; ++r)
        rows.push_back(r);
    for (int r = rowCount - tail; r < rowCount; ++r)
        rows.push_back(r);
    const double step = double(rowCount) / spread;
    for (int i = 0; i < spread; ++i)
        rows.push_back(int(i * step));
    if (firstVisible >= 0) {
        lastVisible = qMin(qMax(lastVisible, firstVisible), qMin(rowCount - 1, firstVisible + 200));
        for (int r = firstVisible; r <= lastVisible; ++r)
            rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void THalvDBGrid::fitColumn(int column)
{
    if (!hasResult() || column < 0 || column >= m_model->columnCount())
        return;
    const int rows = recordCount();
    int first = rowAt(0);
    int last = rowAt(viewport()->height() - 1);
    if (first >= 0 && last < 0)
        last = qMin(rows - 1, first + viewport()->height() / qMax(1, m_recordHeader->defaultSectionSize()));
    const std::vector<int> sample = fitSampleRows(rows, first, last);

    // Text advances are fractional; the cell draws its text elided when it is short of the
    // exact width, so widths are rounded up and a pixel is kept in hand.
    const QFontMetricsF fm(font());
    const int pad = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1)
        + (showGrid() ? 1 : 0) + 1;
    const int cap = int(std::ceil(fm.averageCharWidth() * kMaxFitChars));
    int widest = 0;
    // A NULL cell shows its marker (in italics).
    QFont italic(font());
    italic.setItalic(true);
    const int nullWidth = int(std::ceil(QFontMetricsF(italic).horizontalAdvance(CellDelegate::nullText())));
    // Measuring a text is the costly step (a few milliseconds a column for the whole sample),
    // so only the texts that look widest are measured: a cheap estimate in columns (CJK and
    // other wide characters count two) picks them.
    std::vector<std::pair<int, QString>> widestTexts; // estimate, text; a min-heap on estimate
    widestTexts.reserve(kFitMeasured + 1);
    const auto byEstimate = [](const auto &a, const auto &b) { return a.first > b.first; };
    for (int r : sample) {
        if (m_model->isNull(r, column)) {
            widest = qMax(widest, nullWidth);
            continue;
        }
        QString text = m_model->displayText(r, column);
        if (text.size() > 2 * kMaxFitChars)
            text.truncate(2 * kMaxFitChars);
        const int estimate = estimatedColumns(text);
        if (int(widestTexts.size()) == kFitMeasured) {
            if (estimate <= widestTexts.front().first)
                continue;
            std::pop_heap(widestTexts.begin(), widestTexts.end(), byEstimate);
            widestTexts.pop_back();
        }
        widestTexts.emplace_back(estimate, std::move(text));
        std::push_heap(widestTexts.begin(), widestTexts.end(), byEstimate);
    }
    for (const auto &[estimate, text] : widestTexts) {
        widest = qMax(widest, int(std::ceil(fm.horizontalAdvance(text))));
        if (widest >= cap)
            break;
    }
    setColumnWidth(column, qMax(qMin(widest, cap) + pad, m_sortHeader->neededWidth(column)));
}

void THalvDBGrid::fitColumns()
{
    for (int c = 0; c < m_model->columnCount(); ++c)
        fitColumn(c);
}

TSelectionBlock *THalvDBGrid::selectionBlock() const
{
    const QList<TSelectionBlock *> blocks = findChildren<TSelectionBlock *>(Qt::FindDirectChildrenOnly);
    const QString name = QStringLiteral("Block") + objectName();
    for (TSelectionBlock *b : blocks)
        if (b->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return b;
    return blocks.isEmpty() ? nullptr : blocks.first();
}

std::vector<int> THalvDBGrid::visibleColumns() const
{
    std::vector<int> columns;
    const QHeaderView *h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            columns.push_back(logical);
    }
    return columns;
}

std::vector<int> THalvDBGrid::selectedRows() const
{
    std::vector<int> rows;
    const int count = recordCount();
    const QItemSelection selection = selectionModel() ? selectionModel()->selection() : QItemSelection();
    if (m_multiSelectRows && !selection.isEmpty()) {
        std::vector<char> marked(size_t(count), 0);
        for (const QItemSelectionRange &range : selection)
            for (int r = qMax(0, range.top()); r <= range.bottom() && r < count; ++r)
                marked[size_t(r)] = 1;
        for (int r = 0; r < count; ++r)
            if (marked[size_t(r)])
                rows.push_back(r);
        return rows;
    }
    const QModelIndex focus = currentIndex();
    if (focus.isValid())
        rows.push_back(focus.row());
    return rows;
}

int THalvDBGrid::selectedRowCount() const { return int(selectedRows().size()); }

QString THalvDBGrid::rowsText(const std::vector<int> &rows) const
{
    const std::vector<int> columns = visibleColumns();
    QString text;
    if (hasResult() && !rows.empty()) {
        // A guess at the size, to grow the text a few times rather than many.
        const double perRow = double(result()->dataSize()) / qMax(1, recordCount());
        text.reserve(qsizetype(qMin(double(rows.size()) * (perRow + 2.0 * double(columns.size()) + 2), 1.5e9)));
    }
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i)
            text += u'\t';
        text += m_model->headerData(columns[i], Qt::Horizontal).toString();
    }
    text += QLatin1String("\r\n\r\n");
    for (int r : rows) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i)
                text += u'\t';
            text += m_model->cellText(r, columns[i]);
        }
        text += QLatin1String("\r\n");
    }
    return text;
}

QString THalvDBGrid::selectedRowsText() const { return rowsText(selectedRows()); }

QString THalvDBGrid::allRowsText() const
{
    std::vector<int> rows(static_cast<size_t>(recordCount()));
    for (size_t r = 0; r < rows.size(); ++r)
        rows[r] = int(r);
    return rowsText(rows);
}

void THalvDBGrid::copySelectedRows()
{
    QGuiApplication::clipboard()->setText(selectedRowsText());
    Q_EMIT copied();
}

void THalvDBGrid::copyAllRows()
{
    // Every row is selected (seen only when several rows may be selected); the focus stays.
    selectAll();
    QGuiApplication::clipboard()->setText(allRowsText());
    Q_EMIT copied();
}

void THalvDBGrid::copyDefault()
{
    if (!hasResult())
        return;
    if (m_multiSelectRows || selectedRowCount() > 1) {
        copySelectedRows();
    } else if (TSelectionBlock *block = selectionBlock()) {
        block->copyToClipboard();
        Q_EMIT copied();
    } else {
        const QModelIndex focus = currentIndex();
        QGuiApplication::clipboard()->setText(focus.isValid() ? m_model->cellText(focus.row(), focus.column())
                                                              : QString());
        Q_EMIT copied();
    }
}

void THalvDBGrid::commitEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool THalvDBGrid::event(QEvent *event)
{
    // The grid's own copy and select-all keys win over the window's shortcuts of the same keys
    // (the editor's Copy and Select All).
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll ||
            (m_mode == GridMode::RunEdit && CellDelegate::isNullKey(key))) {
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

bool THalvDBGrid::setCurrentCellNull()
{
    const QModelIndex cell = currentIndex();
    if (m_mode != GridMode::RunEdit || !cell.isValid() || !(m_model->flags(cell) & Qt::ItemIsEditable))
        return false;
    return m_model->setData(cell, QVariant(), Qt::EditRole);
}

void THalvDBGrid::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copyDefault();
        event->accept();
        return;
    }
    if (CellDelegate::isNullKey(event) && m_mode == GridMode::RunEdit) {
        setCurrentCellNull();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void THalvDBGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    Q_EMIT entered();
}

} // namespace halvora
