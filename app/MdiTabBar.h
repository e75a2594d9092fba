#pragma once
// The window tab bar: one tab per child window. When the tabs do not fit side by side the bar
// puts them into several rows and grows in height, so that every tab stays in view (no
// scroll buttons). The bar lays out, paints and hit-tests the tabs itself; tabRect() and
// tabAt() answer for that layout (call them on an MdiTabBar, not through a QTabBar pointer).

#include <QTabBar>

namespace halvora {

class MdiTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit MdiTabBar(QWidget *parent = nullptr);

    QRect tabRect(int index) const;
    int tabAt(const QPoint &pos) const;
    // The rows the tabs take at the bar's current width.
    int rowCount() const;
    int rowHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void tabLayoutChange() override;

private:
    QList<QRect> tabRects(int width) const;
    int m_hover = -1;
};

} // namespace halvora
