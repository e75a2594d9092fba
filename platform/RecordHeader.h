#pragma once
// The record-number column at the left edge of a table view's rows (its vertical header):
// each row's number from 1 in the order the rows are shown, the focused row's on a colour of
// its own, as wide as the widest number plus a margin. The data grid and the flat lists of
// the status windows show the same column.

#include <QHeaderView>

#include <functional>

class QTableView;
class QTableWidget;
class QTableWidgetItem;

namespace halvora {

class RecordHeader : public QHeaderView {
public:
    // The column is as wide as its widest text plus this many pixels.
    static constexpr int kExtra = 13;
    // The focused row's number is drawn on this colour.
    static const QColor kFocusedColor;  // #A4ACC1

    // Becomes `view`'s vertical header.
    explicit RecordHeader(QTableView *view);

    // The text of the first cell while the view has no rows (none by default).
    void setEmptyLabel(std::function<QString()> label) { m_emptyLabel = std::move(label); }
    // Rows as high as `font` needs, with a small margin.
    void fitRowHeight(const QFont &font);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString emptyLabel() const { return m_emptyLabel ? m_emptyLabel() : QString(); }
    void paintCell(QPainter *painter, const QRect &rect, const QString &text, bool focused) const;

    QTableView *m_view;
    std::function<QString()> m_emptyLabel;
};

// A flat, read-only list of whole rows (one row selected at a time) with these column
// captions: record numbers at the left, grid lines, rows as high as the list's font needs, a
// last column that takes the width left over, and Tab leaving the list for the next control.
RecordHeader *makeRecordList(QTableWidget *list, const QStringList &captions);
// Replaces the list's rows by `rows`, cells made by `makeItem` (plain items without it), in
// the order the user sorted the list by, if any; then sizes every column to its contents.
void fillRecordList(QTableWidget *list, const QList<QStringList> &rows,
                    const std::function<QTableWidgetItem *(const QString &)> &makeItem = {});
// The column captions, and the cells' texts row by row in the order the rows are shown.
QStringList recordListCaptions(const QTableWidget *list);
QList<QStringList> recordListRows(const QTableWidget *list);

} // namespace halvora
