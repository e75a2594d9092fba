// The rows a tab bar lays its tabs out in when they do not fit side by side.

#include "app/TabRows.h"

#include <QTest>

using namespace halvora;

// Lets QList<TabPlace> serve as a column of the data table. The macro has to stand outside any
// namespace, hence the full name.
Q_DECLARE_METATYPE(halvora::TabPlace)

class TestTabRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("available");
        QTest::addColumn<QList<TabPlace>>("places");
        QTest::addColumn<int>("rows");

        QTest::newRow("no tabs") << QList<int>{} << 300 << QList<TabPlace>{} << 1;
        // The limit is inclusive: 100 + 100 + 100 is exactly 300. A place reads as row, left edge,
        // width.
        QTest::newRow("all fit in one row") << QList<int>{100, 100, 100} << 300
                                           << QList<TabPlace>{{0, 0, 100}, {0, 100, 100}, {0, 200, 100}} << 1;
        QTest::newRow("one pixel short starts a second row")
            << QList<int>{100, 100, 101} << 300 << QList<TabPlace>{{0, 0, 100}, {0, 100, 100}, {1, 0, 101}} << 2;
        // 120 + 90 = 210, and 150 more would pass 260, so the third tab opens row 1 at 0; the last
        // one opens row 2 likewise.
        QTest::newRow("several rows, left to right")
            << QList<int>{120, 90, 150, 60, 200} << 260
            << QList<TabPlace>{{0, 0, 120}, {0, 120, 90}, {1, 0, 150}, {1, 150, 60}, {2, 0, 200}} << 3;
        QTest::newRow("a tab wider than a row gets a row of its own, cut to it")
            << QList<int>{50, 400, 50} << 200 << QList<TabPlace>{{0, 0, 50}, {1, 0, 200}, {2, 0, 50}} << 3;
        // With no width available nothing is wrapped or cut, unlike the 400 wide tab above.
        QTest::newRow("no room: one row") << QList<int>{80, 80} << 0 << QList<TabPlace>{{0, 0, 80}, {0, 80, 80}}
                                          << 1;
    }

    void layout()
    {
        QFETCH(QList<int>, widths);
        QFETCH(int, available);
        QFETCH(QList<TabPlace>, places);
        QFETCH(int, rows);
        const QList<TabPlace> got = layoutTabRows(widths, available);
        QCOMPARE(got, places);
        // The count is taken from the places alone, and an empty list still counts as one row.
        QCOMPARE(tabRowCount(got), rows);
    }
};

QTEST_APPLESS_MAIN(TestTabRows)
#include "tst_tabrows.moc"
