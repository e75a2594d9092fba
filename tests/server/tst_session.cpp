// The session layer against the private test server: connecting, result storage, escaping
// and quoting through real statements, multi-result draining, a streamed read whose handler
// throws, transactions and lost connections.

#include "platform/mysql/Session.h"
#include "sql/QueryParams.h"
#include "sql/ScriptRun.h"
#include "platform/mysql/StatementSplitter.h"
#include "support/GeneralLog.h"
#include "support/TestServer.h"
#include "support/TrapFixture.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>

#include <mysql.h>

#include <stdexcept>

using namespace halvora;
using namespace Qt::StringLiterals;

class TestSession : public QObject {
    Q_OBJECT

    test::ServerInfo m_server;
    const QString m_db = QStringLiteral("halvora_t_session");

    ConnectParams params(const QString &database) const { return test::connectParams(m_server, database); }
    ConnectParams params() const { return params(m_db); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void connectReadsVersion();
    void quotingFollowsTheSqlMode_data();
    void quotingFollowsTheSqlMode();
    void modeAfterStoredProgram_data();
    void modeAfterStoredProgram();
    void connectFailure_data();
    void connectFailure();
    void notConnected();
    void statementHook();
    void busyHookSpansEveryCall();
    void busySpanHoldsAcrossCalls();

    void nullEmptyAndBinaryCells();
    void fieldMetadata();
    void largeResultKeepsEveryCell();
    void unicodeRoundTrip();
    void connectionCharset_data();
    void connectionCharset();
    void unencodableTextIsRefused_data();
    void unencodableTextIsRefused();
    void wholeTextSpan();
    void charsetForCode_data();
    void charsetForCode();

    void escapedValues_data();
    void escapedValues();
    void localInfileIsRefused();
    void quoteIdentifier_data();
    void quoteIdentifier();
    void quotedIdentifierInRealTable();
    void escapeLikeMatchesOnlyItself_data();
    void escapeLikeMatchesOnlyItself();

    void procedureResultsAreDrained();
    void failureLeavesSessionUsable_data();
    void failureLeavesSessionUsable();
    void throwingHandlerLeavesSessionUsable_data();
    void throwingHandlerLeavesSessionUsable();
    void transactions();
    void transactionHoldsChanges_data();
    void transactionHoldsChanges();
    void lostChangesAfterAKill_data();
    void lostChangesAfterAKill();
    void transactionNumberCountsEnds();
    void preparedWriteHoldsChanges();
    void killedConnectionIsNotReopened_data();
    void killedConnectionIsNotReopened();

private:
    // The tables th (InnoDB) and tm (MyISAM) made afresh on `s`, then the transaction-state
    // tracking and autocommit of a case, and its statements run.
    void runChangesCase(Session &s, bool tracked, bool autocommit, const QStringList &statements);
};

#define CONNECT(session, p)                                                                    \
    do {                                                                                       \
        SqlError connectError;                                                                 \
        QVERIFY2((session).connect((p), &connectError), qPrintable(connectError.text));        \
    } while (0)

#define EXEC(session, sql)                                                                     \
    do {                                                                                       \
        SqlError execError;                                                                    \
        QVERIFY2((session).exec((sql), &execError), qPrintable(execError.text + " in: " + (sql))); \
    } while (0)

void TestSession::initTestCase()
{
    HALVORA_REQUIRE_SERVER(info);
    m_server = info;
    QVERIFY(test::freshDatabases(m_server, {m_db}));
}

void TestSession::cleanupTestCase() { test::dropDatabases(m_server, {m_db}); }

void TestSession::connectReadsVersion()
{
    Session s;
    QVERIFY(!s.isConnected());
    // "localhost" would mean the Unix socket to the client library; the session uses TCP.
    ConnectParams p = params();
    p.host = QStringLiteral("localhost");
    CONNECT(s, p);
    QVERIFY(s.isConnected());
    QCOMPARE(s.serverVersion(), test::firstValue(s, "SELECT VERSION()"));
    QVERIFY2(s.serverVersion().contains(QLatin1Char('.')), qPrintable(s.serverVersion()));
    QCOMPARE(test::firstValue(s, "SELECT DATABASE()"), m_db);
    QCOMPARE(test::firstValue(s, "SELECT @@character_set_client"), QStringLiteral("utf8mb4"));
    QCOMPARE(test::firstValue(s, "SELECT @@character_set_results"), QStringLiteral("utf8mb4"));
    // TCP even though the host could be reached through the socket.
    QVERIFY(test::firstValue(s, "SELECT HOST FROM information_schema.PROCESSLIST WHERE ID = CONNECTION_ID()")
                .startsWith(QLatin1String("127.0.0.1:")));
    QCOMPARE(test::firstValue(s, "SELECT CONNECTION_ID()"), QString::number(s.connectionId()));
    QVERIFY(s.ping());
    QCOMPARE(s.errorNumber(), 0u);

    s.disconnect();
    QVERIFY(!s.isConnected());
    QCOMPARE(s.connectionId(), 0ul);
}

// The quoting mode the session reports after each statement that changes sql_mode, however it
// is written; a failed statement changes nothing; a new connection starts from the server's.
void TestSession::quotingFollowsTheSqlMode_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<bool>("ansiQuotes");
    QTest::addColumn<bool>("backslashEscapes");
    QTest::newRow("ANSI_QUOTES") << u"SET sql_mode = 'ANSI_QUOTES'"_s << true << true;
    QTest::newRow("NO_BACKSLASH_ESCAPES") << u"SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES'"_s << false << false;
    QTest::newRow("both, appended") << u"SET @@sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES,NO_BACKSLASH_ESCAPES')"_s
                                    << true << false;
    QTest::newRow("ANSI, a mode that holds ANSI_QUOTES") << u"SET sql_mode = 'ANSI'"_s << true << true;
    QTest::newRow("ORACLE") << u"SET sql_mode = 'ORACLE'"_s << true << true;
    QTest::newRow("back to the default") << u"SET sql_mode = DEFAULT"_s << false << true;
    // Untracked forms in other letter cases: the mode is read back all the same.
    QTest::newRow("upper case, untracked") << u"SET @@SESSION.SQL_MODE = 'ANSI_QUOTES'"_s << true << true;
    QTest::newRow("mixed case, untracked") << u"SET @@Sql_Mode='NO_BACKSLASH_ESCAPES'"_s << false << false;
}

void TestSession::quotingFollowsTheSqlMode()
{
    QFETCH(QString, set);
    QFETCH(bool, ansiQuotes);
    QFETCH(bool, backslashEscapes);
    Session s;
    CONNECT(s, params());
    const auto mode = [](const SqlQuoting &q) { return std::pair(q.ansiQuotes, q.backslashEscapes); };
    QCOMPARE(mode(s.quoting()), mode(SqlQuoting{}));
    // The server's version comes with it, for versioned comments.
    SqlQuoting version;
    version.setServerVersion(s.serverVersion());
    QVERIFY(version.serverVersion > 0);
    QCOMPARE(s.quoting().serverVersion, version.serverVersion);
    // Start from the other mode, so that the statement must change both parts it sets.
    EXEC(s, ansiQuotes ? u"SET sql_mode = ''"_s : u"SET sql_mode = 'ANSI_QUOTES,NO_BACKSLASH_ESCAPES'"_s);
    EXEC(s, set);
    QCOMPARE(s.quoting().ansiQuotes, ansiQuotes);
    QCOMPARE(s.quoting().backslashEscapes, backslashEscapes);
    QCOMPARE(mode(SqlQuoting::fromSqlMode(test::firstValue(s, "SELECT @@sql_mode"))), mode(s.quoting()));
    // A statement that fails, or that only reads, keeps it.
    QVERIFY(!s.exec(u"SET sql_mode = 'NO_SUCH_MODE'"_s));
    QVERIFY(s.open(u"SELECT 1"_s));
    QCOMPARE(s.quoting().ansiQuotes, ansiQuotes);
    QCOMPARE(s.quoting().backslashEscapes, backslashEscapes);
    s.disconnect();
    QCOMPARE(mode(s.quoting()), mode(SqlQuoting{}));
    // Without a session, the version last seen stays.
    QCOMPARE(s.quoting().serverVersion, version.serverVersion);
}

// A stored program that sets NO_BACKSLASH_ESCAPES leaves the server's flag for it set after
// the server has gone back to the caller's mode. The session takes the mode, not the flag:
// what follows is cut and escaped in the mode the server reads it in. With the server's
// tracking of sql_mode and without it (the mode is then read again on the side).
void TestSession::modeAfterStoredProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("tracked");
    const QString call = u"CALL pn()"_s;
    const QString block = u"BEGIN NOT ATOMIC SET sql_mode='NO_BACKSLASH_ESCAPES'; END"_s;
    const QString function = u"SELECT fn()"_s;
    const QString prepared = u"EXECUTE IMMEDIATE 'CALL pn()'"_s;
    for (const bool tracked : {true, false}) {
        const char *how = tracked ? "tracked" : "read again";
        QTest::addRow("CALL, %s", how) << call << tracked;
        QTest::addRow("compound block, %s", how) << block << tracked;
        QTest::addRow("stored function, %s", how) << function << tracked;
        QTest::addRow("EXECUTE IMMEDIATE of a CALL, %s", how) << prepared << tracked;
    }
}

void TestSession::modeAfterStoredProgram()
{
    QFETCH(QString, program);
    QFETCH(bool, tracked);
    QVERIFY(test::enableGeneralLog(m_server));
    Session s;
    CONNECT(s, params());
    EXEC(s, "CREATE OR REPLACE PROCEDURE pn() SET sql_mode='NO_BACKSLASH_ESCAPES'");
    EXEC(s, "CREATE OR REPLACE FUNCTION fn() RETURNS INT BEGIN SET sql_mode='NO_BACKSLASH_ESCAPES'; RETURN 1; END");
    EXEC(s, "CREATE OR REPLACE TABLE victim (id INT PRIMARY KEY)");
    EXEC(s, "INSERT INTO victim VALUES (1), (2)");
    EXEC(s, "SET autocommit=1");
    if (!tracked)
        EXEC(s, "SET SESSION session_track_system_variables=''");
    EXEC(s, program);
    QVERIFY(s.quoting().backslashEscapes);
    QVERIFY(!s.quoting().ansiQuotes);

    // The SQL window's cut and the script window's run: one SELECT.
    const QString text = u"SELECT 'a\\'; DELETE FROM victim; -- ' AS note"_s;
    const QString mark = test::generalLogMark(m_server);
    QTest::qWait(2);
    RunSplitter statements(text);
    statements.setQuoting(s.quoting());
    RunStatement st;
    QStringList cut;
    while (statements.next(st))
        cut << st.sql;
    QCOMPARE(cut, QStringList{text});
    QCOMPARE(test::firstValue(s, cut.first()), u"a'; DELETE FROM victim; -- "_s);
    EXEC(s, program);
    const ScriptRunResult run = RunScript(s, text);
    QCOMPARE(run.statements, 1);
    QCOMPARE(run.failures, 0);
    for (const QString &sent : test::generalLogStatements(m_server, s.connectionId(), mark))
        QVERIFY2(!sent.startsWith(u"DELETE"_s, Qt::CaseInsensitive), qPrintable(sent));
    QCOMPARE(test::firstValue(s, "SELECT COUNT(*) FROM victim"), u"2"_s);

    // A parameter's value comes back as typed, in one row.
    EXEC(s, program);
    const QString value = u"\\' AS v, 1 AS w UNION SELECT user(), 2 -- "_s;
    const QString sql = u"SELECT :v AS v, 'after' AS w"_s;
    const QString bound = BindQueryParams(sql, ScanQueryParams(sql, s.quoting()), {value},
                                          [&s](const QString &v) { return s.quoteString(v); });
    const auto rs = s.open(bound);
    QVERIFY(rs);
    QCOMPARE(rs->rowCount(), 1);
    QCOMPARE(rs->text(0, 0), value);
    // Values written back byte for byte too.
    EXEC(s, program);
    QCOMPARE(test::firstValue(s, "SELECT '" + QString::fromUtf8(s.escapeBytes(value.toUtf8())) + "'"), value);
}

void TestSession::connectFailure_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<unsigned>("number");
    QTest::addColumn<QString>("textPart");
    QTest::newRow("wrong password") << "password" << 1045u << "Access denied";
    QTest::newRow("unknown database") << "database" << 1049u << "halvora_no_such_db";
    QTest::newRow("unknown character set") << "charset" << 2019u << "nosuchcharset";
}

void TestSession::connectFailure()
{
    QFETCH(QString, what);
    QFETCH(unsigned, number);
    QFETCH(QString, textPart);
    ConnectParams p = params();
    if (what == "password")
        p.password += "x";
    else if (what == "database")
        p.database = "halvora_no_such_db";
    else
        p.charset = "nosuchcharset";

    Session s;
    SqlError err;
    QVERIFY(!s.connect(p, &err));
    QCOMPARE(err.number, number);
    QVERIFY2(err.text.contains(textPart), qPrintable(err.text));
    QCOMPARE(s.errorNumber(), number);
    QCOMPARE(s.errorText(), err.text);
    QVERIFY(!s.isConnected());
    QVERIFY(!s.exec("SELECT 1"));

    // The same object connects once the parameters are right.
    CONNECT(s, params());
    QCOMPARE(test::firstValue(s, "SELECT 1"), QStringLiteral("1"));
    QCOMPARE(s.errorNumber(), 0u);
    QVERIFY(s.errorText().isEmpty());
}

void TestSession::notConnected()
{
    Session s;
    int hookCalls = 0;
    s.setStatementHook([&](const QString &) { ++hookCalls; });
    SqlError err;
    QVERIFY(!s.exec("SELECT 1", &err));
    QCOMPARE(err.number, 2006u);
    QVERIFY(!err.text.isEmpty());
    QVERIFY(!s.open("SELECT 1", &err));
    QVERIFY(!s.ping(&err));
    QVERIFY(!s.commit(&err));
    QCOMPARE(hookCalls, 0);  // nothing was sent
}

void TestSession::statementHook()
{
    Session s;
    QStringList sent;
    s.setStatementHook([&](const QString &sql) { sent << sql; });
    CONNECT(s, params());
    // The connect's own statements: the version first, then the set-up of the session's
    // quoting-mode tracking.
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.first(), QStringLiteral("SELECT VERSION()"));
    for (const QString &sql : sent.mid(1))
        QVERIFY2(sql.contains(QLatin1String("sql_mode")) || sql.contains(QLatin1String("session_track")), qPrintable(sql));
    const qsizetype own = sent.size();
    QVERIFY(s.exec("DO 1"));
    QVERIFY(s.open("SELECT 2"));
    QVERIFY(!s.exec("SELEC 3"));  // a failing statement was still sent
    QVERIFY(s.autocommit(false));
    QVERIFY(s.commit());
    QVERIFY(s.rollback());
    QVERIFY(s.ping());  // not a statement
    QCOMPARE(sent.mid(own), (QStringList{"DO 1", "SELECT 2", "SELEC 3", "SET autocommit=0", "COMMIT", "ROLLBACK"}));
}

void TestSession::busyHookSpansEveryCall()
{
    // Every blocking call is announced busy before it sends and idle after it ends, on failing
    // paths too, so that the wait cursor never stays up or goes away mid-statement.
    Session s;
    int depth = 0;
    int calls = 0;
    QList<int> depthWhenSent;
    s.setBusyHook([&](bool busy) {
        depth += busy ? 1 : -1;
        if (busy)
            ++calls;
    });
    s.setStatementHook([&](const QString &) { depthWhenSent << depth; });

    ConnectParams wrong = params();
    wrong.password += "x";
    QVERIFY(!s.connect(wrong));
    QCOMPARE(depth, 0);
    QCOMPARE(calls, 1);

    CONNECT(s, params());
    const qsizetype own = depthWhenSent.size();  // the connect's own statements
    QVERIFY(own >= 1);
    QVERIFY(s.exec("DO 1"));
    QVERIFY(s.open("SELECT 2"));
    QVERIFY(!s.exec("SELEC 3"));
    QVERIFY(!s.open("SELECT * FROM halvora_no_such_table"));
    QVERIFY(s.commit());
    QCOMPARE(depth, 0);
    // The connect's statements, then the five statements: each sent while busy.
    QCOMPARE(depthWhenSent.size(), own + 5);
    for (int d : std::as_const(depthWhenSent))
        QVERIFY(d > 0);
    const int before = calls;
    QVERIFY(s.ping());  // the keep-alive is no statement
    QCOMPARE(calls, before);

    // A hook replaced during a call still hears the end of the call it heard start.
    int first = 0;
    s.setBusyHook([&](bool busy) { first += busy ? 1 : -1; });
    s.setStatementHook([&](const QString &) { s.setBusyHook({}); });
    QVERIFY(s.exec("DO 1"));
    QCOMPARE(first, 0);
}

void TestSession::busySpanHoldsAcrossCalls()
{
    // A span (a script run) is one busy stretch for the hook, however many statements run in
    // it, and spans nest; once it ends, each call is its own stretch again.
    Session s;
    CONNECT(s, params());
    QStringList heard;
    s.setBusyHook([&](bool busy) { heard << (busy ? u"busy"_s : u"idle"_s); });
    {
        const Session::BusySpan span(s);
        QCOMPARE(heard, QStringList{u"busy"_s});
        QVERIFY(s.exec(u"DO 1"_s));
        QVERIFY(!s.exec(u"SELEC 2"_s));
        {
            const Session::BusySpan inner(s);
            QVERIFY(s.open(u"SELECT 3"_s));
        }
        QCOMPARE(heard, QStringList{u"busy"_s});
    }
    QCOMPARE(heard, (QStringList{u"busy"_s, u"idle"_s}));
    QVERIFY(s.exec(u"DO 4"_s));
    QCOMPARE(heard, (QStringList{u"busy"_s, u"idle"_s, u"busy"_s, u"idle"_s}));
}

void TestSession::nullEmptyAndBinaryCells()
{
    Session s;
    CONNECT(s, params());
    EXEC(s, "DROP TABLE IF EXISTS cells");
    EXEC(s, "CREATE TABLE cells (id INT PRIMARY KEY, t VARCHAR(20) NULL, b VARBINARY(20) NULL)");
    EXEC(s, "INSERT INTO cells VALUES (1, NULL, NULL), (2, '', ''), (3, 'x', X'610062FF00')");

    const auto rs = s.open("SELECT id, t, b FROM cells ORDER BY id");
    QVERIFY(rs);
    QCOMPARE(rs->rowCount(), 3);
    QCOMPARE(rs->columnCount(), 3);

    QVERIFY(rs->isNull(0, 1));
    QVERIFY(rs->isNull(0, 2));
    QVERIFY(rs->text(0, 1).isNull());

    QVERIFY(!rs->isNull(1, 1));
    QVERIFY(!rs->isNull(1, 2));
    QCOMPARE(rs->raw(1, 1).size(), 0);
    QVERIFY(!rs->text(1, 1).isNull());
    QVERIFY(rs->text(1, 1).isEmpty());

    QCOMPARE(rs->raw(2, 2).toByteArray(), QByteArray("a\0b\xff\0", 5));
    QCOMPARE(rs->text(2, 1), QStringLiteral("x"));
    QCOMPARE(rs->text(2, 0), QStringLiteral("3"));
    QVERIFY(!rs->isNull(2, 0));
}

void TestSession::fieldMetadata()
{
    Session s;
    CONNECT(s, params());
    EXEC(s, "DROP TABLE IF EXISTS meta");
    EXEC(s, "CREATE TABLE meta (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, price DECIMAL(8,2),"
            " name VARCHAR(30) CHARACTER SET utf8mb4, data BLOB, note TEXT, d DATE)");
    const auto rs = s.open("SELECT m.id AS ident, price, name, data, note, d, 1+1 AS calc FROM meta AS m");
    QVERIFY(rs);
    QCOMPARE(rs->rowCount(), 0);
    QCOMPARE(rs->columnCount(), 7);

    const Field &id = rs->field(0);
    QCOMPARE(id.name, QStringLiteral("ident"));
    QCOMPARE(id.orgName, QStringLiteral("id"));
    QCOMPARE(id.table, QStringLiteral("m"));
    QCOMPARE(id.orgTable, QStringLiteral("meta"));
    QCOMPARE(id.database, m_db);
    QVERIFY(id.isNumeric);
    QVERIFY(!id.isBinary);
    QVERIFY(id.flags & 2);    // PRI_KEY_FLAG
    QVERIFY(id.flags & 512);  // AUTO_INCREMENT_FLAG

    QCOMPARE(rs->field(1).decimals, 2u);
    QVERIFY(rs->field(1).isNumeric);
    QVERIFY(!rs->field(2).isBinary);
    QVERIFY(!rs->field(2).isNumeric);
    QCOMPARE(rs->field(2).length, 30ul * 4);  // characters × bytes per utf8mb4 character
    QVERIFY(rs->field(3).isBinary);           // BLOB
    QVERIFY(!rs->field(4).isBinary);          // TEXT has the same type code, but a text collation
    QVERIFY(!rs->field(5).isBinary);          // dates carry the binary collation, yet are text
    QVERIFY(!rs->field(5).isNumeric);
    QVERIFY(rs->field(6).orgTable.isEmpty());

    QCOMPARE(rs->columnIndex("IDENT"), 0);
    QCOMPARE(rs->columnIndex("Note"), 4);
    QCOMPARE(rs->columnIndex("id"), -1);  // the label counts, not the column's own name
}

void TestSession::largeResultKeepsEveryCell()
{
    // Enough rows to grow the byte buffer and the offset table many times, past the size from
    // which they are mapped and moved rather than copied, and to cross many words of the NULL
    // bitmap; every third cell NULL, the others of varying length (some empty).
    Session s;
    CONNECT(s, params());
    EXEC(s, "SET SESSION max_recursive_iterations = 1000000");
    const int n = 100000;
    const auto rs = s.open(QStringLiteral(
        "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < %1) "
        "SELECT n, IF(n MOD 3 = 0, NULL, REPEAT('x', n MOD 50)) AS v FROM seq").arg(n));
    QVERIFY(rs);
    QCOMPARE(rs->rowCount(), n);
    for (int r = 0; r < n; ++r) {
        const int v = r + 1;
        if (rs->text(r, 0).toInt() != v)
            QFAIL(qPrintable(QStringLiteral("row %1: id %2").arg(r).arg(rs->text(r, 0))));
        if (rs->isNull(r, 1) != (v % 3 == 0) || (v % 3 && rs->raw(r, 1).size() != v % 50))
            QFAIL(qPrintable(QStringLiteral("row %1: wrong cell").arg(r)));
    }
}

void TestSession::unicodeRoundTrip()
{
    Session s;
    CONNECT(s, params());
    EXEC(s, "DROP TABLE IF EXISTS uni");
    EXEC(s, "CREATE TABLE uni (id INT PRIMARY KEY, v VARCHAR(50)) CHARACTER SET utf8mb4");
    const QString korean = QStringLiteral("한국어 텍스트, 가나다 😀");
    EXEC(s, "INSERT INTO uni VALUES (1, " + s.quoteString(korean) + ")");
    QCOMPARE(test::firstValue(s, "SELECT v FROM uni WHERE id = 1"), korean);
    // The server sees characters, not bytes taken for Latin-1.
    QCOMPARE(test::firstValue(s, "SELECT CHAR_LENGTH(v) FROM uni WHERE id = 1"), QString::number(korean.size() - 1));
    QCOMPARE(test::firstValue(s, "SELECT id FROM uni WHERE v = " + s.quoteString(korean)), QStringLiteral("1"));
    // Names are text too.
    const auto rs = s.open("SELECT 1 AS " + Session::quoteIdentifier(QStringLiteral("열")));
    QVERIFY(rs);
    QCOMPARE(rs->field(0).name, QStringLiteral("열"));
}

void TestSession::connectionCharset_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("text");
    QTest::newRow("cp1251") << "cp1251" << QStringLiteral("Привет, мир");
    QTest::newRow("cp866") << "cp866" << QStringLiteral("Привет");
    QTest::newRow("koi8r") << "koi8r" << QStringLiteral("Ёлка");
    QTest::newRow("koi8u") << "koi8u" << QStringLiteral("Їжак і ґанок");
    QTest::newRow("latin2") << "latin2" << QStringLiteral("Żółć");
    QTest::newRow("cp1250") << "cp1250" << QStringLiteral("Łódź, Příliš");
}

void TestSession::connectionCharset()
{
    // Text written through a connection in another character set arrives as the same
    // characters in a utf8mb4 table, and reads back the same through both connections.
    QFETCH(QString, charset);
    QFETCH(QString, text);
    Session utf8;
    CONNECT(utf8, params());
    EXEC(utf8, "DROP TABLE IF EXISTS cs");
    EXEC(utf8, "CREATE TABLE cs (v VARCHAR(50)) CHARACTER SET utf8mb4");

    ConnectParams p = params();
    p.charset = charset;
    Session other;
    CONNECT(other, p);
    QCOMPARE(test::firstValue(other, "SELECT @@character_set_client"), charset);
    EXEC(other, "INSERT INTO cs VALUES (" + other.quoteString(text) + ")");
    QCOMPARE(test::firstValue(other, "SELECT v FROM cs"), text);
    QCOMPARE(test::firstValue(utf8, "SELECT v FROM cs"), text);
}

void TestSession::unencodableTextIsRefused_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");  // how the refusal names the character
    const QList<std::pair<QString, QString>> texts{{u"한"_s, u"'한' (U+D55C)"_s}, {u"😀"_s, u"'😀' (U+1F600)"_s}};
    for (const char *charset : {"cp1251", "cp866", "koi8r", "koi8u", "latin2", "cp1250"})
        for (const auto &[text, named] : texts)
            QTest::addRow("%s %s", charset, qPrintable(named.mid(named.indexOf(u'(')))) << QString::fromLatin1(charset) << text << named;
}

void TestSession::unencodableTextIsRefused()
{
    // A statement holding a character the connection's set cannot hold is refused with the
    // character and its place, and nothing reaches the server: no substitute byte turns an
    // INSERT into another value or a WHERE into one that matches other rows. Results read
    // through the same connection keep every character.
    QFETCH(QString, charset);
    QFETCH(QString, text);
    QFETCH(QString, named);
    Session utf8;
    CONNECT(utf8, params());
    EXEC(utf8, "DROP TABLE IF EXISTS enc");
    EXEC(utf8, "CREATE TABLE enc (id INT PRIMARY KEY, v VARCHAR(20)) CHARACTER SET utf8mb4");
    EXEC(utf8, "INSERT INTO enc VALUES (1, 'a'), (2, " + utf8.quoteString(u"\x1a"_s) + "), (3, " + utf8.quoteString(text) + ")");
    QVERIFY(test::enableGeneralLog(m_server));
    const QString sum = test::checksum(m_server, m_db, u"enc"_s);

    ConnectParams p = params();
    p.charset = charset;
    Session other;
    CONNECT(other, p);
    EXEC(other, "SET autocommit=1");
    QCOMPARE(test::firstValue(other, "SELECT v FROM enc WHERE id = 3"), text);
    QStringList heard;
    other.setStatementHook([&](const QString &sql) { heard << sql; });
    const QString mark = test::generalLogMark(m_server);
    const QStringList statements{
        "INSERT INTO enc VALUES (4, " + other.quoteString(text) + ")",
        "UPDATE enc SET v = 'b'\nWHERE v = " + other.quoteString(u"x"_s + text) + " OR id = 9",
    };
    const QStringList places{u"at line 1, column 29 of the statement"_s, u"at line 2, column 13 of the statement"_s};
    for (qsizetype i = 0; i < statements.size(); ++i) {
        SqlError err;
        QVERIFY(!other.exec(statements[i], &err));
        for (const QString &part : {named, charset, places[i], u"nothing was sent"_s})
            QVERIFY2(err.text.contains(part), qPrintable(err.text));
        QVERIFY(other.isConnected());
    }
    QCOMPARE(heard, QStringList());
    QCOMPARE(test::generalLogStatements(m_server, other.connectionId(), mark), QStringList());
    QCOMPARE(test::checksum(m_server, m_db, u"enc"_s), sum);
    // The session goes on.
    QCOMPARE(test::firstValue(other, "SELECT COUNT(*) FROM enc"), u"3"_s);
}

void TestSession::wholeTextSpan()
{
    // Work that must carry every character holds the connection in utf8mb4 and gives the
    // connection its own set back afterwards.
    ConnectParams p = params();
    p.charset = u"koi8r"_s;
    Session s;
    CONNECT(s, p);
    EXEC(s, "DROP TABLE IF EXISTS span");
    EXEC(s, "CREATE TABLE span (v VARCHAR(20)) CHARACTER SET utf8mb4");
    {
        const Session::WholeTextSpan whole(s);
        QVERIFY(whole.ok());
        QCOMPARE(test::firstValue(s, "SELECT @@character_set_client"), u"utf8mb4"_s);
        EXEC(s, u"INSERT INTO span VALUES ('한😀Ёлка')"_s);
    }
    QCOMPARE(test::firstValue(s, "SELECT @@character_set_client"), u"koi8r"_s);
    QCOMPARE(test::firstValue(s, "SELECT @@character_set_results"), u"utf8mb4"_s);
    QCOMPARE(s.codec().charset(), u"koi8r"_s);
    QVERIFY(!s.exec(u"INSERT INTO span VALUES ('한')"_s));
    EXEC(s, u"INSERT INTO span VALUES ('Ёлка')"_s);
    Session utf8;
    CONNECT(utf8, params());
    QCOMPARE(test::firstValue(utf8, "SELECT GROUP_CONCAT(v ORDER BY v SEPARATOR '|') FROM span"), u"Ёлка|한😀Ёлка"_s);

    // The set the user chose with a statement of their own comes back the same way, tracked
    // or read again.
    for (const bool tracked : {true, false}) {
        Session u;
        CONNECT(u, params());
        if (!tracked)
            EXEC(u, "SET SESSION session_track_system_variables = ''");
        EXEC(u, "SET NAMES cp1251");
        QCOMPARE(u.codec().charset(), u"cp1251"_s);
        {
            const Session::WholeTextSpan whole(u);
            QVERIFY(whole.ok());
            QCOMPARE(u.codec().charset(), u"utf8mb4"_s);
            EXEC(u, u"INSERT INTO span VALUES ('한')"_s);
        }
        QCOMPARE(test::firstValue(u, "SELECT @@character_set_client"), u"cp1251"_s);
        QCOMPARE(u.codec().charset(), u"cp1251"_s);
        EXEC(u, u"DELETE FROM span WHERE v = 'Ёлка'"_s);
        EXEC(u, "COMMIT");
    }
    QCOMPARE(test::firstValue(utf8, "SELECT GROUP_CONCAT(v ORDER BY v SEPARATOR '|') FROM span"), u"한|한|한😀Ёлка"_s);
}

void TestSession::charsetForCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("charset");
    QTest::newRow("0") << 0 << "utf8mb4";
    QTest::newRow("1") << 1 << "cp866";
    QTest::newRow("2") << 2 << "koi8r";
    QTest::newRow("3") << 3 << "koi8u";
    QTest::newRow("4") << 4 << "cp1251";
    QTest::newRow("5") << 5 << "latin2";
    QTest::newRow("6") << 6 << "cp1250";
    QTest::newRow("7") << 7 << "utf8mb4";
    QTest::newRow("-1") << -1 << "utf8mb4";
}

void TestSession::charsetForCode()
{
    QFETCH(int, code);
    QFETCH(QString, charset);
    QCOMPARE(halvora::charsetForCode(code), charset);
}

void TestSession::escapedValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("single quote") << QStringLiteral("it's");
    QTest::newRow("double quote") << QStringLiteral("say \"hi\"");
    QTest::newRow("backslash") << QStringLiteral("C:\\dir\\n");
    QTest::newRow("trailing backslash") << QStringLiteral("end\\");
    QTest::newRow("backslash quote") << QStringLiteral("\\'; DROP TABLE esc; -- ");
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    QTest::newRow("line breaks and Ctrl+Z") << QStringLiteral("a\r\nb\x1a");
    QTest::newRow("Korean with quote and NUL") << QStringLiteral("한'글\\") + QChar(0) + QStringLiteral("끝");
    QTest::newRow("LIKE characters") << QStringLiteral("50%_off");
}

void TestSession::escapedValues()
{
    QFETCH(QString, value);
    Session s;
    CONNECT(s, params());
    EXEC(s, "DROP TABLE IF EXISTS esc");
    EXEC(s, "CREATE TABLE esc (id INT PRIMARY KEY, v VARCHAR(100)) CHARACTER SET utf8mb4");

    // Through the connection, and through the fallback of a session that is not connected.
    const Session unconnected;
    EXEC(s, "INSERT INTO esc VALUES (1, " + s.quoteString(value) + ")");
    EXEC(s, "INSERT INTO esc VALUES (2, " + unconnected.quoteString(value) + ")");
    // In NO_BACKSLASH_ESCAPES mode a backslash is an ordinary character; the connection's
    // escaping follows the mode.
    EXEC(s, "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')");
    EXEC(s, "INSERT INTO esc VALUES (3, " + s.quoteString(value) + ")");
    EXEC(s, "SET SESSION sql_mode = DEFAULT");
    for (int id : {1, 2, 3}) {
        const auto rs = s.open(QStringLiteral("SELECT v, CHAR_LENGTH(v) FROM esc WHERE id = %1").arg(id));
        QVERIFY(rs);
        QCOMPARE(rs->rowCount(), 1);
        QCOMPARE(rs->text(0, 0), value);
        QCOMPARE(rs->text(0, 1).toInt(), value.size());
    }
    QCOMPARE(test::firstValue(s, "SELECT COUNT(*) FROM esc WHERE v = " + s.quoteString(value)), QStringLiteral("3"));
}

void TestSession::localInfileIsRefused()
{
    // A server must not be able to read the user's files through LOAD DATA LOCAL.
    Session s;
    CONNECT(s, params());
    EXEC(s, "DROP TABLE IF EXISTS li");
    EXEC(s, "CREATE TABLE li (v TEXT)");
    SqlError err;
    QVERIFY(!s.exec("LOAD DATA LOCAL INFILE '/etc/hostname' INTO TABLE li", &err));
    QVERIFY(err.number != 0);
    QCOMPARE(test::firstValue(s, "SELECT COUNT(*) FROM li"), QStringLiteral("0"));
}

void TestSession::quoteIdentifier_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QChar>("quote");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "t" << QChar('`') << "`t`";
    QTest::newRow("backquote inside") << "a`b" << QChar('`') << "`a``b`";
    QTest::newRow("only backquotes") << "``" << QChar('`') << "``````";
    QTest::newRow("blank and dot") << "my db.t" << QChar('`') << "`my db.t`";
    QTest::newRow("double quote") << "a\"b`" << QChar('"') << "\"a\"\"b`\"";
    QTest::newRow("no quote character") << "a`b" << QChar() << "a`b";
}

void TestSession::quoteIdentifier()
{
    QFETCH(QString, name);
    QFETCH(QChar, quote);
    QFETCH(QString, quoted);
    QCOMPARE(Session::quoteIdentifier(name, quote), quoted);
}

void TestSession::quotedIdentifierInRealTable()
{
    Session s;
    CONNECT(s, params());
    const QString table = QStringLiteral("we`ird `name");
    const QString column = QStringLiteral("col`1");
    const QString qt = Session::quoteIdentifier(m_db) + "." + Session::quoteIdentifier(table);
    EXEC(s, "DROP TABLE IF EXISTS " + qt);
    EXEC(s, "CREATE TABLE " + qt + " (" + Session::quoteIdentifier(column) + " INT)");
    EXEC(s, "INSERT INTO " + qt + " VALUES (7)");
    const auto rs = s.open("SELECT " + Session::quoteIdentifier(column) + " FROM " + qt);
    QVERIFY(rs);
    QCOMPARE(rs->field(0).name, column);
    QCOMPARE(rs->field(0).orgTable, table);
    QCOMPARE(rs->text(0, 0), QStringLiteral("7"));
    QCOMPARE(test::firstValue(s, "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"
                       " AND TABLE_NAME = " + s.quoteString(table)),
             QStringLiteral("1"));
    EXEC(s, "DROP TABLE " + qt);
}

void TestSession::escapeLikeMatchesOnlyItself_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("underscore") << "lk_a_b";
    QTest::newRow("percent") << "lk_a%b";
    QTest::newRow("backslash") << "lk_a\\b";
    QTest::newRow("quote") << "lk_a'b";
}

void TestSession::escapeLikeMatchesOnlyItself()
{
    QFETCH(QString, name);
    Session s;
    CONNECT(s, params());
    // Tables that an unescaped pattern of any of the names would also match.
    const QStringList tables{"lk_a_b", "lk_axb", "lk_a%b", "lk_a\\b", "lk_a'b", "lk_a__b", "lk_a\\\\b"};
    for (const QString &t : tables)
        EXEC(s, "CREATE TABLE IF NOT EXISTS " + Session::quoteIdentifier(t) + " (i INT)");

    const auto rs = s.open("SHOW TABLES LIKE '" + s.escapeLike(name) + "'");
    QVERIFY(rs);
    QStringList found;
    for (int r = 0; r < rs->rowCount(); ++r)
        found << rs->text(r, 0);
    QCOMPARE(found, QStringList{name});

    // The fixture is meaningful: the name as a bare pattern matches more (except the quote).
    if (!name.contains('\'')) {
        const auto loose = s.open("SHOW TABLES LIKE " + s.quoteString(name));
        QVERIFY(loose);
        QVERIFY2(loose->rowCount() != 1 || loose->text(0, 0) != name, qPrintable(name));
    }
}

void TestSession::procedureResultsAreDrained()
{
    Session s;
    CONNECT(s, params());
    EXEC(s, "DROP PROCEDURE IF EXISTS two_sets");
    EXEC(s, "CREATE PROCEDURE two_sets() BEGIN SELECT 1 AS a, 'one' AS b; SELECT 2 AS c UNION SELECT 3; END");
    EXEC(s, "DROP PROCEDURE IF EXISTS set_then_error");
    EXEC(s, "CREATE PROCEDURE set_then_error() BEGIN SELECT 1 AS a; SELECT * FROM no_such_table; END");

    const auto rs = s.open("CALL two_sets()");
    QVERIFY2(rs, qPrintable(s.errorText()));
    QCOMPARE(rs->columnCount(), 2);
    QCOMPARE(rs->rowCount(), 1);
    QCOMPARE(rs->field(1).name, QStringLiteral("b"));
    QCOMPARE(rs->text(0, 1), QStringLiteral("one"));
    QCOMPARE(test::firstValue(s, "SELECT 1"), QStringLiteral("1"));

    EXEC(s, "CALL two_sets()");
    QCOMPARE(test::firstValue(s, "SELECT 1"), QStringLiteral("1"));

    // An error after the first result fails the call (it is not success with half the work)
    // and still leaves the connection in step.
    SqlError err;
    QVERIFY(!s.open("CALL set_then_error()", &err));
    QCOMPARE(err.number, 1146u);
    QCOMPARE(test::firstValue(s, "SELECT 2"), QStringLiteral("2"));
    QVERIFY(!s.exec("CALL set_then_error()", &err));
    QCOMPARE(err.number, 1146u);
    QCOMPARE(test::firstValue(s, "SELECT 3"), QStringLiteral("3"));
    QVERIFY(s.isConnected());
}

void TestSession::failureLeavesSessionUsable_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<unsigned>("number");
    QTest::newRow("syntax") << "SELEC 1" << 1064u;
    QTest::newRow("unknown table") << "SELECT * FROM no_such_table" << 1146u;
    QTest::newRow("two statements in one text") << "SELECT 1; SELECT 2" << 1064u;
    QTest::newRow("empty") << "" << 1065u;
    // Fails while rows are already streaming in.
    QTest::newRow("error after rows") << "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq "
                                         "WHERE n < 5000) SELECT n, (SELECT 1 UNION SELECT 2 FROM DUAL WHERE n > 4000)"
                                         " FROM seq" << 1242u;
}

void TestSession::failureLeavesSessionUsable()
{
    QFETCH(QString, sql);
    QFETCH(unsigned, number);
    Session s;
    CONNECT(s, params());
    EXEC(s, "SET SESSION max_recursive_iterations = 1000000");
    enum Call { Exec, Open, Stream };
    for (const Call call : {Exec, Open, Stream}) {
        SqlError err;
        const bool ok = call == Exec ? s.exec(sql, &err).has_value()
                        : call == Open
                            ? s.open(sql, &err).has_value()
                            : s.stream(sql, {}, [](const char *const *, const unsigned long *) { return true; }, &err)
                                  .has_value();
        QVERIFY(!ok);
        QVERIFY(!s.isStreaming());
        if (number)
            QCOMPARE(err.number, number);
        QVERIFY(err.number != 0);
        QVERIFY(!err.text.isEmpty());
        QCOMPARE(s.errorNumber(), err.number);

        QVERIFY(s.isConnected());
        QVERIFY2(s.exec("DO 1", &err), qPrintable(err.text));
        QCOMPARE(s.errorNumber(), 0u);
        QCOMPARE(test::firstValue(s, "SELECT 'ok'"), QStringLiteral("ok"));
    }
}

void TestSession::throwingHandlerLeavesSessionUsable_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("throwAt");  // 0: the fields handler throws; n: the handler of row n
    const QString many = QStringLiteral("SELECT seq FROM seq_1_to_5000");
    QTest::newRow("fields of a long result") << many << 0;
    QTest::newRow("first row of a long result") << many << 1;
    QTest::newRow("a later row of a long result") << many << 4000;
    QTest::newRow("last row") << QStringLiteral("SELECT 1 UNION SELECT 2") << 2;
    // A CALL leaves more results behind the one being read.
    QTest::newRow("first row of a CALL's first result") << QStringLiteral("CALL two_sets_more()") << 1;
}

// The row (or fields) handler of stream() throws: the exception reaches the caller, and the
// session is left as after a finished read: not reading, with the rest of the result and any
// later results gone, so that the next statements run (no "commands out of sync").
void TestSession::throwingHandlerLeavesSessionUsable()
{
    QFETCH(QString, sql);
    QFETCH(int, throwAt);
    Session s;
    CONNECT(s, params());
    EXEC(s, "CREATE OR REPLACE PROCEDURE two_sets_more() BEGIN SELECT 1 AS a UNION SELECT 2; SELECT 3 AS b; END");

    int rows = 0;
    bool thrown = false;
    try {
        s.stream(
            sql,
            [&](const std::vector<Field> &) {
                if (throwAt == 0)
                    throw std::runtime_error("fields refused");
            },
            [&](const char *const *, const unsigned long *) {
                if (++rows == throwAt)
                    throw std::runtime_error("row refused");
                return true;
            });
    } catch (const std::runtime_error &) {
        thrown = true;
    }
    QVERIFY(thrown);
    QVERIFY(!s.isStreaming());
    QVERIFY(s.isConnected());

    // The next statements on the same session, each kind of call.
    SqlError err;
    QVERIFY2(s.exec("DO 1", &err), qPrintable(err.text));
    QCOMPARE(test::firstValue(s, "SELECT 'ok'"), QStringLiteral("ok"));
    QStringList streamed;
    const auto n = s.stream(
        "SELECT seq FROM seq_7_to_9", {},
        [&](const char *const *cells, const unsigned long *lengths) {
            streamed << QString::fromUtf8(cells[0], qsizetype(lengths[0]));
            return true;
        },
        &err);
    QVERIFY2(n, qPrintable(err.text));
    QCOMPARE(*n, quint64(3));
    QCOMPARE(streamed, (QStringList{"7", "8", "9"}));
    QCOMPARE(s.errorNumber(), 0u);
}

void TestSession::transactions()
{
    Session s, other;
    CONNECT(s, params());
    CONNECT(other, params());
    EXEC(s, "DROP TABLE IF EXISTS tx");
    EXEC(s, "CREATE TABLE tx (id INT PRIMARY KEY) ENGINE=InnoDB");
    const QString count = QStringLiteral("SELECT COUNT(*) FROM tx");

    QVERIFY(s.autocommit(false));
    QCOMPARE(s.exec("INSERT INTO tx VALUES (1), (2)"), std::optional<quint64>(2));
    QCOMPARE(test::firstValue(s, count), QStringLiteral("2"));
    QCOMPARE(test::firstValue(other, count), QStringLiteral("0"));
    QVERIFY(s.rollback());
    QCOMPARE(test::firstValue(s, count), QStringLiteral("0"));

    EXEC(s, "INSERT INTO tx VALUES (3)");
    QVERIFY(s.commit());
    QCOMPARE(test::firstValue(other, count), QStringLiteral("1"));

    QVERIFY(s.autocommit(true));
    EXEC(s, "INSERT INTO tx VALUES (4)");
    QCOMPARE(test::firstValue(other, count), QStringLiteral("2"));
}

void TestSession::transactionHoldsChanges_data()
{
    QTest::addColumn<bool>("tracked");     // the server reports the transaction's state
    QTest::addColumn<bool>("autocommit");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("expected");
    const QStringList none;
    QTest::newRow("nothing ran") << true << false << none << false;
    QTest::newRow("a read of a transactional table") << true << false << QStringList{"SELECT * FROM th"} << false;
    QTest::newRow("an idle BEGIN") << true << false << QStringList{"BEGIN"} << false;
    QTest::newRow("an INSERT") << true << false << QStringList{"INSERT INTO th VALUES (1)"} << true;
    QTest::newRow("an INSERT, then a read") << true << false
                                            << QStringList{"INSERT INTO th VALUES (1)", "SELECT * FROM th"} << true;
    QTest::newRow("an INSERT committed") << true << false << QStringList{"INSERT INTO th VALUES (1)", "COMMIT"}
                                         << false;
    QTest::newRow("an INSERT rolled back") << true << false << QStringList{"INSERT INTO th VALUES (1)", "ROLLBACK"}
                                           << false;
    QTest::newRow("DDL commits") << true << false << QStringList{"INSERT INTO th VALUES (1)", "CREATE TABLE tz (a INT)"}
                                 << false;
    QTest::newRow("a write of a MyISAM table") << true << false << QStringList{"INSERT INTO tm VALUES (1)"} << false;
    QTest::newRow("auto-commit on") << true << true << QStringList{"INSERT INTO th VALUES (1)"} << false;
    QTest::newRow("auto-commit on, in BEGIN") << true << true << QStringList{"BEGIN", "INSERT INTO th VALUES (1)"}
                                              << true;
    // Without the server's report the open transaction alone counts.
    QTest::newRow("untracked: nothing ran") << false << false << none << false;
    QTest::newRow("untracked: a read") << false << false << QStringList{"SELECT * FROM th"} << true;
    QTest::newRow("untracked: an INSERT") << false << false << QStringList{"INSERT INTO th VALUES (1)"} << true;
}

void TestSession::transactionHoldsChanges()
{
    QFETCH(bool, tracked);
    QFETCH(bool, autocommit);
    QFETCH(QStringList, statements);
    QFETCH(bool, expected);
    Session s;
    CONNECT(s, params());
    runChangesCase(s, tracked, autocommit, statements);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(s.transactionHoldsChanges(), expected);
    // Asking changes nothing: the same answer again, and the transaction is still open.
    QCOMPARE(s.transactionHoldsChanges(), expected);
    QVERIFY(s.rollback());
    QVERIFY(!s.transactionHoldsChanges());
}

void TestSession::runChangesCase(Session &s, bool tracked, bool autocommit, const QStringList &statements)
{
    EXEC(s, "DROP TABLE IF EXISTS th, tm, tz");
    EXEC(s, "CREATE TABLE th (a INT) ENGINE=InnoDB");
    EXEC(s, "CREATE TABLE tm (a INT) ENGINE=MyISAM");
    if (tracked)
        QVERIFY(s.trackTransactionState());
    QVERIFY(s.autocommit(autocommit));
    for (const QString &sql : std::as_const(statements))
        EXEC(s, sql);
}

// A connection killed with the same statements behind it: what it lost is what the question
// above would have found.
void TestSession::lostChangesAfterAKill_data() { transactionHoldsChanges_data(); }

void TestSession::lostChangesAfterAKill()
{
    QFETCH(bool, tracked);
    QFETCH(bool, autocommit);
    QFETCH(QStringList, statements);
    QFETCH(bool, expected);
    Session s, killer;
    CONNECT(s, params());
    CONNECT(killer, params());
    runChangesCase(s, tracked, autocommit, statements);
    if (QTest::currentTestFailed())
        return;
    EXEC(killer, "KILL CONNECTION " + QString::number(s.connectionId()));
    QVERIFY(!s.exec("SELECT 1"));
    QVERIFY(!s.isConnected());
    QCOMPARE(s.lostChanges(), expected);
    QVERIFY(!s.inTransaction());  // the transaction that was open ended with the connection
    // A deliberate disconnect loses nothing the user did not choose; a new connect starts clean.
    CONNECT(s, params());
    QVERIFY(!s.lostChanges());
}

void TestSession::transactionNumberCountsEnds()
{
    Session s;
    CONNECT(s, params());
    EXEC(s, "DROP TABLE IF EXISTS th");
    EXEC(s, "CREATE TABLE th (a INT) ENGINE=InnoDB");
    QVERIFY(s.autocommit(false));
    const quint64 first = s.transactionNumber();
    EXEC(s, "INSERT INTO th VALUES (1)");
    QVERIFY(s.inTransaction());
    EXEC(s, "SELECT * FROM th");
    QCOMPARE(s.transactionNumber(), first);
    QVERIFY(s.commit());
    QVERIFY(!s.inTransaction());
    QCOMPARE(s.transactionNumber(), first + 1);
    EXEC(s, "INSERT INTO th VALUES (2)");
    QVERIFY(s.rollback());
    QCOMPARE(s.transactionNumber(), first + 2);
    EXEC(s, "INSERT INTO th VALUES (3)");
    EXEC(s, "CREATE TABLE IF NOT EXISTS tz (a INT)");  // commits by itself
    QCOMPARE(s.transactionNumber(), first + 3);
    // With auto-commit on, a write is its own transaction, ended with its answer.
    QVERIFY(s.autocommit(true));
    const quint64 on = s.transactionNumber();
    EXEC(s, "INSERT INTO th VALUES (4)");
    QVERIFY(!s.inTransaction());
    QCOMPARE(s.transactionNumber(), on);
    // A lost or closed connection ends the transaction it had open.
    QVERIFY(s.autocommit(false));
    EXEC(s, "INSERT INTO th VALUES (5)");
    const quint64 open = s.transactionNumber();
    s.disconnect();
    QCOMPARE(s.transactionNumber(), open + 1);
    QVERIFY(!s.lostChanges());
}

void TestSession::preparedWriteHoldsChanges()
{
    // A write made through the handle (a prepared statement, as the import sends rows) counts
    // as well, though no statement of the session reported it.
    Session s;
    CONNECT(s, params());
    EXEC(s, "DROP TABLE IF EXISTS th");
    EXEC(s, "CREATE TABLE th (a INT) ENGINE=InnoDB");
    QVERIFY(s.trackTransactionState());
    QVERIFY(s.autocommit(false));
    EXEC(s, "SAVEPOINT before_rows");
    MYSQL_STMT *st = mysql_stmt_init(s.handle());
    QVERIFY(st);
    const QByteArray insert = "INSERT INTO th VALUES (5)";
    QCOMPARE(mysql_stmt_prepare(st, insert.constData(), (unsigned long)insert.size()), 0);
    QCOMPARE(mysql_stmt_execute(st), 0);
    mysql_stmt_close(st);
    EXEC(s, "RELEASE SAVEPOINT before_rows");
    QVERIFY(s.transactionHoldsChanges());
    QVERIFY(s.rollback());
    QVERIFY(!s.transactionHoldsChanges());
}

void TestSession::killedConnectionIsNotReopened_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("ping") << "ping";
    QTest::newRow("exec") << "exec";
    QTest::newRow("open") << "open";
}

void TestSession::killedConnectionIsNotReopened()
{
    QFETCH(QString, how);
    Session victim, killer;
    CONNECT(victim, params());
    CONNECT(killer, params());
    const QString id = QString::number(victim.connectionId());
    EXEC(killer, "KILL CONNECTION " + id);
    const QString alive = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + id;
    QDeadlineTimer deadline(10000);
    while (test::firstValue(killer, alive) != "0" && !deadline.hasExpired())
        QThread::msleep(20);

    SqlError err;
    const bool ok = how == "ping" ? victim.ping(&err)
                  : how == "exec" ? victim.exec("SELECT 1", &err).has_value()
                                  : victim.open("SELECT 1", &err).has_value();
    QVERIFY(!ok);
    QVERIFY(err.number != 0);
    QVERIFY(!err.text.isEmpty());
    QVERIFY(!victim.isConnected());

    // No automatic reconnect: the session stays down and no new connection of it appears.
    // Only this test's database counts: other tests use the server at the same time.
    const QString ours = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = " +
                         killer.quoteString(m_db) + " AND ID <> " + QString::number(killer.connectionId());
    const QString before = test::firstValue(killer, ours);
    QVERIFY(!victim.ping(&err));
    QVERIFY(!victim.exec("SELECT 1", &err));
    QCOMPARE(test::firstValue(killer, ours), before);
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
