// halvora_bench export-sql: the grid benchmark's table plus a VARBINARY column copied as an SQL
// script to a file through the script export (COUNT(*), SHOW CREATE, the streamed rows),
// against `mariadb-dump --hex-blob` of the same table to a file in the same run. Times, peak
// memory of each side, the ratio; the first export of the process apart from the best of the
// later ones; the export of a tenth of the rows shows whether the memory stays flat as the
// table grows. Then the reload: our script loaded by `mariadb db < file` against the dump
// tool's file of the same rows written one INSERT per row (--skip-extended-insert), loaded
// the same way into a database of its own.

#include "bench_common.h"
#include "transfer/ScriptExport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <cstdio>

using namespace halvora;
using namespace halvora::bench;
using namespace Qt::StringLiterals;

namespace {

// The full table and its tenth are exported by the same code, so a difference in peak memory
// between them comes from the row count alone.
const QString kScriptTable = u"script_rows"_s;
const QString kSmallTable = u"script_rows_tenth"_s;

// Makes both tables ready, or returns false at the first statement that fails. A table is kept
// from an earlier run only when its row count is the wanted one, and the --regenerate option is
// off; a missing table gives no count and is built.
bool ensureScriptTables(Session &s, const Options &o)
{
    // Integer division sets the smaller size: 1,000,000 rows give 100,000, and 25 rows give 2.
    for (const auto &[table, rows] : {std::pair{kScriptTable, o.rows}, std::pair{kSmallTable, o.rows / 10}}) {
        auto count = s.open(u"SELECT COUNT(*) FROM "_s + table);
        if (!o.regenerate && count && count->rowCount() == 1 && count->text(0, 0).toLongLong() == rows)
            continue;
        // The SELECT fills the columns by position, so its list must follow the order of
        // kTableColumns with bin last. SHA2 with 256 yields 64 hex digits, which UNHEX turns into
        // exactly the 32 bytes bin holds; every seventh id gets NULL instead. The WHERE gives the
        // wanted count only if the source ids run from 1 without gaps, and otherwise the check
        // above would rebuild the table each time.
        const QStringList steps{
            u"DROP TABLE IF EXISTS "_s + table,
            u"CREATE TABLE "_s + table + u" ("_s + kTableColumns + u", bin VARBINARY(32) NULL) "
                u"ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"_s,
            u"INSERT INTO "_s + table + u" SELECT id, name, at, amount, note, "
                u"IF(id % 7 = 0, NULL, UNHEX(SHA2(id, 256))) FROM "_s + kTable + u" WHERE id <= "_s +
                QString::number(rows)};
        if (!execSteps(s, steps, u"generating "_s + table))
            return false;
    }
    return true;
}

// One measured export or reload. A Run starts out as not ok, so a function that returns early
// hands back a failure without setting anything.
struct Run {
    bool ok = false;
    double seconds = 0;
    qint64 peak = 0;  // ours: above the resident size before; theirs: the client's peak RSS
    qint64 bytes = 0;
};

Run ours(Session &s, const Options &o, const QString &table, const QString &path)
{
    Run run;
    // The peak is a high-water mark of the whole process, so it is reset before the resident size
    // is read; otherwise an earlier, larger export would be counted in this one.
    resetPeakMemory();
    const qint64 before = procStatusBytes("VmRSS");
    QElapsedTimer t;
    t.start();
    ScriptFileSink sink(path);
    if (!sink.open())
        return run;
    ScriptExportOptions options;
    const ExportResult r = ScriptExport(s, o.database).run({{table, false, true}}, options, sink, true);
    // The commit is reached only when the export succeeded, and it falls inside the timed stretch,
    // as opening the sink does. The file size is read after it.
    run.ok = r.ok && sink.commit();
    run.seconds = double(t.nsecsElapsed()) / 1e9;
    run.peak = procStatusBytes("VmHWM") - before;
    run.bytes = QFileInfo(path).size();
    if (!run.ok)
        std::fprintf(stderr, "export failed: %s%s\n", qPrintable(r.sourceError.text), qPrintable(r.sinkError));
    return run;
}

// Runs the dump tool as a child process with its output going straight to path. The extra
// arguments are options and so go before the database and table names.
Run theirs(const QString &dump, const Options &o, const QString &table, const QString &path,
           const QStringList &extra = {})
{
    Run run;
    QTemporaryDir tmp;
    const QString timeOut = tmp.filePath(u"time"_s);
    QProcess p;
    p.setStandardOutputFile(path);
    QStringList env = QProcess::systemEnvironment();
    // An inherited MYSQL_PWD is removed first, so that the list holds just the one for this
    // server. Passing the password this way keeps it off the command line.
    env.removeIf([](const QString &e) { return e.startsWith(u"MYSQL_PWD="_s); });
    env << u"MYSQL_PWD="_s + o.server.password;
    p.setEnvironment(env);
    // The MariaDB programs accept --no-defaults only as the first argument; it keeps option files
    // on the machine from changing what is measured.
    const QStringList args{u"--no-defaults"_s, u"--host="_s + o.server.host, u"--port="_s + QString::number(o.server.port),
                           u"--user="_s + o.server.user, u"--default-character-set=utf8mb4"_s, u"--hex-blob"_s,
                           u"--single-transaction"_s};
    const QStringList all = args + extra + QStringList{o.database, table};
    QElapsedTimer t;
    t.start();
    // GNU time writes the child's peak resident size to a file of its own, apart from the dump and
    // its error text. Without that program the dump still runs and is timed, but the peak stays 0.
    if (QFile::exists(u"/usr/bin/time"_s))
        p.start(u"/usr/bin/time"_s, QStringList{u"-f"_s, u"%M"_s, u"-o"_s, timeOut, dump} + all);
    else
        p.start(dump, all);
    p.waitForFinished(-1);
    run.seconds = double(t.nsecsElapsed()) / 1e9;
    run.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    QFile f(timeOut);
    // The %M figure is in kilobytes, hence the factor 1024. Only the last line is taken, because
    // GNU time puts a message before it when the command exits with an error.
    if (f.open(QIODevice::ReadOnly))
        run.peak = f.readAll().trimmed().split('\n').last().trimmed().toLongLong() * 1024;
    run.bytes = QFileInfo(path).size();
    if (!run.ok)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(dump), p.readAllStandardError().constData());
    return run;
}

// `mariadb db < path` into a fresh database `db`.
Run reload(Session &s, const QString &client, const Options &o, const QString &db, const QString &path)
{
    Run run;
    SqlError err;
    if (!s.exec(u"DROP DATABASE IF EXISTS "_s + db, &err) || !s.exec(u"CREATE DATABASE "_s + db, &err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err.text));
        return run;
    }
    const ClientRun c = runProcess({client.toLocal8Bit(), "--no-defaults", "--host=" + o.server.host.toLocal8Bit(),
                                    "--port=" + QByteArray::number(o.server.port), "--user=" + o.server.user.toLocal8Bit(),
                                    "--default-character-set=utf8mb4", db.toLocal8Bit()},
                                   o, false, path);
    run.ok = c.ok;
    run.seconds = c.seconds;
    run.peak = c.peakBytes;
    run.bytes = QFileInfo(path).size();
    if (!run.ok)
        std::fprintf(stderr, "loading %s failed\n", qPrintable(path));
    return run;
}

} // namespace

int benchSqlExport(const QStringList &args)
{
    ServerRun run;
    if (const int rc = run.start(args, "export-sql"))
        return rc;
    auto &[o, client, session] = run;
    if (!ensureScriptTables(session, o))
        return 1;
    QString dump = QStandardPaths::findExecutable(u"mariadb-dump"_s);
    if (dump.isEmpty())
        dump = QStandardPaths::findExecutable(u"mysqldump"_s);
    if (dump.isEmpty()) {
        std::fprintf(stderr, "no mariadb-dump found\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString oursPath = dir.filePath(u"ours.sql"_s), theirsPath = dir.filePath(u"theirs.sql"_s);
    std::printf("server %s, %d rows of %s.%s\n", qPrintable(session.serverVersion()), o.rows, qPrintable(o.database),
                qPrintable(kScriptTable));

    // In each pair, index 0 is the dump tool and index 1 is our export.
    Run best[2], small, first[2];
    theirs(dump, o, kScriptTable, theirsPath);  // warms the buffer pool
    // One round more than asked for: with 3 runs, round 0 goes to first and rounds 1 to 3 compete
    // for best.
    for (int i = 0; i < o.runs + 1; ++i) {
        const Run d = theirs(dump, o, kScriptTable, theirsPath);
        const Run e = ours(session, o, kScriptTable, oursPath);
        if (!d.ok || !e.ok)
            return 1;
        if (i == 0) {  // the first export of the process, apart
            first[0] = d;
            first[1] = e;
            continue;
        }
        for (auto [slot, r] : {std::pair{&best[0], d}, std::pair{&best[1], e}}) {
            // The ok test lets the first result in; without it the initial 0 seconds would beat
            // every real time.
            if (!slot->ok || r.seconds < slot->seconds)
                slot->seconds = r.seconds;
            // Time keeps its lowest value and memory its highest, so the two may come from
            // different rounds: 2.0 s with 60 MB, then 1.8 s with 50 MB, give 1.8 s and 60 MB.
            slot->peak = qMax(slot->peak, r.peak);
            slot->bytes = r.bytes;
            slot->ok = true;
        }
    }
    small = ours(session, o, kSmallTable, oursPath);

    std::printf("\n%-44s %10s %14s %12s\n", "", "time (s)", "memory (MB)", "file (MB)");
    std::printf("%-44s %10.3f %14.1f %12.1f  (peak RSS)\n", "mariadb-dump --hex-blob > file", best[0].seconds,
                mb(best[0].peak), mb(best[0].bytes));
    std::printf("%-44s %10.3f %14.1f %12.1f  (peak above the start)\n", "script export > file", best[1].seconds,
                mb(best[1].peak), mb(best[1].bytes));
    std::printf("%-44s %10.3f %14.1f %12.1f\n", qPrintable(u"script export, %1 rows"_s.arg(o.rows / 10)),
                small.seconds, mb(small.peak), mb(small.bytes));
    const double ratio = best[1].seconds / best[0].seconds;
    const double firstRatio = first[1].seconds / first[0].seconds;
    std::printf("\nfirst export of the process: script export %.3f s, mariadb-dump %.3f s: ratio %.2f\n",
                first[1].seconds, first[0].seconds, firstRatio);
    std::printf("ratio (script export / mariadb-dump), best of %d later: time %.2f\n", o.runs, ratio);

    // Reloading: our file against the dump tool's one-INSERT-per-row file, same rows.
    const QString oneRowPath = dir.filePath(u"theirs-rows.sql"_s);
    // The full table has to be exported again, since the export of the tenth has overwritten
    // oursPath; loading that file would compare different row counts.
    if (!ours(session, o, kScriptTable, oursPath).ok ||
        !theirs(dump, o, kScriptTable, oneRowPath, {u"--skip-extended-insert"_s}).ok)
        return 1;
    Run load[2];
    for (int i = 0; i < o.runs; ++i) {
        const Run d = reload(session, client, o, u"halvora_bench_reload_dump"_s, oneRowPath);
        const Run e = reload(session, client, o, u"halvora_bench_reload_ours"_s, oursPath);
        if (!d.ok || !e.ok)
            return 1;
        // Here the whole Run of the fastest load is kept, unlike the export figures above.
        for (auto [slot, r] : {std::pair{&load[0], d}, std::pair{&load[1], e}})
            if (!slot->ok || r.seconds < slot->seconds)
                *slot = r;
    }
    session.exec(u"DROP DATABASE IF EXISTS halvora_bench_reload_dump"_s);
    session.exec(u"DROP DATABASE IF EXISTS halvora_bench_reload_ours"_s);
    std::printf("reload with mariadb db < file, best of %d: our script (%.1f MB) %.3f s, "
                "mariadb-dump --skip-extended-insert (%.1f MB) %.3f s: ratio %.2f\n",
                o.runs, mb(load[1].bytes), load[1].seconds, mb(load[0].bytes), load[0].seconds,
                load[1].seconds / load[0].seconds);
    // Flat means that ten times the rows may add at most 8,000,000 bytes to the peak: from
    // 20,000,000 bytes for the tenth, up to 28,000,000 for all rows passes.
    const bool flat = best[1].peak <= small.peak + 8'000'000;
    std::printf("bar (at most 1.2x mariadb-dump, goal 1.0x; memory flat from a tenth to all rows): %s\n",
                ratio <= 1.2 && flat ? "met" : "NOT met");
    // The exit code tells only that the measurements were completed; a bar that is not met is
    // printed and still returns 0.
    return 0;
}
