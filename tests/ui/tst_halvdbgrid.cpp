// The result grid over real results of the test server: what cells show (NULL apart from
// empty, Korean, zero dates and datetime(6) fractions as the server sent them, BLOB, BIT,
// numbers right-aligned), the record-number column ("No Record", widths, the focused record's
// colour), the option sets, sort marks and header clicks, best fit on a sample, re-sorting
// the rows held, the cell block driven by keys and the mouse (a script per case), the copy
// texts, and that the grid adds next to nothing to the memory of a large result.

#include "platform/mysql/Session.h"
#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"
#include "sql/dxGridBlockSelection.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {

// initTestCase drops this database and creates it anew, so the name must not belong to anything
// worth keeping on the server. Nothing here removes it after the run.
const QString kDb = u"halvora_t_grid"_s;

ConnectParams paramsFor(const test::ServerInfo &info) { return test::connectParams(info, kDb); }

// Resident memory of this process, in bytes.
qint64 residentBytes()
{
    // Reads the VmRSS line that Linux keeps for the process; -1 means that the file could not be
    // opened or held no such line.
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report size 0, so the text is read in one go and then split. For "VmRSS:
    // 123456 kB", mid(6) drops the label, the first word left is 123456, and times 1024 that makes
    // 126418944 bytes.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// A QMouseEvent names both the button that caused it and the buttons held afterwards: a press
// passes Left and Left, a drag move NoButton and Left, a release Left and NoButton. sendEvent
// delivers at once, so the grid has handled the event when this returns.
void sendMouse(QWidget *viewport, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent e(type, QPointF(pos), viewport->mapToGlobal(QPointF(pos)), button, buttons, modifiers);
    QApplication::sendEvent(viewport, &e);
}

} // namespace

// Qt Test runs initTestCase first and then the private slots as tests, calling a slot once per row
// where a function of the same name with _data exists. The tests share the server session and the
// table `cells`, which they only read; each builds its own result and grid or model.
class TestHalvDBGrid : public QObject {
    Q_OBJECT

    test::ServerInfo server;
    // The one connection that open() queries through. The empty sql_mode set in initTestCase
    // belongs to this session alone, so a reconnect would lose it.
    Session session;

    // Runs a query and hands out its rows for shared, read-only use. On failure it prints the
    // server's error and returns null, which callers must check before they touch the result.
    std::shared_ptr<const ResultSet> open(const QString &sql)
    {
        SqlError err;
        std::optional<ResultSet> rs = session.open(sql, &err);
        if (!rs) {
            qWarning() << "query failed:" << err.text;
            return nullptr;
        }
        // Moved, not copied: the grid and the test then look at the same rows, which the memory
        // test at the end depends on.
        return std::make_shared<const ResultSet>(std::move(*rs));
    }

    // A grid shown offscreen, with a cell block as Run gives it.
    std::unique_ptr<THalvDBGrid> shownGrid(std::shared_ptr<const ResultSet> rs, bool withBlock = true)
    {
        // The caller owns the grid, and it goes away at the end of the test. With withBlock false
        // no cell block is made and selectionBlock() is null.
        auto grid = std::make_unique<THalvDBGrid>();
        grid->setObjectName(u"dbgrid_1_1"_s);
        if (withBlock)
            (new TSelectionBlock(grid.get()))->setObjectName(u"Blockdbgrid_1_1"_s);
        // A fixed size keeps the first rows and columns in view, so that the points taken from
        // visualRect() lie inside the viewport and mouse events sent there hit cells.
        grid->resize(800, 600);
        grid->setResult(std::move(rs));
        grid->show();
        // Positions and pixels mean little before the window is laid out. A grid that never gets
        // exposed only gives a warning here; the checks of the test then decide.
        if (!QTest::qWaitForWindowExposed(grid.get()))
            qWarning() << "grid not exposed";
        return grid;
    }

    // The 4-column grid of the block cases: cell (r, c) holds a letter a..d and r + 1.
    std::shared_ptr<const ResultSet> letters()
    {
        // seq_1_to_50 is a virtual table of MariaDB's Sequence engine, so no rows have to be
        // inserted. Row 1, column 1 (both from 0) holds "b2", which lets a wrong row or column
        // show in the text.
        return open(u"SELECT CONCAT('a', seq) AS a, CONCAT('b', seq) AS b, CONCAT('c', seq) AS c, "
                    u"CONCAT('d', seq) AS d FROM seq_1_to_50"_s);
    }

    // Renders the whole widget anew on each call, so the colour is that of the present state. The
    // point is taken as an image pixel, which equals a widget coordinate at a device pixel ratio
    // of 1.
    static QColor pixel(QWidget *w, QPoint p) { return w->grab().toImage().pixelColor(p); }

private Q_SLOTS:
    void initTestCase()
    {
        server = test::testServer();
        // A failed check in initTestCase makes Qt Test skip the test functions, so none of them
        // has to ask whether the server or the table is there.
        QVERIFY2(server.valid(), "no test server");
        Session admin;
        ConnectParams p = paramsFor(server);
        // The database may not exist yet, and a connection that names it would then be refused.
        // The administering connection therefore names none; the shared session connects after the
        // CREATE.
        p.database.clear();
        QVERIFY(admin.connect(p));
        QVERIFY(admin.exec(u"DROP DATABASE IF EXISTS "_s + kDb).has_value());
        QVERIFY(admin.exec(u"CREATE DATABASE "_s + kDb + u" CHARACTER SET utf8mb4"_s).has_value());
        QVERIFY(session.connect(paramsFor(server)));
        // Must come before the INSERT: strict mode with NO_ZERO_DATE would refuse the '0000-00-00'
        // values that the zero date cases need.
        QVERIFY(session.exec(u"SET SESSION sql_mode = ''"_s).has_value());
        QVERIFY(session.exec(u"CREATE TABLE cells (id INT, name VARCHAR(40), note TEXT, "
                             u"at DATETIME(6), zero DATETIME, day DATE, amount DECIMAL(12,2), "
                             u"pic BLOB, flags BIT(5))"_s).has_value());
        // Three rows, so that the kinds of value tested occur filled and as NULL, and some of them
        // empty too. The doubled backslash reaches the server as \n, which it turns into a real
        // line break; b'00101' is 4 + 1 = 5, the number the BIT case expects.
        QVERIFY(session.exec(u"INSERT INTO cells VALUES "
                             u"(1, '서울 강남구', NULL, '2024-01-02 03:04:05.120000', '0000-00-00 00:00:00', "
                             u"'0000-00-00', 12.50, X'00FF10', b'00101'), "
                             u"(2, '', '', '1999-12-31 23:59:59.000001', '2024-02-29 00:00:00', "
                             u"'2024-02-29', -0.05, NULL, NULL), "
                             u"(3, NULL, 'line one\\nline two', NULL, NULL, NULL, NULL, '', b'0')"_s)
                    .has_value());
    }

    // ---- what cells show ----

    void cells_data()
    {
        // Rows count from 0, so row 0 is the record with id 1. isNull is a column of its own
        // because NULL and an empty string show the same empty text and differ only in NullRole.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<bool>("rightAligned");

        QTest::newRow("Korean") << 0 << u"name"_s << u"서울 강남구"_s << false << false;
        QTest::newRow("empty string") << 1 << u"name"_s << QString() << false << false;
        QTest::newRow("NULL text") << 2 << u"name"_s << QString() << true << false;
        QTest::newRow("NULL memo") << 0 << u"note"_s << QString() << true << false;
        QTest::newRow("empty memo") << 1 << u"note"_s << QString() << false << false;
        // The break becomes a blank only in the display text; copyBlockKeepsNullApartFromText
        // finds it unchanged in the copied value.
        QTest::newRow("line break shown as a blank") << 2 << u"note"_s << u"line one line two"_s << false << false;
        QTest::newRow("datetime(6) fraction") << 0 << u"at"_s << u"2024-01-02 03:04:05.120000"_s << false << false;
        QTest::newRow("datetime(6) one microsecond") << 1 << u"at"_s << u"1999-12-31 23:59:59.000001"_s << false << false;
        QTest::newRow("zero datetime") << 0 << u"zero"_s << u"0000-00-00 00:00:00"_s << false << false;
        QTest::newRow("zero date") << 0 << u"day"_s << u"0000-00-00"_s << false << false;
        QTest::newRow("NULL datetime") << 2 << u"zero"_s << QString() << true << false;
        QTest::newRow("decimal") << 0 << u"amount"_s << u"12.50"_s << false << true;
        QTest::newRow("negative decimal") << 1 << u"amount"_s << u"-0.05"_s << false << true;
        QTest::newRow("int") << 2 << u"id"_s << u"3"_s << false << true;
        QTest::newRow("BLOB") << 0 << u"pic"_s << u"(BLOB)"_s << false << false;
        // A BLOB of no bytes shows the same placeholder as a filled one; only NULL leaves the cell
        // empty.
        QTest::newRow("empty BLOB") << 2 << u"pic"_s << u"(BLOB)"_s << false << false;
        QTest::newRow("NULL BLOB") << 1 << u"pic"_s << QString() << true << false;
        QTest::newRow("BIT") << 0 << u"flags"_s << u"5"_s << false << true;
    }
    void cells()
    {
        QFETCH(int, row);
        QFETCH(QString, column);
        QFETCH(QString, shown);
        QFETCH(bool, isNull);
        QFETCH(bool, rightAligned);

        // The ORDER BY ties the row numbers of cells_data to the ids; without it the server may
        // return the rows in another order.
        auto rs = open(u"SELECT * FROM cells ORDER BY id"_s);
        QVERIFY(rs);
        auto grid = shownGrid(rs);
        const int c = rs->columnIndex(column);
        QVERIFY(c >= 0);
        const QModelIndex index = grid->model()->index(row, c);
        QCOMPARE(index.data(Qt::DisplayRole).toString(), shown);
        QCOMPARE(index.data(ResultModel::NullRole).toBool(), isNull);
        const auto align = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        // Tests the one bit, since the value may carry vertical alignment flags as well.
        QCOMPARE(bool(align & Qt::AlignRight), rightAligned);
        QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), column);
    }

    void longTextIsCutForDisplayOnly()
    {
        auto rs = open(u"SELECT REPEAT('가', 5000) AS t"_s);
        QVERIFY(rs);
        // A model alone is enough here, as the cut is made in the model and not in painting.
        ResultModel model;
        model.setResult(rs);
        const QString shown = model.index(0, 0).data().toString();
        // kDisplayChars characters of the value plus one for the ellipsis U+2026, which marks the
        // text as cut. cellText() below still gives the 5000 characters.
        QCOMPARE(shown.size(), ResultModel::kDisplayChars + 1);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QCOMPARE(model.cellText(0, 0), QString(5000, QChar(0xAC00)));
    }

    // ---- record numbers ----

    void recordColumn_data()
    {
        QTest::addColumn<QString>("sql");  // empty: no result at all
        QTest::addColumn<QString>("widest");

        QTest::newRow("no result") << QString() << u"No Record"_s;
        // An open result without rows numbers its one empty line 1.
        QTest::newRow("empty result") << u"SELECT * FROM cells WHERE id < 0"_s << u"1"_s;
        QTest::newRow("1234 rows") << u"SELECT seq FROM seq_1_to_1234"_s << u"1234"_s;
    }
    void recordColumn()
    {
        QFETCH(QString, sql);
        QFETCH(QString, widest);
        std::shared_ptr<const ResultSet> rs;
        if (!sql.isEmpty()) {
            rs = open(sql);
            QVERIFY(rs);
        }
        auto grid = shownGrid(rs);
        QHeaderView *header = grid->verticalHeader();
        // The column is as wide as its widest label plus a fixed extra. With 1234 rows that label
        // is "1234", although only the first few numbers are in view.
        const int width = header->fontMetrics().horizontalAdvance(widest) + THalvDBGrid::kIndicatorExtra;
        QCOMPARE(header->sizeHint().width(), width);
        QCOMPARE(header->width(), width);
        // Record numbers start at 1, so 0 is free to mean that there is no record, both without a
        // result and with an empty one.
        QCOMPARE(grid->recordNumber(), rs && rs->rowCount() ? 1 : 0);

        // Without rows the label ("No Record" or "1") is written into the first cell, in black.
        if (!rs || rs->rowCount() == 0) {
            // The search stays within the height of the first row, where the label belongs, and
            // stops at the first pixel of pure black.
            const QImage image = header->grab().toImage();
            bool black = false;
            for (int x = 0; x < image.width() && !black; ++x)
                for (int y = 0; y < header->defaultSectionSize() && y < image.height() && !black; ++y)
                    black = image.pixelColor(x, y) == QColor(Qt::black);
            QVERIFY2(black, "no text in the first record cell");
        }
    }

    // A grid whose empty result takes no new row (the query builder's) numbers no line.
    void emptyResultNotNumbered()
    {
        auto rs = open(u"SELECT * FROM cells WHERE id < 0"_s);
        QVERIFY(rs);
        auto grid = shownGrid(rs);
        // Switched off after the result is set, so the header has to drop a number it already made
        // room for: the width falls to the extra alone.
        grid->setNumberEmptyResult(false);
        QHeaderView *header = grid->verticalHeader();
        QCOMPARE(header->sizeHint().width(), THalvDBGrid::kIndicatorExtra);
        const QImage image = header->grab().toImage();
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                QVERIFY2(image.pixelColor(x, y) != QColor(Qt::black), "a number in the empty result's first line");
    }

    void focusedRecordNumberAndSignal()
    {
        auto rs = open(u"SELECT seq FROM seq_1_to_1234"_s);
        QVERIFY(rs);
        auto grid = shownGrid(rs);
        // Connected after shownGrid(), so a signal sent while the result was being set does not
        // count. The single emission expected below is that of setCurrentIndex.
        QSignalSpy spy(grid.get(), &THalvDBGrid::currentRecordChanged);
        grid->setCurrentIndex(grid->model()->index(99, 0));
        grid->scrollTo(grid->currentIndex());
        // Row index 99 is announced as record 100 of 1234: the first argument counts from 1, the
        // second is the number of rows.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.last().at(0).toInt(), 100);
        QCOMPARE(spy.last().at(1).toInt(), 1234);
        QTest::keyClick(grid.get(), Qt::Key_Down);
        QCOMPARE(spy.last().at(0).toInt(), 101);
        QCOMPARE(grid->verticalHeader()->model()->headerData(100, Qt::Vertical).toInt(), 101);

        QHeaderView *header = grid->verticalHeader();
        // A point 3 pixels below the top of the row and 2 from the left edge of the header. After
        // the Down key row index 100 (record 101) has the focus.
        const int y = header->sectionViewportPosition(100) + 3;
        QCOMPARE(pixel(header, QPoint(2, y)), THalvDBGrid::kFocusedRecordColor);
        // Record 100 had the focus a moment ago; the plain button colour shows that the highlight
        // left it when the focus moved on.
        const int above = header->sectionViewportPosition(99) + 3;
        QCOMPARE(pixel(header, QPoint(2, above)), header->palette().color(QPalette::Button));
    }

    // ---- options, marks, header clicks ----

    void optionSets()
    {
        auto rs = letters();
        QVERIFY(rs);
        auto grid = shownGrid(rs);
        // The state before any setupOptions call: cells are selected singly and no key or click
        // opens an editor, so Ctrl+A below finds nothing to extend.
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectItems);
        QTest::keyClick(grid.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(grid->selectedRowCount(), 1);  // no multi-row selection: the focused row

        // The same key now reaches the 50 rows of letters(), because this option set selects whole
        // rows and allows several.
        grid->setupOptions(GridMode::Run, true);
        QCOMPARE(grid->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        QTest::keyClick(grid.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(grid->selectedRowCount(), 50);
    }

    void sortMarksAndHeaderClick()
    {
        auto rs = open(u"SELECT 2 AS a, 1 AS b, 3 AS c UNION ALL SELECT 1, 2, 3"_s);
        QVERIFY(rs);
        auto grid = shownGrid(rs);
        // Fitted without marks first, so that the width kept in `before` can show whether a mark
        // takes room away from the caption.
        grid->fitColumns();
        const int before = grid->columnWidth(0);
        // ReadOrderByList takes the sort list out of the statement and applyOrderBy sets the marks
        // from it: a gets Descending, b has no direction and counts as Ascending, c is not named
        // and stays unmarked.
        grid->applyOrderBy(ReadOrderByList(u"SELECT * FROM t ORDER BY a DESC, b"_s));
        QCOMPARE(grid->sortMark(0), SortMark::Descending);
        QCOMPARE(grid->sortMark(1), SortMark::Ascending);
        QCOMPARE(grid->sortMark(2), SortMark::None);
        QVERIFY(grid->columnWidth(0) >= before);  // the mark got its room

        // With a LIMIT after the ORDER BY no mark is expected, and the Descending mark that column
        // a had from the call before must go too.
        grid->applyOrderBy(ReadOrderByList(u"SELECT * FROM t ORDER BY a DESC LIMIT 5"_s));
        QCOMPARE(grid->sortMark(0), SortMark::None);

        // A header click is announced and sorts nothing.
        QSignalSpy clicked(grid.get(), &THalvDBGrid::columnHeaderClicked);
        QHeaderView *header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().at(0).toInt(), 0);
        // The rows were fetched with 2 before 1 in column a, so an ascending sort by the click
        // would put "1" here.
        QCOMPARE(grid->model()->index(0, 0).data().toString(), u"2"_s);
        QCOMPARE(grid->sortMark(0), SortMark::None);

        // A new result starts without marks.
        grid->applyOrderBy(u"b DESC"_s);
        // Setting the very same result again counts as new too: the mark of b must not survive it.
        grid->setResult(rs);
        QCOMPARE(grid->sortMark(1), SortMark::None);
    }

    // ---- best fit ----

    void bestFit()
    {
        // Short values everywhere but the last of 5000 rows; a caption longer than its values;
        // a text longer than any column should be.
        auto rs = open(u"SELECT IF(seq = 5000, '가나다라마바사아자차카타파하', 'x') AS k, "
                       u"seq AS a_rather_long_caption, REPEAT('w', IF(seq = 7, 3000, 1)) AS huge "
                       u"FROM seq_1_to_5000"_s);
        QVERIFY(rs);
        auto grid = shownGrid(rs);
        grid->fitColumns();
        const QFontMetrics fm(grid->font());
        // The wide value stands only in row 5000, so this holds only if the sample that is
        // measured reaches the last row.
        QVERIFY(grid->columnWidth(0) > fm.horizontalAdvance(u"가나다라마바사아자차카타파하"_s));
        QVERIFY(grid->columnWidth(1) >= grid->horizontalHeader()->fontMetrics().horizontalAdvance(u"a_rather_long_caption"_s));
        // The lower bound alone would accept a column of any width; twice the caption leaves room
        // for a sort mark and margins and no more.
        QVERIFY(grid->columnWidth(1) < fm.horizontalAdvance(u"a_rather_long_caption"_s) * 2);
        // The 3000 letters in row 7 would make a column far wider than the window. The width stops
        // at kMaxFitChars average characters, with up to 20 pixels on top.
        const int cap = fm.averageCharWidth() * THalvDBGrid::kMaxFitChars;
        QVERIFY(grid->columnWidth(2) >= cap);
        QVERIFY(grid->columnWidth(2) <= cap + 20);
    }

    void fitSampleIsBounded()
    {
        // The last two arguments are a range of rows that must be in the sample. 500,000 to
        // 500,030 are 31 rows, hence the 31 above kFitSampleRows: the cost of a fit does not grow
        // with a million rows.
        const std::vector<int> rows = THalvDBGrid::fitSampleRows(1'000'000, 500'000, 500'030);
        QVERIFY(rows.size() <= size_t(THalvDBGrid::kFitSampleRows) + 31);
        // Order is checked first because the binary_search calls below give meaningful answers
        // only on sorted rows.
        QVERIFY(std::is_sorted(rows.begin(), rows.end()));
        QCOMPARE(rows.front(), 0);
        QCOMPARE(rows.back(), 999'999);
        for (int r : {500'000, 500'015, 500'030})
            QVERIFY(std::binary_search(rows.begin(), rows.end(), r));
        // With 10 rows and a range that covers them the result has size 10: a row that is both
        // sampled and in the range counts once.
        QCOMPARE(THalvDBGrid::fitSampleRows(10, 0, 9).size(), size_t(10));
        // No rows and a range of -1 to -1 must give an empty list and no invalid index.
        QVERIFY(THalvDBGrid::fitSampleRows(0, -1, -1).empty());
    }

    // ---- re-sorting the rows held ----

    void sortRows()
    {
        // Column n holds 10, 9, NULL, 2 and 9 for the ids 1 to 5. The 10 tells a sort by value
        // from one by text, which would put it before 2; the two 9s show how ties are kept.
        auto rs = open(u"SELECT 1 AS id, 10 AS n, 'b' AS s UNION ALL SELECT 2, 9, 'a' "
                       u"UNION ALL SELECT 3, NULL, 'b' UNION ALL SELECT 4, 2, 'a' UNION ALL SELECT 5, 9, 'c'"_s);
        QVERIFY(rs);
        auto grid = shownGrid(rs);
        ResultModel *model = grid->resultModel();
        // Joins the ids in their present order; one digit each, so the string reads as the order
        // of the rows.
        auto ids = [&] {
            QString s;
            for (int r = 0; r < model->rowCount(); ++r)
                s += model->index(r, 0).data().toString();
            return s;
        };
        grid->setCurrentIndex(model->index(1, 2));  // id 2
        // Each key is a column and whether it descends. NULL (id 3), 2 (id 4), 9 (ids 2 and 5), 10
        // (id 1) make 34251.
        model->sortRows({{1, false}});
        QCOMPARE(ids(), u"34251"_s);  // by value, NULL first, equal values in fetched order
        QCOMPARE(grid->currentIndex().row(), 2);  // the focus stays on id 2
        model->sortRows({{1, true}});
        // Not the reverse of the string above: 2 still comes before 5, as rows of equal value keep
        // the fetched order when descending too. NULL is now last.
        QCOMPARE(ids(), u"12543"_s);
        model->sortRows({{2, false}, {1, true}});
        // s ascending first, then n descending within it: a gives 2 (9) and 4 (2), b gives 1 (10)
        // and 3 (NULL), c gives 5.
        QCOMPARE(ids(), u"24135"_s);
        // No keys bring back the fetched order, so the model must still know it after several
        // sorts.
        model->sortRows({});
        QCOMPARE(ids(), u"12345"_s);
    }

    // ---- the cell block ----

    // Scripts of input; corners afterwards as "anchorCol anchorRow currentCol currentRow".
    void block_data()
    {
        // Mind the order: steps give row then column, corners give column then row. "click 0 1"
        // alone would therefore end as "1 0 1 0".
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("corners");
        QTest::addColumn<int>("cells");

        QTest::newRow("created on the first cell") << u""_s << u"0 0 0 0"_s << 1;
        QTest::newRow("Shift+Down three times") << u"click 0 1; shift Down; shift Down; shift Down"_s
                                                << u"1 0 1 3"_s << 4;
        // The Up key moves the focus from row 2 to row 1, still within the block of rows 0 to 2,
        // so the corners stay and no longer follow the focus.
        QTest::newRow("arrow inside keeps the block")
            << u"click 0 1; shift Down; shift Down; key Up"_s << u"1 0 1 2"_s << 3;
        QTest::newRow("upwards, arrow inside keeps the block")
            << u"click 5 1; shift Up; shift Up; key Down"_s << u"1 5 1 3"_s << 3;
        QTest::newRow("upwards, click inside restarts")
            << u"click 5 1; shift Up; shift Up; click 4 1"_s << u"1 4 1 4"_s << 1;
        // The focus goes to column 2, outside the block. A cleared block reports -1 for its
        // corners but still counts 1 cell, the focused one, which is what a copy then takes.
        QTest::newRow("arrow out clears") << u"click 0 1; shift Down; key Right"_s << u"-1 -1 -1 -1"_s << 1;
        QTest::newRow("after clearing, Shift+arrow anchors at the focused cell")
            << u"click 0 1; shift Down; key Right; shift Down"_s << u"2 1 2 2"_s << 2;
        // The focus is at row 1, column 2 after the Right key, so the block spans columns 2 to 3
        // and rows 1 to 3: 2 by 3 makes 6.
        QTest::newRow("after clearing, Shift+click anchors at the focused cell")
            << u"click 0 1; shift Down; key Right; shiftclick 3 3"_s << u"2 1 3 3"_s << 6;
        QTest::newRow("Shift+click") << u"click 1 0; shiftclick 3 2"_s << u"0 1 2 3"_s << 9;
        QTest::newRow("Shift+Right and Shift+Down") << u"click 1 1; shift Right; shift Down"_s
                                                    << u"1 1 2 2"_s << 4;
        // The two Shift steps leave the focus on row 1, column 1, the cell clicked last. The focus
        // does not change then, so the block has to react to the click itself.
        QTest::newRow("click on the focused cell restarts")
            << u"click 0 0; shift Down; shift Right; click 1 1"_s << u"1 1 1 1"_s << 1;
        QTest::newRow("drag") << u"press 0 0; move 1 1; move 2 1; release 2 1"_s << u"0 0 1 2"_s << 6;
        QTest::newRow("drag back to one cell") << u"press 0 0; move 2 1; move 0 0; release 0 0"_s
                                               << u"0 0 0 0"_s << 1;
        QTest::newRow("drag with Ctrl does not extend")
            << u"click 0 0; ctrlpress 0 0; ctrlmove 2 1; release 2 1"_s << u"0 0 0 0"_s << 1;
        QTest::newRow("drag after clearing starts at the focused cell")
            << u"click 0 1; shift Down; key Right; press 1 2; move 3 3; release 3 3"_s << u"2 1 3 3"_s << 6;
        // Corners count visible columns. With column 1 hidden, column 2 is position 1 and column 3
        // is position 2, and Shift+Right goes from one to the other.
        QTest::newRow("hidden column is not a position")
            << u"hide 1; click 0 2; shift Right"_s << u"1 0 2 0"_s << 2;
    }
    void block()
    {
        QFETCH(QString, script);
        QFETCH(QString, corners);
        QFETCH(int, cells);

        auto rs = letters();
        QVERIFY(rs);
        auto grid = shownGrid(rs);
        TSelectionBlock *b = grid->selectionBlock();
        QVERIFY(b);
        QWidget *vp = grid->viewport();
        // Worked out anew for each step, as hiding a column moves the cells to its right. w[i] is
        // the row and w[i + 1] the column.
        auto at = [&](const QStringList &w, int i) {
            return grid->visualRect(grid->model()->index(w[i].toInt(), w[i + 1].toInt())).center();
        };
        // Names other than Up, Down and Left give the Right key, so a misspelt key name is not
        // reported here, unlike an unknown step.
        auto key = [](const QString &name) {
            return name == u"Up"_s ? Qt::Key_Up : name == u"Down"_s ? Qt::Key_Down
                 : name == u"Left"_s ? Qt::Key_Left : Qt::Key_Right;
        };
        // Empty parts are skipped, so the empty script runs no step and checks the block as
        // shownGrid() leaves it.
        for (const QString &step : script.split(u';', Qt::SkipEmptyParts)) {
            const QStringList w = step.trimmed().split(u' ');
            const QString &op = w[0];
            if (op == u"click" || op == u"shiftclick") {
                const auto mod = op == u"click" ? Qt::NoModifier : Qt::ShiftModifier;
                sendMouse(vp, QEvent::MouseButtonPress, at(w, 1), Qt::LeftButton, Qt::LeftButton, mod);
                sendMouse(vp, QEvent::MouseButtonRelease, at(w, 1), Qt::LeftButton, Qt::NoButton, mod);
            } else if (op == u"press" || op == u"ctrlpress") {
                const auto mod = op == u"press" ? Qt::NoModifier : Qt::ControlModifier;
                sendMouse(vp, QEvent::MouseButtonPress, at(w, 1), Qt::LeftButton, Qt::LeftButton, mod);
            } else if (op == u"move" || op == u"ctrlmove") {
                const auto mod = op == u"move" ? Qt::NoModifier : Qt::ControlModifier;
                // The held left button is what makes this move a drag; the modifier is passed with
                // the move as well, since the Ctrl case needs it there.
                sendMouse(vp, QEvent::MouseMove, at(w, 1), Qt::NoButton, Qt::LeftButton, mod);
            } else if (op == u"release") {
                sendMouse(vp, QEvent::MouseButtonRelease, at(w, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            } else if (op == u"key") {
                QTest::keyClick(grid.get(), key(w[1]));
            } else if (op == u"shift") {
                QTest::keyClick(grid.get(), key(w[1]), Qt::ShiftModifier);
            } else if (op == u"hide") {
                grid->setColumnHidden(w[1].toInt(), true);
            } else {
                // QFAIL leaves the test function, so a mistyped step cannot pass as one that
                // changed nothing.
                QFAIL(qPrintable(u"unknown step "_s + step));
            }
        }
        const QString got = u"%1 %2 %3 %4"_s.arg(b->AnchorCol()).arg(b->AnchorRow()).arg(b->CurrentCol()).arg(b->CurrentRow());
        QCOMPARE(got, corners);
        QCOMPARE(b->CellCount(), cells);
    }

    void blockIsPaintedSelected()
    {
        auto rs = letters();
        QVERIFY(rs);
        auto grid = shownGrid(rs);
        TSelectionBlock *b = grid->selectionBlock();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(grid.get(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(b->CellCount(), 4);
        // Read before the first pixel() call, whose grab would itself repaint the grid.
        QVERIFY(!b->Changed());  // repainted
        const QColor highlight = grid->palette().color(QPalette::Active, QPalette::Highlight);
        auto cellPixel = [&](int row, int col) {
            const QRect r = grid->visualRect(grid->model()->index(row, col));
            // Taken near the right edge of the cell, clear of the short left-aligned text, so that
            // the colour read is the background.
            return pixel(grid->viewport(), QPoint(r.right() - 3, r.center().y()));
        };
        for (int row = 0; row < 3; ++row)  // the current cell (row 3) has its focus frame
            QCOMPARE(cellPixel(row, 1), highlight);
        // One cell just below the block and one just beside it: the highlight must end at its
        // edges.
        QVERIFY(cellPixel(4, 1) != highlight);
        QVERIFY(cellPixel(1, 2) != highlight);
    }

    // ---- copy texts ----

    void copyBlock()
    {
        auto rs = letters();
        QVERIFY(rs);
        auto grid = shownGrid(rs);
        TSelectionBlock *b = grid->selectionBlock();

        // 2 columns by 3 rows: the fourth cell is the second row's second cell.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid.get(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(grid.get(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(grid.get(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(b->CellCount(), 6);
        // Cells are numbered from 0, row by row: with 2 columns, 3 is row 1, column 1.
        QCOMPARE(b->GetCellText(3), u"b2"_s);
        // Rows are parted by CR LF with none after the last, unlike the row copies below, which
        // end every line with one.
        QCOMPARE(b->copyText(), u"a1\tb1\r\na2\tb2\r\na3\tb3"_s);
        // Emptied first, so the text compared below can only come from this Ctrl+C.
        QApplication::clipboard()->clear();
        QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), u"a1\tb1\r\na2\tb2\r\na3\tb3"_s);

        // One cell, and a cleared block: the focused cell's value.
        QTest::keyClick(grid.get(), Qt::Key_Right);
        // The focus was on row 2, column 1, the last corner of the block; Right takes it to column
        // 2, outside, and the copy then gives "c3".
        QVERIFY(b->isCleared());
        QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), u"c3"_s);
    }

    void copyBlockKeepsNullApartFromText()
    {
        auto rs = open(u"SELECT * FROM cells ORDER BY id"_s);
        QVERIFY(rs);
        auto grid = shownGrid(rs);
        grid->selectionBlock()->setCorners(0, 0, 1, 2);  // id and name, three rows
        // The empty name of id 2 and the NULL name of id 3 both copy as nothing after the tab, so
        // the two cannot be told apart in the copied text.
        QCOMPARE(grid->selectionBlock()->copyText(), u"1\t서울 강남구\r\n2\t\r\n3\t"_s);
        grid->selectionBlock()->setCorners(2, 2, 2, 2);
        grid->setCurrentIndex(grid->model()->index(2, 2));
        QCOMPARE(grid->selectionBlock()->copyText(), u"line one\nline two"_s);  // the whole value
    }

    void copyRows()
    {
        auto rs = letters();
        QVERIFY(rs);
        auto grid = shownGrid(rs);
        grid->setColumnHidden(1, true);
        grid->setCurrentIndex(grid->model()->index(2, 0));
        // Nothing is selected beyond the focused row, so that row is copied. The form is a line of
        // captions, an empty line, then the rows; the hidden column b is missing from both
        // captions and values.
        QCOMPARE(grid->selectedRowsText(), u"a\tc\td\r\n\r\na3\tc3\td3\r\n"_s);

        const QString all = grid->allRowsText();
        QVERIFY(all.startsWith(u"a\tc\td\r\n\r\na1\tc1\td1\r\na2\tc2\td2\r\n"_s));
        QVERIFY(all.endsWith(u"a50\tc50\td50\r\n"_s));
        // The caption line, the empty line and 50 rows, each ended by CR LF.
        QCOMPARE(all.count(u"\r\n"_s), 52);

        // Several rows selected: Ctrl+C copies them, not the block.
        grid->setupOptions(GridMode::Run, true);
        QWidget *vp = grid->viewport();
        auto rowPoint = [&](int row) { return grid->visualRect(grid->model()->index(row, 0)).center(); };
        QTest::mouseClick(vp, Qt::LeftButton, {}, rowPoint(1));
        // Ctrl adds row 3 and leaves row 2 out, so the copy must follow the selection and not the
        // span between the two clicks.
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, rowPoint(3));
        QCOMPARE(grid->selectedRowCount(), 2);
        QApplication::clipboard()->clear();
        QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), u"a\tc\td\r\n\r\na2\tc2\td2\r\na4\tc4\td4\r\n"_s);

        grid->copyAllRows();
        // Copying everything also leaves the 50 rows selected, and the clipboard gets the same
        // text that allRowsText() returned under the earlier options.
        QCOMPARE(grid->selectedRowCount(), 50);
        QCOMPARE(QApplication::clipboard()->text(), all);
    }

    void gridWithoutBlockCopiesTheFocusedCell()
    {
        auto rs = letters();
        QVERIFY(rs);
        auto grid = shownGrid(rs, false);
        // Ctrl+C must therefore work without asking a block; row 4, column 3 holds "d5".
        QVERIFY(!grid->selectionBlock());
        grid->setCurrentIndex(grid->model()->index(4, 3));
        QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), u"d5"_s);
    }

    // ---- memory ----

    // The model reads cells in place: the grid over a 200,000-row result adds next to nothing
    // to what the result set holds, also after painting, fitting and scrolling to the end.
    void noCopiesOfCells()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer's allocator keeps freed memory in quarantine, so resident "
              "memory says nothing about copies here");
#endif
        // Three readings in a fixed order: before the query, with the result held, with the grid
        // in use. Work moved from one stretch to another would be charged to the wrong part.
        const qint64 before = residentBytes();
        auto rs = open(u"SELECT seq AS id, CONCAT(REPEAT('가', 60), seq) AS t FROM seq_1_to_200000"_s);
        QVERIFY(rs);
        const qint64 opened = residentBytes();
        const qint64 data = qint64(rs->dataSize());
        // Allows 8 bytes of bookkeeping per cell: 200,000 rows by 2 columns make 3.2 MB.
        const qint64 offsets = qint64(rs->rowCount()) * rs->columnCount() * 8;
        // The 60 syllables take 3 bytes each in UTF-8, so they alone come to 36 MB. The check
        // makes sure that the result is large enough for a copy to stand out from noise.
        QVERIFY(data > 30'000'000);

        auto grid = shownGrid(rs);
        grid->fitColumns();
        // Going to the end, focusing the last cell and grabbing the viewport make the model serve
        // cells far from the first page; processEvents then lets postponed work finish before the
        // last reading.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        grid->setCurrentIndex(grid->model()->index(199'999, 1));
        grid->viewport()->grab();
        QCoreApplication::processEvents();
        const qint64 shown = residentBytes();

        qInfo("data %.1f MB, result set %+.1f MB, grid %+.1f MB", data / 1e6, (opened - before) / 1e6,
              (shown - opened) / 1e6);
        // A tenth of the data is under 4 MB, while a UTF-16 copy of the syllables alone would take
        // 24 MB.
        QVERIFY2(shown - opened < data / 10, "the grid holds copies of cells");
        // A quarter on top of cells and offsets plus a flat 16 MB for everything else; with about
        // 38 MB of data the limit is close to 68 MB.
        QVERIFY2(shown - before < (data + offsets) * 5 / 4 + 16'000'000, "far more memory than the result's cells");
    }
};

// Supplies main() with a QApplication, which the widgets and the clipboard need. The moc include
// after it is required because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestHalvDBGrid)
#include "tst_halvdbgrid.moc"
