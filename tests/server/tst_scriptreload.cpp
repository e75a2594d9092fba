// The trap database copied by the SQL-script export and read back where a user's client and
// server settings differ from the source's, also from a session whose connection encoding
// (cp1251) cannot hold the fixture's Hangul names and emoji values: a script file loaded by the command-line client
// under LANG=C with latin1 as its character set, time zone +09:00 and NO_BACKSLASH_ESCAPES,
// and the copy to another database and to another open session in the same modes. The
// exporting session is in each of the four quoting modes, with and without a change of the
// user's pending in another database. Every table's CHECKSUM TABLE and rows, and the SHOW
// CREATE of every table and view, equal the source's; the source session gets its own settings
// back, and its transaction: the export ends the one it began and leaves the user's open with
// its change (general log); the victim database stays, also when the schema script of the
// table named to end a comment is run. The schema scripts of the trap tables and views, run
// under another current database, replace the objects they were read from and nothing there.
// Large values: a 10 MB BLOB of every byte value reloads by the client in either character
// set; a row that no server could take in one statement is named and no file is written.
//
// The loading modes are set for the loading session only (the client's --init-command, SET
// SESSION on a target), never globally: other tests share the server.

#include "browser/SchemaScript.h"
#include "platform/mysql/Session.h"
#include "platform/mysql/StatementSplitter.h"
#include "support/GeneralLog.h"
#include "support/TestServer.h"
#include "support/TrapFixture.h"
#include "transfer/ScriptExport.h"

#include <QFile>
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

    // SHOW CREATE read with the table's own database current, so that a view's text names no
    // database and the source's and the copy's compare as they are.
    QString createText(const QString &db, const QString &table)
    {
        Session s;
        if (!s.connect(test::connectParams(server, db)))
            return QString();
        return test::firstValue(s, u"SHOW CREATE TABLE "_s + q(table), 1);
    }

    bool isVersioned(const QString &table)
    {
        return test::firstValue(source, u"SELECT TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = %2"_s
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
        QVERIFY(test::buildTrapDatabase(server, kDb));
        // The user's session: autocommit off as the program runs it, and modes of its own
        // that the export must neither write under nor leave changed.
        const QString userModes = u"SET SESSION time_zone = '+09:00', SESSION sql_mode = 'ANSI_QUOTES,NO_BACKSLASH_ESCAPES'"_s;
        ConnectParams cp = test::connectParams(server, kDb);
        QVERIFY(test::connectSession(source, cp, {userModes}));
        QVERIFY(source.autocommit(false));
        cp.charset = u"cp1251"_s;
        QVERIFY(test::connectSession(cp1251, cp, {userModes}));
        QVERIFY(cp1251.autocommit(false));
        std::optional<ResultSet> rs = source.open(u"SHOW FULL TABLES FROM "_s + q(kDb));
        QVERIFY(rs);
        for (int r = 0; r < rs->rowCount(); ++r)
            tables.append({rs->text(r, 0), rs->text(r, 1) == u"VIEW", true});
        QVERIFY(tables.size() > 20);
        QVERIFY(test::enableGeneralLog(server));
    }

    // The statements of the source session that begin or end a transaction, from the general
    // log. Read whole and compared as counts: the log stamps a statement in its session's time
    // zone, so a mark in time cannot cut it.
    // The transaction statements the general log holds for `session`.
    QStringList transactionStatements(const Session &session)
    {
        QStringList out;
        for (const QString &st : test::generalLogStatements(server, session.connectionId()))
            if (st.startsWith(u"START TRANSACTION"_s) || st == u"COMMIT"_s || st == u"ROLLBACK"_s)
                out << st;
        return out;
    }

    // Loads `path` with the command-line client into `db`, under LANG=C with `charset` as its
    // character set and the hostile modes; the client's exit code (its errors as a warning).
    int load(const QString &path, const QString &db, const QString &charset = u"latin1"_s)
    {
        QProcess p;
        QStringList env = QProcess::systemEnvironment();
        env.removeIf([](const QString &v) { return v.startsWith(u"LANG="_s) || v.startsWith(u"LC_"_s); });
        p.setEnvironment(env << u"LANG=C"_s << u"LC_ALL=C"_s << u"MYSQL_PWD="_s + server.password);
        p.setStandardInputFile(path);
        p.start(u"mariadb"_s, {u"--no-defaults"_s, u"-h"_s, server.host, u"-P"_s, QString::number(server.port), u"-u"_s,
                               server.user, u"--default-character-set="_s + charset, u"--init-command="_s + kHostile, db});
        if (!p.waitForFinished(120000))
            return -1;
        if (p.exitCode() != 0)
            qWarning("%s", p.readAllStandardError().constData());
        return p.exitCode();
    }

    // Exports `tables` of `db` on `on` into `path`.
    ExportResult exportFile(Session &on, const QString &db, const QList<ExportTable> &list, const QString &path)
    {
        ScriptExportOptions o;
        o.useLine = false;
        ScriptFileSink sink(path);
        if (!sink.open())
            return {};
        const ExportResult r = ScriptExport(on, db).run(list, o, sink, true);
        if (r.oversized)
            sink.discard();
        else if (!sink.commit())
            return {};
        return r;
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
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("charset");  // the connection encoding of the source and target sessions
        for (const char *mode : {"STRICT_TRANS_TABLES", "STRICT_TRANS_TABLES,ANSI_QUOTES",
                                 "STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES", "ANSI_QUOTES,NO_BACKSLASH_ESCAPES"})
            for (const bool pending : {false, true})
                QTest::addRow("file, %s%s", mode, pending ? ", pending change" : "") << u"file"_s << QString::fromLatin1(mode)
                                                                                    << pending << u"utf8mb4"_s;
        QTest::newRow("another database") << u"db"_s << u"ANSI_QUOTES,NO_BACKSLASH_ESCAPES"_s << false << u"utf8mb4"_s;
        QTest::newRow("another session") << u"session"_s << u"ANSI_QUOTES,NO_BACKSLASH_ESCAPES"_s << true << u"utf8mb4"_s;
        QTest::newRow("file, cp1251") << u"file"_s << u"STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES"_s << true << u"cp1251"_s;
        QTest::newRow("another database, cp1251") << u"db"_s << u"STRICT_TRANS_TABLES"_s << false << u"cp1251"_s;
        QTest::newRow("another session, cp1251") << u"session"_s << u"STRICT_TRANS_TABLES"_s << false << u"cp1251"_s;
    }
    void reload()
    {
        QFETCH(QString, output);
        QFETCH(QString, mode);
        QFETCH(bool, pending);
        QFETCH(QString, charset);
        Session &source = charset == u"cp1251" ? cp1251 : this->source;
        const QString copy = kDb + u'_' + output;
        QVERIFY(test::freshDatabases(server, {copy}));
        // The user's session: its mode, and either no transaction or one holding a change of
        // the user's in another database.
        QVERIFY(source.rollback());
        QVERIFY(source.exec(u"SET SESSION sql_mode = '%1'"_s.arg(mode)));
        const QString parent = q(test::trapOtherDb(kDb)) + u".parent"_s;
        const QString pendingRow = u"SELECT COUNT(*) FROM %1 WHERE id = 77"_s.arg(parent);
        if (pending)
            QVERIFY(source.exec(u"INSERT INTO %1 VALUES (77)"_s.arg(parent)));
        QCOMPARE(source.inTransaction(), pending);
        const QString before = test::firstValue(source, kSettings) + test::firstValue(source, kCharsets);
        const QStringList endsBefore = transactionStatements(source);
        ScriptExportOptions o;
        o.useLine = false;
        if (output == u"file") {
            const QString path = dir.filePath(u"trap.sql"_s);
            const ExportResult r = exportFile(source, kDb, tables, path);
            QVERIFY2(r.ok, qPrintable(r.sourceStatement + u": "_s + r.sourceError.text + r.sinkError));
            QCOMPARE(load(path, copy), 0);
        } else {
            // The dialog's own connection (autocommit on) or another open session of the user's
            // (autocommit off, committed by the user afterwards), in the loading modes.
            Session target;
            ConnectParams tp = test::connectParams(server, u"mysql"_s);
            tp.charset = charset;
            QVERIFY(target.connect(tp));
            QVERIFY(target.autocommit(output == u"db"));
            QVERIFY(target.exec(kHostile));
            const QString targetBefore = test::firstValue(target, kSettings) + test::firstValue(target, kCharsets);
            const TargetSetup setup = prepareTarget(source, kDb, target, copy);
            QVERIFY2(setup.ok, qPrintable(setup.statement + u": "_s + setup.error.text));
            QStringList failures;
            ScriptStatementSink sink(target, source.codec(),
                                     [&](const QString &e, const QString &st) { failures << e << st.left(300); });
            const ExportResult r = ScriptExport(source, kDb).run(tables, ScriptExportOptions{}, sink, false);
            QVERIFY2(r.ok, qPrintable(r.sourceStatement + u": "_s + r.sourceError.text + r.sinkError));
            QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
            QVERIFY(restoreTarget(target, setup));
            QCOMPARE(test::firstValue(target, kSettings) + test::firstValue(target, kCharsets), targetBefore);
            QVERIFY(target.commit());
        }
        QCOMPARE(test::firstValue(source, kSettings) + test::firstValue(source, kCharsets), before);

        // The transaction: the user's stays open with its change, unseen by others; the
        // export's own is ended, so that the session holds no snapshot and no table lock.
        QStringList ends = transactionStatements(source);
        for (const QString &st : endsBefore)
            ends.removeOne(st);
        if (pending) {
            QCOMPARE(ends, QStringList());
            QVERIFY(source.inTransaction());
            QCOMPARE(test::firstValue(source, pendingRow), u"1"_s);
            QCOMPARE(test::firstValue(server, pendingRow), u"0"_s);
            QVERIFY(source.rollback());
            QCOMPARE(test::firstValue(source, pendingRow), u"0"_s);
        } else {
            QCOMPARE(ends, (QStringList{u"START TRANSACTION WITH CONSISTENT SNAPSHOT"_s, u"COMMIT"_s}));
            QVERIFY(!source.inTransaction());
            QCOMPARE(test::firstValue(server, u"SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE trx_mysql_thread_id = %1"_s
                                                  .arg(source.connectionId())),
                     u"0"_s);
            // Another client can lock a table the export read; the session's next read sees
            // that client's change.
            Session other;
            QVERIFY(other.connect(test::connectParams(server, kDb)));
            SqlError err;
            for (const QString &sql : {u"SET SESSION lock_wait_timeout = 2"_s, u"LOCK TABLES cust WRITE"_s, u"UNLOCK TABLES"_s,
                                       u"INSERT INTO %1 VALUES (78)"_s.arg(parent)})
                QVERIFY2(other.exec(sql, &err), qPrintable(sql + u": "_s + err.text));
            QCOMPARE(test::firstValue(source, u"SELECT COUNT(*) FROM %1 WHERE id = 78"_s.arg(parent)), u"1"_s);
            QVERIFY(other.exec(u"DELETE FROM %1 WHERE id = 78"_s.arg(parent)));
            QVERIFY(source.rollback());
        }
        compareCopy(copy);
    }

    // A 10 MB BLOB of every byte value: in hex its INSERT would pass the server's
    // max_allowed_packet (16 MB), so its bytes go in as a binary string, and the file reloads
    // by the client with the bytes unchanged, under a single-byte and under a UTF-8 default
    // character set. A small binary value of the same table stays hex.
    void largeBlobReloads()
    {
        QVERIFY(source.rollback());
        const QString big = kDb + u"_big"_s, copy = kDb + u"_bigcopy"_s;
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        const QString bytes = u"X'"_s + QString::fromLatin1(all.toHex()) + u"'"_s;
        QVERIFY(test::freshDatabases(server, {big},
                                     {u"USE "_s + q(big), u"CREATE TABLE blobs (id INT PRIMARY KEY, b LONGBLOB, s VARCHAR(10))"_s,
                                      u"INSERT INTO blobs VALUES (1, REPEAT(%1, 40960), 'first'), (2, %1, NULL)"_s.arg(bytes)}));
        QCOMPARE(test::firstValue(server, u"SELECT LENGTH(b) FROM %1.blobs WHERE id = 1"_s.arg(q(big))), u"10485760"_s);
        const QString path = dir.filePath(u"big.sql"_s);
        const ExportResult r = exportFile(source, big, {{u"blobs"_s, false, true}}, path);
        QVERIFY2(r.ok, qPrintable(r.sourceStatement + u": "_s + r.sourceError.text + r.sinkError));
        QVERIFY(!r.oversized);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray script = f.readAll();
        QVERIFY2(script.size() < 11 * 1024 * 1024, QByteArray::number(script.size()).constData());
        QVERIFY(script.contains("INSERT INTO `blobs` VALUES(\"1\" ,_binary'\\0\x01"));
        QVERIFY(script.contains("INSERT INTO `blobs` VALUES(\"2\" ,0x000102"));
        for (const QString &charset : {u"latin1"_s, u"utf8mb4"_s}) {
            QVERIFY(test::freshDatabases(server, {copy}));
            QCOMPARE(load(path, copy, charset), 0);
            QCOMPARE(test::checksum(server, copy, u"blobs"_s), test::checksum(server, big, u"blobs"_s));
            QCOMPARE(test::firstValue(server, u"SELECT MD5(b) FROM %1.blobs WHERE id = 1"_s.arg(q(copy))),
                     test::firstValue(server, u"SELECT MD5(REPEAT(%1, 40960))"_s.arg(bytes)));
        }
        test::dropDatabases(server, {big, copy});
    }

    // A row too long for one statement even as a binary string (9 MB of NUL bytes, each
    // escaped as two): the export names the table and the row and writes no file; a file
    // of that name stays as it was. A copy to another database leaves that row out, names it,
    // and copies the rest.
    void oversizedRowWritesNoFile()
    {
        QVERIFY(source.rollback());
        const QString big = kDb + u"_over"_s;
        QVERIFY(test::freshDatabases(server, {big},
                                     {u"USE "_s + q(big), u"CREATE TABLE fits (id INT PRIMARY KEY)"_s, u"INSERT INTO fits VALUES (1)"_s,
                                      u"CREATE TABLE zeros (id INT PRIMARY KEY, b LONGBLOB)"_s,
                                      u"INSERT INTO zeros VALUES (1, X'00'), (2, REPEAT(X'00', 9437184)), (3, NULL)"_s}));
        const QString path = dir.filePath(u"over.sql"_s);
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old script\n");
        }
        const ExportResult r = exportFile(source, big, {{u"fits"_s, false, true}, {u"zeros"_s, false, true}}, path);
        QVERIFY(!r.ok);
        QVERIFY(r.oversized);
        QCOMPARE(r.oversized->table, u"zeros"_s);
        QCOMPARE(r.oversized->row, quint64(2));
        QCOMPARE(r.oversized->limit, test::firstValue(server, u"SELECT @@GLOBAL.max_allowed_packet"_s).toULongLong());
        QVERIFY(r.oversized->bytes >= r.oversized->limit);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old script\n"));
        // The session's settings and transaction are given back as after any export.
        QVERIFY(!source.inTransaction());

        // To another database the row is not sent (the server would end the connection): it is
        // named, and the rest is copied.
        const QString copy = kDb + u"_overcopy"_s;
        QVERIFY(test::freshDatabases(server, {copy}));
        Session target;
        QVERIFY(target.connect(test::connectParams(server, u"mysql"_s)));
        QVERIFY(target.autocommit(true));
        const TargetSetup setup = prepareTarget(source, big, target, copy);
        QVERIFY(setup.ok);
        QStringList failures;
        ScriptStatementSink sink(target, source.codec(), [&](const QString &e, const QString &) { failures << e; });
        ScriptExport copier(source, big);
        QList<OversizedRow> skipped;
        copier.setSkipped([&](const OversizedRow &o) { skipped << o; });
        const ExportResult c = copier.run({{u"zeros"_s, false, true}, {u"fits"_s, false, true}}, ScriptExportOptions{}, sink, false);
        QVERIFY2(c.ok, qPrintable(c.sourceError.text + c.sinkError));
        QCOMPARE(failures, QStringList());
        QCOMPARE(skipped.size(), 1);
        QCOMPARE(skipped.first().table, u"zeros"_s);
        QCOMPARE(skipped.first().row, quint64(2));
        QCOMPARE(c.rows, quint64(3));
        QVERIFY(target.isConnected());
        QCOMPARE(test::firstValue(server, u"SELECT GROUP_CONCAT(id ORDER BY id) FROM %1.zeros"_s.arg(q(copy))), u"1,3"_s);
        QCOMPARE(test::firstValue(server, u"SELECT COUNT(*) FROM %1.fits"_s.arg(q(copy))), u"1"_s);
        QVERIFY(restoreTarget(target, setup));
        test::dropDatabases(server, {big, copy});
    }

    // The schema script of every trap view and of the tables with hostile names, read on a
    // session whose current database is the source, then run statement by statement under
    // another current database holding objects of the same names: those stay as they were,
    // and the source's objects are made again as they were.
    void schemaScriptUnderAnotherDatabase()
    {
        QVERIFY(source.rollback());
        const QString decoy = kDb + u"_decoy"_s;
        QList<ExportTable> objects;
        for (const ExportTable &t : std::as_const(tables))
            if (t.isView || test::trapNames().contains(t.name))
                objects << t;
        QVERIFY(objects.size() > 10);
        QStringList decoys;
        for (const ExportTable &t : std::as_const(objects))
            decoys << (t.isView ? u"CREATE VIEW %1 AS SELECT 42 AS x"_s : u"CREATE TABLE %1 (x INT)"_s).arg(q(t.name))
                   << (t.isView ? QString() : u"INSERT INTO %1 VALUES (42)"_s.arg(q(t.name)));
        decoys.removeAll(QString());
        decoys.prepend(u"USE "_s + q(decoy));
        QVERIFY(test::freshDatabases(server, {decoy}, decoys));
        for (const ExportTable &t : std::as_const(objects)) {
            const TableRef table{kDb, t.name};
            const QString created = createText(kDb, t.name);
            // Read where the source is current, so that a view's text names its tables alone.
            Session reader;
            QVERIFY(reader.connect(test::connectParams(server, kDb)));
            SqlError err;
            const std::optional<QString> script =
                readTableScript(reader, table, scriptNames(table, false, u"`"_s, server.user), u"`"_s, true, &err);
            QVERIFY2(script, qPrintable(err.text));
            Session run;
            QVERIFY(run.connect(test::connectParams(server, decoy)));
            const SplitResult split = SplitStatements(*script);
            QVERIFY(!split.error);
            QCOMPARE(int(split.statements.size()), 2);
            for (const SplitStatement &st : split.statements)
                QVERIFY2(run.exec(st.text, &err), qPrintable(t.name + u": "_s + st.text.left(200) + u": "_s + err.text));
            QCOMPARE(createText(kDb, t.name), created);
            if (t.isView)
                QCOMPARE(test::firstValue(server, u"SELECT x FROM %1.%2"_s.arg(q(decoy), q(t.name))), u"42"_s);
            else
                QCOMPARE(test::tableRows(server, decoy, t.name), QStringList{u"2A"_s});
        }
        QVERIFY(test::databaseExists(server, test::trapVictimDb(kDb)));
        test::dropDatabases(server, {decoy});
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
