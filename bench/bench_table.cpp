// halvora_bench table: the table window opened on the generated table of a million rows (its
// rows read, the grid set up for editing with its block, the columns fitted, the window
// shown and painted) against `mariadb --batch` running the same SELECT to /dev/null; and the
// DDL print of a database of 1,000 tables (one script per table, the server's CREATE text
// whole) against `mariadb-dump --no-data` of the same database to /dev/null. The sides
// alternate run by run; each line is the best time and the highest peak memory of its runs.

#include "app/UDM.h"
#include "bench_common.h"
#include "bench_window.h"
#include "browser/SchemaScript.h"
#include "browser/UTable.h"
#include "platform/mysql/Session.h"
#include "sql/HalvDBGrid.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QApplication>

#include <cstdio>

using namespace halvora;
using namespace halvora::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int kDdlTables = 1000;

// A database of `count` tables of a few columns and keys; made again when it holds another
// number of tables.
bool ensureDdlDatabase(Session &s, const QString &database, int count)
{
    const QString db = Session::quoteIdentifier(database);
    SqlError err;
    auto have = s.open(u"SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "_s + s.quoteString(database), &err);
    if (have && have->text(0, 0).toInt() == count)
        return true;
    std::printf("creating %d tables in %s ...\n", count, qPrintable(database));
    if (!s.exec(u"DROP DATABASE IF EXISTS "_s + db, &err) || !s.exec(u"CREATE DATABASE "_s + db, &err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err.text));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const QString sql = u"CREATE TABLE %1.`t%2` (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40) NOT NULL, "
                            "at DATETIME(6), amount DECIMAL(12,2) DEFAULT 0, note TEXT, KEY by_name (name, at)) "
                            "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"_s.arg(db).arg(i, 4, 10, QLatin1Char('0'));
        if (!s.exec(sql, &err)) {
            std::fprintf(stderr, "%s\n", qPrintable(err.text));
            return false;
        }
    }
    return true;
}

} // namespace

int benchTable(const QStringList &args)
{
    ServerRun run;
    if (const int rc = run.start(args, "table"))
        return rc;
    auto &[o, client, session] = run;
    const auto app = offscreenApplication();
    const QString dump = QStandardPaths::findExecutable(u"mariadb-dump"_s);
    if (dump.isEmpty()) {
        std::fprintf(stderr, "no mariadb-dump program found\n");
        return 1;
    }
    const QString ddlDatabase = o.database + u"_ddl"_s;
    if (!ensureDdlDatabase(session, ddlDatabase, kDdlTables))
        return 1;

    // The window's session: a slot of the data module, as the login dialog makes it.
    TDM dm;
    SessionSlot *slot = connectFirstSlot(dm, o);
    if (!slot)
        return 1;
    const QString sql = u"SELECT * FROM "_s + kTable;
    std::printf("server %s, %d rows: %s\n", qPrintable(session.serverVersion()), o.rows, qPrintable(sql));
    runClient(client, o, sql, "--batch");  // warms the server's buffer pool

    Side batch{"mariadb --batch"}, window{"table window (open, shown)"};
    Side dumpSide{"mariadb-dump --no-data"}, print{"DDL print (scripts built)"};
    int rows = 0, scripts = 0;
    for (int i = 0; i < o.runs; ++i) {
        const auto ours = [&] {
            QElapsedTimer t;
            t.start();
            {
                TFTable w(SessionRef(slot), {o.database, kTable});
                w.resize(1280, 800);
                w.show();
                QCoreApplication::processEvents();
                w.repaint();
                rows = w.All_DBGrid->recordCount();
            }
            window.add(double(t.nsecsElapsed()) / 1e9, procStatusBytes("VmHWM"));
        };
        const auto theirs = [&] {
            const ClientRun r = runClient(client, o, sql, "--batch");
            batch.add(r.seconds, r.peakBytes);
        };
        if (i % 2) { theirs(); ours(); } else { ours(); theirs(); }

        const auto ourPrint = [&] {
            QElapsedTimer t;
            t.start();
            SqlError err;
            const auto text = readDatabaseScript(*slot->session(), ddlDatabase, u"`"_s, o.server.user, true, nullptr, &err);
            print.add(double(t.nsecsElapsed()) / 1e9, procStatusBytes("VmHWM"));
            scripts = text ? int(text->count(u"TABLE NAME   : "_s)) : -1;
        };
        const auto theirDump = [&] {
            const ClientRun r = runProgram(dump, {"--no-data"}, o, ddlDatabase);
            dumpSide.add(r.seconds, r.peakBytes);
        };
        if (i % 2) { theirDump(); ourPrint(); } else { ourPrint(); theirDump(); }
    }
    if (rows != o.rows || scripts != kDdlTables) {
        std::fprintf(stderr, "wrong counts: %d rows, %d scripts\n", rows, scripts);
        return 1;
    }
    std::printf("\n%d runs of each side, alternating; best time, highest peak\n", o.runs);
    std::printf("%-36s %10s %14s\n", "", "time (s)", "peak RSS (MB)");
    for (const Side *side : {&batch, &window, &dumpSide, &print})
        std::printf("%-36s %10.3f %14.1f\n", side->label, side->best, mb(side->peak));
    std::printf("\ntable window / mariadb --batch:        time %.2f, peak memory %.2f\n", window.best / batch.best,
                double(window.peak) / double(batch.peak));
    std::printf("DDL print / mariadb-dump --no-data:    time %.2f (%d tables)\n", print.best / dumpSide.best, kDdlTables);
    return 0;
}
