// Where new and arranged child windows go: always wholly inside the area.

#include "app/ChildPlacement.h"

#include <QTest>

using namespace halvora;

// Checks the arithmetic that places child windows, on plain sizes and rectangles without creating
// a window. newChildSize derives a size from the area, cascadeRect offsets a window of that size
// by its number, and tileRects splits the area into strips. The containment test feeds the first
// result into the second; the others pin exact numbers.
class TestChildPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cascadeStaysInside_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("windows");
        QTest::newRow("wide screen") << QSize(1300, 700) << 40;
        // The new window is 560x380 here, which leaves 40 pixels across but only 20 down, less
        // than one step of 24.
        QTest::newRow("small area") << QSize(600, 400) << 10;
        QTest::newRow("area smaller than the minimum size") << QSize(300, 200) << 5;
        QTest::newRow("one pixel") << QSize(1, 1) << 3;
    }

    void cascadeStaysInside()
    {
        QFETCH(QSize, area);
        QFETCH(int, windows);
        const QSize size = newChildSize(area);
        // contains() accepts shared edges, so a window exactly as large as the area passes.
        const QRect inside(QPoint(0, 0), area);
        for (int n = 0; n < windows; ++n) {
            const QRect r = cascadeRect(n, area, size);
            QVERIFY2(inside.contains(r), qPrintable(QStringLiteral("window %1 at %2,%3 %4x%5").arg(n).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        }
    }

    void cascadeSteps()
    {
        const QSize area(1000, 600), size(750, 450);
        QCOMPARE(cascadeRect(0, area, size), QRect(0, 0, 750, 450));
        QCOMPARE(cascadeRect(1, area, size), QRect(kCascadeStep, kCascadeStep, 750, 450));
        // 150 pixels of room below: six steps of 24 fit, the seventh window starts over.
        QCOMPARE(cascadeRect(6, area, size).topLeft(), QPoint(6 * kCascadeStep, 6 * kCascadeStep));
        // Across there is room for ten steps (250 pixels), so the height alone ends the run, and
        // both coordinates return to 0.
        QCOMPARE(cascadeRect(7, area, size).topLeft(), QPoint(0, 0));
    }

    void newSize()
    {
        // Three quarters of each side: 1200 gives 900 and 800 gives 600.
        QCOMPARE(newChildSize(QSize(1200, 800)), QSize(900, 600));
        QCOMPARE(newChildSize(QSize(600, 400)), QSize(560, 380));   // the minimum
        QCOMPARE(newChildSize(QSize(300, 200)), QSize(300, 200));   // never beyond the area
    }

    void tiles_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<QList<QRect>>("rects");
        QTest::newRow("none") << 0 << true << QList<QRect>{};
        // 1000 / 3 is 333 with 1 left over, which the last window takes, so the strips fill the
        // width without a gap.
        QTest::newRow("three side by side") << 3 << true
                                            << QList<QRect>{{0, 0, 333, 500}, {333, 0, 333, 500}, {666, 0, 334, 500}};
        QTest::newRow("two one below the other") << 2 << false << QList<QRect>{{0, 0, 1000, 250}, {0, 250, 1000, 250}};
    }

    void tiles()
    {
        QFETCH(int, n);
        QFETCH(bool, sideBySide);
        QFETCH(QList<QRect>, rects);
        QCOMPARE(tileRects(n, QSize(1000, 500), sideBySide), rects);
    }
};

QTEST_APPLESS_MAIN(TestChildPlacement)
#include "tst_childplacement.moc"
