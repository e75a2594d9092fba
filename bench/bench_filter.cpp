// halvora_bench filter: the filter window choosing the grid benchmark's million-row table
// (its rows read into the read-only grid, the column list filled, the columns fitted, the
// window painted), offscreen, against `mariadb --batch -e "SELECT * FROM t"` to /dev/null in
// the same run. The sides alternate; each line is the best time and the highest peak memory
// of its runs (our peak is the whole process's, as the client's is).
//
// The window needs the main window and a session of its pool, as in the program: the main
// window is made (not shown) and slot 1 connected; the filter window is shown on its own.

#include "app/UDM.h"
#include "app/Umain.h"
#include "bench_common.h"
#include "bench_window.h"
#include "browser/UFilterBox.h"
#include "sql/HalvDBGrid.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <cstdio>

using namespace halvora;
using namespace halvora::bench;
using namespace Qt::StringLiterals;

namespace {

// One choice of the table in a new filter window; the seconds from the choice to the painted
// window, and the rows the grid then holds.
bool chooseOnce(const Options &o, double *seconds, int *rows)
{
    TFFilterBox window;
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    if (!window.chooseTable({o.database, kTable}))
        return false;
    window.repaint();
    QCoreApplication::processEvents();
    *seconds = double(t.nsecsElapsed()) / 1e9;
    *rows = window.All_DBGrid->recordCount();
    return true;
}

} // namespace

int benchFilter(const QStringList &args)
{
    ServerRun run;
    if (const int rc = run.start(args, "filter"))
        return rc;
    auto &[o, client, session] = run;
    session.disconnect();  // the window has a session of its own
    const auto app = offscreenApplication();
    DM = new TDM;
    auto *main = new TFmain;
    if (!connectFirstSlot(*DM, o))
        return 1;
    const QString sql = u"SELECT * FROM "_s + kTable;
    std::printf("server %s, %d rows; ours: the filter window choosing %s.%s; theirs: mariadb --batch -e \"%s\"\n",
                qPrintable(DM->OraSession(1)->session()->serverVersion()), o.rows, qPrintable(o.database),
                qPrintable(kTable), qPrintable(sql));
    runClient(client, o, sql);  // warms the server's buffer pool for both sides

    Side theirs{"mariadb --batch"}, ours{"filter window: table chosen"};
    int rows = 0;
    for (int i = 0; i < o.runs; ++i) {
        const auto client_run = [&] {
            const ClientRun r = runClient(client, o, sql);
            theirs.add(r.seconds, r.peakBytes);
            return r.ok;
        };
        const auto our_run = [&] {
            double seconds = 0;
            const bool ok = chooseOnce(o, &seconds, &rows);
            ours.add(seconds, procStatusBytes("VmHWM"));
            return ok && rows == o.rows;
        };
        const bool ok = (i % 2) ? (our_run() && client_run()) : (client_run() && our_run());
        if (!ok) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            return 1;
        }
    }
    std::printf("\n%d runs of each side, alternating; best time, highest peak\n", o.runs);
    std::printf("%-36s %10s %14s\n", "", "time (s)", "peak RSS (MB)");
    for (const Side *side : {&theirs, &ours})
        std::printf("%-36s %10.3f %14.1f\n", side->label, side->best, mb(side->peak));
    std::printf("\nratio ours / mariadb --batch: time %.2f (bar 1.0), peak memory %.2f (bar 1.3)\n",
                ours.best / theirs.best, double(ours.peak) / double(theirs.peak));
    std::printf("rows in the grid: %d\n", rows);
    DM->disconnectSlot(DM->OraSession(1));
    delete main;
    delete DM;
    DM = nullptr;
    return 0;
}
