#pragma once
// What the benchmarks that read a generated table share: the server options, the table of a
// million rows, the one runner of outside programs (the MariaDB command-line tools and the
// store-only floor) and the offscreen application of the benchmarks that show windows.

#include "platform/mysql/Session.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class QApplication;

namespace halvora::bench {

extern const QString kTable;
// The columns of kTable, as CREATE TABLE lists them.
extern const QString kTableColumns;

// A value of /proc/self/status ("VmHWM", "VmRSS") in bytes.
qint64 procStatusBytes(const char *key);
double mb(qint64 bytes);
// Sets the peak resident size (VmHWM) back to the current one.
void resetPeakMemory();

struct Options {
    ConnectParams server;
    QString database = QStringLiteral("halvora_bench");
    int rows = 1'000'000;
    int runs = 3;
    bool regenerate = false;
    QString screenshot;  // a PNG of the shown grid, to look at
};

bool parseOptions(const QStringList &args, Options &o);

// The benchmarks that run against a server: each takes the server's options and some of
// these, listed in its usage line (all of them are read; the line names those it uses).
enum OptionSet : unsigned { kRows = 1, kRuns = 2, kRegenerate = 4, kScreenshot = 8 };
// "NAME [operand] [--host H] ... [--database DB]" and the command's own options; empty for a
// command that takes no server.
QByteArray serverUsage(const char *command);
// "usage: halvora_bench " and the command's usage line on standard error; returns 2, the exit
// code of a bad command line.
int printUsage(const char *command);
// Runs the steps in turn; the first failing one prints "what failed: the server's error" and
// ends it.
bool execSteps(Session &s, const QStringList &steps, const QString &what);
// Creates the benchmark database when it is missing and makes it the current one.
bool useDatabase(Session &s, const Options &o);
// Creates the table when it is missing or has another number of rows.
bool ensureTable(Session &s, const Options &o);

struct ClientRun {
    bool ok = false;
    double seconds = 0;     // the process from start to exit
    qint64 peakBytes = 0;
    QByteArray output;      // what it wrote to its standard output, when kept
};
// The one runner of outside programs: `argv` as given, the password in MYSQL_PWD (never on
// the command line), its standard output thrown away or kept, its standard input read from
// `stdinFile` when one is given. Its peak memory comes from /usr/bin/time when present, else
// from the rusage wait4 reports.
ClientRun runProcess(QList<QByteArray> argv, const Options &o, bool keepOutput = false,
                     const QString &stdinFile = {});
// `mariadb <mode> -e SQL` with its output thrown away (mode: "--batch", "--xml", "--html").
ClientRun runClient(const QString &client, const Options &o, const QString &sql, const QByteArray &mode = "--batch");
// Any client program of the server (mariadb-dump, ...) the same way: `program --no-defaults
// options --host.. --port.. --user.. database tail`, its output thrown away; its standard
// input read from stdinFile when one is given.
ClientRun runProgram(const QString &program, const QList<QByteArray> &options, const Options &o,
                     const QString &database, const QList<QByteArray> &tail = {},
                     const QString &stdinFile = {});
// The store-only floor (halvora_store_floor beside the benchmark program) on one statement.
// Its seconds are the floor's own figure for sending the statement and storing the result
// (no process start, no connect); not ok unless it stored `expectedRows` rows.
ClientRun runStoreFloor(const QString &floor, const Options &o, const QString &sql, int expectedRows);
// The path of the store-only floor; empty (with the reason printed) when it was not built.
QString storeFloorProgram();
// `mariadb --batch < file`: the client runs a script file read from its standard input.
ClientRun runClientScript(const QString &client, const Options &o, const QString &scriptFile);
// The client program (mariadb, else mysql); empty when there is none.
QString clientProgram();
// Finds the client program, connects the session and makes the benchmark database current;
// false (with the reason printed) when any of it fails.
bool connectRun(const Options &o, Session &session, QString *client);
// What both benchmarks do first: finds the client program, connects the session and makes
// sure the table is there; false (with the reason printed) when any of it fails.
bool prepareRun(const Options &o, Session &session, QString *client);

// What a benchmark against a server starts with: its options read, the client program found,
// the session connected with the benchmark database current and, for Setup::Table, the
// generated table there.
struct ServerRun {
    enum class Setup { Connect, Table };
    Options o;
    QString client;
    Session session;
    // 0 when the benchmark may go on, else its exit code: 2 after printing the command's
    // usage for bad options, 1 (with the reason printed) when the set-up fails.
    int start(const QStringList &args, const char *command, Setup setup = Setup::Table);
};

// The application of a benchmark that shows windows: offscreen, unless QT_QPA_PLATFORM names
// another platform.
std::unique_ptr<QApplication> offscreenApplication();

// One run of the Run command's path on a statement (bench_grid.cpp).
struct GridRun {
    bool ok = false;
    double open = 0, show = 0;
    qint64 rssBefore = 0, rssOpened = 0, rssShown = 0;
    qint64 peakOpened = 0, peakShown = 0;  // the process's peak after the open, after the grid
    // Resident size after the grid took the result (its model and row headers), after the
    // marks and the fitted widths, after it was shown and painted.
    qint64 rssModel = 0, rssFitted = 0;
    quint64 held = 0, cells = 0;
    int rows = 0;
    double scrollMs = 0;  // one jump to a random place and its repaint, on average
};

// The Run command's path: the statement opened into a stored result, the grid set up for Run
// with its block, the result given to it, the marks and the fitted widths, the grid shown and
// painted (1280 x 800); with measureScroll, 200 random jumps and repaints as well.
GridRun runGridPath(Session &s, const QString &sql, bool measureScroll = false, const QString &screenshot = {});

// The best (shortest) time and the highest peak of one side over its runs; every time, in
// the order of the runs.
struct Side {
    const char *label;
    double best = 0;
    qint64 peak = 0;
    int runs = 0;
    QList<double> times;
    void add(double seconds, qint64 peakBytes)
    {
        best = runs == 0 ? seconds : qMin(best, seconds);
        peak = qMax(peak, peakBytes);
        ++runs;
        times << seconds;
    }
};

// The middle value (of an even count, the mean of the two middle ones); 0 for none.
double median(QList<double> values);
// The processors this process may run on, as taskset lists them ("2,5"); the programs it
// starts inherit them.
QString allowedProcessors(int *count = nullptr);

} // namespace halvora::bench
