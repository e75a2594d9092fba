// The stored result's cell table: every cell comes back with its bytes and its NULL, for rows
// whose cells fit the short (16-bit) cell ends, rows of 64 KiB and more that do not (among
// short ones, so that each long row finds its own ends), and results of one column, whose
// only cell ends with the row.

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
        QTest::newRow("one column") << 1 << QList<Lengths>{{0}, {-1}, {5}, {70000}, {3}, {-1}};
        QTest::newRow("short cells, NULL and empty") << 2 << QList<Lengths>{{1, 1}, {-1, 0}, {0, -1}, {-1, -1}};
        QTest::newRow("a row of 65535 bytes fits, of 65536 is long")
            << 2 << QList<Lengths>{{65535, 0}, {65534, 1}, {65536, 0}, {0, 65536}, {3, 4}, {65535, -1}};
        QTest::newRow("long rows among short ones")
            << 3
            << QList<Lengths>{{10, -1, 20}, {70000, 5, -1}, {1, 2, 3}, {-1, 100000, 7}, {65536, 0, 0}, {4, 5, 6},
                              {-1, -1, 200000}, {8, 9, 10}};
        QList<Lengths> wide;
        for (int r = 0; r < 6; ++r) {
            Lengths row;
            for (int c = 0; c < 40; ++c)
                row << (r % 2 ? 2000 + c : (c % 5 == 0 ? -1 : c));
            wide << row;
        }
        QTest::newRow("many columns, long and short rows alternating") << 40 << wide;
    }

    void cellsComeBackWhole()
    {
        QFETCH(int, columns);
        QFETCH(QList<Lengths>, rows);
        QStringList names;
        for (int c = 0; c < columns; ++c)
            names << QStringLiteral("c%1").arg(c);
        ResultSetBuilder builder(names);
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
