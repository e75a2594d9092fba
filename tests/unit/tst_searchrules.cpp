// Search rules without a display: the history upkeep of the search boxes and where the
// replace confirmation box goes next to a match.

#include "sql/SearchRules.h"

#include <QTest>

using namespace halvora;

class TestSearchRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs history() once for each row added here; QFETCH and QTEST look the columns up by
    // the names given to addColumn.
    void history_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("after");

        QTest::newRow("new text goes first") << QStringList{"b", "c"} << "a" << QStringList{"a", "b", "c"};
        // The match ignores letter case: "Select" is dropped and "SELECT" goes first, so the list
        // keeps its three entries.
        QTest::newRow("existing moves up in its new spelling")
            << QStringList{"b", "Select", "c"} << "SELECT" << QStringList{"SELECT", "b", "c"};
        QTest::newRow("already first") << QStringList{"a", "b"} << "a" << QStringList{"a", "b"};
        QTest::newRow("empty text changes nothing") << QStringList{"a"} << "" << QStringList{"a"};
        QTest::newRow("blanks count") << QStringList{"a"} << "a " << QStringList{"a ", "a"};
    }
    void history()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, text);
        QTEST(AddToHistory(before, text), "after");
    }

    void eleventhFallsOut()
    {
        QStringList items;
        for (int i = 1; i <= 11; ++i)
            items = AddToHistory(items, QString::number(i));
        // AddToHistory does not cut the list, StoredHistory does: of "11" down to "1" the oldest
        // entry goes, which leaves "11" to "2".
        QCOMPARE(items.size(), 11);  // the box may hold one more than is kept
        const QStringList kept = StoredHistory(items);
        QCOMPARE(kept.size(), kHistoryLength);
        QCOMPARE(kept.first(), QStringLiteral("11"));
        QCOMPARE(kept.last(), QStringLiteral("2"));
    }

    void placement_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y1");
        QTest::addColumn<int>("y2");
        QTest::addColumn<QPoint>("at");
        // The box is 328 x 98 in every case.
        const QRect wide(100, 100, 600, 300);  // lowest third from y = 300
        QTest::newRow("upper part: below the line") << wide << 200 << 150 << 165 << QPoint(200, 169);
        QTest::newRow("line ends at two thirds: still below") << wide << 200 << 285 << 300 << QPoint(200, 304);
        // The lower edge y2 decides: 300 still goes below, 301 does not. The box then ends 4 above
        // y1, so its top is 290 - 98 - 4 = 188.
        QTest::newRow("lowest third: above the line") << wide << 200 << 290 << 301 << QPoint(200, 290 - 98 - 4);
        QTest::newRow("kept inside the right edge") << wide << 600 << 150 << 165 << QPoint(700 - 328, 169);
        // The box is 128 wider than the area, so x is ignored and 64 stick out on each side: 100 -
        // 64 = 36.
        QTest::newRow("narrow window: centred") << QRect(100, 100, 200, 300) << 150 << 150 << 165
                                                << QPoint(100 - (328 - 200) / 2, 169);
        // Centring and clamping agree here: x = 50 becomes 0. The height sets no limit, as 24 + 98
        // runs past the area's 90.
        QTest::newRow("as wide as the box: centred") << QRect(0, 0, 328, 90) << 50 << 10 << 20 << QPoint(0, 24);
    }
    void placement()
    {
        QFETCH(QRect, area);
        QFETCH(int, x);
        QFETCH(int, y1);
        QFETCH(int, y2);
        QTEST(ConfirmBoxPosition(area, x, y1, y2, QSize(328, 98)), "at");
    }
};

QTEST_GUILESS_MAIN(TestSearchRules)
#include "tst_searchrules.moc"
