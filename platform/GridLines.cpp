/*
 * Replaces a view's item delegate by one that paints each cell as usual and then draws its lines
 * on top.
 */
#include "platform/GridLines.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace halvora {

namespace {

class GridLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // The view goes on using this painter, so the changed pen must not outlast the cell.
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight).darker(110));
        const QRect r = option.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};

} // namespace

void showGridLines(QAbstractItemView *view)
{
    // The view becomes the delegate's parent and so deletes it; setItemDelegate() itself takes no
    // ownership.
    view->setItemDelegate(new GridLineDelegate(view));
}

} // namespace halvora
