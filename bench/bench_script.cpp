// halvora_bench script [FILE] [--host H --port P --user U ...]
//
// A script run through the script window's run function (RunScript) on one session, against
// `mariadb --batch --protocol=tcp DB < FILE` in the same run. Without FILE a script of
// 100,000 generated INSERT and UPDATE statements (multi-row ones among them, "--", "#" and
// "/* */" comments, strings holding ";", Korean text) runs between START TRANSACTION and
// COMMIT on an InnoDB table that the script recreates. Ours runs with the monitor hook off and
// on (on: each statement's monitor line is collected as the pane's text); times, ratios and
// memory are printed. With FILE: the statement count, the errors and both times.

#include "app/SessionRules.h"
#include "bench_common.h"
#include "sql/ScriptRun.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryFile>

#include <cstdio>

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
    double seconds = 0;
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
    t.start();
    run.result = RunScript(session, text, hooks);
    run.seconds = double(t.nsecsElapsed()) / 1e9;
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
    Options o;
    o.database = u"halvora_bench"_s;
    if (!parseOptions(args, o)) {
        std::fprintf(stderr, "script: bad options (a server is needed: --host --port --user --password or "
                             "--server-env)\n");
        return 2;
    }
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

    const ClientRun tool = runClientScript(client, o, scriptPath);
    const OurRun off = runOurs(session, text, false);
    const OurRun on = runOurs(session, text, true);
    const ClientRun tool2 = runClientScript(client, o, scriptPath);
    const double toolSeconds = qMin(tool.seconds, tool2.seconds);

    std::printf("statements: %d, errors: %d\n", off.result.statements, off.result.failures);
    for (const QString &e : off.errors)
        std::printf("  %s\n", qPrintable(e));
    std::printf("mariadb --batch < file : %8.3f s (%s, peak %.1f MB)\n", toolSeconds, tool.ok ? "ok" : "failed",
                mb(tool.peakBytes));
    std::printf("ours, monitor off      : %8.3f s  ratio %.3f  peak growth %.1f MB\n", off.seconds,
                off.seconds / toolSeconds, mb(off.peakGrowth));
    std::printf("ours, monitor on       : %8.3f s  ratio %.3f  peak growth %.1f MB (monitor text %.1f MB)\n",
                on.seconds, on.seconds / toolSeconds, mb(on.peakGrowth), double(on.monitorChars) * 2 / (1024.0 * 1024.0));
    return off.result.splitFailed ? 1 : 0;
}
