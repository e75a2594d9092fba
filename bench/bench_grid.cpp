// halvora_bench grid: one SELECT of a million rows through the path of the Run command (the
// session's stored result, the grid's model, the grid shown with its columns fitted and the
// ORDER BY marks set), against the same statement through `mariadb --batch` (which stores the
// whole result first, as we do), `mariadb --batch --quick` (which streams it) to /dev/null, and
// a store-only floor (bench/store_floor.cpp: the client library storing every row, nothing
// else). The sides alternate run by run; each line is the best time and the highest peak
// memory of its runs. Our peak is what the program holds before its first query plus the
// growth of a run, and the worst run's growth against the first shows whether a repeated run
// needs more memory. The result set's own bytes per byte of cells are printed too.
//
// Two tables: grid_rows (int, varchar(40) with Korean text, datetime(6), decimal(12,2), a
// nullable text), and grid_short (an int and a nullable char(1)), where what a result spends
// per cell shows most. Both are generated once in the database named by --database when
// missing or of another number of rows. The server: --host, --port, --user, --password, or the
// environment variables HALVORA_BENCH_HOST, _PORT, _USER, _PASSWORD, or a server.env file of
// the private server script (--server-env FILE, or the file named by HALVORA_TEST_SERVER_ENV).
// The password reaches the client program through MYSQL_PWD, never its command line.

#include "bench_common.h"
#include "platform/EditorFactory.h"
#include "platform/mysql/Session.h"
#include "sql/HalvDBGrid.h"
#include "sql/OrderBy.h"
#include "sql/ResultModel.h"
#include "sql/dxGridBlockSelection.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <malloc.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>


using namespace halvora;
using namespace halvora::bench;
using namespace Qt::StringLiterals;

namespace {

// `mariadb --batch [--quick] -e SQL` to /dev/null. Without --quick the client stores the
// whole result before it writes the first row, as we do; with it, it streams row by row.
ClientRun runGridClient(const QString &client, const Options &o, const QString &sql, bool quick)
{
    QList<QByteArray> modes{"--batch"};
    if (quick)
        modes << "--quick";
    return runProgram(client, modes, o, o.database, {"-e", sql.toUtf8()});
}

} // namespace

GridRun halvora::bench::runGridPath(Session &s, const QString &sql, bool measureScroll, const QString &screenshot)
{
    GridRun run;
    run.rssBefore = procStatusBytes("VmRSS");
    QElapsedTimer t;
    t.start();
    SqlError err;
    std::optional<ResultSet> opened = s.open(sql, &err);
    if (!opened) {
        std::fprintf(stderr, "query failed: %s\n", qPrintable(err.text));
        return run;
    }
    auto rs = std::make_shared<const ResultSet>(std::move(*opened));
    run.open = double(t.nsecsElapsed()) / 1e9;
    run.rssOpened = procStatusBytes("VmRSS");
    run.peakOpened = procStatusBytes("VmHWM");
    run.held = rs->heldBytes();
    run.cells = rs->dataSize();

    t.restart();
    {
        THalvDBGrid grid;
        grid.setObjectName(u"dbgrid_1_1"_s);
        (new TSelectionBlock(&grid))->setObjectName(u"Blockdbgrid_1_1"_s);
        grid.setupOptions(GridMode::Run, false);
        grid.setGridFont(resolveFixedFont(QString(), 9));
        grid.resize(1280, 800);
        grid.setResult(rs);
        run.rssModel = procStatusBytes("VmRSS");
        grid.applyOrderBy(ReadOrderByList(sql));
        grid.fitColumns();
        run.rssFitted = procStatusBytes("VmRSS");
        grid.show();
        grid.repaint();
        QCoreApplication::processEvents();
        run.show = double(t.nsecsElapsed()) / 1e9;
        run.rssShown = procStatusBytes("VmRSS");
        run.peakShown = procStatusBytes("VmHWM");
        run.rows = grid.recordCount();
        if (!screenshot.isEmpty()) {
            // Some rows down, a block of cells, to see the record numbers and the block.
            grid.verticalScrollBar()->setValue(999'950);
            grid.setCurrentIndex(grid.model()->index(999'960, 1));
            grid.selectionBlock()->setCorners(1, 999'960, 3, 999'965);
            grid.grab().save(screenshot);
        }

        if (measureScroll) {
            QScrollBar *bar = grid.verticalScrollBar();
            std::mt19937 random(42);
            const int jumps = 200;
            QElapsedTimer s;
            s.start();
            for (int i = 0; i < jumps; ++i) {
                bar->setValue(int(random() % uint(bar->maximum() + 1)));
                grid.viewport()->repaint();
            }
            run.scrollMs = double(s.nsecsElapsed()) / 1e6 / jumps;
        }
    }
    run.ok = true;
    return run;
}

namespace {

// The short-cell table: an INT and a CHAR(1), where what a result spends per cell shows most.
// Generated with the same number of rows as the main table when missing or of another size.
const QString kShortTable = u"grid_short"_s;

bool ensureShortTable(Session &s, const Options &o)
{
    SqlError err;
    if (!o.regenerate) {
        auto count = s.open(u"SELECT COUNT(*) FROM "_s + kShortTable);
        if (count && count->rowCount() == 1 && count->text(0, 0).toLongLong() == o.rows)
            return true;
    }
    for (const QString &sql :
         {u"DROP TABLE IF EXISTS "_s + kShortTable,
          u"CREATE TABLE "_s + kShortTable + u" (id INT NOT NULL PRIMARY KEY, c CHAR(1) NULL) ENGINE=InnoDB"_s,
          u"INSERT INTO "_s + kShortTable + u" SELECT seq, IF(seq % 7 = 0, NULL, CHAR(65 + seq % 26)) FROM seq_1_to_"_s +
              QString::number(o.rows)}) {
        if (!s.exec(sql, &err)) {
            std::fprintf(stderr, "generating %s failed: %s\n", qPrintable(kShortTable), qPrintable(err.text));
            return false;
        }
    }
    return true;
}

// All sides on one statement, alternating over o.runs rounds; prints the table of figures and
// the ratios. Our peak is counted from the process's resident size before each of our runs
// (the peak is reset there), so that one table's figures do not carry the other's.
bool benchOneResult(Session &session, const Options &o, const QString &client, const QString &floor,
                    const QString &sql, const QString &screenshot, qint64 baseline)
{
    std::printf("\n== %s\n", qPrintable(sql));
    // One client run first: it warms the server's buffer pool for every side.
    runGridClient(client, o, sql, true);

    // The sides take turns, and the order turns round from run to run, so that none always
    // runs right after another one (page cache, server caches, the machine's other load).
    Side batch{"mariadb --batch"}, quick{"mariadb --batch --quick"}, store{"store-only floor"};
    Side open{"our open (stored result)"}, shown{"our run path (open + grid shown)"};
    double showBest = 0, scrollMs = 0;
    int rowsShown = 0;
    qint64 growthFirst = 0, growthMax = 0;
    GridRun sample, first;
    for (int i = 0; i < o.runs; ++i) {
        const bool last = i == o.runs - 1;
        std::vector<std::function<bool()>> steps{
            [&] {
                const ClientRun r = runGridClient(client, o, sql, false);
                batch.add(r.seconds, r.peakBytes);
                return r.ok;
            },
            [&] {
                const ClientRun r = runGridClient(client, o, sql, true);
                quick.add(r.seconds, r.peakBytes);
                return r.ok;
            },
            [&] {
                const ClientRun r = runStoreFloor(floor, o, sql, o.rows);
                store.add(r.seconds, r.peakBytes);
                return r.ok;
            },
            [&] {
                // Freed memory goes back to the system first, so that what a run adds shows
                // in the resident size and is not hidden in what an earlier run left free.
                malloc_trim(0);
                resetPeakMemory();
                const GridRun r = runGridPath(session, sql, last, last ? screenshot : QString());
                const qint64 growth = r.peakShown - r.rssBefore;
                if (i == 0) {
                    growthFirst = growth;
                    first = r;
                }
                growthMax = qMax(growthMax, growth);
                // Our peaks as a process of its own would have them: what the program holds
                // before its first query (Qt, the libraries) plus what the run added, up to
                // the end of the open and up to the grid shown.
                open.add(r.open, baseline + r.peakOpened - r.rssBefore);
                shown.add(r.open + r.show, baseline + growth);
                showBest = shown.runs == 1 ? r.show : qMin(showBest, r.show);
                rowsShown = r.rows;
                sample = r;
                if (r.scrollMs > 0)
                    scrollMs = r.scrollMs;
                return r.ok;
            },
        };
        if (i % 2)
            std::reverse(steps.begin(), steps.end());
        std::rotate(steps.begin(), steps.begin() + (i / 2) % steps.size(), steps.end());
        for (const auto &step : steps) {
            if (!step()) {
                std::fprintf(stderr, "run %d failed\n", i + 1);
                return false;
            }
        }
    }

    std::printf("%d runs of each side, alternating; best time, highest peak\n", o.runs);
    std::printf("%-36s %10s %14s\n", "", "time (s)", "peak RSS (MB)");
    for (const Side *side : {&batch, &quick, &store, &open, &shown})
        std::printf("%-36s %10.3f %14.1f\n", side->label, side->best, mb(side->peak));
    std::printf("  %-34s %10.3f\n", "model, grid, marks, fit, paint", showBest);
    std::printf("  %-34s %10s %14.1f\n", "program before its first query", "", mb(baseline));
    std::printf("  %-34s %10s %14.1f\n", "result set (resident growth)", "", mb(sample.rssOpened - sample.rssBefore));
    std::printf("  %-34s %10s %14.1f\n", "grid shown on it (growth)", "", mb(sample.rssShown - sample.rssOpened));
    // The first run pays what the process does for the first time too (the paint code, the
    // fonts of the cells' scripts): where its growth went, step by step.
    std::printf("  %-34s %10s %14.1f\n", "first run: result set", "", mb(first.rssOpened - first.rssBefore));
    std::printf("  %-34s %10s %14.1f\n", "  + grid takes it (model, rows)", "", mb(first.rssModel - first.rssOpened));
    std::printf("  %-34s %10s %14.1f\n", "  + marks and fitted widths", "", mb(first.rssFitted - first.rssModel));
    std::printf("  %-34s %10s %14.1f\n", "  + shown and painted", "", mb(first.rssShown - first.rssFitted));
    std::printf("  %-34s %10s %14.1f\n", "  + above that at the peak", "", mb(first.peakShown - first.rssShown));
    std::printf("  %-34s %10s %14.1f  (%.1f MB of cells, %.3f bytes per cell byte)\n", "result set (bytes it holds)",
                "", mb(qint64(sample.held)), mb(qint64(sample.cells)),
                sample.cells ? double(sample.held) / double(sample.cells) : 0.0);
    std::printf("(the floor's time is its own, from sending the statement to the last row stored, as is\n"
                " our open's; the mariadb times are whole processes: start, connect, query, output)\n");

    std::printf("ratios (time, peak memory):\n");
    std::printf("  our open / store-only floor       %6.2f  %6.2f\n", open.best / store.best,
                double(open.peak) / double(store.peak));
    std::printf("  our open / mariadb --batch        %6.2f  %6.2f\n", open.best / batch.best,
                double(open.peak) / double(batch.peak));
    std::printf("  our run path / mariadb --batch    %6.2f  %6.2f\n", shown.best / batch.best,
                double(shown.peak) / double(batch.peak));
    std::printf("  our run path / mariadb --quick    %6.2f  %6.2f\n", shown.best / quick.best,
                double(shown.peak) / double(quick.peak));
    std::printf("  our peak growth, worst run / first %6s  %6.3f\n", "", double(growthMax) / double(qMax<qint64>(1, growthFirst)));
    std::printf("rows shown: %d; scrolling: %.2f ms per jump and repaint (200 random jumps)\n", rowsShown,
                scrollMs);
    return true;
}

} // namespace

int benchGrid(const QStringList &args)
{
    ServerRun run;
    if (const int rc = run.start(args, "grid"))
        return rc;
    auto &[o, client, session] = run;
    const auto app = offscreenApplication();
    const QString floor = storeFloorProgram();
    if (floor.isEmpty() || !ensureShortTable(session, o))
        return 1;
    std::printf("server %s, %d rows\n", qPrintable(session.serverVersion()), o.rows);
    malloc_trim(0);
    const qint64 baseline = procStatusBytes("VmRSS");
    const bool ok =
        benchOneResult(session, o, client, floor,
                       u"SELECT id, name, at, amount, note FROM "_s + kTable + u" ORDER BY id"_s, o.screenshot,
                       baseline) &&
        benchOneResult(session, o, client, floor, u"SELECT id, c FROM "_s + kShortTable + u" ORDER BY id"_s, {},
                       baseline);
    return ok ? 0 : 1;
}

