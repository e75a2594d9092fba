// halvora_bench wide: results of the same 2.8 million INT cells in 10, 130 and 300 columns
// through the Run command's path (open, grid set up, columns fitted, shown and painted)
// against `mariadb --batch -e` to /dev/null, sides alternating over --runs rounds.
//
// halvora_bench grids: one SQL-window run of N one-row statements (`SELECT n AS a, 'x' AS b;`),
// each with its own result grid, for N = 10, 100 and 1,000, through the program's own SQL
// window (main window offscreen, connected, Run), against `mariadb --batch < file` of the same
// text. The cost per grid should stay flat as N grows.

#include "bench_common.h"
#include "bench_window.h"

#include <QtCore/QTemporaryFile>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>

using namespace halvora;
using namespace halvora::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWideCells = 2'800'000;

QString wideTable(int columns) { return u"wide_%1"_s.arg(columns); }

bool ensureWideTable(Session &s, const Options &o, int columns)
{
    const int rows = kWideCells / columns;
    const QString table = wideTable(columns);
    if (!o.regenerate) {
        auto count = s.open(u"SELECT COUNT(*) FROM "_s + table);
        if (count && count->rowCount() == 1 && count->text(0, 0).toLongLong() == rows)
            return true;
    }
    QString create = u"CREATE TABLE "_s + table + u" (id INT NOT NULL PRIMARY KEY"_s;
    QString select = u"INSERT INTO "_s + table + u" SELECT seq"_s;
    for (int c = 1; c < columns; ++c) {
        create += u", c%1 INT"_s.arg(c);
        select += u", seq * %1 % 1000003"_s.arg(c);
    }
    create += u") ENGINE=InnoDB"_s;
    select += u" FROM seq_1_to_"_s + QString::number(rows);
    SqlError err;
    for (const QString &sql : {u"DROP TABLE IF EXISTS "_s + table, create, select}) {
        if (!s.exec(sql, &err)) {
            std::fprintf(stderr, "generating %s failed: %s\n", qPrintable(table), qPrintable(err.text));
            return false;
        }
    }
    return true;
}

// Round i runs the two sides in turn, the other one first every second round.
template <typename A, typename B>
void alternately(int i, A first, B second)
{
    if (i % 2) {
        second();
        first();
    } else {
        first();
        second();
    }
}

} // namespace

int benchWide(const QStringList &args)
{
    ServerRun run;
    if (const int rc = run.start(args, "wide", ServerRun::Setup::Connect))
        return rc;
    auto &[o, client, session] = run;
    const auto app = offscreenApplication();
    const int widths[] = {10, 130, 300};
    for (int columns : widths)
        if (!ensureWideTable(session, o, columns))
            return 1;
    std::printf("%d INT cells in each table; %d rounds, sides alternating; best times\n", kWideCells, o.runs);
    std::printf("%8s %8s %12s %12s %8s %14s\n", "columns", "rows", "client (s)", "ours (s)", "ratio",
                "ms per column");
    for (int columns : widths) {
        const QString sql = u"SELECT * FROM "_s + wideTable(columns);
        runClient(client, o, sql);  // warms the server's buffer pool
        Side theirs{"mariadb --batch"}, ours{"run path"};
        for (int i = 0; i < o.runs; ++i) {
            auto clientSide = [&] { theirs.add(runClient(client, o, sql).seconds, 0); };
            auto ourSide = [&] {
                const GridRun r = runGridPath(session, sql);
                ours.add(r.open + r.show, 0);
            };
            alternately(i, clientSide, ourSide);
        }
        std::printf("%8d %8d %12.3f %12.3f %8.2f %14.2f\n", columns, kWideCells / columns, theirs.best, ours.best,
                    ours.best / theirs.best, ours.best * 1000 / columns);
    }
    return 0;
}

int benchGrids(const QStringList &args)
{
    ServerRun run;
    if (const int rc = run.start(args, "grids", ServerRun::Setup::Connect))
        return rc;
    auto &[o, client, session] = run;
    session.disconnect();  // the program's window has a session of its own
    const auto app = offscreenApplication();
    auto script = [](int n) {
        QString s;
        for (int i = 1; i <= n; ++i)
            s += u"SELECT %1 AS a, 'x' AS b;\n"_s.arg(i);
        return s;
    };
    ProgramWindow program;
    if (!program.start(o, script(1), ProgramWindow::Kind::Sql))
        return 1;
    std::printf("%d rounds, sides alternating; best times\n", o.runs);
    std::printf("%8s %12s %12s %8s %14s\n", "grids", "client (s)", "ours (s)", "ratio", "ms per grid");
    double perGridFirst = 0, perGridLast = 0;
    for (int n : {10, 100, 1000}) {
        const QString text = script(n);
        QTemporaryFile file;
        if (!file.open())
            return 1;
        file.write(text.toUtf8());
        file.flush();
        program.setText(text);
        Side theirs{"mariadb --batch < file"}, ours{"SQL window"};
        bool ok = true;
        for (int i = 0; i < o.runs && ok; ++i) {
            auto clientSide = [&] { theirs.add(runClientScript(client, o, file.fileName()).seconds, 0); };
            auto ourSide = [&] {
                double pane = 0, cpu = 0;
                ours.add(program.run(false, &ok, &pane, &cpu), 0);
            };
            alternately(i, clientSide, ourSide);
        }
        if (!ok)
            return 1;
        const double perGrid = ours.best * 1000 / n;
        (perGridFirst == 0 ? perGridFirst : perGridLast) = perGrid;
        std::printf("%8d %12.3f %12.3f %8.2f %14.3f\n", n, theirs.best, ours.best, ours.best / theirs.best, perGrid);
    }
    std::printf("cost per grid, 1000 grids / 10 grids: %.2f (flat is 1)\n", perGridLast / perGridFirst);
    return 0;
}
