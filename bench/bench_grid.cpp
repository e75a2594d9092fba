// halvora_bench grid: one SELECT of a million rows through the path of the Run command (the
// session's stored result, the grid's model, the grid shown with its columns fitted and the
// ORDER BY marks set), against the same statement through `mariadb --batch` (which stores the
// whole result first, as we do), `mariadb --batch --quick` (which streams it) to /dev/null, and
// a store-only floor (bench/store_floor.cpp: the client library storing every row, nothing
// else). The sides alternate run by run; each line is the best time and the highest peak
// memory of its runs, and the peak of our process after its first run and after all runs
// shows whether a repeated run needs more memory than the first.
//
// The table (int, varchar(40) with Korean text, datetime(6), decimal(12,2), a nullable text)
// is generated once in the database named by --database when it is missing or has another
// number of rows. The server: --host, --port, --user, --password, or the environment
// variables HALVORA_BENCH_HOST, _PORT, _USER, _PASSWORD, or a server.env file of the private
// server script (--server-env FILE, or the file named by HALVORA_TEST_SERVER_ENV). The
// password reaches the client program through MYSQL_PWD, never its command line.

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

struct OurRun {
    bool ok = false;
    double open = 0, show = 0;
    int rows = 0;
    double scrollMs = 0;  // one jump to a random place and its repaint, on average
};

// The Run command's path: the statement opened into a stored result, the grid set up for Run
// with its block, the result given to it, the marks and the fitted widths, the grid shown and
// painted.
OurRun runOurs(Session &s, const QString &sql, bool measureScroll, const QString &screenshot)
{
    OurRun run;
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

    t.restart();
    {
        THalvDBGrid grid;
        grid.setObjectName(u"dbgrid_1_1"_s);
        (new TSelectionBlock(&grid))->setObjectName(u"Blockdbgrid_1_1"_s);
        grid.setupOptions(GridMode::Run, false);
        grid.setGridFont(resolveFixedFont(QString(), 9));
        grid.resize(1280, 800);
        grid.setResult(rs);
        grid.applyOrderBy(ReadOrderByList(sql));
        grid.fitColumns();
        grid.show();
        grid.repaint();
        QCoreApplication::processEvents();
        run.show = double(t.nsecsElapsed()) / 1e9;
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

} // namespace

int benchGrid(const QStringList &args)
{
    Options o;
    if (!parseOptions(args, o)) {
        std::fprintf(stderr,
                     "usage: halvora_bench grid [--host H] [--port P] [--user U] [--password W] "
                     "[--server-env FILE] [--database DB] [--rows N] [--runs N] [--regenerate] [--screenshot PNG]\n"
                     "  (or HALVORA_BENCH_HOST, _PORT, _USER, _PASSWORD in the environment)\n");
        return 2;
    }
    const auto app = offscreenApplication();
    const QString floor = storeFloorProgram();
    if (floor.isEmpty())
        return 1;
    QString client;
    Session session;
    if (!prepareRun(o, session, &client))
        return 1;

    const QString sql = u"SELECT id, name, at, amount, note FROM "_s + kTable + u" ORDER BY id"_s;
    std::printf("server %s, %d rows: %s\n", qPrintable(session.serverVersion()), o.rows, qPrintable(sql));
    const qint64 baseline = procStatusBytes("VmHWM");

    // One client run first: it warms the server's buffer pool for every side.
    runGridClient(client, o, sql, true);

    // The sides take turns, and the order turns round from run to run, so that none always
    // runs right after another one (page cache, server caches, the machine's other load).
    Side batch{"mariadb --batch"}, quick{"mariadb --batch --quick"}, store{"store-only floor"};
    Side open{"our open (stored result)"}, shown{"our run path (open + grid shown)"};
    double showBest = 0, scrollMs = 0;
    int rowsShown = 0;
    qint64 peakAfterFirst = 0;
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
                const OurRun r = runOurs(session, sql, last, last ? o.screenshot : QString());
                const qint64 peak = procStatusBytes("VmHWM");
                if (i == 0)
                    peakAfterFirst = peak;
                open.add(r.open, peak);
                shown.add(r.open + r.show, peak);
                showBest = shown.runs == 1 ? r.show : qMin(showBest, r.show);
                rowsShown = r.rows;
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
                return 1;
            }
        }
    }

    std::printf("\n%d runs of each side, alternating; best time, highest peak\n", o.runs);
    std::printf("%-36s %10s %14s\n", "", "time (s)", "peak RSS (MB)");
    for (const Side *side : {&batch, &quick, &store, &open, &shown})
        std::printf("%-36s %10.3f %14.1f\n", side->label, side->best, mb(side->peak));
    std::printf("  %-34s %10.3f\n", "model, grid, marks, fit, paint", showBest);
    std::printf("  %-34s %10s %14.1f\n", "before the query (Qt, libraries)", "", mb(baseline));
    std::printf("  %-34s %10s %14.1f\n", "after our first run", "", mb(peakAfterFirst));
    std::printf("  %-34s %10s %14.1f\n", qPrintable(u"after our %1 runs"_s.arg(o.runs)), "", mb(open.peak));
    std::printf("(the floor's time is its own, from sending the statement to the last row stored, as is\n"
                " our open's; the mariadb times are whole processes: start, connect, query, output)\n");

    std::printf("\nratios (time, peak memory):\n");
    std::printf("  our open / store-only floor       %6.2f  %6.2f\n", open.best / store.best,
                double(open.peak) / double(store.peak));
    std::printf("  our run path / mariadb --batch    %6.2f  %6.2f\n", shown.best / batch.best,
                double(shown.peak) / double(batch.peak));
    std::printf("  our run path / mariadb --quick    %6.2f  %6.2f\n", shown.best / quick.best,
                double(shown.peak) / double(quick.peak));
    std::printf("  our peak, %d runs / 1 run          %6s  %6.3f\n", o.runs, "",
                double(open.peak) / double(peakAfterFirst));
    std::printf("rows shown: %d; scrolling: %.2f ms per jump and repaint (200 random jumps)\n", rowsShown,
                scrollMs);
    return 0;
}
