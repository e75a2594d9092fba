// halvora_bench export: the open result of a million rows (the grid benchmark's table)
// written as the grid's XML (Save to XML) and as HTML to /dev/null, against `mariadb --xml`
// and `mariadb --html` fetching the same query to /dev/null in the same run. Times, the
// memory the writers take above the open result, and the ratios.

#include "bench_common.h"
#include "sql/writers/DataWriters.h"
#include "sql/writers/GridXml.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <cstdio>

using namespace halvora;
using namespace halvora::bench;
using namespace Qt::StringLiterals;

namespace {

// Serves both as the figures of one write and, inside a Row, as the best of several; there ok
// means that a run has already been recorded.
struct WriterRun {
    bool ok = false;
    double seconds = 0;
    qint64 extraBytes = 0;  // peak resident size above the size before the write
};

// Write is called as write(QIODevice &, QString *) and returns success. A failure's text is
// printed here, so the caller only has to test ok.
template <typename Write>
WriterRun runWriter(Write write)
{
    WriterRun run;
    QFile out(u"/dev/null"_s);
    if (!out.open(QIODevice::WriteOnly))
        return run;
    // The peak goes back to the current size first; otherwise VmHWM would still carry the highest
    // point of an earlier write or of opening the result, and the difference below would count it.
    resetPeakMemory();
    const qint64 before = procStatusBytes("VmRSS");
    QElapsedTimer t;
    t.start();
    QString error;
    run.ok = write(out, &error);
    run.seconds = double(t.nsecsElapsed()) / 1e9;
    // With 900 MB resident before the write and a peak of 912 MB during it, this gives 12 MB.
    run.extraBytes = procStatusBytes("VmHWM") - before;
    if (!run.ok)
        std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
    return run;
}

} // namespace

int benchExport(const QStringList &args)
{
    ServerRun run;
    if (const int rc = run.start(args, "export"))
        return rc;
    auto &[o, client, session] = run;
    SqlError err;
    const QString sql = u"SELECT id, name, at, amount, note FROM "_s + kTable + u" ORDER BY id"_s;
    std::printf("server %s, %d rows: %s\n", qPrintable(session.serverVersion()), o.rows, qPrintable(sql));

    // Opened once, outside the timed part: each writer run reads this same stored result, while
    // each client run sends the query again and fetches the rows itself.
    std::optional<ResultSet> rs = session.open(sql, &err);
    if (!rs) {
        std::fprintf(stderr, "query failed: %s\n", qPrintable(err.text));
        return 1;
    }
    // The resident size of the whole process with the result open, not the result's share alone.
    const qint64 openResult = procStatusBytes("VmRSS");
    // Holds a pointer into rs, so rs must stay in place and unchanged until the last writer run is
    // over.
    const ExportSource source{&*rs};

    struct Row { const char *name; QByteArray mode; ClientRun theirs; WriterRun ours; };
    Row rows[] = {{"XML", "--xml", {}, {}}, {"HTML", "--html", {}, {}}};
    runClient(client, o, sql, "--batch");  // warms the server's buffer pool
    for (Row &r : rows) {
        for (int i = 0; i < o.runs; ++i) {
            const ClientRun c = runClient(client, o, sql, r.mode);
            if (!c.ok) {
                std::fprintf(stderr, "%s %s failed\n", qPrintable(client), r.mode.constData());
                return 1;
            }
            // The first run is taken as it is, since the initial 0 would beat any real time. Times
            // of 2.1, 1.9 and 2.0 s leave 1.9.
            if (!r.theirs.ok || c.seconds < r.theirs.seconds)
                r.theirs.seconds = c.seconds;
            // The highest peak is kept whichever run had it, so the time and the memory printed on
            // one line can come from different runs.
            r.theirs.peakBytes = qMax(r.theirs.peakBytes, c.peakBytes);
            r.theirs.ok = true;
            // The client's option also picks our writer: any mode other than --xml gets the HTML
            // one.
            const bool xml = r.mode == "--xml";
            const WriterRun w = runWriter([&](QIODevice &out, QString *error) {
                return xml ? writeGridXmlData(source, out, u"file:///dev/null.XSL"_s, error)
                           : writeExport(ExportFormat::Html, source, ExportOptions{}, out, error);
            });
            if (!w.ok)
                return 1;
            if (!r.ours.ok || w.seconds < r.ours.seconds)
                r.ours.seconds = w.seconds;
            r.ours.extraBytes = qMax(r.ours.extraBytes, w.extraBytes);
            r.ours.ok = true;
        }
    }

    std::printf("\nopen result: %.1f MB resident (%d rows, %.1f MB of cells)\n", mb(openResult), rs->rowCount(),
                mb(qint64(rs->dataSize())));
    std::printf("\n%-6s %-28s %10s %16s\n", "", "", "time (s)", "memory (MB)");
    for (const Row &r : rows) {
        std::printf("%-6s %-28s %10.3f %16.1f  (peak RSS, fetching too)\n", r.name,
                    qPrintable(u"mariadb "_s + QString::fromLatin1(r.mode) + u" > /dev/null"_s), r.theirs.seconds,
                    mb(r.theirs.peakBytes));
        std::printf("%-6s %-28s %10.3f %16.1f  (above the open result)\n", "", "writer > /dev/null",
                    r.ours.seconds, mb(r.ours.extraBytes));
        std::printf("%-6s ratio (writer / mariadb): time %.2f\n", "", r.ours.seconds / r.theirs.seconds);
    }
    // Both formats have to meet both limits: 1.2 s against the client's 1.5 s still misses the bar
    // if the writer took 33,000,000 bytes.
    bool pass = true;
    for (const Row &r : rows)
        pass = pass && r.ours.seconds <= r.theirs.seconds && r.ours.extraBytes <= 32'000'000;
    std::printf("\nbar (no slower than the client, at most 32 MB above the open result): %s\n",
                pass ? "met" : "NOT met");
    // A missed bar is only printed; the exit code is 1 just for a set-up, query, client or writer
    // that failed.
    return 0;
}
