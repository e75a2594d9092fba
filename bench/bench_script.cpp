// halvora_bench script [FILE] [--runs N] [--host H --port P --user U ...]
//
// A script run against `mariadb --batch --protocol=tcp DB < FILE` in the same run. Without
// FILE a script of 100,000 generated INSERT and UPDATE statements (multi-row ones among them,
// "--", "#" and "/* */" comments, strings holding ";", Korean text) runs between START
// TRANSACTION and COMMIT on an InnoDB table that the script recreates. Ours runs two ways:
// - RunScript alone on a session, with the statement hook off and on (on: each statement's
//   monitor line is collected as text), which is the cost of the run itself;
// - the program's own script window (the main window shown offscreen, connected, a script
//   window holding the text, its Run command), with the monitor pane hidden and shown, the
//   time running to the end of the pane's repaint: what the user waits for.
// The sides take turns over --runs rounds (default 3); each line gives the median and the best
// time, and the ratio of each round to the client's time in that round with their median.
// Pinned (taskset -c A,B on this program; the client inherits it), both sides share the same
// two processors. With FILE the same, on that file.

#include "app/SessionRules.h"
#include "bench_common.h"
#include "bench_window.h"
#include "sql/ScriptRun.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryFile>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

using namespace halvora;
using namespace halvora::bench;

namespace {

QString generatedScript(int statements)
{
    QString s;
    s.reserve(statements * 80);
    s += u"DROP TABLE IF EXISTS bench_script;\n"
         u"CREATE TABLE bench_script (id INT PRIMARY KEY, v VARCHAR(100), n INT) ENGINE=InnoDB;\n"
         u"START TRANSACTION;\n"_s;
    int id = 0;
    for (int i = 0; i < statements; ++i) {
        switch (i % 6) {
        case 0:
            s += u"INSERT INTO bench_script VALUES (%1, 'plain; with a semicolon', %2);\n"_s.arg(++id).arg(i);
            break;
        case 1:
            s += u"-- a line comment; with a semicolon\nINSERT INTO bench_script VALUES (%1, '한글 텍스트 %2', %2);\n"_s
                     .arg(++id)
                     .arg(i);
            break;
        case 2:
            s += u"INSERT INTO bench_script VALUES (%1, 'a', 1), (%2, 'b;c', 2), (%3, \"d\", 3); # hash comment\n"_s
                     .arg(id + 1)
                     .arg(id + 2)
                     .arg(id + 3);
            id += 3;
            break;
        case 3:
            s += u"UPDATE bench_script /* block; comment */ SET n = n + 1 WHERE id = %1;\n"_s.arg(id);
            break;
        case 4:
            s += u"UPDATE bench_script SET v = CONCAT(v, ';x') WHERE id = %1;\n"_s.arg(qMax(1, id - 2));
            break;
        default:
            s += u"INSERT INTO bench_script (id, v, n)\n  VALUES (%1, '줄 바꿈\\n;', %2);\n"_s.arg(++id).arg(i);
            break;
        }
    }
    s += u"COMMIT;\n"_s;
    return s;
}

struct OurRun {
    ScriptRunResult result;
    double seconds = 0, cpu = 0;
    qint64 monitorChars = 0;
    qint64 peakGrowth = 0;
    QStringList errors;
};

OurRun runOurs(Session &session, const QString &text, bool monitor)
{
    OurRun run;
    QString pane;
    if (monitor)
        session.setStatementHook([&pane](const QString &sql) {
            pane += monitorText(sql);
            pane += u'\n';
        });
    else
        session.setStatementHook({});
    ScriptRunHooks hooks;
    hooks.failed = [&run](const ScriptFailure &f) {
        if (run.errors.size() < 5)
            run.errors << u"statement %1: %2"_s.arg(f.statement).arg(f.text);
    };
    // The peak of resident memory starts again from what is resident now.
    if (QFile clear(u"/proc/self/clear_refs"_s); clear.open(QIODevice::WriteOnly))
        clear.write("5");
    const qint64 before = procStatusBytes("VmRSS");
    QElapsedTimer t;
    const double cpu0 = processCpuSeconds();
    t.start();
    run.result = RunScript(session, text, hooks);
    run.seconds = double(t.nsecsElapsed()) / 1e9;
    run.cpu = processCpuSeconds() - cpu0;
    run.peakGrowth = procStatusBytes("VmHWM") - before;
    run.monitorChars = pane.size();
    session.setStatementHook({});
    return run;
}

} // namespace

int benchScript(const QStringList &argsIn)
{
    QStringList args = argsIn;
    QString file;
    if (!args.isEmpty() && !args.first().startsWith(u"--"_s))
        file = args.takeFirst();
    ServerRun run;
    if (const int rc = run.start(args, "script", ServerRun::Setup::Connect))
        return rc;
    auto &[o, client, session] = run;
    const auto app = offscreenApplication();

    QString text;
    QString scriptPath = file;
    QTemporaryFile generated;
    if (file.isEmpty()) {
        text = generatedScript(100'000);
        if (!generated.open())
            return 1;
        generated.write(text.toUtf8());
        generated.flush();
        scriptPath = generated.fileName();
    } else {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
            return 1;
        }
        text = QString::fromUtf8(f.readAll());
    }
    std::printf("script: %.1f MB of text\n", double(text.size()) * 2 / (1024.0 * 1024.0));

    ProgramWindow program;
    if (!program.start(o, text)) {
        std::fprintf(stderr, "the program's window did not start\n");
        return 1;
    }

    int processors = 0;
    const QString cpus = allowedProcessors(&processors);
    std::printf("processors: %s%s\n", qPrintable(cpus),
                processors == 2 ? "" : "  (pin this program and the client to two: taskset -c A,B halvora_bench script ...)");

    Side tool{"mariadb --batch < file"}, off{"RunScript, hook off"}, on{"RunScript, monitor text"};
    Side hidden{"script window, monitor hidden"}, shown{"script window, monitor shown"};
    // Processor time of each of our sides, run by run.
    QList<double> cpuOff, cpuOn, cpuHidden, cpuShown, panes;
    OurRun first;
    qint64 lines = 0;
    bool ok = true;
    for (int i = 0; i < o.runs && ok; ++i) {
        std::vector<std::function<void()>> steps{
            [&] {
                const ClientRun r = runClientScript(client, o, scriptPath);
                ok = ok && r.ok;
                tool.add(r.seconds, r.peakBytes);
            },
            [&] {
                const OurRun r = runOurs(session, text, false);
                if (i == 0)
                    first = r;
                off.add(r.seconds, r.peakGrowth);
                cpuOff << r.cpu;
            },
            [&] {
                const OurRun r = runOurs(session, text, true);
                on.add(r.seconds, r.peakGrowth);
                cpuOn << r.cpu;
            },
            [&] {
                bool windowOk = false;
                double pane = 0, cpu = 0;
                hidden.add(program.run(false, &windowOk, &pane, &cpu), 0);
                cpuHidden << cpu;
                ok = ok && windowOk;
            },
            [&] {
                bool windowOk = false;
                double pane = 0, cpu = 0;
                shown.add(program.run(true, &windowOk, &pane, &cpu), 0);
                cpuShown << cpu;
                panes << pane;
                lines = program.monitorLines();
                ok = ok && windowOk;
            },
        };
        // The order turns round from round to round, so that no side always follows another.
        if (i % 2)
            std::reverse(steps.begin(), steps.end());
        std::rotate(steps.begin(), steps.begin() + (i / 2) % steps.size(), steps.end());
        for (const auto &step : steps)
            step();
    }

    std::printf("statements: %d, errors: %d; monitor pane: %lld lines\n", first.result.statements,
                first.result.failures, lines);
    for (const QString &e : first.errors)
        std::printf("  %s\n", qPrintable(e));
    // Each round's ratio is against the client's time in the same round; the figure to go by
    // is the median of those ratios.
    const auto ratios = [&tool](const Side &side) {
        QList<double> r;
        for (qsizetype i = 0; i < side.times.size() && i < tool.times.size(); ++i)
            r << side.times[i] / tool.times[i];
        return r;
    };
    const auto list = [](const QList<double> &values) {
        QString s;
        for (double v : values)
            s += QString::asprintf(" %.3f", v);
        return s;
    };
    std::printf("\n%d rounds, sides alternating; times: median and best; ratio: to the client's time in the "
                "same round, the median and each round's\n",
                o.runs);
    std::printf("%-32s %8s %8s %8s   %s\n", "", "median", "best", "ratio", "rounds");
    std::printf("%-32s %8.3f %8.3f %8s  %s   (peak %.1f MB)\n", tool.label, median(tool.times), tool.best, "",
                qPrintable(list(tool.times)), mb(tool.peak));
    const QList<double> *cpu[] = {&cpuOff, &cpuOn, &cpuHidden, &cpuShown};
    int k = 0;
    for (const Side *side : {&off, &on, &hidden, &shown}) {
        const QList<double> r = ratios(*side);
        std::printf("%-32s %8.3f %8.3f %8.3f  %s   (processor, median %.3f s)\n", side->label, median(side->times),
                    side->best, median(r), qPrintable(list(r)), median(*cpu[k++]));
    }
    QList<double> shownToHidden;
    for (qsizetype i = 0; i < shown.times.size() && i < hidden.times.size(); ++i)
        shownToHidden << shown.times[i] / hidden.times[i];
    std::printf("monitor shown / hidden (script window), median ratio %.3f  (processor %.3f)\n", median(shownToHidden),
                median(cpuShown) / median(cpuHidden));
    std::printf("  of it the pane taking the text and repainting after the run, median: %.3f s\n", median(panes));
    // The monitor's own cost, apart from the server's time: the statements as a run sends them.
    QStringList statements;
    {
        StatementSplitter splitter(text);
        SplitStatement s;
        while (splitter.next(s))
            statements << s.text;
    }
    QList<double> alone, alonePane;
    for (int i = 0; i < o.runs; ++i) {
        double pane = 0;
        alone << program.monitorAlone(statements, &pane);
        alonePane << pane;
    }
    std::printf("monitor alone (no server), %lld statements logged, taken and painted, median: %.3f s, "
                "%.2f us a statement; of it the pane after the last one %.3f s\n",
                static_cast<long long>(statements.size()), median(alone), median(alone) * 1e6 / double(statements.size()),
                median(alonePane));
    std::printf("memory: RunScript's peak growth %.1f MB with the hook off, %.1f MB with the monitor text\n",
                mb(off.peak), mb(on.peak));
    return ok && !first.result.splitFailed ? 0 : 1;
}
