// halvora_bench grid: one SELECT of a million rows through the path of the Run command (the
// session's stored result, the grid's model, the grid shown with its columns fitted and the
// ORDER BY marks set), against the same statement through `mariadb --batch` to /dev/null.
//
// The table (int, varchar(40) with Korean text, datetime(6), decimal(12,2), a nullable text)
// is generated once in the database named by --database when it is missing or has another
// number of rows. The server: --host, --port, --user, --password, or the environment
// variables HALVORA_BENCH_HOST, _PORT, _USER, _PASSWORD, or a server.env file of the private
// server script (--server-env FILE, or the file named by HALVORA_TEST_SERVER_ENV). The
// password reaches the client program through MYSQL_PWD, never its command line.

#include "platform/EditorFactory.h"
#include "platform/mysql/Session.h"
#include "sql/HalvDBGrid.h"
#include "sql/OrderBy.h"
#include "sql/ResultModel.h"
#include "sql/dxGridBlockSelection.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {

const QString kTable = u"grid_rows"_s;

// A value of /proc/self/status ("VmHWM", "VmRSS") in bytes.
qint64 procStatusBytes(const char *key)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

double mb(qint64 bytes) { return double(bytes) / 1e6; }

struct Options {
    ConnectParams server;
    QString database = u"halvora_bench"_s;
    int rows = 1'000'000;
    int runs = 2;
    bool regenerate = false;
    QString screenshot;  // a PNG of the shown grid, to look at
};

void readServerEnv(const QString &path, ConnectParams &p)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString k = line.left(eq), v = line.mid(eq + 1);
        if (k.endsWith(u"_HOST"_s)) p.host = v;
        else if (k.endsWith(u"_PORT"_s)) p.port = v.toInt();
        else if (k.endsWith(u"_USER"_s)) p.user = v;
        else if (k.endsWith(u"_PASSWORD"_s)) p.password = v;
    }
}

bool parseOptions(const QStringList &args, Options &o)
{
    ConnectParams &p = o.server;
    p.host = u"127.0.0.1"_s;
    if (qEnvironmentVariableIsSet("HALVORA_TEST_SERVER_ENV"))
        readServerEnv(qEnvironmentVariable("HALVORA_TEST_SERVER_ENV"), p);
    if (qEnvironmentVariableIsSet("HALVORA_BENCH_HOST")) p.host = qEnvironmentVariable("HALVORA_BENCH_HOST");
    if (qEnvironmentVariableIsSet("HALVORA_BENCH_PORT")) p.port = qEnvironmentVariableIntValue("HALVORA_BENCH_PORT");
    if (qEnvironmentVariableIsSet("HALVORA_BENCH_USER")) p.user = qEnvironmentVariable("HALVORA_BENCH_USER");
    if (qEnvironmentVariableIsSet("HALVORA_BENCH_PASSWORD")) p.password = qEnvironmentVariable("HALVORA_BENCH_PASSWORD");
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == u"--host"_s) p.host = value();
        else if (a == u"--port"_s) p.port = value().toInt();
        else if (a == u"--user"_s) p.user = value();
        else if (a == u"--password"_s) p.password = value();
        else if (a == u"--server-env"_s) readServerEnv(value(), p);
        else if (a == u"--database"_s) o.database = value();
        else if (a == u"--rows"_s) o.rows = value().toInt();
        else if (a == u"--runs"_s) o.runs = qMax(1, value().toInt());
        else if (a == u"--regenerate"_s) o.regenerate = true;
        else if (a == u"--screenshot"_s) o.screenshot = value();
        else return false;
    }
    return !p.user.isEmpty() && p.port > 0 && o.rows > 0 && !o.database.isEmpty();
}

// Creates the table when it is missing or has another number of rows.
bool ensureTable(Session &s, const Options &o)
{
    const QString db = Session::quoteIdentifier(o.database);
    SqlError err;
    if (!s.exec(u"CREATE DATABASE IF NOT EXISTS "_s + db + u" CHARACTER SET utf8mb4"_s, &err)
        || !s.exec(u"USE "_s + db, &err)) {
        std::fprintf(stderr, "database %s: %s\n", qPrintable(o.database), qPrintable(err.text));
        return false;
    }
    if (!o.regenerate) {
        auto count = s.open(u"SELECT COUNT(*) FROM "_s + kTable);
        if (count && count->rowCount() == 1 && count->text(0, 0).toLongLong() == o.rows)
            return true;
    }
    std::printf("generating %d rows in %s.%s ...\n", o.rows, qPrintable(o.database), qPrintable(kTable));
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    const QStringList steps{
        u"DROP TABLE IF EXISTS "_s + kTable,
        u"CREATE TABLE "_s + kTable + u" (id INT NOT NULL PRIMARY KEY, name VARCHAR(40) NOT NULL, "
            u"at DATETIME(6) NOT NULL, amount DECIMAL(12,2) NOT NULL, note TEXT NULL) "
            u"ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"_s,
        // Korean names and addresses, microseconds that vary, one note in five NULL.
        u"INSERT INTO "_s + kTable + u" SELECT seq, "
            u"CONCAT(ELT(1 + seq % 8, '김철수', '이영희', '박민준', '최서연', '정하늘', '강지우', "
            u"'조은비', '윤도현'), ' 서울특별시 ', ELT(1 + seq % 5, '강남구', '종로구', '마포구', "
            u"'송파구', '서초구'), ' ', seq % 1000, '번지'), "
            u"TIMESTAMP('2020-01-01') + INTERVAL seq SECOND + INTERVAL (seq * 7919) % 1000000 MICROSECOND, "
            u"(seq * 7919) % 10000000000 / 100, "
            u"IF(seq % 5 = 0, NULL, CONCAT('메모 ', REPEAT('가나다', seq % 4), ' note ', seq)) "
            u"FROM seq_1_to_"_s + QString::number(o.rows),
    };
    for (const QString &sql : steps) {
        if (!s.exec(sql, &err)) {
            std::fprintf(stderr, "generating failed: %s\n", qPrintable(err.text));
            return false;
        }
    }
    std::printf("generated in %.1f s\n", double(t.elapsed()) / 1000);
    return true;
}

struct ClientRun {
    bool ok = false;
    double seconds = 0;
    qint64 peakBytes = 0;
};

// `mariadb --batch -e SQL` with its output thrown away; its peak memory from /usr/bin/time
// when present, else from the rusage wait4 reports.
ClientRun runClient(const QString &client, const Options &o, const QString &sql)
{
    ClientRun run;
    const QString timeTool = QFile::exists(u"/usr/bin/time"_s) ? u"/usr/bin/time"_s : QString();
    QTemporaryFile timeOut;
    if (!timeTool.isEmpty() && !timeOut.open())
        return run;

    QList<QByteArray> argv;
    if (!timeTool.isEmpty())
        argv << timeTool.toLocal8Bit() << "-f" << "%M" << "-o" << timeOut.fileName().toLocal8Bit();
    argv << client.toLocal8Bit() << "--no-defaults" << "--batch"
         << ("--host=" + o.server.host.toUtf8()) << ("--port=" + QByteArray::number(o.server.port))
         << ("--user=" + o.server.user.toUtf8()) << "--default-character-set=utf8mb4"
         << o.database.toUtf8() << "-e" << sql.toUtf8();
    std::vector<char *> cargv;
    for (QByteArray &a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    QList<QByteArray> env;
    for (char **e = environ; *e; ++e)
        if (!QByteArray(*e).startsWith("MYSQL_PWD="))
            env << QByteArray(*e);
    env << ("MYSQL_PWD=" + o.server.password.toUtf8());
    std::vector<char *> cenv;
    for (QByteArray &e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s\n", cargv[0]);
        return run;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0)
        return run;
    run.seconds = double(t.nsecsElapsed()) / 1e9;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakBytes = qint64(usage.ru_maxrss) * 1024;
    if (!timeTool.isEmpty()) {
        const QList<QByteArray> lines = timeOut.readAll().trimmed().split('\n');
        const qint64 kb = lines.isEmpty() ? 0 : lines.last().trimmed().toLongLong();
        if (kb > 0)
            run.peakBytes = kb * 1024;
    }
    return run;
}

struct OurRun {
    bool ok = false;
    double open = 0, show = 0;
    int rows = 0;
    double scrollMs = 0;  // one jump to a random place and its repaint, on average
};

// The Run command's path: the statement opened into a stored result, the grid set up for Run
// with its block, the result given to it, the marks and the fitted widths, the grid shown and
// painted.
OurRun runOurs(Session &s, const QString &sql, bool measureScroll, const QString &screenshot)
{
    OurRun run;
    QElapsedTimer t;
    t.start();
    SqlError err;
    std::optional<ResultSet> opened = s.open(sql, &err);
    if (!opened) {
        std::fprintf(stderr, "query failed: %s\n", qPrintable(err.text));
        return run;
    }
    auto rs = std::make_shared<const ResultSet>(std::move(*opened));
    run.open = double(t.nsecsElapsed()) / 1e9;

    t.restart();
    {
        THalvDBGrid grid;
        grid.setObjectName(u"dbgrid_1_1"_s);
        (new TSelectionBlock(&grid))->setObjectName(u"Blockdbgrid_1_1"_s);
        grid.setupOptions(GridMode::Run, false);
        grid.setGridFont(resolveFixedFont(QString(), 9));
        grid.resize(1280, 800);
        grid.setResult(rs);
        grid.applyOrderBy(ReadOrderByList(sql));
        grid.fitColumns();
        grid.show();
        grid.repaint();
        QCoreApplication::processEvents();
        run.show = double(t.nsecsElapsed()) / 1e9;
        run.rows = grid.recordCount();
        if (!screenshot.isEmpty()) {
            // Some rows down, a block of cells, to see the record numbers and the block.
            grid.verticalScrollBar()->setValue(999'950);
            grid.setCurrentIndex(grid.model()->index(999'960, 1));
            grid.selectionBlock()->setCorners(1, 999'960, 3, 999'965);
            grid.grab().save(screenshot);
        }

        if (measureScroll) {
            QScrollBar *bar = grid.verticalScrollBar();
            std::mt19937 random(42);
            const int jumps = 200;
            QElapsedTimer s;
            s.start();
            for (int i = 0; i < jumps; ++i) {
                bar->setValue(int(random() % uint(bar->maximum() + 1)));
                grid.viewport()->repaint();
            }
            run.scrollMs = double(s.nsecsElapsed()) / 1e6 / jumps;
        }
    }
    run.ok = true;
    return run;
}

} // namespace

int benchGrid(const QStringList &args)
{
    Options o;
    if (!parseOptions(args, o)) {
        std::fprintf(stderr,
                     "usage: halvora_bench grid [--host H] [--port P] [--user U] [--password W] "
                     "[--server-env FILE] [--database DB] [--rows N] [--runs N] [--regenerate] [--screenshot PNG]\n"
                     "  (or HALVORA_BENCH_HOST, _PORT, _USER, _PASSWORD in the environment)\n");
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "halvora_bench";
    static char *argv[] = {name, nullptr};
    QApplication app(argc, argv);

    QString client = QStandardPaths::findExecutable(u"mariadb"_s);
    if (client.isEmpty())
        client = QStandardPaths::findExecutable(u"mysql"_s);
    if (client.isEmpty()) {
        std::fprintf(stderr, "no mariadb client program found\n");
        return 1;
    }

    Session session;
    SqlError err;
    if (!session.connect(o.server, &err)) {
        std::fprintf(stderr, "cannot connect to %s:%d: %s\n", qPrintable(o.server.host), o.server.port,
                     qPrintable(err.text));
        return 1;
    }
    if (!ensureTable(session, o))
        return 1;

    const QString sql = u"SELECT id, name, at, amount, note FROM "_s + kTable + u" ORDER BY id"_s;
    std::printf("server %s, %d rows: %s\n", qPrintable(session.serverVersion()), o.rows, qPrintable(sql));
    const qint64 baseline = procStatusBytes("VmHWM");

    // The client first (it also warms the server's buffer pool), then ours; best time of each.
    runClient(client, o, sql);
    ClientRun theirs;
    for (int i = 0; i < o.runs; ++i) {
        const ClientRun r = runClient(client, o, sql);
        if (!r.ok) {
            std::fprintf(stderr, "%s failed\n", qPrintable(client));
            return 1;
        }
        if (!theirs.ok || r.seconds < theirs.seconds)
            theirs.seconds = r.seconds;
        theirs.peakBytes = qMax(theirs.peakBytes, r.peakBytes);
        theirs.ok = true;
    }

    OurRun ours;
    for (int i = 0; i < o.runs; ++i) {
        const OurRun r = runOurs(session, sql, i == o.runs - 1, i == o.runs - 1 ? o.screenshot : QString());
        if (!r.ok)
            return 1;
        if (!ours.ok || r.open + r.show < ours.open + ours.show) {
            ours.open = r.open;
            ours.show = r.show;
        }
        ours.rows = r.rows;
        if (r.scrollMs > 0)
            ours.scrollMs = r.scrollMs;
        ours.ok = true;
    }
    const qint64 peak = procStatusBytes("VmHWM");

    const double ourTime = ours.open + ours.show;
    std::printf("\n%-34s %10s %14s\n", "", "time (s)", "peak RSS (MB)");
    std::printf("%-34s %10.3f %14.1f\n", "mariadb --batch > /dev/null", theirs.seconds, mb(theirs.peakBytes));
    std::printf("%-34s %10.3f %14.1f\n", "run path (open + grid shown)", ourTime, mb(peak));
    std::printf("  %-32s %10.3f\n", "open (stored result)", ours.open);
    std::printf("  %-32s %10.3f\n", "model, grid, marks, fit, paint", ours.show);
    std::printf("  %-32s %10s %14.1f\n", "before the query (Qt, libraries)", "", mb(baseline));
    std::printf("\nratios (run path / mariadb): time %.2f, peak memory %.2f\n", ourTime / theirs.seconds,
                double(peak) / double(theirs.peakBytes));
    std::printf("rows shown: %d; scrolling: %.2f ms per jump and repaint (200 random jumps)\n", ours.rows,
                ours.scrollMs);
    return 0;
}
