/*
 * Draws the query diagram as boxes and lines and turns mouse, key and drop input into changes of
 * the model. m_positions and m_widths run parallel to the model's tables, so tables are added and
 * removed only through addTable() and removeTable(), which change all three before drawing. The
 * scene items are throwaway: rebuild() redraws them from the model, the geometry, the selection
 * and the drag state, while hitAt() works from the same geometry without asking the items. Editing
 * methods emit changed() after the model was altered; selecting or moving a box only redraws.
 */
#include "sql/QueryDiagramView.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <cmath>

namespace halvora {

namespace {

// Projects p onto the line's direction and clamps the share t to 0..1, so past an end the distance
// is to that end point. For p (5, 3) and a line from (0, 0) to (10, 0), t is 50 / 100 = 0.5, q is
// (5, 0) and the result 3. A line of no length keeps t at 0, which avoids dividing by zero.
qreal distanceToSegment(const QPointF &p, const QLineF &l)
{
    const QPointF d = l.p2() - l.p1();
    const qreal len2 = d.x() * d.x() + d.y() * d.y();
    qreal t = len2 > 0 ? ((p - l.p1()).x() * d.x() + (p - l.p1()).y() * d.y()) / len2 : 0;
    t = std::clamp<qreal>(t, 0, 1);
    const QPointF q = l.p1() + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

} // namespace

QueryDiagramView::QueryDiagramView(QWidget *parent) : QGraphicsView(parent)
{
    setScene(new QGraphicsScene(this));
    setAcceptDrops(true);
    // Keeps a scene smaller than the view at the top left instead of centred, so boxes don't shift
    // as the scene rectangle grows.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHint(QPainter::Antialiasing);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundBrush(palette().base());
    rebuild();
}

int QueryDiagramView::addTable(const TableRef &table, const QStringList &columns)
{
    const int index = m_model.addTable(table, columns);
    const QFontMetricsF metrics(font());
    // The box must fit its alias and its longest column name; a column gets 36 extra because its
    // name starts 22 in, after the check box. The width is measured once here and kept.
    qreal width = metrics.horizontalAdvance(m_model.tables().at(index).alias) + 24;
    for (const QString &c : columns)
        width = qMax(width, metrics.horizontalAdvance(c) + 36);
    m_widths << qMax<qreal>(width, 120);
    // Side by side from the left, each new box right of the last one.
    qreal x = 20;
    // The first box starts at 20; if it is 120 wide, the next one starts at 20 + 120 + 60 = 200.
    // Boxes moved since count where they are now.
    for (int i = 0; i < index; ++i)
        x = qMax(x, m_positions.at(i).x() + m_widths.at(i) + 60);
    m_positions << QPointF(x, 20);
    rebuild();
    Q_EMIT changed();
    return index;
}

void QueryDiagramView::removeTable(int index)
{
    if (index < 0 || index >= m_positions.size())
        return;
    m_model.removeTable(index);
    m_positions.removeAt(index);
    m_widths.removeAt(index);
    // Later tables have moved up and joins may be gone, so an old selected index could name
    // another table or join.
    m_selectedTable = m_selectedJoin = -1;
    rebuild();
    Q_EMIT changed();
}

bool QueryDiagramView::addJoin(const DiagramJoin &join)
{
    if (!m_model.addJoin(join))
        return false;
    rebuild();
    Q_EMIT changed();
    return true;
}

void QueryDiagramView::removeJoin(int index)
{
    m_model.removeJoin(index);
    m_selectedJoin = -1;
    rebuild();
    Q_EMIT changed();
}

void QueryDiagramView::setTicked(int table, int column, bool on)
{
    m_model.setTicked(table, column, on);
    rebuild();
    Q_EMIT changed();
}

void QueryDiagramView::setOptions(int table, int column, const ColumnOptions &options)
{
    // Options aren't drawn, so there is nothing to rebuild, but the statement depends on them and
    // changed() must go out.
    m_model.setOptions(table, column, options);
    Q_EMIT changed();
}

void QueryDiagramView::setJoinKind(int join, JoinKind kind)
{
    m_model.setJoinKind(join, kind);
    rebuild();
    Q_EMIT changed();
}

void QueryDiagramView::setDistinct(bool on)
{
    m_model.setDistinct(on);
    Q_EMIT changed();
}

// In scene coordinates: the title plus one row per column, so three columns give a height of 22 +
// 3 * 18 = 76.
QRectF QueryDiagramView::boxRect(int table) const
{
    const int rows = int(m_model.tables().at(table).columns.size());
    return QRectF(m_positions.at(table), QSizeF(m_widths.at(table), kTitleHeight + rows * kRowHeight));
}

QRectF QueryDiagramView::rowRect(int table, int column) const
{
    const QRectF box = boxRect(table);
    return QRectF(box.left(), box.top() + kTitleHeight + column * kRowHeight, box.width(), kRowHeight);
}

// The line starts at the join's left table and ends at its right one, whichever lies further left
// on screen; rebuild() relies on this to put the outer join's dot at the correct end. It leaves
// and enters by the sides that face each other, judged by the box centres.
QLineF QueryDiagramView::joinLine(int join) const
{
    const DiagramJoin &j = m_model.joins().at(join);
    const QRectF a = rowRect(j.left, int(m_model.tables().at(j.left).columns.indexOf(j.leftColumn)));
    const QRectF b = rowRect(j.right, int(m_model.tables().at(j.right).columns.indexOf(j.rightColumn)));
    if (a.center().x() <= b.center().x())
        return QLineF(QPointF(a.right(), a.center().y()), QPointF(b.left(), b.center().y()));
    return QLineF(QPointF(a.left(), a.center().y()), QPointF(b.right(), b.center().y()));
}

QPoint QueryDiagramView::titlePoint(int table) const
{
    const QRectF box = boxRect(table);
    return mapFromScene(QPointF(box.center().x(), box.top() + kTitleHeight / 2.0));
}

QPoint QueryDiagramView::checkPoint(int table, int column) const
{
    const QRectF row = rowRect(table, column);
    return mapFromScene(QPointF(row.left() + 10, row.center().y()));
}

QPoint QueryDiagramView::columnPoint(int table, int column) const
{
    const QRectF row = rowRect(table, column);
    return mapFromScene(QPointF(row.left() + 40, row.center().y()));
}

// Boxes are tested before joins because they cover the lines. A point that hits nothing leaves
// table, column and join at -1.
QueryDiagramView::Hit QueryDiagramView::hitAt(const QPointF &p) const
{
    Hit hit;
    // The box drawn last lies on top.
    for (int t = int(m_positions.size()) - 1; t >= 0; --t) {
        if (!boxRect(t).contains(p))
            continue;
        hit.table = t;
        const qreal y = p.y() - boxRect(t).top() - kTitleHeight;
        if (y >= 0) {
            // With the box's top at 20 and p at 65, y is 65 - 20 - 22 = 23, and 23 / 18 gives
            // column 1. A point on the bottom edge still counts as inside and would give one
            // column too many, hence the limit.
            hit.column = qMin(int(y / kRowHeight), int(m_model.tables().at(t).columns.size()) - 1);
            hit.onCheck = p.x() - boxRect(t).left() < 20;
        }
        return hit;
    }
    for (int j = 0; j < m_model.joins().size(); ++j) {
        if (distanceToSegment(p, joinLine(j)) <= 4) {
            hit.join = j;
            return hit;
        }
    }
    return hit;
}

// clear() deletes the items, so no pointer to an item may be kept across calls. Items added later
// lie on top: lines first, then the boxes in table order, which is the order hitAt() assumes, and
// last the dashed line of a join being drawn.
void QueryDiagramView::rebuild()
{
    QGraphicsScene *s = scene();
    s->clear();
    const QPalette pal = palette();
    for (int j = 0; j < m_model.joins().size(); ++j) {
        QPen pen(pal.color(QPalette::Text), j == m_selectedJoin ? 3 : 1.5);
        const QLineF line = joinLine(j);
        s->addLine(line, pen);
        const JoinKind kind = m_model.joins().at(j).kind;
        if (kind != JoinKind::Inner) {
            const QPointF kept = kind == JoinKind::LeftOuter ? line.p1() : line.p2();
            s->addEllipse(QRectF(kept - QPointF(4, 4), QSizeF(8, 8)), pen, pal.brush(QPalette::Text));
        }
    }
    for (int t = 0; t < m_positions.size(); ++t) {
        const DiagramTable &table = m_model.tables().at(t);
        const QRectF box = boxRect(t);
        QPen border(t == m_selectedTable ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid), t == m_selectedTable ? 2 : 1);
        s->addRect(box, border, pal.brush(QPalette::Base));
        s->addRect(QRectF(box.topLeft(), QSizeF(box.width(), kTitleHeight)), border,
                   t == m_selectedTable ? pal.brush(QPalette::Highlight) : pal.brush(QPalette::Button));
        auto *title = s->addSimpleText(table.alias, font());
        title->setBrush(t == m_selectedTable ? pal.brush(QPalette::HighlightedText) : pal.brush(QPalette::ButtonText));
        title->setPos(box.left() + 6, box.top() + 3);
        title->setToolTip(table.table.database + QLatin1Char('.') + table.table.table);
        for (int c = 0; c < table.columns.size(); ++c) {
            const QRectF row = rowRect(t, c);
            const QRectF check(row.left() + 4, row.top() + 3, 12, 12);
            s->addRect(check, QPen(pal.color(QPalette::Text)), pal.brush(QPalette::Base));
            if (table.ticked.value(c)) {
                QPainterPath mark;
                mark.moveTo(check.left() + 2, check.center().y());
                mark.lineTo(check.center().x() - 1, check.bottom() - 3);
                mark.lineTo(check.right() - 2, check.top() + 2);
                s->addPath(mark, QPen(pal.color(QPalette::Text), 2));
            }
            auto *name = s->addSimpleText(table.columns.at(c), font());
            name->setBrush(pal.brush(QPalette::Text));
            name->setPos(row.left() + 22, row.top() + 1);
        }
    }
    if (m_drag == Drag::Join && m_dragTable >= 0) {
        const QRectF row = rowRect(m_dragTable, m_dragColumn);
        s->addLine(QLineF(row.center(), m_dragEnd), QPen(pal.color(QPalette::Highlight), 1.5, Qt::DashLine));
    }
    // The scene grows with the boxes, from the origin.
    QRectF bounds(0, 0, 10, 10);
    for (int t = 0; t < m_positions.size(); ++t)
        bounds = bounds.united(boxRect(t).adjusted(0, 0, 20, 20));
    s->setSceneRect(bounds);
}

// Callers pass at most one real index; -1 means none. Selecting doesn't emit changed(), because
// the statement stays the same.
void QueryDiagramView::select(int table, int join)
{
    m_selectedTable = table;
    m_selectedJoin = join;
    rebuild();
}

void QueryDiagramView::removeSelected()
{
    if (m_selectedTable >= 0)
        removeTable(m_selectedTable);
    else if (m_selectedJoin >= 0)
        removeJoin(m_selectedJoin);
}

void QueryDiagramView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kTableMimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void QueryDiagramView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kTableMimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void QueryDiagramView::dropEvent(QDropEvent *event)
{
    // Having the format isn't enough: the data must also decode, else the drop is refused. No
    // table is added here, since the drag carries only the database and table name, not the
    // columns addTable() needs.
    const auto table = decodeTableDrag(event->mimeData()->data(QString::fromLatin1(kTableMimeType)));
    if (!table) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT tableDropped(*table);
}

void QueryDiagramView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    const QPointF p = mapToScene(event->position().toPoint());
    const Hit hit = hitAt(p);
    m_drag = Drag::None;
    if (hit.table >= 0 && hit.column < 0) {
        m_drag = Drag::Move;
        m_dragTable = hit.table;
        // Remembers where the title was gripped, so that the box's corner doesn't jump to the
        // mouse on the first move.
        m_dragOffset = p - m_positions.at(hit.table);
        select(hit.table, -1);
    } else if (hit.table >= 0 && hit.onCheck) {
        select(-1, -1);
        setTicked(hit.table, hit.column, !m_model.tables().at(hit.table).ticked.value(hit.column));
    } else if (hit.table >= 0) {
        m_drag = Drag::Join;
        m_dragTable = hit.table;
        m_dragColumn = hit.column;
        m_dragEnd = p;
        select(-1, -1);
    } else {
        select(-1, hit.join);
    }
    event->accept();
}

void QueryDiagramView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = mapToScene(event->position().toPoint());
    if (m_drag == Drag::Move) {
        // Positions stop at 0, so no box can be dragged above or left of the scene's origin.
        m_positions[m_dragTable] = QPointF(qMax<qreal>(0, p.x() - m_dragOffset.x()), qMax<qreal>(0, p.y() - m_dragOffset.y()));
        rebuild();
    } else if (m_drag == Drag::Join) {
        m_dragEnd = p;
        rebuild();
    }
    QGraphicsView::mouseMoveEvent(event);
}

void QueryDiagramView::mouseReleaseEvent(QMouseEvent *event)
{
    // The drag ends before anything is redrawn; rebuild() would otherwise draw the dashed line
    // again.
    const Drag drag = std::exchange(m_drag, Drag::None);
    if (drag == Drag::Join) {
        const Hit hit = hitAt(mapToScene(event->position().toPoint()));
        const DiagramTable &from = m_model.tables().at(m_dragTable);
        // Any spot in the target row will do, its check box too; a title, the empty ground or the
        // same box makes no join.
        if (hit.table >= 0 && hit.column >= 0 && hit.table != m_dragTable) {
            addJoin({m_dragTable, from.columns.at(m_dragColumn), hit.table,
                     m_model.tables().at(hit.table).columns.at(hit.column)});
            return;
        }
        rebuild();
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void QueryDiagramView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && (m_selectedTable >= 0 || m_selectedJoin >= 0)) {
        removeSelected();
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void QueryDiagramView::contextMenuEvent(QContextMenuEvent *event)
{
    const Hit hit = hitAt(mapToScene(event->pos()));
    if (hit.table < 0 && hit.join < 0)
        return;
    // removeSelected() below works on the selection, so the clicked box or line has to be selected
    // first.
    select(hit.table, hit.table >= 0 ? -1 : hit.join);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("Diagram_PopupMenu"));
    QList<QAction *> kinds;
    if (hit.table < 0) {
        // The order must be that of JoinKind and joinCaptions, as the position k is compared with
        // the kind here and cast back to it below.
        const char *names[] = {"InnerJoin_Btn", "LeftJoin_Btn", "RightJoin_Btn"};
        const JoinKind current = m_model.joins().at(hit.join).kind;
        for (int k = 0; k < 3; ++k) {
            QAction *a = menu.addAction(joinCaptions.value(k));
            a->setObjectName(QString::fromLatin1(names[k]));
            a->setCheckable(true);
            a->setChecked(int(current) == k);
            kinds << a;
        }
        menu.addSeparator();
    }
    QAction *remove = menu.addAction(removeCaption);
    remove->setObjectName(QStringLiteral("Remove_Btn"));
    QAction *chosen = menu.exec(event->globalPos());
    // A dismissed menu gives null, which matches neither remove nor an entry of kinds, so nothing
    // changes.
    if (chosen == remove)
        removeSelected();
    else if (const qsizetype k = kinds.indexOf(chosen); k >= 0)
        setJoinKind(hit.join, JoinKind(k));
}

} // namespace halvora
