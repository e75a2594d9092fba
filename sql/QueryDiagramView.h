#pragma once
// The query builder's diagram on a QGraphicsView: a box per table with a check box per
// column; a join is drawn by dragging a column onto a column of another box (a line between
// the two rows). A box moves by its title. A click selects a box or a line; Delete (or the
// menu's Remove) takes it away, a box with its joins. A line's menu also sets the join's
// kind; an outer join's line has a dot at the table whose rows are all kept. Table rows of the object browser
// dropped on the view are offered through tableDropped(); other drops are refused.

#include "sql/QueryDiagram.h"

#include <QGraphicsView>
#include <QList>
#include <QPointF>

namespace halvora {

class QueryDiagramView : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr int kTitleHeight = 22;
    static constexpr int kRowHeight = 18;

    explicit QueryDiagramView(QWidget *parent = nullptr);

    const QueryDiagramModel &model() const { return m_model; }
    int addTable(const TableRef &table, const QStringList &columns);
    void removeTable(int index);
    bool addJoin(const DiagramJoin &join);
    void removeJoin(int index);
    void setTicked(int table, int column, bool on);
    void setOptions(int table, int column, const ColumnOptions &options);
    void setJoinKind(int join, JoinKind kind);
    void setDistinct(bool on);

    // Where things are, in view (viewport) coordinates: the centre of a table's title, of a
    // column's check box and of a column's name.
    QPoint titlePoint(int table) const;
    QPoint checkPoint(int table, int column) const;
    QPoint columnPoint(int table, int column) const;
    int selectedTable() const { return m_selectedTable; }
    int selectedJoin() const { return m_selectedJoin; }
    // The caption of the pop-up menu's command that removes a box or a line.
    QString removeCaption = QStringLiteral("Remove");
    // The captions of the join commands of a line's pop-up menu: inner, left outer, right outer.
    QStringList joinCaptions{QStringLiteral("Inner Join"), QStringLiteral("Left Outer Join"),
                             QStringLiteral("Right Outer Join")};

Q_SIGNALS:
    void changed();
    void tableDropped(const halvora::TableRef &table);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    struct Hit {
        int table = -1;
        int column = -1;      // -1: the title
        bool onCheck = false;
        int join = -1;
    };
    Hit hitAt(const QPointF &scenePos) const;
    QRectF boxRect(int table) const;
    QRectF rowRect(int table, int column) const;
    QLineF joinLine(int join) const;
    void rebuild();
    void select(int table, int join);
    void removeSelected();

    QueryDiagramModel m_model;
    QList<QPointF> m_positions;   // top-left of each box
    QList<qreal> m_widths;
    int m_selectedTable = -1;
    int m_selectedJoin = -1;
    // A press on a title moves the box; one on a column name draws a join.
    enum class Drag { None, Move, Join } m_drag = Drag::None;
    int m_dragTable = -1, m_dragColumn = -1;
    QPointF m_dragOffset, m_dragEnd;
};

} // namespace halvora
