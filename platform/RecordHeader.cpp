/*
 * Draws the row-number column of a table view and sets up, fills and reads back the plain record
 * lists that use it. makeRecordList() installs the header and fixes the columns, so it comes
 * before fillRecordList(), which takes its column count from the list.
 */
#include "platform/RecordHeader.h"

#include <QPainter>
#include <QTableWidget>

namespace halvora {

const QColor RecordHeader::kFocusedColor = QColor(0xA4, 0xAC, 0xC1);

RecordHeader::RecordHeader(QTableView *view) : QHeaderView(Qt::Vertical, view), m_view(view)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
    view->setVerticalHeader(this);
}

void RecordHeader::fitRowHeight(const QFont &font)
{
    const int h = QFontMetrics(font).height() + 4;
    // The minimum is only ever lowered, so that it does not exceed the new row height: with h =
    // 18, a minimum of 24 becomes 18 and one of 10 stays.
    setMinimumSectionSize(qMin(h, minimumSectionSize()));
    setDefaultSectionSize(h);
}

QSize RecordHeader::sizeHint() const
{
    if (isHidden())
        return QSize(0, 0);
    // The last row's number has the most digits, so measuring it alone is enough: 250 rows are
    // sized for "250".
    const QString widest = count() > 0 ? QString::number(count()) : emptyLabel();
    return QSize(fontMetrics().horizontalAdvance(widest) + kExtra, defaultSectionSize());
}

void RecordHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // A sort moves the model's rows, so the numbers count the rows as they are shown.
    const QModelIndex focus = m_view->currentIndex();
    const bool focused = focus.isValid() && focus.row() == logicalIndex;
    paintCell(painter, rect, QString::number(logicalIndex + 1), focused);
}

void RecordHeader::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    // Without rows the base class has no section to paint, so the placeholder cell is drawn here,
    // one default row high.
    if (count() > 0)
        return;
    const QString label = emptyLabel();
    if (label.isEmpty())
        return;
    QPainter painter(viewport());
    paintCell(&painter, QRect(0, 0, viewport()->width(), defaultSectionSize()), label, false);
}

void RecordHeader::paintCell(QPainter *painter, const QRect &rect, const QString &text, bool focused) const
{
    painter->save();
    painter->fillRect(rect, focused ? kFocusedColor : palette().color(QPalette::Button));
    painter->setPen(Qt::gray);
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->setPen(Qt::black);
    painter->setFont(font());
    // Of the 13 extra pixels in sizeHint(), 6 go to the left inset and 1 to the line at the right,
    // which leaves 6 free after the widest text.
    painter->drawText(rect.adjusted(6, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

RecordHeader *makeRecordList(QTableWidget *list, const QStringList &captions)
{
    auto *numbers = new RecordHeader(list);
    numbers->fitRowHeight(list->font());
    // The column count has to be set first, since labels are applied only to columns that exist.
    list->setColumnCount(int(captions.size()));
    list->setHorizontalHeaderLabels(captions);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->horizontalHeader()->setStretchLastSection(true);
    list->horizontalHeader()->setHighlightSections(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setTabKeyNavigation(false);
    list->setWordWrap(false);
    list->setAlternatingRowColors(true);
    list->setShowGrid(true);
    return numbers;
}

void fillRecordList(QTableWidget *list, const QList<QStringList> &rows,
                    const std::function<QTableWidgetItem *(const QString &)> &makeItem)
{
    list->setUpdatesEnabled(false);
    const bool sorting = list->isSortingEnabled();
    // With sorting on, setItem() could move the row being filled, and the next cells for `r` would
    // land in another record.
    list->setSortingEnabled(false);  // rows go in whole, then are sorted once
    // Dropping to zero rows deletes the old items, so nothing of them remains in the new rows.
    list->setRowCount(0);
    list->setRowCount(int(rows.size()));
    const int columns = list->columnCount();
    for (int r = 0; r < int(rows.size()); ++r) {
        const QStringList &cells = rows.at(r);
        for (int c = 0; c < columns; ++c) {
            // Short rows are padded with empty cells, and cells beyond the last column are
            // ignored.
            const QString text = c < cells.size() ? cells.at(c) : QString();
            // The table takes ownership of each item, so makeItem has to return a new one every
            // time.
            list->setItem(r, c, makeItem ? makeItem(text) : new QTableWidgetItem(text));
        }
    }
    // Turning sorting back on sorts the rows at once by the header's current sort column.
    list->setSortingEnabled(sorting);
    list->resizeColumnsToContents();
    list->setUpdatesEnabled(true);
}

QStringList recordListCaptions(const QTableWidget *list)
{
    QStringList out;
    for (int c = 0; c < list->columnCount(); ++c) {
        // A column without a caption item gives a null pointer; an empty text keeps the positions
        // aligned with the columns.
        const QTableWidgetItem *caption = list->horizontalHeaderItem(c);
        out << (caption ? caption->text() : QString());
    }
    return out;
}

QList<QStringList> recordListRows(const QTableWidget *list)
{
    QList<QStringList> out;
    out.reserve(list->rowCount());
    for (int r = 0; r < list->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c) {
            // item() is null for a cell that was never set, so it is read as empty and every row
            // has columnCount() entries.
            const QTableWidgetItem *cell = list->item(r, c);
            cells << (cell ? cell->text() : QString());
        }
        out << cells;
    }
    return out;
}

} // namespace halvora
