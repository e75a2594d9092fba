// The trap database copied by the SQL-script export and read back where a user's client and
// server settings differ from the source's, also from a session whose connection encoding
// (cp1251) cannot hold the fixture's Hangul names and emoji values: a script file loaded by the command-line client
// under LANG=C with latin1 as its character set, time zone +09:00 and NO_BACKSLASH_ESCAPES,
// and the copy to another database and to another open session in the same modes. Every
// table's CHECKSUM TABLE and rows, and the SHOW CREATE of every table and view, equal the
// source's; the source session gets its own settings back; the victim database stays, also
// when the schema script of the table named to end a comment is run.
//
// The loading modes are set for the loading session only (the client's --init-command, SET
// SESSION on a target), never globally: other tests share the server.

#include "browser/SchemaScript.h"
#include "platform/mysql/Session.h"
#include "sql/StatementSplitter.h"
#include "support/TestServer.h"
#include "support/TrapFixture.h"
#include "transfer/ScriptExport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {

const QString kDb = u"halvora_t_reload"_s;
const QString kHostile = u"SET SESSION time_zone = '+09:00', SESSION sql_mode = "
                         "CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')"_s;
const QString kSettings = u"SELECT CONCAT_WS('|', @@SESSION.sql_mode, @@SESSION.time_zone, @@SESSION.foreign_key_checks, "
                          "@@SESSION.sql_quote_show_create)"_s;

const QString kCharsets = u"SELECT CONCAT_WS('|', '', @@SESSION.character_set_client, @@SESSION.character_set_results)"_s;

QString q(const QString &name) { return Session::quoteIdentifier(name); }

} // namespace

class TestScriptReload : public QObject {
    Q_OBJECT

    test::ServerInfo server;
    Session source;
    Session cp1251;  // the same user session with the connection encoding cp1251
    QTemporaryDir dir;
    QList<ExportTable> tables;

    QString value(Session &on, const QString &sql, int column = 0)
    {
        SqlError err;
        std::optional<ResultSet> rs = on.open(sql, &err);
        if (!rs || rs->rowCount() == 0) {
            qWarning() << sql << err.text;
            return QString();
        }
        return rs->text(0, column);
    }

    // SHOW CREATE read with the table's own database current, so that a view's text names no
    // database and the source's and the copy's compare as they are.
    QString createText(const QString &db, const QString &table)
    {
        Session s;
        if (!s.connect(test::connectParams(server, db)))
            return QString();
        return value(s, u"SHOW CREATE TABLE "_s + q(table), 1);
    }

    bool isVersioned(const QString &table)
    {
        return value(source, u"SELECT TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = %2"_s
                                 .arg(kDb, source.quoteString(table))) == u"SYSTEM VERSIONED";
    }

    void compareCopy(const QString &copy)
    {
        for (const ExportTable &t : std::as_const(tables)) {
            const QString create = createText(kDb, t.name);
            QVERIFY2(!create.isEmpty(), qPrintable(t.name));
            QCOMPARE(createText(copy, t.name), create);
            if (t.isView)
                continue;
            QCOMPARE(test::tableRows(server, copy, t.name), test::tableRows(server, kDb, t.name));
            // A system-versioned table's checksum takes in the times its rows were written,
            // which a copy cannot carry over: its current rows are compared above.
            if (!isVersioned(t.name))
                QCOMPARE(test::checksum(server, copy, t.name), test::checksum(server, kDb, t.name));
        }
        QVERIFY(test::databaseExists(server, test::trapVictimDb(kDb)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        server = test::testServer();
        if (!server.valid())
            QSKIP("no test server");
        QVERIFY(test::buildTrapDatabase(server, kDb));
        SqlError err;
        QVERIFY2(source.connect(test::connectParams(server, kDb), &err), qPrintable(err.text));
        // The user's session: autocommit off as the program runs it, and modes of its own
        // that the export must neither write under nor leave changed.
        QVERIFY(source.autocommit(false));
        QVERIFY(source.exec(u"SET SESSION time_zone = '+09:00', SESSION sql_mode = 'ANSI_QUOTES,NO_BACKSLASH_ESCAPES'"_s));
        ConnectParams cp = test::connectParams(server, kDb);
        cp.charset = u"cp1251"_s;
        QVERIFY2(cp1251.connect(cp, &err), qPrintable(err.text));
        QVERIFY(cp1251.autocommit(false));
        QVERIFY(cp1251.exec(u"SET SESSION time_zone = '+09:00', SESSION sql_mode = 'ANSI_QUOTES,NO_BACKSLASH_ESCAPES'"_s));
        std::optional<ResultSet> rs = source.open(u"SHOW FULL TABLES FROM "_s + q(kDb));
        QVERIFY(rs);
        for (int r = 0; r < rs->rowCount(); ++r)
            tables.append({rs->text(r, 0), rs->text(r, 1) == u"VIEW", true});
        QVERIFY(tables.size() > 20);
    }

    void cleanupTestCase()
    {
        // The source session's open read transaction would hold the tables' metadata locks.
        source.disconnect();
        cp1251.disconnect();
        if (server.valid())
            test::dropDatabases(server, {kDb + u"_file"_s, kDb + u"_db"_s, kDb + u"_session"_s});
        test::dropTrapDatabase(server, kDb);
    }

    void reload_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("charset");  // the connection encoding of the source and target sessions
        for (const QString charset : {u"utf8mb4"_s, u"cp1251"_s}) {
            QTest::addRow("file, %s", qPrintable(charset)) << u"file"_s << charset;
            QTest::addRow("another database, %s", qPrintable(charset)) << u"db"_s << charset;
            QTest::addRow("another session, %s", qPrintable(charset)) << u"session"_s << charset;
        }
    }
    void reload()
    {
        QFETCH(QString, output);
        QFETCH(QString, charset);
        Session &source = charset == u"cp1251" ? cp1251 : this->source;
        const QString copy = kDb + u'_' + output;
        QVERIFY(test::freshDatabases(server, {copy}));
        const QString before = value(source, kSettings) + value(source, kCharsets);
        ScriptExportOptions o;
        o.useLine = false;
        if (output == u"file") {
            const QString path = dir.filePath(u"trap.sql"_s);
            {
                ScriptFileSink sink(path);
                QVERIFY(sink.open());
                const ExportResult r = ScriptExport(source, kDb).run(tables, o, sink, true);
                QVERIFY2(r.ok, qPrintable(r.sourceStatement + u": "_s + r.sourceError.text + r.sinkError));
                QVERIFY(sink.commit());
            }
            QProcess p;
            QStringList env = QProcess::systemEnvironment();
            env.removeIf([](const QString &v) { return v.startsWith(u"LANG="_s) || v.startsWith(u"LC_"_s); });
            p.setEnvironment(env << u"LANG=C"_s << u"LC_ALL=C"_s << u"MYSQL_PWD="_s + server.password);
            p.setStandardInputFile(path);
            p.start(u"mariadb"_s, {u"--no-defaults"_s, u"-h"_s, server.host, u"-P"_s, QString::number(server.port), u"-u"_s,
                                   server.user, u"--default-character-set=latin1"_s, u"--init-command="_s + kHostile, copy});
            QVERIFY(p.waitForFinished(120000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        } else {
            // The dialog's own connection (autocommit on) or another open session of the user's
            // (autocommit off, committed by the user afterwards), in the loading modes.
            Session target;
            ConnectParams tp = test::connectParams(server, u"mysql"_s);
            tp.charset = charset;
            QVERIFY(target.connect(tp));
            QVERIFY(target.autocommit(output == u"db"));
            QVERIFY(target.exec(kHostile));
            const QString targetBefore = value(target, kSettings) + value(target, kCharsets);
            const TargetSetup setup = prepareTarget(source, kDb, target, copy);
            QVERIFY2(setup.ok, qPrintable(setup.statement + u": "_s + setup.error.text));
            QStringList failures;
            ScriptStatementSink sink(target, source.codec(),
                                     [&](const QString &e, const QString &st) { failures << e << st.left(300); });
            const ExportResult r = ScriptExport(source, kDb).run(tables, ScriptExportOptions{}, sink, false);
            QVERIFY2(r.ok, qPrintable(r.sourceStatement + u": "_s + r.sourceError.text + r.sinkError));
            QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
            QVERIFY(restoreTarget(target, setup));
            QCOMPARE(value(target, kSettings) + value(target, kCharsets), targetBefore);
            QVERIFY(target.commit());
        }
        QCOMPARE(value(source, kSettings) + value(source, kCharsets), before);
        compareCopy(copy);
    }

    // The schema script of the table named to end its header comment, run statement by
    // statement as the SQL window runs it: the table is dropped and made again, nothing else.
    void schemaScriptOfTheVictim()
    {
        QVERIFY(source.rollback());  // the user's read transaction ends: the table can be dropped
        QVERIFY(cp1251.rollback());
        const TableRef table{kDb, test::victimName(test::trapVictimDb(kDb))};
        for (const bool allObjects : {false, true}) {
            // A session of its own: the export's source still holds its read transaction.
            Session run;
            QVERIFY(run.connect(test::connectParams(server, kDb)));
            SqlError err;
            const std::optional<QString> script = readTableScript(
                run, table, scriptNames(table, allObjects, u"`"_s, table.table), u"`"_s, true, &err);
            QVERIFY2(script, qPrintable(err.text));
            const SplitResult split = SplitStatements(*script);
            QVERIFY(!split.error);
            QCOMPARE(int(split.statements.size()), 2);
            for (const SplitStatement &st : split.statements)
                QVERIFY2(run.exec(st.text, &err), qPrintable(err.text));
            QVERIFY(test::databaseExists(server, test::trapVictimDb(kDb)));
            QVERIFY(!createText(kDb, table.table).isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestScriptReload)
#include "tst_scriptreload.moc"
