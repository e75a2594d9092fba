#pragma once
// One connection to a MySQL/MariaDB server (MariaDB Connector/C).
//
// Every statement the program sends goes through exec() or open(): they call the statement
// hook (monitor pane, last-activity stamp), drain every result the server returns so that the
// next statement never meets "Commands out of sync", and report failures as SqlError values.
// Nothing here throws. All calls block the calling thread until the server answers; a
// Session belongs to one thread.
//
// Connections use TCP, a connect timeout, no automatic reconnect (a lost connection stays
// lost: isConnected() turns false and the user decides) and no multi-statement texts, while
// multi-results are on so that CALL of a procedure that returns result sets works. LOAD DATA
// LOCAL is off: with it a server could ask the client for any file the user can read.
//
// A link that goes silent never holds the caller for long where it can be told apart from a
// slow statement:
// - ping() gives up after the connect timeout (a server process that is stopped or hung still
//   accepts the bytes but never answers); the session is then closed as lost.
// - TCP keep-alive probes and a user timeout on the socket end a statement that waits on a
//   network that dropped away, within about a minute with the defaults below.
// - There is no read or write timeout: a long statement on a live server is never cut. A
//   statement on a server that is frozen but still connected waits until the server resumes,
//   as it cannot be told from a long one.

#include "platform/mysql/Charset.h"
#include "platform/mysql/ResultSet.h"
#include "platform/mysql/SqlQuoting.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct st_mysql;
struct st_mysql_res;

namespace halvora {

struct ConnectParams {
    QString host;
    int port = 3306;
    QString user;
    QString password;
    QString database;  // empty: no current database
    QString charset = QStringLiteral("utf8mb4");  // a MySQL character set name
    // Also the longest a ping waits for its answer.
    int connectTimeoutSeconds = 10;
    // Set on the socket after connect. A silent peer is probed after keepAliveIdleSeconds of
    // quiet, every keepAliveIntervalSeconds, and given up after keepAliveProbes unanswered
    // probes; data the peer does not acknowledge for userTimeoutMs also ends the connection.
    int keepAliveIdleSeconds = 15;
    int keepAliveIntervalSeconds = 5;
    int keepAliveProbes = 3;
    int userTimeoutMs = 45000;
};

struct SqlError {
    unsigned number = 0;  // server (1000..) or client (2000..) error number; 0: none
    QString text;
};

class Session {
public:
    using StatementHook = std::function<void(const QString &sql)>;
    // Called with true when a blocking call (connect, a statement) starts and with false when
    // it has ended, on every path.
    using BusyHook = std::function<void(bool busy)>;

    Session();
    ~Session();  // closes the connection
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Connects (closing a previous connection first) and reads the server's version.
    bool connect(const ConnectParams &params, SqlError *err = nullptr);
    void disconnect();
    bool isConnected() const { return m_mysql != nullptr; }
    // Checks the connection; a lost connection is not re-opened: the session turns
    // disconnected and the call fails with the client's error. A server that does not answer
    // within the connect timeout counts as lost (error 2013).
    bool ping(SqlError *err = nullptr);

    // The parameters of the last connect (the password included; never log them whole).
    const ConnectParams &params() const { return m_params; }
    // VERSION() of the server, read at connect, e.g. "10.11.6-MariaDB-0+deb12u1".
    const QString &serverVersion() const { return m_serverVersion; }
    // The server's id of this connection (for KILL, the process list); 0 when disconnected.
    unsigned long connectionId() const;

    // The last failure of any call on this session; number 0 and empty text after a success.
    unsigned errorNumber() const { return m_error.number; }
    const QString &errorText() const { return m_error.text; }
    const SqlError &lastError() const { return m_error; }

    // Runs one statement and drains all its results; the rows it changed (for a statement with
    // a result set: 0; for CALL: the count the procedure's final status reports). A failure
    // of any result (also one after the first, as a procedure may raise) fails the call.
    std::optional<quint64> exec(const QString &sql, SqlError *err = nullptr);
    // Runs one statement and returns its first result, read completely; later results are
    // drained and dropped. A statement without a result set gives a set with no columns and
    // its affectedRows().
    std::optional<ResultSet> open(const QString &sql, SqlError *err = nullptr);
    // One row of a streamed result: per column the bytes the server sent (a null pointer for
    // NULL) and their lengths. Valid only during the call that receives it.
    using RowHandler = std::function<bool(const char *const *cells, const unsigned long *lengths)>;
    using FieldsHandler = std::function<void(const std::vector<Field> &fields)>;
    // Runs one statement and hands its rows over one at a time as they arrive (unbuffered
    // read): only the current row is held, whatever the size of the result. onFields is called
    // once before the first row. onRow returning false stops the read; the remaining rows are
    // skipped and the call still succeeds. The number of rows handed over. While the rows
    // arrive the connection can take no other statement: isStreaming() tells, so that a
    // keep-alive leaves the session alone.
    std::optional<quint64> stream(const QString &sql, const FieldsHandler &onFields, const RowHandler &onRow,
                                  SqlError *err = nullptr);
    bool isStreaming() const { return m_streaming; }
    // The server's summary of the last statement (mysql_info: "Rows matched: 1  Changed: 0
    // Warnings: 0" for an UPDATE); empty when it sent none.
    QString lastInfo() const;
    // AUTO_INCREMENT value of the last INSERT on this connection.
    quint64 lastInsertId() const;

    // Called with the statement text each time exec() or open() sends one (also the version
    // query of connect() and the transaction statements below), before it is sent.
    void setStatementHook(StatementHook hook) { m_hook = std::move(hook); }
    // The windows show the wait cursor through it while the session works.
    void setBusyHook(BusyHook hook) { m_busyHook = std::move(hook); }
    // Holds the session busy across many calls (the statements of a script): the busy hook
    // hears one start when the first span or call begins and one end when the last ends,
    // instead of a start and an end for every statement. Spans and calls nest; a span must
    // end before its session is destroyed.
    class BusySpan {
    public:
        explicit BusySpan(Session &session) : m_session(session) { m_session.enterBusy(); }
        ~BusySpan() { m_session.leaveBusy(); }
        BusySpan(const BusySpan &) = delete;
        BusySpan &operator=(const BusySpan &) = delete;

    private:
        Session &m_session;
    };

    // Sent as statements ("SET autocommit=0|1", "COMMIT", "ROLLBACK"), so the hook sees them.
    bool autocommit(bool on, SqlError *err = nullptr);
    bool commit(SqlError *err = nullptr);
    bool rollback(SqlError *err = nullptr);

    // The state of the open transaction. trackTransactionState() asks the server to report it
    // (session_track_transaction_info, MariaDB 10.3 and MySQL 5.7 on); false when the server
    // cannot, and transactionHoldsChanges() then answers from the in-transaction flag alone.
    bool trackTransactionState(SqlError *err = nullptr);
    // True when the open transaction holds changes that COMMIT or ROLLBACK would settle: a
    // transaction is open and, where the server reports its state, it has written to a
    // transactional table (reads, writes to non-transactional tables and an idle BEGIN do not
    // count). Sends one statement, only while a transaction is open, to collect the state
    // changes not yet reported. A transaction in which the handle was lent (statements that
    // report to no one here) counts as changed. False when disconnected: the server has
    // ended the transaction. A failure of the question counts as changes.
    bool transactionHoldsChanges();
    // Whether a transaction is open, as the status of the server's last answer says (with
    // autocommit off one opens with the first statement that reads or writes a table). Sends
    // nothing; false when disconnected.
    bool inTransaction() const;
    // The number of the open transaction (or of the next one while none is open): it grows
    // each time an answer reports that the transaction open before has ended (COMMIT,
    // ROLLBACK, a statement that commits by itself), and when the connection closes. Rows
    // written in transaction n are undone by a rollback that ends transaction n.
    quint64 transactionNumber() const { return m_transactionNumber; }
    // The connection was lost (not disconnected) while its open transaction held changes, as
    // far as the last answers told (as transactionHoldsChanges() judges, without asking): the
    // server rolled them back. Cleared by the next connect.
    bool lostChanges() const { return m_lostChanges; }

    // The value escaped for a single-quoted SQL string literal, without quotes, in the mode
    // the session knows (quoting(), never the server's status flag, which a stored program
    // leaves stale): backslash escapes of NUL, \n, \r, \, ', " and Ctrl+Z, or under
    // NO_BACKSLASH_ESCAPES a doubled "'" alone. Not connected: the default mode.
    QString escapeString(const QString &value) const;
    // The bytes of a value escaped the same way, for a value read from a result and written
    // back byte for byte: the bytes are in `bytesSet` (the result's codec; the session's
    // resultCodec() when null), and a multi-byte character of that set is never escaped
    // inside. The escaped bytes are then decoded in that set and the statement encoded in
    // the connection's (codec()), so the escaping reads them in the set they are in.
    QByteArray escapeBytes(QByteArrayView value, const TextCodec *bytesSet = nullptr) const;
    // "'" + escapeString(value) + "'".
    QString quoteString(const QString &value) const;
    // For the pattern of LIKE (default escape character "\"): first "\", "%" and "_" get a "\"
    // before them, so that they match themselves, then the whole is escapeString()'d for the
    // string literal it goes into. So "a_b" gives "a\\_b" inside the quotes (the literal holds
    // a\_b, which LIKE reads as a, "_", b). Assumes the server does not run with
    // NO_BACKSLASH_ESCAPES (where LIKE has no default escape character).
    QString escapeLike(const QString &value) const;
    // quote + name + quote, each quote character inside the name written twice. An empty quote
    // character returns the name as it stands.
    static QString quoteIdentifier(const QString &name, QChar quote = QLatin1Char('`'));

    // How the server reads statement text in this session now, so that the program reads it
    // as the server will: NO_BACKSLASH_ESCAPES and ANSI_QUOTES from the sql_mode the server
    // reports through its session-state tracking after every statement that changes it
    // (asked for at connect), and from @@sql_mode read again (past the statement hook) where
    // the server reported nothing after a statement that names sql_mode or may change it
    // without naming it (CALL, EXECUTE, compound statements), or after which the server's
    // NO_BACKSLASH_ESCAPES flag turned. The character sets are followed the same way (codec()). The flag alone is never taken for the mode: a stored
    // program that sets the mode leaves it set after the server has restored the caller's.
    // The server's version, for versioned comments, from connect.
    // While disconnected: offlineQuoting().
    SqlQuoting quoting() const;
    // The sql_mode text quoting() was taken from; empty while disconnected.
    const QString &sqlMode() const { return m_sqlMode; }
    // The default mode, with the version of the server connected to last in this program
    // (unknown before the first connect).
    static SqlQuoting offlineQuoting();

    // Statements go to the server in the connection's character set (character_set_client);
    // codec() refuses text that it cannot hold (send() then fails, naming the character, and
    // sends nothing). The set chosen at connect or by useCharset(), and after a statement
    // that changed character_set_client (the user's SET NAMES, SET CHARACTER SET, a procedure
    // that ran one) the set the server reports, so that text is always sent in the set the
    // server reads.
    const TextCodec &codec() const { return m_codec; }
    // Results (rows, names, the server's error texts) come back in utf8mb4 whatever the
    // connection's character set, so that reading never loses a character the server holds.
    // The connection's own set where the server cannot do that, and for the multi-byte sets
    // (TextCodec::isMultiByte), whose escaping must see bytes of their own set. Always the
    // set the server reports: where a statement of the user's (SET NAMES, SET
    // character_set_results, a procedure) leaves results in a set that turns characters into
    // "?", the session asks for utf8mb4 again, quietly. Where it is NULL or binary (each
    // column sent unconverted, in its own set, as the user asked; binary is asked for as
    // NULL, which sends the same bytes and names each column's set) this is utf8mb4, for the
    // names and the server's texts, and each result set is read in the set its text columns
    // share (ResultSet::codec()), as UTF-8 where they differ.
    const TextCodec &resultCodec() const { return m_resultCodec; }
    // Switches the connection's character set (SET NAMES through the client library, so that
    // escaping follows it). False with the error when the server refuses it.
    bool useCharset(const QString &charset, SqlError *err = nullptr);

    // What a connection reads and sends text in: the client library's set, and the server's
    // client set, connection collation and results set (a null `results` for NULL).
    struct CharsetState {
        QString library, client, collation, results;
    };
    // Reads them (one query); nullopt with the error when that fails.
    std::optional<CharsetState> readCharsetState(SqlError *err = nullptr);
    // Puts them back: the library's set (SET NAMES, when it differs), then the server's three
    // as they were (also a user's own collation or NULL results).
    bool restoreCharsetState(const CharsetState &state, SqlError *err = nullptr);

    // Holds the connection in `charset` for work whose text must reach the server in that set
    // (a password the server hashes from the bytes it receives, as the login will send them).
    // At the end the connection gets back its CharsetState. Nothing changes on a connection
    // already in `charset`.
    class CharsetSpan {
    public:
        CharsetSpan(Session &session, const QString &charset);
        ~CharsetSpan();
        CharsetSpan(const CharsetSpan &) = delete;
        CharsetSpan &operator=(const CharsetSpan &) = delete;
        // False when the switch failed: error() says why, and the work must not start.
        bool ok() const { return m_ok; }
        const SqlError &error() const { return m_error; }

    private:
        Session &m_session;
        std::optional<CharsetState> m_before;  // set once switched
        bool m_ok = true;
        SqlError m_error;
    };
    // Holds the connection in utf8mb4 for work that must carry every character whatever the
    // encoding chosen for it (an export, an import).
    class WholeTextSpan : public CharsetSpan {
    public:
        explicit WholeTextSpan(Session &session) : CharsetSpan(session, QStringLiteral("utf8mb4")) {}
    };

    // The Connector/C handle, for prepared statements (MYSQL*); null when disconnected.
    // Whoever uses it must leave no pending result behind.
    st_mysql *handle() const
    {
        m_handleLent = true;
        return m_mysql;
    }

private:
    void enterBusy();
    void leaveBusy();
    bool fail(SqlError *err);                        // records the handle's error
    bool fail(SqlError *err, unsigned number, const QString &text);
    bool succeed(SqlError *err);
    bool send(const QString &sql, SqlError *err);    // hook + mysql_real_query
    bool skipResult(SqlError *err);                   // the current result set, unread
    bool drain(SqlError *err);                        // every further result, skipped
    // Reads the unbuffered result `res` through `read`, which returns false when the rows
    // ended on an error of the connection. However the read ends, also by an exception out of
    // `read`, the result is freed (which skips the rows not read) and isStreaming() is false
    // again. After a failed read or an exception the results after it are drained, or a lost
    // connection closed, so that the connection takes the next statement; the read's error is
    // kept before that cleanup (which would replace it) and recorded. An exception goes on to
    // the caller.
    bool readResult(st_mysql_res *res, const std::function<bool()> &read, SqlError *err);
    void closeHandle();
    void closeLost();                                 // the connection is gone: close it, note lost changes
    void noteTransactionEnd();                        // the server status of the last answer
    // An open transaction holds changes, by the state last reported (any, where none is).
    bool reportedChanges() const;
    bool watchLink(SqlError *err);                    // socket options and the ping's watch
    // The quoting mode: reads sql_mode and asks the server to report its changes (connect);
    // takes a reported change after each answer; re-reads where nothing is reported.
    // The same for the character sets (followCharsets() takes what was read or reported).
    void startFollowing();
    void noteTrackedVariables();
    void readFollowedIfPending();
    void takeFollowed(int variable, const QString &value);  // an index of the followed names
    void takeSqlMode(QStringView sqlMode);
    void followCharsets();
    void takeResultsSet();  // the result codec for m_serverResults
    TextCodec codecOfFields(const std::vector<Field> &fields) const;
    static SqlQuoting &lastSeenServer();
    // Runs a statement of the program's own, past the statement hook; its first row (empty
    // for none), or nothing when it fails.
    std::optional<QStringList> quietRow(const QString &sql);

    st_mysql *m_mysql = nullptr;
    // A duplicate of the connection's socket, taken after connect. When a ping overruns, a
    // watchdog thread shuts the socket down through it, so that the blocked read returns;
    // it never touches the library's handle. -1 when disconnected.
    int m_watchFd = -1;
    ConnectParams m_params;
    QString m_serverVersion;
    SqlError m_error;
    StatementHook m_hook;
    BusyHook m_busyHook;
    int m_busyDepth = 0;    // spans and calls under way
    BusyHook m_busyHeard;   // the hook that heard the start of the outermost one
    TextCodec m_codec;
    TextCodec m_resultCodec;
    void keepResultsWhole();  // results in utf8mb4 where the server's set would lose characters
    bool m_streaming = false;
    SqlQuoting m_quoting;          // the session's sql_mode, as far as quotes go; the version
    QString m_sqlMode;             // the session's sql_mode as the server wrote it
    bool m_lastEscapeFlag = false; // the NO_BACKSLASH_ESCAPES flag of the last answer
    bool m_tracked = false;           // the server reports changes of the followed variables
    unsigned m_followedMentioned = 0; // those the statement being answered may change (bits)
    unsigned m_followedReported = 0;  // those the server reported in its answer (bits)
    QString m_serverClient;           // character_set_client, as last reported or read
    QString m_serverResults;          // character_set_results; empty for NULL
    bool m_charsetsNews = false;      // either was reported or read since they were followed
    bool m_rawResults = false;        // character_set_results is NULL or binary
    void noteTransactionState();  // the state the last answer reported, if any
    void forgetTransactionState();  // a new connection, or none
    bool m_tracksTransactionState = false;
    QByteArray m_transactionState;  // the last state reported
    mutable bool m_handleLent = false;  // handle() given out since the last transaction ended
    bool m_inTransaction = false;
    quint64 m_transactionNumber = 0;
    bool m_lostChanges = false;
};

} // namespace halvora
