#pragma once
// What the benchmarks that read a generated table share: the server options, the table of a
// million rows, and a run of the MariaDB command-line client with its output thrown away.

#include "platform/mysql/Session.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace halvora::bench {

extern const QString kTable;

// A value of /proc/self/status ("VmHWM", "VmRSS") in bytes.
qint64 procStatusBytes(const char *key);
double mb(qint64 bytes);

struct Options {
    ConnectParams server;
    QString database = QStringLiteral("halvora_bench");
    int rows = 1'000'000;
    int runs = 3;
    bool regenerate = false;
    QString screenshot;  // a PNG of the shown grid, to look at
};

bool parseOptions(const QStringList &args, Options &o);
// Creates the table when it is missing or has another number of rows.
bool ensureTable(Session &s, const Options &o);

struct ClientRun {
    bool ok = false;
    double seconds = 0;
    qint64 peakBytes = 0;
};
// `mariadb <mode> -e SQL` with its output thrown away (mode: "--batch", "--xml", "--html").
ClientRun runClient(const QString &client, const Options &o, const QString &sql, const QByteArray &mode = "--batch");
// Any client program of the server (mariadb-dump, ...) the same way: `program --no-defaults
// options --host.. --port.. --user.. database tail`, its output thrown away.
ClientRun runProgram(const QString &program, const QList<QByteArray> &options, const Options &o,
                     const QString &database, const QList<QByteArray> &tail = {});
// The client program (mariadb, else mysql); empty when there is none.
QString clientProgram();
// What both benchmarks do first: finds the client program, connects the session and makes
// sure the table is there; false (with the reason printed) when any of it fails.
bool prepareRun(const Options &o, Session &session, QString *client);

// The best (shortest) time and the highest peak of one side over its runs.
struct Side {
    const char *label;
    double best = 0;
    qint64 peak = 0;
    int runs = 0;
    void add(double seconds, qint64 peakBytes)
    {
        best = runs == 0 ? seconds : qMin(best, seconds);
        peak = qMax(peak, peakBytes);
        ++runs;
    }
};

} // namespace halvora::bench
