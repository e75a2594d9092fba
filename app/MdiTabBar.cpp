/*
 * Wraps a tab bar's tabs into as many rows as its width needs. tabRects() is the shared source of
 * geometry: painting, hit-testing, tooltips and the height for a width work from its rectangles,
 * so what is drawn and what reacts to the mouse agree. Nothing is cached; the rectangles are
 * computed again on each call from the tabs' size hints. The mouse and hover handlers bypass
 * QTabBar's own, which would test against its single-row layout. The one state kept here is the
 * hovered tab's index, which event() sets and paintEvent() reads.
 */
#include "app/MdiTabBar.h"
#include "app/TabRows.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolTip>

namespace halvora {

MdiTabBar::MdiTabBar(QWidget *parent) : QTabBar(parent)
{
    setUsesScrollButtons(false);
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    setMovable(false);
    // The height follows from the width, so the vertical policy is Fixed: a layout must not
    // stretch the bar beyond its rows.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The tallest tab sets the height for all rows, so a row's top is simply its number times this
// value. Without tabs it is 0.
int MdiTabBar::rowHeight() const
{
    int h = 0;
    for (int i = 0; i < count(); ++i)
        h = qMax(h, tabSizeHint(i).height());
    return h;
}

// Rectangle i belongs to tab i; the callers index the list by tab number and rely on that order.
QList<QRect> MdiTabBar::tabRects(int width) const
{
    QList<int> widths;
    widths.reserve(count());
    for (int i = 0; i < count(); ++i)
        widths << tabSizeHint(i).width();
    const int h = rowHeight();
    QList<QRect> rects;
    for (const TabPlace &p : layoutTabRows(widths, width))
        rects << QRect(p.x, p.row * h, p.width, h);
    return rects;
}

QRect MdiTabBar::tabRect(int index) const
{
    const QList<QRect> rects = tabRects(width());
    return (index >= 0 && index < rects.size()) ? rects.at(index) : QRect();
}

int MdiTabBar::tabAt(const QPoint &pos) const
{
    const QList<QRect> rects = tabRects(width());
    for (int i = 0; i < rects.size(); ++i)
        if (rects.at(i).contains(pos))
            return i;
    return -1;
}

int MdiTabBar::rowCount() const
{
    QList<int> widths;
    for (int i = 0; i < count(); ++i)
        widths << tabSizeHint(i).width();
    return tabRowCount(layoutTabRows(widths, width()));
}

int MdiTabBar::heightForWidth(int width) const
{
    if (count() == 0)
        return 0;
    const QList<QRect> rects = tabRects(width);
    int bottom = 0;
    // QRect::bottom() is top + height - 1, hence the + 1: two rows of 24 end at bottom 47 and give
    // a height of 48.
    for (const QRect &r : rects)
        bottom = qMax(bottom, r.bottom() + 1);
    return bottom;
}

QSize MdiTabBar::sizeHint() const
{
    if (count() == 0)
        return QSize(0, 0);
    int total = 0;
    for (int i = 0; i < count(); ++i)
        total += tabSizeHint(i).width();
    // Before the bar has a width, the height is worked out for all tabs side by side.
    return QSize(total, heightForWidth(width() > 0 ? width() : total));
}

QSize MdiTabBar::minimumSizeHint() const
{
    // Any width will do: the tabs go into more rows.
    if (count() == 0)
        return QSize(0, 0);
    return QSize(0, rowHeight());
}

void MdiTabBar::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    const QList<QRect> rects = tabRects(width());
    const int selected = currentIndex();
    const auto draw = [&](int i) {
        QStyleOptionTab option;
        initStyleOption(&option, i);
        option.rect = rects.at(i);
        option.text = tabText(i);  // the base layout's elided text does not apply here
        // The position is judged within the row, not the whole bar: tops of 0, 0 and 24 make the
        // tabs Beginning, End and OnlyOneTab.
        const bool first = i == 0 || rects.at(i - 1).y() != rects.at(i).y();
        const bool last = i + 1 == rects.size() || rects.at(i + 1).y() != rects.at(i).y();
        option.position = first && last ? QStyleOptionTab::OnlyOneTab
                          : first       ? QStyleOptionTab::Beginning
                          : last        ? QStyleOptionTab::End
                                        : QStyleOptionTab::Middle;
        // The flag is set or cleared explicitly because initStyleOption() takes it from QTabBar's
        // own hover tracking, which event() keeps from running.
        if (i == m_hover)
            option.state |= QStyle::State_MouseOver;
        else
            option.state &= ~QStyle::State_MouseOver;
        // Each tab stays within its own row: a style draws a single row of tabs and may paint
        // the current tab's bottom edge far below it (Fusion fills down by the tab's own y),
        // which would hide the tabs of the rows underneath.
        painter.save();
        painter.setClipRect(QRect(0, option.rect.top(), width(), option.rect.height()));
        painter.drawControl(QStyle::CE_TabBarTab, option);
        painter.restore();
    };
    for (int i = 0; i < rects.size(); ++i)
        if (i != selected)
            draw(i);
    if (selected >= 0 && selected < rects.size())
        draw(selected);  // over its neighbours
}

void MdiTabBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int index = tabAt(event->position().toPoint());
    if (index >= 0) {
        // Emitted before the switch, so a slot still sees the old currentIndex().
        Q_EMIT tabBarClicked(index);
        setCurrentIndex(index);
    }
    event->accept();
}

void MdiTabBar::mouseMoveEvent(QMouseEvent *event) { QWidget::mouseMoveEvent(event); }

void MdiTabBar::mouseReleaseEvent(QMouseEvent *event) { QWidget::mouseReleaseEvent(event); }

void MdiTabBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int index = tabAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0)
        Q_EMIT tabBarDoubleClicked(index);
    event->accept();
}

bool MdiTabBar::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave: {
        const int hover = event->type() == QEvent::HoverLeave
                              ? -1
                              : tabAt(static_cast<QHoverEvent *>(event)->position().toPoint());
        if (hover != m_hover) {
            m_hover = hover;
            update();
        }
        // Returning here keeps the hover event from QTabBar, which would look the tab up in its
        // own layout.
        return true;
    }
    case QEvent::ToolTip: {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int index = tabAt(help->pos());
        if (index >= 0 && !tabToolTip(index).isEmpty())
            QToolTip::showText(help->globalPos(), tabToolTip(index), this, tabRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    default: break;
    }
    return QTabBar::event(event);
}

void MdiTabBar::resizeEvent(QResizeEvent *event)
{
    QTabBar::resizeEvent(event);
    // Another width may need another number of rows.
    if (heightForWidth(width()) != height())
        updateGeometry();
}

// QTabBar calls this when its tabs change; the number of rows may change with them, so the parent
// layout must ask for the size again.
void MdiTabBar::tabLayoutChange()
{
    QTabBar::tabLayoutChange();
    updateGeometry();
    update();
}

} // namespace halvora
