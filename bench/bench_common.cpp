// The shared parts of the benchmarks that read the generated table.

#include "bench_common.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryFile>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program; runProcess copies the environment
// from it.
extern char **environ;

using namespace Qt::StringLiterals;

namespace halvora::bench {

const QString kTable = u"grid_rows"_s;
// The INSERT in ensureTable names no columns, so its SELECT must yield the values in this order.
const QString kTableColumns = u"id INT NOT NULL PRIMARY KEY, name VARCHAR(40) NOT NULL, at DATETIME(6) NOT NULL, "
                              u"amount DECIMAL(12,2) NOT NULL, note TEXT NULL"_s;

// Reads one memory figure of this process in bytes. For the key "VmHWM" the line "VmHWM:    1234
// kB" loses its prefix and blanks, and the first word times 1024 gives 1263616. The result is -1
// when the file cannot be read or has no such line.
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

// Lets a later "VmHWM" reading cover only what follows. A failure is silent, and the old peak then
// stays in later readings.
void resetPeakMemory()
{
    QFile f(u"/proc/self/clear_refs"_s);  // "5" resets the peak (Linux)
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Takes connection values from lines of the form KEY=value. Only the end of the key counts, so any
// prefix before "_HOST" will do. The cut is at the first "=", so a value may contain more of them.
// Fields the file does not name keep what they had.
static void readServerEnv(const QString &path, ConnectParams &p)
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

// Later sources override earlier ones: the default host, the file named in the environment, the
// HALVORA_BENCH variables, then the arguments from left to right. A --server-env argument
// therefore overrides the options before it and yields to those after it. An unknown argument
// fails the whole call.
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
        // Steps `i` on, so that the loop does not take the value for an option. A missing last
        // value comes back empty; as a number that is 0, which the final check rejects for the
        // port and the rows, while --runs is raised to 1.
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

namespace {

// `options` is a set of bits that only selects what serverUsage prints; parseOptions does not
// consult it.
struct ServerCommand {
    const char *name;
    const char *operand;  // what comes before the options, with its blank
    unsigned options;
};

const ServerCommand kServerCommands[] = {
    {"grid", "", kRows | kRuns | kRegenerate | kScreenshot},
    {"export", "", kRows | kRuns | kRegenerate},
    {"export-sql", "", kRows | kRuns | kRegenerate},
    {"import", "", kRows | kRuns | kRegenerate},
    {"filter", "", kRows | kRuns | kRegenerate},
    {"table", "", kRows | kRuns},
    {"script", "[FILE] ", kRuns},
    {"wide", "", kRuns | kRegenerate},
    {"grids", "", kRuns | kRegenerate},
    {"blob", "", kRuns},
};

} // namespace

// Builds the usage line of one command: its name, its operand, the connection options common to
// all, then those its bits select. "script" thus gives "script [FILE] [--host H] ... [--runs N]".
// A name not in the table gives an empty line.
QByteArray serverUsage(const char *command)
{
    for (const ServerCommand &c : kServerCommands) {
        if (std::strcmp(c.name, command) != 0)
            continue;
        QByteArray line = QByteArray(c.name) + ' ' + c.operand +
                          "[--host H] [--port P] [--user U] [--password W] [--server-env FILE] [--database DB]";
        if (c.options & kRows) line += " [--rows N]";
        if (c.options & kRuns) line += " [--runs N]";
        if (c.options & kRegenerate) line += " [--regenerate]";
        if (c.options & kScreenshot) line += " [--screenshot PNG]";
        return line;
    }
    return {};
}

// Returns 2 for the caller to pass on as its status, distinct from the 1 that ServerRun::start
// gives when the preparation fails.
int printUsage(const char *command)
{
    std::fprintf(stderr, "usage: halvora_bench %s\n"
                         "  (or HALVORA_BENCH_HOST, _PORT, _USER, _PASSWORD in the environment)\n",
                 serverUsage(command).constData());
    return 2;
}

// Stops at the first statement that fails; what the earlier ones did stays in the database. `what`
// opens the error message.
bool execSteps(Session &s, const QStringList &steps, const QString &what)
{
    SqlError err;
    for (const QString &sql : steps) {
        if (!s.exec(sql, &err)) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(what), qPrintable(err.text));
            return false;
        }
    }
    return true;
}

// USE sets the default database of this one connection, and the statements on `kTable` rely on it
// because they name the table without a database.
bool useDatabase(Session &s, const Options &o)
{
    const QString db = Session::quoteIdentifier(o.database);
    SqlError err;
    if (!s.exec(u"CREATE DATABASE IF NOT EXISTS "_s + db + u" CHARACTER SET utf8mb4"_s, &err)
        || !s.exec(u"USE "_s + db, &err)) {
        std::fprintf(stderr, "database %s: %s\n", qPrintable(o.database), qPrintable(err.text));
        return false;
    }
    return true;
}

bool ensureTable(Session &s, const Options &o)
{
    if (!useDatabase(s, o))
        return false;
    // A table with the wanted number of rows is reused. Only the count is compared, so after a
    // change to the columns or the generated values an existing table has to be made anew with
    // --regenerate. A count that cannot be read leads to generation too.
    if (!o.regenerate) {
        auto count = s.open(u"SELECT COUNT(*) FROM "_s + kTable);
        if (count && count->rowCount() == 1 && count->text(0, 0).toLongLong() == o.rows)
            return true;
    }
    std::printf("generating %d rows in %s.%s ...\n", o.rows, qPrintable(o.database), qPrintable(kTable));
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    // The values depend on `seq` alone, so each generation gives the same rows. Row 5 has a time
    // 5.039595 seconds past the start of 2020 (5 * 7919 = 39595 microseconds), the amount 395.95
    // and a NULL note. The seq_1_to_N table comes from MariaDB's Sequence engine, which the server
    // must offer.
    const QStringList steps{
        u"DROP TABLE IF EXISTS "_s + kTable,
        u"CREATE TABLE "_s + kTable + u" ("_s + kTableColumns + u") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"_s,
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
    if (!execSteps(s, steps, u"generating"_s))
        return false;
    std::printf("generated in %.1f s\n", double(t.elapsed()) / 1000);
    return true;
}

// `mariadb --batch -e SQL` with its output thrown away; its peak memory from /usr/bin/time
// when present, else from the rusage wait4 reports.
ClientRun runClient(const QString &client, const Options &o, const QString &sql, const QByteArray &mode)
{
    return runProgram(client, {mode}, o, o.database, {"-e", sql.toUtf8()});
}

// The script reaches the client on standard input, hence the empty tail. The protocol is forced
// because a client may otherwise choose the Unix socket for "localhost".
ClientRun runClientScript(const QString &client, const Options &o, const QString &scriptFile)
{
    return runProgram(client, {"--batch", "--protocol=tcp"}, o, o.database, {}, scriptFile);
}

// Runs one program to its end and measures it. argv[0] must be a path, as posix_spawn does not
// search PATH. If the program cannot be started or waited for, the result goes back without
// figures.
ClientRun runProcess(QList<QByteArray> argv, const Options &o, bool keepOutput, const QString &stdinFile)
{
    ClientRun run;
    const QString timeTool = QFile::exists(u"/usr/bin/time"_s) ? u"/usr/bin/time"_s : QString();
    QTemporaryFile timeOut, output;
    if ((!timeTool.isEmpty() && !timeOut.open()) || (keepOutput && !output.open()))
        return run;
    // The time tool becomes the program started and runs the real one. Its figure, the peak in
    // kilobytes, goes to a file of its own and so does not mix with the program's output.
    if (!timeTool.isEmpty())
        argv = QList<QByteArray>{timeTool.toLocal8Bit(), "-f", "%M", "-o", timeOut.fileName().toLocal8Bit()} + argv;
    // The pointers lead into the byte arrays of `argv`, so the list must not change from here
    // until the spawn. The null pointer marks its end.
    std::vector<char *> cargv;
    for (QByteArray &a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    // The password travels in the environment and not among the arguments. An inherited MYSQL_PWD
    // is left out first, so that the child gets just one.
    QList<QByteArray> env;
    for (char **e = environ; *e; ++e)
        if (!QByteArray(*e).startsWith("MYSQL_PWD="))
            env << QByteArray(*e);
    env << ("MYSQL_PWD=" + o.server.password.toUtf8());
    std::vector<char *> cenv;
    for (QByteArray &e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);

    // The child opens the file by name and has its own position in it, so `output` still stands at
    // the start when it is read below. Standard error is not redirected and the program's messages
    // stay visible.
    const QByteArray outPath = keepOutput ? output.fileName().toLocal8Bit() : QByteArray("/dev/null");
    const QByteArray input = stdinFile.toLocal8Bit();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.constData(), O_WRONLY | O_TRUNC, 0);
    if (!stdinFile.isEmpty())
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.constData(), O_RDONLY, 0);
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
    // Waits for this child and gets its resource usage in the same call. The clock started before
    // the spawn, so the time includes the program's start.
    if (wait4(pid, &status, 0, &usage) < 0)
        return run;
    run.seconds = double(t.nsecsElapsed()) / 1e9;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakBytes = qint64(usage.ru_maxrss) * 1024;
    if (!timeTool.isEmpty()) {
        // GNU time writes a line about a failed command before the figure, so only the last line
        // is read. Without a positive number there, the peak from wait4 stands.
        const QList<QByteArray> lines = timeOut.readAll().trimmed().split('\n');
        const qint64 kb = lines.isEmpty() ? 0 : lines.last().trimmed().toLongLong();
        if (kb > 0)
            run.peakBytes = kb * 1024;
    }
    if (keepOutput)
        run.output = output.readAll();
    return run;
}

ClientRun runProgram(const QString &program, const QList<QByteArray> &options, const Options &o,
                     const QString &database, const QList<QByteArray> &tail, const QString &stdinFile)
{
    // MariaDB's clients accept --no-defaults only as the first argument; it keeps option files
    // from changing the measurement. The password is absent here because runProcess supplies it.
    QList<QByteArray> argv;
    argv << program.toLocal8Bit() << "--no-defaults" << options
         << ("--host=" + o.server.host.toUtf8()) << ("--port=" + QByteArray::number(o.server.port))
         << ("--user=" + o.server.user.toUtf8()) << "--default-character-set=utf8mb4"
         << database.toUtf8() << tail;
    return runProcess(argv, o, false, stdinFile);
}

ClientRun runStoreFloor(const QString &floor, const Options &o, const QString &sql, int expectedRows)
{
    ClientRun run = runProcess({floor.toLocal8Bit(), o.server.host.toUtf8(), QByteArray::number(o.server.port),
                                o.server.user.toUtf8(), o.database.toUtf8(), sql.toUtf8()},
                               o, true);
    // It prints "rows columns seconds".
    const QList<QByteArray> figures = run.output.trimmed().split(' ');
    // With 1000 expected rows, "1000 5 0.042" passes and sets the time to 0.042 s, the program's
    // own figure in place of the time measured around the whole process. Another row count or a
    // malformed line marks the run as failed.
    if (!run.ok || figures.size() != 3 || figures[0].toLongLong() != expectedRows) {
        run.ok = false;
        return run;
    }
    run.seconds = figures[2].toDouble();
    return run;
}

QString storeFloorProgram()
{
    const QString floor = QCoreApplication::applicationDirPath() + u"/halvora_store_floor"_s;
    if (!QFile::exists(floor)) {
        std::fprintf(stderr, "%s is missing: build the target halvora_store_floor\n", qPrintable(floor));
        return {};
    }
    return floor;
}

// findExecutable gives an absolute path, which runProcess needs. The result is empty when neither
// name is found.
QString clientProgram()
{
    QString client = QStandardPaths::findExecutable(u"mariadb"_s);
    if (client.isEmpty())
        client = QStandardPaths::findExecutable(u"mysql"_s);
    return client;
}

bool connectRun(const Options &o, Session &session, QString *client)
{
    *client = clientProgram();
    // Checked before connecting, so that without a client nothing is created on the server.
    if (client->isEmpty()) {
        std::fprintf(stderr, "no mariadb client program found\n");
        return false;
    }
    SqlError err;
    if (!session.connect(o.server, &err)) {
        std::fprintf(stderr, "cannot connect to %s:%d: %s\n", qPrintable(o.server.host), o.server.port,
                     qPrintable(err.text));
        return false;
    }
    return useDatabase(session, o);
}

bool prepareRun(const Options &o, Session &session, QString *client)
{
    return connectRun(o, session, client) && ensureTable(session, o);
}

// Returns 0 when the run can go on, otherwise the status to exit with. Only Setup::Table makes the
// generated table; after the other setup a command has just the connection and the database.
int ServerRun::start(const QStringList &args, const char *command, Setup setup)
{
    if (!parseOptions(args, o))
        return printUsage(command);
    const bool ready = setup == Setup::Table ? prepareRun(o, session, &client) : connectRun(o, session, &client);
    return ready ? 0 : 1;
}

// Works on its own copy, so the caller's order survives the sorting. 3, 1, 2 give 2; 4, 1, 3, 2
// give 2.5, the mean of the middle two; an empty list gives 0.
double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Lists the processors this process may run on by number: bound to 0 and 2, it returns "0,2" and
// sets `count` to 2. If the query fails, the text is empty and the count 0.
QString allowedProcessors(int *count)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    QStringList cpus;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set))
                cpus << QString::number(c);
    if (count)
        *count = int(cpus.size());
    return cpus.join(u',');
}

std::unique_ptr<QApplication> offscreenApplication()
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before. A value already set wins, which allows a run on a real display. The caller must keep
    // the returned object longer than its widgets.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "halvora_bench";
    static char *argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace halvora::bench
