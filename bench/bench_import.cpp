// halvora_bench import: the grid benchmark's rows as a CSV file read into a table through the
// import path (CSV reader, prepared batched INSERTs in one transaction), against
// `mariadb --local-infile=1` running LOAD DATA LOCAL INFILE on the same file in the same run.
// Times, peak memory of our side, the ratio; and where the processor time went: our process
// and, when the server runs on this machine under this user, the server's for each side.

#include "bench_common.h"
#include "bench_window.h"
#include "transfer/ImportReaders.h"
#include "transfer/TableImport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>

#include <cstdio>

#include <unistd.h>

using namespace halvora;
using namespace halvora::bench;
using namespace Qt::StringLiterals;

namespace {

// Times two ways of filling one table from one CSV file and prints their ratio. The rows go once
// from the benchmark table into a temporary file; then each round empties the target, has the
// client program load the file, empties it again and imports the file in this process. Both sides
// report in the same record, so the rounds reduce to a fastest time and a highest peak per side. A
// failed step ends the benchmark before the summary.
const QString kTarget = u"import_rows"_s;

// Quotes every value that is not null, so an empty string becomes "" and stays distinct from NULL.
// A quote inside is doubled: a"b is written as "a""b".
void appendCsvField(QByteArray &out, const char *p, unsigned long n)
{
    if (!p)
        return;  // NULL: an empty field
    out += '"';
    for (unsigned long i = 0; i < n; ++i) {
        if (p[i] == '"')
            out += '"';
        out += p[i];
    }
    out += '"';
}

// The header line gives the import its column names; the client's statement skips it with IGNORE 1
// LINES.
bool writeCsv(Session &s, const QString &path)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray buf = "id,name,at,amount,note\n";
    const auto rows = s.stream(
        u"SELECT id, name, at, amount, note FROM "_s + kTable, {},
        [&](const char *const *cells, const unsigned long *lengths) {
            for (int c = 0; c < 5; ++c) {
                if (c)
                    buf += ',';
                appendCsvField(buf, cells[c], lengths[c]);
            }
            buf += '\n';
            // Flushing past 1,048,576 bytes keeps the buffer near 1 MB whatever the number of
            // rows.
            if (buf.size() > (1 << 20)) {
                f.write(buf);
                buf.clear();
            }
            return true;
        });
    f.write(buf);
    // QSaveFile puts the file at its path only on commit, so a failed query leaves no partial CSV
    // there.
    return rows && f.commit();
}

// LIKE copies the columns and indexes but no rows, so both sides start from the same empty table.
bool resetTarget(Session &s)
{
    return s.exec(u"DROP TABLE IF EXISTS "_s + kTarget) &&
           s.exec(u"CREATE TABLE "_s + kTarget + u" LIKE "_s + kTable);
}

struct Run {
    bool ok = false;
    double seconds = 0;
    // Stays 0 for the client program, whose memory is not measured.
    qint64 peak = 0;
    double cpu = 0;        // our process (ours only)
    double serverCpu = -1; // the server process, when it can be read
};

// The processor time of the server process (user and system) from /proc, found through its
// pid file; -1 when the server is not a readable process of this machine.
double serverCpuSeconds(Session &s)
{
    // Kept between calls, so the server is asked for its pid file only until the path is known.
    static QString statPath;
    if (statPath.isEmpty()) {
        std::optional<ResultSet> rs = s.open(u"SELECT @@pid_file"_s);
        QFile pidFile(rs && rs->rowCount() ? rs->text(0, 0) : QString());
        if (!pidFile.open(QIODevice::ReadOnly))
            return -1;
        statPath = u"/proc/"_s + QString::fromLatin1(pidFile.readAll().trimmed()) + u"/stat"_s;
    }
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // After the ") " that closes the command name: fields 3 onwards; utime and stime are 14, 15.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 13)
        return -1;
    // The list starts at field 3, so fields 14 and 15 are at indexes 11 and 12. The sum is in
    // clock ticks: at 100 ticks per second, 150 + 50 gives 2.0 s.
    return double(f[11].toLongLong() + f[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The clock covers opening the file, reading the column list and everything from begin to finish,
// but not emptying the table.
Run ours(Session &s, const Options &o, const QString &path)
{
    Run run;
    // The peak is reset before the resident size is read, so the later difference is the growth
    // during this import alone.
    resetPeakMemory();
    const qint64 before = procStatusBytes("VmRSS");
    const double cpu0 = processCpuSeconds(), server0 = serverCpuSeconds(s);
    QElapsedTimer t;
    t.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return run;
    CsvReader reader(file, CsvFormat{});
    QStringList header, record;
    reader.next(header);
    QList<ImportField> fields;
    std::optional<ResultSet> rs = s.open(u"SHOW FIELDS FROM "_s + kTarget);
    for (int r = 0; rs && r < rs->rowCount(); ++r)
        fields << importFieldFromFields(rs->text(r, 0), rs->text(r, 1), rs->text(r, 2));
    TableImport imp(s, o.database, kTarget, fields, mapColumns(fields, header, int(header.size())));
    bool ok = imp.begin();
    qint64 line = 0;
    // A refused record ends the loop before another is read, and finish is then skipped.
    while (ok && reader.next(record, &line))
        ok = imp.add(record, line);
    ok = ok && imp.finish();
    run.seconds = double(t.nsecsElapsed()) / 1e9;
    run.cpu = processCpuSeconds() - cpu0;
    // If only the second reading fails, the result is negative too, and the caller prints no
    // server times.
    run.serverCpu = server0 < 0 ? -1 : serverCpuSeconds(s) - server0;
    run.peak = procStatusBytes("VmHWM") - before;
    run.ok = ok;
    if (!ok)
        std::fprintf(stderr, "import failed at line %lld: %s\n", imp.failedLine(), qPrintable(imp.error()));
    return run;
}

// The time includes starting the client and its connection, since the clock starts before the
// process does.
Run theirs(Session &s, const QString &client, const Options &o, const QString &path)
{
    Run run;
    QProcess p;
    QStringList env = QProcess::systemEnvironment();
    // An inherited password is dropped first, so the environment holds just the one for this
    // server.
    env.removeIf([](const QString &e) { return e.startsWith(u"MYSQL_PWD="_s); });
    env << u"MYSQL_PWD="_s + o.server.password;
    p.setEnvironment(env);
    const QString sql = u"LOAD DATA LOCAL INFILE '"_s + QString(path).replace(u"'"_s, u"''"_s) + u"' INTO TABLE "_s +
                        kTarget +
                        u" CHARACTER SET utf8mb4 FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"' "
                        "LINES TERMINATED BY '\\n' IGNORE 1 LINES"_s;
    const double server0 = serverCpuSeconds(s);
    QElapsedTimer t;
    t.start();
    // The client accepts --no-defaults only as its first argument; it keeps option files from
    // changing the run.
    p.start(client, {u"--no-defaults"_s, u"--local-infile=1"_s, u"--host="_s + o.server.host,
                     u"--port="_s + QString::number(o.server.port), u"--user="_s + o.server.user,
                     u"--default-character-set=utf8mb4"_s, o.database, u"-e"_s, sql});
    p.waitForFinished(-1);
    run.seconds = double(t.nsecsElapsed()) / 1e9;
    run.serverCpu = server0 < 0 ? -1 : serverCpuSeconds(s) - server0;
    run.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!run.ok)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(client), p.readAllStandardError().constData());
    return run;
}

} // namespace

int benchImport(const QStringList &args)
{
    ServerRun run;
    if (const int rc = run.start(args, "import"))
        return rc;
    auto &[o, client, session] = run;
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"rows.csv"_s);
    if (!writeCsv(session, csv)) {
        std::fprintf(stderr, "writing the CSV file failed\n");
        return 1;
    }
    std::printf("server %s, %d rows as CSV (%.1f MB)\n", qPrintable(session.serverVersion()), o.rows,
                mb(QFile(csv).size()));
    Run best[2];
    for (int i = 0; i < o.runs; ++i) {
        if (!resetTarget(session))
            return 1;
        const Run d = theirs(session, client, o, csv);
        if (!resetTarget(session))
            return 1;
        const Run e = ours(session, o, csv);
        if (!d.ok || !e.ok)
            return 1;
        std::printf("run %d: LOAD DATA %.3f s, import %.3f s: ratio %.2f; processor: import %.2f s", i + 1, d.seconds,
                    e.seconds, e.seconds / d.seconds, e.cpu);
        if (d.serverCpu >= 0 && e.serverCpu >= 0)
            std::printf(", server for LOAD DATA %.2f s, for the import %.2f s", d.serverCpu, e.serverCpu);
        std::printf("\n");
        std::fflush(stdout);
        // The time kept is the lowest and the peak the highest, so the two may come from different
        // rounds. The first round is taken whatever its time, because ok is still false.
        for (auto [slot, r] : {std::pair{&best[0], d}, std::pair{&best[1], e}}) {
            if (!slot->ok || r.seconds < slot->seconds)
                slot->seconds = r.seconds;
            slot->peak = qMax(slot->peak, r.peak);
            slot->ok = true;
        }
    }
    std::printf("\n%-44s %10s %14s\n", "", "time (s)", "memory (MB)");
    std::printf("%-44s %10.3f\n", "mariadb --local-infile=1 LOAD DATA", best[0].seconds);
    std::printf("%-44s %10.3f %14.1f  (peak above the start)\n", "import (CSV reader, batched INSERTs)",
                best[1].seconds, mb(best[1].peak));
    const double ratio = best[1].seconds / best[0].seconds;
    // The unrounded ratio is compared: 2.004 prints as 2.00 and yet is not met. Missing the bar
    // does not change the exit code.
    std::printf("\nratio (import / LOAD DATA): time %.2f\nbar (at most 2x): %s\n", ratio, ratio <= 2 ? "met" : "NOT met");
    return 0;
}
