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
// The sides take turns over --runs rounds (default 3); each line is the best time, each ratio
// is against the client's best of the same run. With FILE the same, on that file.

#include "app/SessionRules.h"
#include "app/UDM.h"
#include "app/UIngShow.h"
#include "app/Ulogin.h"
#include "app/Umain.h"
#include "bench_common.h"
#include "platform/Dialogs.h"
#include "sql/ScriptRun.h"
#include "sql/UScript.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStackedWidget>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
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

// The processor time this process has used (user and system): what our side itself spends,
// steady on a busy machine, where the wall-clock time also holds the server's work and waits.
double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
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

// The program's main window offscreen with one session connected and a script window holding
// the script, as a user has it before pressing Run. Message boxes are answered from a script
// (none is expected), the user folder is a temporary one.
class ProgramWindow {
public:
    bool start(const Options &o, const QString &script)
    {
        if (!m_home.isValid())
            return false;
        qputenv("HALVORA_HOME", m_home.path().toUtf8());
        Dialogs::setScripted(true);
        DM = new TDM;
        DM->Timer1->stop();
        m_main = new TFmain;
        FIngShow = new TFIngShow(m_main);
        m_main->show();
        for (int i = 0; i < 100 && m_main->firstPaintCounter < 3; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        for (Tflogin *dialog : m_main->findChildren<Tflogin *>())
            dialog->close();
        QCoreApplication::processEvents();
        QString error;
        ConnectParams params = o.server;
        params.database = o.database;
        if (!DM->connectSlot(DM->OraSession(1), params, true, &error)) {
            std::fprintf(stderr, "the main window could not connect: %s\n", qPrintable(error));
            return false;
        }
        m_main->plsqlNew_BtnClick();
        m_script = qobject_cast<TFScript *>(m_main->activeChild());
        if (!m_script)
            return false;
        m_script->SQL_RichEdit->setText(script);
        QCoreApplication::processEvents();
        return true;
    }
    ~ProgramWindow()
    {
        delete m_main;
        delete DM;
        DM = nullptr;
    }
    // The Run command, with the monitor pane shown or hidden, until the pane has taken the
    // statements and painted: the seconds in all, in paneSeconds those after the command
    // returned (the pane taking the statements logged and the repaint), in cpu the processor
    // time. ok is false when a statement failed.
    double run(bool monitor, bool *ok, double *paneSeconds, double *cpu)
    {
        m_main->options.ShowSQLHistory = monitor;
        m_main->Monitor_Panel->setVisible(monitor);
        m_main->monitorPanes.at(0)->clear();
        QCoreApplication::processEvents();
        Dialogs::clearShown();
        QElapsedTimer t;
        const double cpu0 = processCpuSeconds();
        t.start();
        m_script->Run_BtnClick();
        const qint64 ran = t.nsecsElapsed();
        QCoreApplication::processEvents();
        m_main->repaint();
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        *paneSeconds = double(t.nsecsElapsed() - ran) / 1e9;
        *cpu = processCpuSeconds() - cpu0;
        *ok = Dialogs::shownTexts().isEmpty();
        if (!*ok)
            std::fprintf(stderr, "the script window reported: %s\n", qPrintable(Dialogs::shownTexts().first()));
        return seconds;
    }
    qint64 monitorLines() const { return m_main->monitorPanes.at(0)->lines(); }

private:
    QTemporaryDir m_home;
    TFmain *m_main = nullptr;
    TFScript *m_script = nullptr;
};

} // namespace

int benchScript(const QStringList &argsIn)
{
    QStringList args = argsIn;
    QString file;
    if (!args.isEmpty() && !args.first().startsWith(u"--"_s))
        file = args.takeFirst();
    Options o;
    o.database = u"halvora_bench"_s;
    if (!parseOptions(args, o)) {
        std::fprintf(stderr, "script: bad options (a server is needed: --host --port --user --password or "
                             "--server-env)\n");
        return 2;
    }
    const auto app = offscreenApplication();
    const QString client = clientProgram();
    if (client.isEmpty()) {
        std::fprintf(stderr, "no mariadb client program found\n");
        return 1;
    }
    Session session;
    SqlError err;
    if (!session.connect(o.server, &err) ||
        !session.exec(u"CREATE DATABASE IF NOT EXISTS "_s + Session::quoteIdentifier(o.database), &err) ||
        !session.exec(u"USE "_s + Session::quoteIdentifier(o.database), &err)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(err.text));
        return 1;
    }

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

    Side tool{"mariadb --batch < file"}, off{"RunScript, hook off"}, on{"RunScript, monitor text"};
    Side hidden{"script window, monitor hidden"}, shown{"script window, monitor shown"};
    OurRun first;
    qint64 lines = 0;
    double paneBest = 0, cpuOff = 0, cpuOn = 0, cpuHidden = 0, cpuShown = 0;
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
                cpuOff = off.runs == 1 ? r.cpu : qMin(cpuOff, r.cpu);
            },
            [&] {
                const OurRun r = runOurs(session, text, true);
                on.add(r.seconds, r.peakGrowth);
                cpuOn = on.runs == 1 ? r.cpu : qMin(cpuOn, r.cpu);
            },
            [&] {
                bool windowOk = false;
                double pane = 0, cpu = 0;
                hidden.add(program.run(false, &windowOk, &pane, &cpu), 0);
                cpuHidden = hidden.runs == 1 ? cpu : qMin(cpuHidden, cpu);
                ok = ok && windowOk;
            },
            [&] {
                bool windowOk = false;
                double pane = 0, cpu = 0;
                shown.add(program.run(true, &windowOk, &pane, &cpu), 0);
                cpuShown = shown.runs == 1 ? cpu : qMin(cpuShown, cpu);
                paneBest = shown.runs == 1 ? pane : qMin(paneBest, pane);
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
    std::printf("\n%d rounds, sides alternating; best time, ratio to the client's best\n", o.runs);
    std::printf("%-34s %9.3f s  (peak %.1f MB)\n", tool.label, tool.best, mb(tool.peak));
    const double cpus[] = {cpuOff, cpuOn, cpuHidden, cpuShown};
    int k = 0;
    for (const Side *side : {&off, &on, &hidden, &shown})
        std::printf("%-34s %9.3f s  ratio %.3f   (processor %.3f s)\n", side->label, side->best,
                    side->best / tool.best, cpus[k++]);
    std::printf("monitor shown / hidden (script window)   ratio %.3f   (processor %.3f)\n", shown.best / hidden.best,
                cpuShown / cpuHidden);
    std::printf("  of it the pane taking the text and repainting after the run: %.3f s\n", paneBest);
    std::printf("memory: RunScript's peak growth %.1f MB with the hook off, %.1f MB with the monitor text\n",
                mb(off.peak), mb(on.peak));
    return ok && !first.result.splitFailed ? 0 : 1;
}
