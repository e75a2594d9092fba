// halvora_bench grid: one SELECT of a million rows through the path of the Run command (the
// session's stored result, the grid's model, the grid shown with its columns fitted and the
// ORDER BY marks set), against the same statement through `mariadb --batch` to /dev/null.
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
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace halvora;
using namespace Qt::StringLiterals;

using namespace halvora::bench;

namespace {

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
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "halvora_bench";
    static char *argv[] = {name, nullptr};
    QApplication app(argc, argv);

    QString client;
    Session session;
    if (!prepareRun(o, session, &client))
        return 1;

    const QString sql = u"SELECT id, name, at, amount, note FROM "_s + kTable + u" ORDER BY id"_s;
    std::printf("server %s, %d rows: %s\n", qPrintable(session.serverVersion()), o.rows, qPrintable(sql));
    const qint64 baseline = procStatusBytes("VmHWM");

    // The client first (it also warms the server's buffer pool), then ours; best time of each.
    runClient(client, o, sql);
    ClientRun theirs;
    for (int i = 0; i < o.runs; ++i) {
        const ClientRun r = runClient(client, o, sql);
        if (!r.ok) {
            std::fprintf(stderr, "%s failed\n", qPrintable(client));
            return 1;
        }
        if (!theirs.ok || r.seconds < theirs.seconds)
            theirs.seconds = r.seconds;
        theirs.peakBytes = qMax(theirs.peakBytes, r.peakBytes);
        theirs.ok = true;
    }

    OurRun ours;
    for (int i = 0; i < o.runs; ++i) {
        const OurRun r = runOurs(session, sql, i == o.runs - 1, i == o.runs - 1 ? o.screenshot : QString());
        if (!r.ok)
            return 1;
        if (!ours.ok || r.open + r.show < ours.open + ours.show) {
            ours.open = r.open;
            ours.show = r.show;
        }
        ours.rows = r.rows;
        if (r.scrollMs > 0)
            ours.scrollMs = r.scrollMs;
        ours.ok = true;
    }
    const qint64 peak = procStatusBytes("VmHWM");

    const double ourTime = ours.open + ours.show;
    std::printf("\n%-34s %10s %14s\n", "", "time (s)", "peak RSS (MB)");
    std::printf("%-34s %10.3f %14.1f\n", "mariadb --batch > /dev/null", theirs.seconds, mb(theirs.peakBytes));
    std::printf("%-34s %10.3f %14.1f\n", "run path (open + grid shown)", ourTime, mb(peak));
    std::printf("  %-32s %10.3f\n", "open (stored result)", ours.open);
    std::printf("  %-32s %10.3f\n", "model, grid, marks, fit, paint", ours.show);
    std::printf("  %-32s %10s %14.1f\n", "before the query (Qt, libraries)", "", mb(baseline));
    std::printf("\nratios (run path / mariadb): time %.2f, peak memory %.2f\n", ourTime / theirs.seconds,
                double(peak) / double(theirs.peakBytes));
    std::printf("rows shown: %d; scrolling: %.2f ms per jump and repaint (200 random jumps)\n", ours.rows,
                ours.scrollMs);
    return 0;
}
