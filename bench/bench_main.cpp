// halvora_bench: benchmarks of the program's hot paths, one subcommand each.
//
//   halvora_bench split [FILE... | --generate MB]
//   halvora_bench grid [--host H --port P --user U ...]   (bench_grid.cpp)
//   halvora_bench export [--host H --port P --user U ...] (bench_export.cpp)
//   halvora_bench history [--entries N] [--runs N]          (bench_history.cpp)
//   halvora_bench filter [--host H --port P --user U ...] (bench_filter.cpp)
//   halvora_bench table [--host H --port P --user U ...]  (bench_table.cpp)
//   halvora_bench script [FILE] [--host H ...]              (bench_script.cpp)
//   halvora_bench editor [--mb N]                           (bench_editor.cpp)
//   halvora_bench blob [--host H --port P --user U ...]   (bench_blob.cpp)
//   halvora_bench wide | grids [--host H --port P --user U ...] (bench_wide.cpp)
//
// On a virtual machine, run it on one processor (`taskset -c 5 halvora_bench grid ...`; the
// client programs it starts inherit that): left to the scheduler, the benchmark's long-lived
// process can keep for all its rounds a placement where it waits longer for the server's rows,
// while each client program is placed anew, and the same code then measures up to
// 1.6 times as slow from one start of the benchmark to the next.
//
// A new benchmark is a function taking the arguments after its name and returning the exit
// code, plus one row in kCommands; one against a server also a row in kServerCommands
// (bench_common.cpp), which names its options, and ServerRun::start for its set-up.

#include "bench_common.h"
#include "platform/mysql/StatementSplitter.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <sys/resource.h>

using namespace halvora;
using namespace Qt::StringLiterals;

int benchGrid(const QStringList &args);     // bench_grid.cpp
int benchExport(const QStringList &args);   // bench_export.cpp
int benchHistory(const QStringList &args);  // bench_history.cpp
int benchFilter(const QStringList &args);   // bench_filter.cpp
int benchTable(const QStringList &args);    // bench_table.cpp
int benchSqlExport(const QStringList &args); // bench_sqlexport.cpp
int benchImport(const QStringList &args);    // bench_import.cpp
int benchScript(const QStringList &args);   // bench_script.cpp
int benchEditor(const QStringList &args);   // bench_editor.cpp
int benchBlob(const QStringList &args);     // bench_blob.cpp
int benchWide(const QStringList &args);     // bench_wide.cpp
int benchGrids(const QStringList &args);    // bench_wide.cpp

namespace {

// 1 MB = 1,000,000 bytes throughout.
double megabytes(qint64 bytes) { return double(bytes) / 1e6; }

// Runs `work` `repeat` times and returns the fastest run: the processor time this thread
// used (user and system, so page faults count) and the wall-clock time of that run. Processor
// time is what a figure "on one core" means, and it stays steady on a busy machine.
struct Timing {
    double cpu = 1e300;
    double wall = 0;
    long pageFaults = 0; // minor faults: first touches of fresh memory
};

long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

template <typename Work>
Timing bestOf(int repeat, Work work)
{
    Timing best;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        const long faults0 = minorFaults();
        const double cpu0 = threadCpuSeconds();
        work();
        const double cpu = threadCpuSeconds() - cpu0;
        if (cpu < best.cpu)
            best = Timing{cpu, double(timer.nsecsElapsed()) / 1e9, minorFaults() - faults0};
    }
    return best;
}

// ---- split ----

// A script of about `bytes` UTF-8 bytes that looks like a mix of a dump and hand-written
// work: multi-row INSERTs with escaped and doubled quotes, queries with every comment form
// (several hiding ";"), Korean text, updates on quoted names, empty statements, and now and
// then a stored procedure whose body holds ";" and ends at a "/" line.
QString generateScript(qint64 bytes)
{
    QString s;
    s.reserve(bytes + 4096);
    qint64 utf8 = 0;
    for (int n = 0; utf8 < bytes; ++n) {
        const qsizetype before = s.size();
        s += u"-- part %1; the rows\n"_s.arg(n);
        s += u"INSERT INTO `orders` (`id`, `name`, `note`, `amount`) VALUES "_s;
        for (int r = 0; r < 8; ++r) {
            if (r)
                s += u',';
            s += u"(%1, 'customer %1', 'it\\'s; a ''quoted'' note', %2.%3)"_s.arg(n * 8 + r)
                     .arg(r * 17 + n % 100)
                     .arg(r);
        }
        s += u";\n"_s;
        s += u"SELECT o.id, o.name /* inline; comment */ FROM orders o\n"
             u"  WHERE o.note = \"x;y\" AND o.city = '서울;부산' # trailing; hash\n"
             u"  AND o.amount > 5--1\n;\n"_s;
        s += u"UPDATE `odd;name` SET hits = hits + 1 WHERE id = %1;;\n"_s.arg(n);
        if (n % 20 == 0) {
            s += u"CREATE PROCEDURE p%1(IN x INT)\nBEGIN\n"
                 u"  DECLARE total INT DEFAULT 0; -- running; total\n"
                 u"  SELECT COUNT(*) INTO total FROM orders WHERE amount > x;\n"
                 u"  UPDATE stats SET n = total, label = '합계;끝';\n"
                 u"END;\n/\n"_s.arg(n);
        }
        utf8 += QStringView(s).sliced(before).toUtf8().size();
    }
    return s;
}

// About `bytes` UTF-8 bytes of short INSERTs, one or two rows each, as a dump written one row
// per statement or a log of hand-written inserts holds them: strings with doubled and escaped
// quotes and ";" inside, a double-quoted string, and now and then a "--", "#" or "/* */"
// comment, some of them hiding a ";".
QString generateShortInserts(qint64 bytes)
{
    QString s;
    s.reserve(bytes + 4096);
    for (int n = 0; s.size() < bytes; ++n) {
        switch (n % 8) {
        case 0:
            s += u"INSERT INTO t1 VALUES (%1,'name %1','it''s');\n"_s.arg(n);
            break;
        case 1:
            s += u"INSERT INTO t1 (a,b) VALUES (%1,\"dq \\\"x\\\"\"); -- row %1; done\n"_s.arg(n);
            break;
        case 2:
            s += u"# row %1\nINSERT INTO t2 VALUES (%1,'a;b',NULL);\n"_s.arg(n);
            break;
        case 3:
            s += u"INSERT /* one; */ INTO t2 VALUES (%1,'x\\'y',1.5);\n"_s.arg(n);
            break;
        case 4:
            s += u"INSERT INTO `t 3` VALUES (%1,'%2'),(%3,'b');\n"_s.arg(n).arg(n % 977).arg(n + 1);
            break;
        case 5:
            s += u"insert into t1 values (%1, 'plain text here', -%1, 0x1F);\n"_s.arg(n);
            break;
        case 6:
            s += u"INSERT INTO t4 SET a=%1, b='c:\\\\dir', c=NOW();\n"_s.arg(n);
            break;
        default:
            s += u"INSERT INTO t1 VALUES (%1,'z',2e3); # end; of row\n"_s.arg(n);
            break;
        }
    }
    return s; // ASCII: as many bytes as characters
}

// The statement splitter over one text, in each way the program uses it.
void benchSplitText(const QString &source, const QString &text, qint64 bytes)
{
    std::printf("\ninput: %s, %.1f MB (%lld bytes of UTF-8)\n", qPrintable(source), megabytes(bytes),
                static_cast<long long>(bytes));
    auto report = [&](const char *what, const Timing &t, const QString &counts) {
        std::printf("%s\n  %s in %.3f s processor time (%.3f s wall), %ld page faults: "
                    "%.0f MB/s\n",
                    what, qPrintable(counts), t.cpu, t.wall, t.pageFaults,
                    megabytes(bytes) / t.cpu);
    };

    // The script window's cut: where each statement stands, no text copied.
    size_t cut = 0;
    const Timing ranges = bestOf(5, [&] {
        StatementSplitter splitter(text);
        SplitStatement s;
        qsizetype length = 0;
        cut = 0;
        while (splitter.nextRange(s, length))
            ++cut;
        if (splitter.error())
            std::printf("split error: %s\n", qPrintable(splitter.error()->message));
    });
    report("split, streamed, where each statement stands (script window's cut):", ranges,
           u"%1 statements"_s.arg(cut));

    // The same, every statement kept as where it stands, as the script window keeps its cut
    // before it runs the first statement.
    struct Cut {
        qsizetype offset, length;
        int line, column;
    };
    size_t cutKept = 0;
    const Timing rangesKept = bestOf(5, [&] {
        StatementSplitter splitter(text);
        SplitStatement s;
        qsizetype length = 0;
        std::vector<Cut> cuts;
        while (splitter.nextRange(s, length)) {
            if (cuts.size() == cuts.capacity())
                cuts.reserve(ExpectedStatementCount(cuts.size(), s.offset + length, text.size()));
            cuts.push_back(Cut{s.offset, length, s.line, s.column});
        }
        cutKept = cuts.size();
    });
    report("split, every statement kept as where it stands (script window's cut):", rangesKept,
           u"%1 statements"_s.arg(cutKept));

    // One statement at a time, each with its own text.
    size_t streamed = 0;
    const Timing stream = bestOf(5, [&] {
        StatementSplitter splitter(text);
        SplitStatement s;
        streamed = 0;
        while (splitter.next(s))
            ++streamed;
    });
    report("split, streamed, each statement's text in turn:", stream, u"%1 statements"_s.arg(streamed));

    size_t count = 0;
    const Timing split = bestOf(5, [&] {
        const SplitResult r = SplitStatements(text);
        count = r.statements.size();
    });
    report("split, every statement kept with its text:", split, u"%1 statements"_s.arg(count));

    // An SQL-window run's way: every statement stripped, classified and counted; the run state
    // holds 1000, so a longer run is refused and only that many are kept.
    size_t kept = 0;
    qsizetype counted = 0;
    const Timing bounded = bestOf(5, [&] {
        const RunSplit r = SplitForRun(text, 1000);
        kept = r.statements.size();
        counted = r.count;
    });
    report("split, strip, classify and count, 1000 kept (SQL-window run):", bounded,
           u"%1 statements, %2 kept"_s.arg(counted).arg(kept));

    // The same with every statement kept.
    size_t runCount = 0;
    size_t rows = 0;
    const Timing run = bestOf(5, [&] {
        const RunSplit r = SplitForRun(text);
        runCount = r.statements.size();
        rows = 0;
        for (const RunStatement &s : r.statements)
            rows += s.returnsRows;
    });
    report("split, strip and classify, every statement kept:", run,
           u"%1 statements (%2 return rows)"_s.arg(runCount).arg(rows));
}

bool benchSplitFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
        return false;
    }
    const QByteArray data = f.readAll();
    QString text;
    const Timing decode = bestOf(1, [&] { text = QString::fromUtf8(data); });
    std::printf("\ndecode UTF-8 of %s: %.3f s\n", qPrintable(path), decode.cpu);
    benchSplitText(path, text, data.size());
    return true;
}

int benchSplit(const QStringList &args)
{
    std::printf("(MB/s over the processor time of this thread, best of 5, so that a busy machine\n"
                " counts less; page faults are first touches of fresh memory, which is where much\n"
                " of the time of keeping every statement goes)\n");
    if (!args.isEmpty() && !args[0].startsWith(u"--"_s)) {
        for (const QString &path : args) {
            if (!benchSplitFile(path))
                return 1;
        }
        return 0;
    }
    double mb = 4;
    if (args.size() == 2 && args[0] == u"--generate"_s) {
        bool ok = false;
        mb = args[1].toDouble(&ok);
        if (!ok || mb <= 0) {
            std::fprintf(stderr, "--generate needs a size in MB\n");
            return 2;
        }
    } else if (!args.isEmpty()) {
        std::fprintf(stderr, "usage: halvora_bench split [FILE... | --generate MB]\n");
        return 2;
    }
    {
        const QString text = generateScript(qint64(mb * 1e6));
        benchSplitText(u"generated script"_s, text, text.toUtf8().size());
    }
    {
        const QString text = generateShortInserts(qint64(mb * 1e6));
        benchSplitText(u"generated short INSERTs"_s, text, text.size());
    }
    // The server's own scripts, where the server is installed: long help texts in strings, and
    // stored programs.
    for (const char *name : {"fill_help_tables.sql", "mysql_sys_schema.sql"}) {
        for (const char *dir : {"/usr/share/mariadb/", "/usr/share/mysql/"}) {
            const QString path = QString::fromLatin1(dir) + QString::fromLatin1(name);
            if (QFile::exists(path)) {
                benchSplitFile(path);
                break;
            }
        }
    }
    return 0;
}

struct Command {
    const char *name;
    const char *usage;  // a command against a server: what it does (its options come from serverUsage)
    int (*run)(const QStringList &args);
};

const Command kCommands[] = {
    {"split", "split [FILE... | --generate MB]   statements and MB/s of the statement splitter "
              "(default: a generated 4 MB script and 4 MB of short INSERTs, then the server's own "
              "scripts where it is installed)",
     benchSplit},
    {"grid", "one SELECT of a generated 1,000,000-row table through the Run path "
             "(result, model, grid shown) against mariadb --batch, mariadb --batch --quick and a "
             "store-only floor, sides alternating (default 3 runs): times, peak memory, ratios",
     benchGrid},
    {"export", "the open 1,000,000-row result written as XML and HTML to /dev/null against "
               "mariadb --xml and --html: times, memory, ratios",
     benchExport},
    {"export-sql", "the grid table plus a VARBINARY column copied as an SQL script to a file "
                   "against mariadb-dump --hex-blob to a file: times, peak memory, ratio",
     benchSqlExport},
    {"import", "the grid table's rows as CSV imported through prepared batched INSERTs "
               "against LOAD DATA LOCAL INFILE through mariadb --local-infile=1: times, memory, ratio",
     benchImport},
    {"history", "history [--entries N] [--runs N]   the login history at N entries (default 10,000): "
                "loading the list, saving a login, removing rows and passwords",
     benchHistory},
    {"filter", "the filter window choosing the 1,000,000-row table, offscreen, against "
               "mariadb --batch -e \"SELECT * FROM t\": times, peak memory, ratios",
     benchFilter},
    {"table", "the table window on the generated 1,000,000-row table against mariadb --batch, "
              "and the DDL print of 1,000 tables against mariadb-dump --no-data: times, memory, ratios",
     benchTable},
    {"script", "a script through the script window's run function, monitor hook off and on, "
               "against mariadb --batch < file (default: 100,000 generated INSERT and UPDATE "
               "statements in one transaction): times, ratios, memory",
     benchScript},
    {"wide", "2.8 million INT cells in 10, 130 and 300 columns through the Run path (grid fitted, "
             "shown, painted) against mariadb --batch: times, ratios, ms per column",
     benchWide},
    {"grids", "one SQL-window run of 10, 100 and 1,000 one-row SELECTs, a grid each, against "
              "mariadb --batch < file: times, ms per grid",
     benchGrids},
    {"editor", "editor [--mb N]   a keystroke at the end of an N MB text (default 20) and the repaint "
               "after it, with QScintilla's accessible object and with the plain one: times",
     benchEditor},
    {"blob", "a row move in the table window over rows holding 10 MB BLOBs, the BLOB pane on its Image "
             "and its Text tab, against mariadb --batch reading one such value: times, the slowest move",
     benchBlob},
};

int usage()
{
    std::fprintf(stderr, "usage: halvora_bench COMMAND [ARGS]\n");
    for (const Command &c : kCommands) {
        const QByteArray options = bench::serverUsage(c.name);
        if (options.isEmpty())
            std::fprintf(stderr, "  %s\n", c.usage);
        else
            std::fprintf(stderr, "  %s\n         %s\n", options.constData(), c.usage);
    }
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    for (const Command &c : kCommands) {
        if (std::strcmp(argv[1], c.name) == 0)
            return c.run(args);
    }
    return usage();
}
