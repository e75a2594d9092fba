// The stored result's cell table: every cell comes back with its bytes and its NULL, for rows
// on both sides of each width of their cell ends (up to 255 bytes, up to 64 KiB, beyond), long
// rows among short ones (so that each finds its own ends), results of one column, whose only
// cell ends with the row, and rows over many groups, of 2-byte starts and of groups that
// outgrow them on the way (kept at full width).

#include "support/ResultSetBuilder.h"

#include <QTest>

using namespace halvora;

namespace {

using Lengths = QList<int>;  // one row's cell lengths; -1 is NULL

// The bytes of a cell: its length, made of a pattern that differs from cell to cell, so that a
// cell read at another cell's place or with another length shows.
QByteArray cellBytes(int row, int column, int length)
{
    QByteArray b(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        b[i] = char('a' + (row * 7 + column * 3 + i) % 26);
    return b;
}

} // namespace

Q_DECLARE_METATYPE(QList<Lengths>)

class TestResultSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cellsComeBackWhole_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<Lengths>>("rows");
        QTest::addColumn<int>("narrowLimit");  // 0: as the server's results have it
        QTest::newRow("one column") << 1 << QList<Lengths>{{0}, {-1}, {5}, {70000}, {3}, {-1}} << 0;
        QTest::newRow("short cells, NULL and empty") << 2 << QList<Lengths>{{1, 1}, {-1, 0}, {0, -1}, {-1, -1}} << 0;
        // Two columns: one cell end in front of the cells, of 1, 2 or 4 bytes.
        QTest::newRow("rows of 255 bytes with their ends, and one more")
            << 2 << QList<Lengths>{{254, 0}, {0, 254}, {200, 55}, {-1, 255}, {127, 127}, {128, 127}} << 0;
        QTest::newRow("rows of 64 KiB with their ends, and one more")
            << 2 << QList<Lengths>{{65533, 0}, {0, 65533}, {65534, 0}, {-1, 65534}, {30000, 35534}, {3, 4}} << 0;
        QTest::newRow("long rows among short ones")
            << 3
            << QList<Lengths>{{10, -1, 20}, {70000, 5, -1}, {1, 2, 3}, {-1, 100000, 7}, {65536, 0, 0}, {4, 5, 6},
                              {-1, -1, 200000}, {8, 9, 10}}
            << 0;
        QList<Lengths> wide;
        for (int r = 0; r < 6; ++r) {
            Lengths row;
            for (int c = 0; c < 40; ++c)
                row << (r % 2 ? 2000 + c : (c % 5 == 0 ? -1 : c));
            wide << row;
        }
        QTest::newRow("many columns, long and short rows alternating") << 40 << wide << 0;

        // Groups of 64 rows: the short groups keep 2-byte starts, the long ones outgrow them
        // on the way and keep every start at full width; the last group is not full.
        QList<Lengths> grouped;
        for (int r = 0; r < 300; ++r)
            grouped << Lengths{r % 7, (r / 64) % 2 ? 20 : 1, r % 5 == 0 ? -1 : 3};
        QTest::newRow("narrow and wide groups of rows") << 3 << grouped << 600;
        QList<Lengths> many;
        for (int r = 0; r < 3000; ++r)
            many << Lengths{r % 50, r % 11 == 0 ? -1 : r % 300, (r * 7) % 13};
        QTest::newRow("thousands of rows over many groups") << 3 << many << 0;
        QList<Lengths> bigGroups;
        for (int r = 0; r < 200; ++r)
            bigGroups << Lengths{r % 3 == 0 ? 2000 : 10, r % 64 == 40 ? 70000 : 0};
        QTest::newRow("groups outgrowing 64 KiB") << 2 << bigGroups << 0;
    }

    void cellsComeBackWhole()
    {
        QFETCH(int, columns);
        QFETCH(QList<Lengths>, rows);
        QFETCH(int, narrowLimit);
        QStringList names;
        for (int c = 0; c < columns; ++c)
            names << QStringLiteral("c%1").arg(c);
        ResultSetBuilder builder(names);
        if (narrowLimit)
            builder.narrowStartsUpTo(quint64(narrowLimit));
        for (int r = 0; r < rows.size(); ++r) {
            QList<std::optional<QByteArray>> cells;
            for (int c = 0; c < columns; ++c) {
                const int length = rows[r][c];
                cells << (length < 0 ? std::nullopt : std::optional<QByteArray>(cellBytes(r, c, length)));
            }
            builder.cells(cells);
        }
        ResultSet moved = builder.take();
        const ResultSet rs = std::move(moved);
        QCOMPARE(moved.rowCount(), 0);  // the moved-from set is an empty one

        QCOMPARE(rs.rowCount(), int(rows.size()));
        quint64 bytes = 0;
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < columns; ++c) {
                const int length = rows[r][c];
                const QByteArray expected = cellBytes(r, c, qMax(0, length));
                if (rs.isNull(r, c) != (length < 0) || rs.raw(r, c) != expected)
                    QFAIL(qPrintable(QStringLiteral("row %1, column %2: %3 bytes%4, expected %5")
                                         .arg(r)
                                         .arg(c)
                                         .arg(rs.raw(r, c).size())
                                         .arg(rs.isNull(r, c) ? QStringLiteral(" (NULL)") : QString())
                                         .arg(length)));
                bytes += quint64(qMax(0, length));
            }
        }
        QCOMPARE(rs.dataSize(), bytes);
        QVERIFY(rs.heldBytes() >= bytes);
    }
};

QTEST_GUILESS_MAIN(TestResultSet)
#include "tst_resultset.moc"
