// The SQL script export against the test server: a database of awkward values copied to a
// file and replayed (by the command-line client and by our own splitter), copied to another
// database and to another session; the copy must equal the source, and the source must stay
// as it was. Then the failures: a target that is the source, a target USE that fails, a full
// disk, a refused INSERT.

#include "platform/mysql/Session.h"
#include "platform/mysql/StatementSplitter.h"
#include "support/TestServer.h"
#include "transfer/ScriptExport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {

// Builds one source database, sends it through ScriptExport along different routes and compares
// what arrives. Session s reads the source; listed() supplies the tables, and the script goes
// either to a ScriptFileSink, whose file counts only after commit(), or to a ScriptStatementSink,
// whose target session must first pass prepareTarget(). compareCopy() then holds the copy against
// the source and against the checksums that initTestCase() stored. The slots share s, the
// temporary directory and the copy database, so those that need an empty copy call freshCopy()
// first.
const QString kDb = u"halvora_t_sx"_s;
const QString kCopy = u"halvora_t_sx2"_s;

// Tables in the order a list of the database shows them: the child sorts before its parent,
// the view before the tables it reads.
const QStringList kTables{u"a_child"_s, u"a_view"_s, u"b_parent"_s, u"begin"_s, u"vals"_s, u"we`ird"_s, u"wide"_s};

// Makes a table whose CREATE text is long: 60 columns with a 60-letter comment each give 3600
// characters before names and types are counted. The letter follows the column number modulo 26,
// so c0 has "a", c26 has "a" again and c59 has "h". initTestCase() checks that the text passes
// 4000.
QString wideTable()
{
    QString sql = u"CREATE TABLE wide (id INT PRIMARY KEY"_s;
    for (int i = 0; i < 60; ++i)
        sql += u", c%1 VARCHAR(10) COMMENT '%2'"_s.arg(i).arg(QString(60, QChar(u'a' + i % 26)));
    return sql + u")"_s;
}

} // namespace

class TestScriptExport : public QObject {
    Q_OBJECT

    test::ServerInfo server;
    // The session the exports read from. initTestCase() leaves it in database mysql, so statements
    // on the source or the copy have to name their database.
    Session s;
    QTemporaryDir dir;

    // Runs a statement that must succeed, and fails the test with the SQL and the server's text if
    // it does not. QVERIFY2 returns from this helper only, so the caller carries on with its next
    // line.
    void exec(Session &on, const QString &sql)
    {
        SqlError err;
        QVERIFY2(on.exec(sql, &err).has_value(), qPrintable(sql + u": "_s + err.text));
    }    QList<ExportTable> listed()
    {
        QList<ExportTable> out;
        // SHOW FULL TABLES gives the name in column 0 and the kind, such as VIEW, in column 1. If
        // the statement fails, the loop condition stops at once and the list stays empty.
        std::optional<ResultSet> rs = s.open(u"SHOW FULL TABLES FROM "_s + Session::quoteIdentifier(kDb));
        for (int r = 0; rs && r < rs->rowCount(); ++r)
            out.append({rs->text(r, 0), rs->text(r, 1) == u"VIEW", true});
        return out;
    }
    // Exports the whole source database into a file. The result of run() is not the last word: the
    // sink is committed afterwards, and a failing commit turns ok to false and puts the sink's
    // text into the result.
    ExportResult toFile(const QString &path, const ScriptExportOptions &o)
    {
        ScriptFileSink sink(path);
        if (!sink.open())
            return {};
        ScriptExport ex(s, kDb);
        ExportResult r = ex.run(listed(), o, sink, true);
        if (!sink.commit())
            r.ok = false, r.sinkError = sink.errorText();
        return r;
    }
    void freshCopy() { QVERIFY(test::freshDatabases(server, {kCopy})); }
    // The copy holds what the source holds: same CREATE text and checksum for every table,
    // same view text, and the source untouched (its checksums taken at the start).
    void compareCopy()
    {
        for (const QString &t : kTables) {
            // Both names are quoted because the list holds a table with a back quote in its name
            // and one called begin.
            const QString a = Session::quoteIdentifier(kDb) + u'.' + Session::quoteIdentifier(t);
            const QString b = Session::quoteIdentifier(kCopy) + u'.' + Session::quoteIdentifier(t);
            // A view's text names its database: the copy's names the copy.
            QCOMPARE(test::firstValue(s, u"SHOW CREATE TABLE "_s + b, 1),
                     test::firstValue(s, u"SHOW CREATE TABLE "_s + a, 1).replace(Session::quoteIdentifier(kDb), Session::quoteIdentifier(kCopy)));
            // CHECKSUM TABLE works on base tables, so the view is judged by its CREATE text above
            // and by its row count below.
            if (t == u"a_view")
                continue;
            QCOMPARE(test::firstValue(s, u"CHECKSUM TABLE "_s + b, 1), test::firstValue(s, u"CHECKSUM TABLE "_s + a, 1));
            QCOMPARE(test::firstValue(s, u"CHECKSUM TABLE "_s + a, 1), sourceSums.value(t));
        }
        // The view reads vals without a filter, so both counts are 3. The second one also shows
        // that the copied view can be opened.
        QCOMPARE(test::firstValue(s, u"SELECT COUNT(*) FROM "_s + kCopy + u".vals"_s), u"3"_s);
        QCOMPARE(test::firstValue(s, u"SELECT COUNT(*) FROM "_s + kCopy + u".a_view"_s), u"3"_s);
    }
    // Table name to the checksum taken right after the source was filled; the view has no entry.
    QHash<QString, QString> sourceSums;

    // Feeds the file to the mariadb client as standard input, with the given database as the
    // default one, and returns the exit code. The client's messages are logged when that code is
    // not 0.
    int client(const QString &database, const QString &file)
    {
        QProcess p;
        // The password travels in the environment, so it does not appear among the arguments.
        p.setEnvironment(QProcess::systemEnvironment() << u"MYSQL_PWD="_s + server.password);
        p.setStandardInputFile(file);
        // The client accepts --no-defaults only as its first argument. It keeps option files on
        // the machine from changing how the script is read.
        p.start(u"mariadb"_s, {u"--no-defaults"_s, u"-h"_s, server.host, u"-P"_s, QString::number(server.port), u"-u"_s,
                               server.user, u"--default-character-set=utf8mb4"_s, database});
        p.waitForFinished(60000);
        if (p.exitCode() != 0)
            qWarning() << p.readAllStandardError();
        return p.exitCode();
    }

private Q_SLOTS:
    void initTestCase()
    {
        server = test::testServer();
        QVERIFY(test::freshDatabases(server, {kDb}));
        QVERIFY(test::connectSession(s, test::connectParams(server, kDb), {u"SET SESSION sql_mode = 'STRICT_TRANS_TABLES'"_s}));
        // The parent has to exist before the child's foreign key can refer to it, and its rows
        // before the child's rows.
        exec(s, u"CREATE TABLE b_parent (id INT PRIMARY KEY) ENGINE=InnoDB"_s);
        exec(s, u"CREATE TABLE a_child (id INT PRIMARY KEY, p INT, FOREIGN KEY (p) REFERENCES b_parent(id)) ENGINE=InnoDB"_s);
        exec(s, u"INSERT INTO b_parent VALUES (1),(2)"_s);
        exec(s, u"INSERT INTO a_child VALUES (10,1),(11,2)"_s);
        // A table called begin with a column called end: words that a splitter could mistake for
        // the bounds of a statement block.
        exec(s, u"CREATE TABLE `begin` (id INT PRIMARY KEY, `end` VARCHAR(5))"_s);
        exec(s, u"INSERT INTO `begin` VALUES (1,'x'),(2,'y')"_s);
        // A doubled back quote stands for one inside a quoted name, so the table is we`ird and its
        // column a`b.
        exec(s, u"CREATE TABLE `we``ird` (`a``b` INT)"_s);
        exec(s, u"INSERT INTO `we``ird` VALUES (7)"_s);
        exec(s, wideTable());
        // Only the first and last of the 60 text columns are filled; the others arrive as NULL.
        exec(s, u"INSERT INTO wide (id, c0, c59) VALUES (1, 'first', 'last')"_s);
        // The last two columns are generated: g is computed on reading, gs is stored. Neither
        // accepts an ordinary value, so an export has to leave both out of what it inserts.
        exec(s, u"CREATE TABLE vals (id INT AUTO_INCREMENT PRIMARY KEY, n VARCHAR(10) NULL, e VARCHAR(10) NOT NULL, "
                "wn VARCHAR(10), bsn VARCHAR(10), crlf VARCHAR(20), be VARBINARY(4), bz VARBINARY(4), "
                "emo VARCHAR(10), han VARCHAR(10), dm DECIMAL(65,30), dt DATETIME(6), f FLOAT, d DOUBLE, "
                "b1 BIT(1), b64 BIT(64), j JSON, en ENUM('x','y'), st SET('p','q'), ni INT NULL, "
                "g INT AS (id * 2) VIRTUAL, gs VARCHAR(30) AS (CONCAT(han, '!')) STORED)"_s);
        // The first row sets NULL beside an empty string, the text NULL and the text \N, and has
        // 1/3 in FLOAT and DOUBLE, where too few digits would change the checksum. The second is
        // NULL nearly throughout. The third has a quote, a NUL, a Ctrl-Z and numbers near the ends
        // of their ranges. The columns are named because id, g and gs fill themselves.
        exec(s, u"INSERT INTO vals (n, e, wn, bsn, crlf, be, bz, emo, han, dm, dt, f, d, b1, b64, j, en, st, ni) VALUES "
                "(NULL, '', 'NULL', '\\\\N', 'a\\r\\nb\"c\\\\', '', 0x00FF, '😀', '한글', "
                "'12345678901234567890.123456789012345678901234567890', '2024-01-02 03:04:05.123456', 1/3, 1/3, "
                "b'1', b'1111111111111111111111111111111111111111111111111111111111111111', "
                "'{\"k\": [1, \"é\"]}', 'y', 'p,q', NULL), "
                "('a', 'b', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0), "
                "('it''s', 'x\\0y', 'Z\\Z', '', '', 0xFF00, '', '', '', -0.5, '1000-01-01 00:00:00', -3.4e38, 1e308, "
                "b'0', b'0', '[]', 'x', '', -1)"_s);
        exec(s, u"CREATE VIEW a_view AS SELECT id, han FROM vals"_s);
        for (const QString &t : kTables)
            if (t != u"a_view")
                sourceSums[t] = test::firstValue(s, u"CHECKSUM TABLE "_s + Session::quoteIdentifier(kDb) + u'.' +
                                             Session::quoteIdentifier(t), 1);
        // The CREATE text that is read must outgrow 4000 characters.
        QVERIFY(test::firstValue(s, u"SHOW CREATE TABLE wide"_s, 1).size() > 4000);
        // Leaves the source database, so that an export cannot succeed merely because its tables
        // are in the current one.
        exec(s, u"USE mysql"_s);
    }

    void fileReplayed_data()
    {
        QTest::addColumn<bool>("byClient");
        QTest::newRow("command-line client") << true;
        QTest::newRow("splitter and session") << false;
    }
    void fileReplayed()
    {
        QFETCH(bool, byClient);
        const QString path = dir.filePath(u"copy.sql"_s);
        ScriptExportOptions o;
        // With the USE line the script would switch to the source database, and the replay would
        // run there instead of in the copy.
        o.useLine = false;
        const ExportResult r = toFile(path, o);
        QVERIFY2(r.ok, qPrintable(r.sourceError.text + r.sinkError));
        // Rows in the order of kTables: a_child 2, b_parent 2, begin 2, we`ird 1, wide 1, vals 3,
        // which makes 11. The view adds none.
        QCOMPARE(r.rows, quint64(2 + 2 + 2 + 1 + 1 + 3));
        freshCopy();
        if (byClient) {
            QCOMPARE(client(kCopy, path), 0);
        } else {
            Session replay;
            QVERIFY(replay.connect(test::connectParams(server, kCopy)));
            // The session that runs the script has its own settings, and has them afterwards.
            exec(replay, u"SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES', SESSION time_zone = '+09:00'"_s);
            // Joins the four settings into one string, so a single comparison before and after the
            // replay covers them all.
            const QString settings = u"SELECT CONCAT_WS('|', @@SESSION.sql_mode, @@SESSION.time_zone, "
                                     "@@SESSION.foreign_key_checks, @@SESSION.character_set_client)"_s;
            const QString before = test::firstValue(replay, settings);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            StatementSplitter splitter(text);
            SplitStatement st;
            int n = 0;
            while (splitter.next(st)) {
                SqlError err;
                QVERIFY2(replay.exec(st.text, &err).has_value(), qPrintable(st.text.left(200) + u": "_s + err.text));
                ++n;
            }
            QVERIFY(!splitter.error());
            // The 11 rows are inserted one by one, and the CREATE statements come on top, so a
            // lower count would mean that the splitter had run statements together.
            QVERIFY(n > 11);
            QCOMPARE(test::firstValue(replay, settings), before);
            // Foreign-key checks are on again: an orphan row is refused.
            SqlError err;
            // The parent table holds only 1 and 2, so 12345 has nothing to refer to.
            QVERIFY(!replay.exec(u"INSERT INTO a_child VALUES (99, 12345)"_s, &err));
        }
        compareCopy();
    }

    void useLineOpensTheFile()
    {
        const QString path = dir.filePath(u"use.sql"_s);
        ScriptExportOptions o;
        // With all three parts off only the frame of the script is left, short enough to be
        // compared byte by byte.
        o.schema = o.data = o.drop = false;
        QVERIFY(toFile(path, o).ok);
        QFile f(path);
        // Opened without text mode, so the line ends arrive as the bytes CR LF on every platform.
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The head, the USE line, seven listed entries, each an empty block (the view's after the
        // tables'), and the tail.
        QByteArray expected;
        for (const QByteArray &line : sqlscript::scriptHead(u"utf8mb4"_s))
            expected += line + ";\r\n";
        expected += "USE `halvora_t_sx`;\r\n" + QByteArray("\r\n\r\n").repeated(7) + "\r\n";
        for (const QByteArray &line : sqlscript::scriptTail())
            expected += line + ";\r\n";
        QCOMPARE(f.readAll(), expected);
    }

    void anotherDatabase()
    {
        freshCopy();
        // The export's own connection, with the parameters of the source session.
        Session own;
        // These are the parameters of s, not of the copy, so prepareTarget() has to select kCopy
        // before the sink sends its first statement.
        QVERIFY(own.connect(s.params()));
        const TargetSetup setup = prepareTarget(s, kDb, own, kCopy);
        QVERIFY2(setup.ok, qPrintable(setup.error.text));
        QStringList memo;
        // Each refused statement adds two entries, the error and then the SQL, so an empty list
        // means that nothing was refused.
        ScriptStatementSink sink(own, s.codec(), [&](const QString &e, const QString &st) { memo << e << st; });
        ScriptExport ex(s, kDb);
        int done = 0;
        ex.setTableDone([&](int n) { done = n; });
        const ExportResult r = ex.run(listed(), ScriptExportOptions{}, sink, false);
        QVERIFY2(r.ok, qPrintable(r.sourceError.text + r.sinkError));
        QVERIFY2(memo.isEmpty(), qPrintable(memo.join(u'\n')));
        // The last number reported equals all seven entries, so the view counts as a table here.
        QCOMPARE(done, kTables.size());
        own.disconnect();  // rows stay: the own connection commits each statement
        compareCopy();
    }

    // A second open session in a mode and character sets of its own: its foreign-key checks,
    // time zone, sql_mode and sets are the copy's for the run only, and a mode that reads the
    // values otherwise (no backslash escapes, double quotes as name quotes) does not change
    // what arrives.
    void anotherSession_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("sets");
        QTest::newRow("strict") << u"STRICT_TRANS_TABLES"_s << QStringList();
        QTest::newRow("no backslash escapes") << u"STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES"_s << QStringList();
        QTest::newRow("ansi") << u"ANSI,NO_AUTO_VALUE_ON_ZERO"_s << QStringList();
        // latin1 has no Korean letters or emoji, so the values of vals arrive whole only if the
        // copy does not depend on the session's own sets.
        QTest::newRow("latin1, binary collation") << u"STRICT_TRANS_TABLES"_s << QStringList{u"SET NAMES latin1 COLLATE latin1_bin"_s};
        // Changes one of the three sets and leaves connection and results alone, so restoring them
        // with a single SET NAMES would not bring back this mix.
        QTest::newRow("client set alone") << u"STRICT_TRANS_TABLES"_s << QStringList{u"SET character_set_client = latin1"_s};
        QTest::newRow("koi8r, results NULL") << u"STRICT_TRANS_TABLES"_s
                                             << QStringList{u"SET NAMES koi8r"_s, u"SET character_set_results = NULL"_s};
    }
    void anotherSession()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, sets);
        freshCopy();
        Session other;
        QVERIFY(other.connect(test::connectParams(server, u"mysql"_s)));
        // From here on inserted rows stay in an open transaction until the commit near the end.
        QVERIFY(other.autocommit(false));
        exec(other, u"SET SESSION sql_mode = '%1', SESSION time_zone = '+09:00'"_s.arg(mode));
        for (const QString &sql : sets)
            exec(other, sql);
        // CONCAT_WS skips NULL arguments. IFNULL turns a NULL result set into a word, so that it
        // remains visible in the string.
        const QString charsets = u"SELECT CONCAT_WS('/', @@character_set_client, @@character_set_connection, "
                                 u"@@collation_connection, IFNULL(@@character_set_results, 'NULL'))"_s;
        const QString setsBefore = test::firstValue(other, charsets);
        const QString before = test::firstValue(other, u"SELECT @@SESSION.sql_mode"_s);
        const TargetSetup setup = prepareTarget(s, kDb, other, kCopy);
        QVERIFY(setup.ok);
        // No callback is given here; refused statements are counted through failures() instead.
        ScriptStatementSink sink(other, s.codec(), {});
        const ExportResult r = ScriptExport(s, kDb).run(listed(), ScriptExportOptions{}, sink, false);
        QVERIFY(r.ok);
        QCOMPARE(sink.failures(), 0);
        // setup carries what prepareTarget() found in the session. The restore has to come before
        // the checks below, which expect the session's own settings again.
        QVERIFY(restoreTarget(other, setup));
        QCOMPARE(test::firstValue(other, u"SELECT @@SESSION.foreign_key_checks"_s), u"1"_s);
        QCOMPARE(test::firstValue(other, u"SELECT @@SESSION.sql_mode"_s), before);
        QCOMPARE(test::firstValue(other, u"SELECT @@SESSION.time_zone"_s), u"+09:00"_s);
        QCOMPARE(test::firstValue(other, charsets), setsBefore);
        // compareCopy() reads through s, which is another connection and would not see the rows
        // before this commit.
        QVERIFY(other.commit());
        compareCopy();
    }

    void targetRefused_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("mode");
        // A value of 0 or more is the TargetRefusal expected; -1 means that no refusal is expected
        // but an error from the server.
        QTest::addColumn<int>("refusal");
        QTest::newRow("the source itself") << kDb << QString() << int(TargetRefusal::SameDatabase);
        QTest::newRow("use fails") << u"halvora_t_no_such_db"_s << QString() << -1;
    }
    // Nothing but the checks reaches the target; the source keeps every row.
    void targetRefused()
    {
        QFETCH(QString, database);
        QFETCH(QString, mode);
        QFETCH(int, refusal);
        freshCopy();
        Session target;
        QVERIFY(target.connect(test::connectParams(server, u"mysql"_s)));
        if (!mode.isEmpty())
            exec(target, u"SET SESSION sql_mode = "_s + target.quoteString(mode));
        QStringList sent;
        // Set only after connecting, so the list holds just what prepareTarget() sends.
        target.setStatementHook([&](const QString &sql) { sent << sql; });
        const TargetSetup setup = prepareTarget(s, kDb, target, database);
        QVERIFY(!setup.ok);
        if (refusal < 0) {
            QCOMPARE(setup.statement, u"USE `halvora_t_no_such_db`"_s);
            QVERIFY(setup.error.number != 0);
            // The failed USE is the only statement sent: the preparation ends there and changes no
            // settings.
            QCOMPARE(sent.size(), 1);
        } else {
            QCOMPARE(int(setup.refusal), refusal);
            // Only USE and reads of server variables may get through, and neither touches a table.
            for (const QString &sql : sent)
                QVERIFY2(sql.startsWith(u"USE "_s) || sql.startsWith(u"SELECT @@"_s), qPrintable(sql));
        }
        for (const QString &t : kTables)
            if (t != u"a_view")
                QCOMPARE(test::firstValue(s, u"CHECKSUM TABLE "_s + Session::quoteIdentifier(kDb) + u'.' +
                                      Session::quoteIdentifier(t), 1),
                         sourceSums.value(t));
    }

    // A refused INSERT is listed (error, then statement) and the rest still arrives.
    void refusedInsertGoesOn()
    {
        freshCopy();
        // The table stands ready with id 1 taken, so of the two source rows the first collides and
        // the second fits.
        exec(s, u"CREATE TABLE "_s + kCopy + u".`begin` (id INT PRIMARY KEY, `end` VARCHAR(5))"_s);
        exec(s, u"INSERT INTO "_s + kCopy + u".`begin` VALUES (1, 'old')"_s);
        Session own;
        QVERIFY(own.connect(s.params()));
        QVERIFY(prepareTarget(s, kDb, own, kCopy).ok);
        QStringList memo;
        ScriptStatementSink sink(own, s.codec(), [&](const QString &e, const QString &st) { memo << e << st; });
        ScriptExportOptions o;
        // Data only: dropping or recreating the table would remove the row that provokes the
        // collision.
        o.schema = o.drop = false;
        const ExportResult r = ScriptExport(s, kDb).run({{u"begin"_s, false, true}}, o, sink, false);
        // A refused INSERT goes to the callback and does not make the run as a whole fail.
        QVERIFY(r.ok);
        QCOMPARE(memo.size(), 2);
        QVERIFY2(memo[0].contains(u"Duplicate"_s), qPrintable(memo[0]));
        QCOMPARE(memo[1], u"INSERT INTO `begin` VALUES(\"1\" ,\"x\")"_s);
        own.disconnect();
        // Row 1 kept its old text and row 2 arrived after the refusal, hence "old,y".
        QCOMPARE(test::firstValue(s, u"SELECT GROUP_CONCAT(`end` ORDER BY id) FROM "_s + kCopy + u".`begin`"_s), u"old,y"_s);
    }

    // A write that fails midway is reported; the file that was there stays as it was.
    void fullDisk()
    {
        const QString path = dir.filePath(u"full.sql"_s);
        test::writeText(path, "previous");
        // The copy database must already be there from an earlier slot. IF NOT EXISTS and the
        // DELETE give an empty table even if big is left over.
        exec(s, u"CREATE TABLE IF NOT EXISTS "_s + kCopy + u".big (id INT PRIMARY KEY, t TEXT)"_s);
        exec(s, u"DELETE FROM "_s + kCopy + u".big"_s);
        // seq_1_to_3000 is a table of MariaDB's Sequence engine. 3000 rows of 1000 characters make
        // 3,000,000, far above the limit of 100,000 bytes set below.
        exec(s, u"INSERT INTO "_s + kCopy + u".big SELECT seq, REPEAT('x', 1000) FROM seq_1_to_3000"_s);
        ScriptFileSink sink(path);
        QVERIFY(sink.open());
        ExportResult r;
        {
            // The limit lives in this block only, so it is gone before the file is read back and
            // the results are reported.
            test::FileSizeLimit limit(100000);
            QVERIFY(limit.active());
            r = ScriptExport(s, kCopy).run({{u"big"_s, false, true}}, ScriptExportOptions{}, sink, true);
            // Buffered output may hit the limit during the run or not until the commit, so either
            // place may report it. The sink is committed in both cases, and the old file must
            // survive that too.
            if (r.ok)
                QVERIFY(!sink.commit());
            else
                sink.commit();
        }
        QVERIFY(!sink.errorText().isEmpty());
        QCOMPARE(test::readText(path), QByteArray("previous"));
    }

    // A stream stopped early leaves the connection ready for the next statement.
    void streamStoppedEarly()
    {
        int seen = 0;
        SqlError err;
        // The callback returns true for rows 1 to 4 and false for row 5, so it is called exactly
        // five times. Stopping this way is no error: the result still has a value.
        const std::optional<quint64> n = s.stream(
            u"SELECT seq FROM seq_1_to_100000"_s, {},
            [&](const char *const *, const unsigned long *) { return ++seen < 5; }, &err);
        QVERIFY2(n.has_value(), qPrintable(err.text));
        QCOMPARE(seen, 5);
        QVERIFY(!s.isStreaming());
        // Rows left unread on a connection would make the next statement fail, so a plain SELECT
        // shows that the rest of the 100,000 was cleared away.
        QCOMPARE(test::firstValue(s, u"SELECT 42"_s), u"42"_s);
        // A failing statement reports, and the session goes on.
        QVERIFY(!s.stream(u"SELECT * FROM no_such_table_here"_s, {}, [](auto, auto) { return true; }, &err));
        QVERIFY(err.number != 0);
        QCOMPARE(test::firstValue(s, u"SELECT 43"_s), u"43"_s);
    }

    void cleanupTestCase() { test::dropDatabases(server, {kDb, kCopy}); }
};

QTEST_GUILESS_MAIN(TestScriptExport)
#include "tst_scriptexport.moc"
