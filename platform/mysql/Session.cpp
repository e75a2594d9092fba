#include "platform/mysql/Session.h"

#include "platform/FileFailure.h"
#include "platform/LanguageSource.h"
#include "platform/mysql/SqlLexer.h"

#include <QScopeGuard>

#include <errmsg.h>
#include <mariadb_ctype.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace halvora {

namespace {

// The connection's own failure texts, in the language the program shows.
QString connectionText(const char *key, const char *english)
{
    return languageText(QStringLiteral("Connection"), QString::fromLatin1(key), QString::fromLatin1(english));
}

QString notConnectedText() { return connectionText("NotConnected", "Not connected to a server"); }

// How a character stands in a single-quoted string literal in the given mode: its escape
// sequence, or null where it stands as itself. With backslash escapes: NUL, \n, \r, \, ', "
// and Ctrl+Z get a backslash (the set the server reads in its default mode). Under
// NO_BACKSLASH_ESCAPES a backslash is an ordinary character and the only escape is a doubled
// quote.
const char *escapeOf(char16_t c, bool backslashEscapes)
{
    if (!backslashEscapes)
        return c == u'\'' ? "''" : nullptr;
    switch (c) {
    case 0: return "\\0";
    case u'\n': return "\\n";
    case u'\r': return "\\r";
    case u'\\': return "\\\\";
    case u'\'': return "\\'";
    case u'"': return "\\\"";
    case 0x1a: return "\\Z";
    default: return nullptr;
    }
}

// A value escaped for a single-quoted string literal. The characters are escaped before they
// are encoded, so a multi-byte character whose bytes hold a backslash or quote code stays whole.
QString escapeText(QStringView value, bool backslashEscapes)
{
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar ch : value) {
        if (const char *e = escapeOf(ch.unicode(), backslashEscapes))
            out += QLatin1StringView(e);
        else
            out += ch;
    }
    return out;
}

// The same for bytes in the connection's character set (`charset`, null for a single-byte
// one): a multi-byte character is copied whole, never escaped inside.
QByteArray escapeByteText(QByteArrayView value, bool backslashEscapes, const MARIADB_CHARSET_INFO *charset)
{
    QByteArray out;
    out.reserve(value.size() + 8);
    const char *p = value.data();
    const char *const end = p + value.size();
    const bool multiByte = charset && charset->char_maxlen > 1 && charset->mb_valid;
    while (p < end) {
        if (multiByte) {
            if (const unsigned l = charset->mb_valid(p, end); l > 1) {
                out.append(p, l);
                p += l;
                continue;
            }
        }
        const char ch = *p++;
        if (const char *e = escapeOf(static_cast<unsigned char>(ch), backslashEscapes))
            out += e;
        else
            out += ch;
    }
    return out;
}

// Whether a statement may change sql_mode without naming it: a CALL, an EXECUTE (of a
// prepared statement or IMMEDIATE) or a compound statement (a block, a loop, IF, CASE, with or
// without a label) runs statements of its own. The server's flag for NO_BACKSLASH_ESCAPES is
// no guide: after a procedure that set the mode it stays as the procedure left it, while the
// server has gone back to the caller's mode.
bool mayChangeModeUnnamed(QStringView sql)
{
    SqlLexer lexer(sql);
    SqlToken first;
    if (!lexer.nextRunCode(first) || first.kind != SqlTokenKind::Word)
        return false;
    static constexpr QLatin1StringView kWords[] = {
        QLatin1StringView("CALL"),  QLatin1StringView("EXECUTE"), QLatin1StringView("BEGIN"),
        QLatin1StringView("IF"),    QLatin1StringView("WHILE"),   QLatin1StringView("LOOP"),
        QLatin1StringView("REPEAT"), QLatin1StringView("CASE"),   QLatin1StringView("FOR"),
        QLatin1StringView("DECLARE"),
    };
    for (const QLatin1StringView w : kWords) {
        if (first.isWord(sql, w))
            return true;
    }
    // label: BEGIN … END
    SqlToken second;
    return lexer.nextRunCode(second) && second.isOperator(sql, u':');
}

// Whether a statement names sql_mode, in any letter case. Runs for every statement sent, so it
// looks only around the underscores (a quick search) rather than comparing at every position.
bool namesSqlMode(QStringView sql)
{
    constexpr QLatin1StringView head("sql"), tail("mode");
    for (qsizetype i = sql.indexOf(QLatin1Char('_'), 3); i >= 0 && i + 5 <= sql.size();
         i = sql.indexOf(QLatin1Char('_'), i + 1)) {
        if (sql.sliced(i - 3, 3).compare(head, Qt::CaseInsensitive) == 0 &&
            sql.sliced(i + 1, 4).compare(tail, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Whether a statement is a SET that may change the connection's character sets: SET NAMES,
// SET CHARACTER SET (or CHARSET), SET [@@][SESSION.]character_set_… . A quick look: the first
// word, then the words that can only matter there.
bool namesCharset(QStringView sql)
{
    SqlLexer lexer(sql);
    SqlToken first;
    if (!lexer.nextRunCode(first) || !first.isWord(sql, QLatin1StringView("SET")))
        return false;
    return sql.contains(QLatin1StringView("names"), Qt::CaseInsensitive) ||
           sql.contains(QLatin1StringView("charset"), Qt::CaseInsensitive) ||
           sql.contains(QLatin1StringView("character"), Qt::CaseInsensitive);
}

// The session variables the session follows: their changes are reported through session-state
// tracking and read again where a statement may have changed them without a report.
constexpr QLatin1StringView kFollowed[] = {
    QLatin1StringView("sql_mode"),
    QLatin1StringView("character_set_client"),
    QLatin1StringView("character_set_results"),
};
constexpr unsigned kSqlModeBit = 1u << 0;
constexpr unsigned kCharsetBits = (1u << 1) | (1u << 2);
constexpr unsigned kBinaryCollation = 63;

// A character_set_results under which the server sends every column in its own set, unconverted.
bool unconvertedResults(const QString &results)
{
    return results.isEmpty() || results.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ||
           results.compare(QLatin1String("binary"), Qt::CaseInsensitive) == 0;
}

// Errors after which the connection is gone for good (no automatic reconnect).
bool connectionLost(MYSQL *m)
{
    switch (mysql_errno(m)) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case ER_CONNECTION_KILLED:
        return true;
    default:
        // The library closes its socket when it meets a broken connection.
        return mysql_get_socket(m) < 0;  // INVALID_SOCKET (-1)
    }
}

// Armed around one blocking call: when the call has not returned within the limit, the
// watchdog's thread shuts the socket down (through the session's duplicate of it), which makes
// the blocked read return at once. The thread touches nothing else; whether it fired is its
// own flag, read after the thread has ended.
class Watchdog {
public:
    Watchdog(int fd, std::chrono::milliseconds limit)
    {
        if (fd < 0)
            return;
        m_thread = std::thread([this, fd, limit] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, limit, [this] { return m_disarmed; })) {
                ::shutdown(fd, SHUT_RDWR);
                m_fired = true;
            }
        });
    }
    ~Watchdog() { disarm(); }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    // Stops the watch; true when it had fired.
    bool disarm()
    {
        if (m_thread.joinable()) {
            {
                std::lock_guard lock(m_mutex);
                m_disarmed = true;
            }
            m_done.notify_all();
            m_thread.join();
        }
        return m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_disarmed = false;
    bool m_fired = false;
    std::thread m_thread;
};

} // namespace

namespace {
// The transaction state the server reports: eight characters, of which the fifth is 'W' once
// the transaction has written to a transactional table, the first '_' when none is open.
constexpr qsizetype kTransactionalWriteFlag = 4;
const QString kTrackTransactionState = QStringLiteral("SET SESSION session_track_transaction_info='STATE'");
} // namespace

Session::Session() = default;

Session::~Session() { closeHandle(); }

void Session::closeHandle()
{
    if (m_mysql) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }
    m_sqlMode.clear();
    if (std::exchange(m_inTransaction, false))
        ++m_transactionNumber;  // the server ends a transaction whose connection closes
    forgetTransactionState();
    if (m_watchFd >= 0) {
        ::close(m_watchFd);
        m_watchFd = -1;
    }
}

bool Session::watchLink(SqlError *err)
{
    const int fd = int(mysql_get_socket(m_mysql));
    if (fd < 0)
        return fail(err, CR_SERVER_LOST, connectionText("NoSocket", "The connection has no socket"));
    // Keep-alive probes and the user timeout notice a peer that went away without a word
    // (a dropped network, a host that was switched off). Failing to set one leaves the
    // connection as usable as without it.
    const int on = 1;
    const int idle = std::max(1, m_params.keepAliveIdleSeconds);
    const int interval = std::max(1, m_params.keepAliveIntervalSeconds);
    const int probes = std::max(1, m_params.keepAliveProbes);
    const unsigned userTimeout = unsigned(std::max(0, m_params.userTimeoutMs));
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);

    // Without the duplicate a ping could block without bound: refuse the connection instead.
    m_watchFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (m_watchFd < 0)
        return fail(err, CR_UNKNOWN_ERROR,
                    connectionText("CannotWatch", "Cannot watch the connection: %1").arg(systemErrorText(errno)));
    return true;
}

bool Session::fail(SqlError *err, unsigned number, const QString &text)
{
    m_error = {number, text};
    if (err)
        *err = m_error;
    return false;
}

bool Session::fail(SqlError *err)
{
    fail(err, mysql_errno(m_mysql), m_resultCodec.decode(mysql_error(m_mysql)));
    if (connectionLost(m_mysql)) {
        closeLost();
        return false;
    }
    noteTransactionEnd();  // a failed statement may end the transaction (a deadlock)
    if (m_followedMentioned) {
        // A procedure that failed may have changed them before it failed. The error stays the
        // statement's own.
        const SqlError kept = m_error;
        readFollowedIfPending();
        m_error = kept;
    }
    return false;
}

void Session::closeLost()
{
    // What the last answers told of the transaction: the server has rolled it back now.
    bool held = false;
    unsigned status = 0;
    if (m_mysql && mariadb_get_infov(m_mysql, MARIADB_CONNECTION_SERVER_STATUS, &status) == 0 &&
        (status & SERVER_STATUS_IN_TRANS)) {
        held = reportedChanges();
    }
    m_lostChanges = m_lostChanges || held;
    closeHandle();
}

void Session::noteTransactionEnd()
{
    unsigned status = 0;
    if (!m_mysql || mariadb_get_infov(m_mysql, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0)
        return;
    const bool open = status & SERVER_STATUS_IN_TRANS;
    if (m_inTransaction && !open)
        ++m_transactionNumber;
    m_inTransaction = open;
}

bool Session::succeed(SqlError *err)
{
    m_error = {};
    if (err)
        *err = {};
    noteTransactionState();
    noteTransactionEnd();
    return true;
}

void Session::enterBusy()
{
    if (m_busyDepth++ > 0)
        return;
    // The hook is copied, so that a hook replaced meanwhile still hears the end of the call
    // it heard start.
    m_busyHeard = m_busyHook;
    if (m_busyHeard)
        m_busyHeard(true);
}

void Session::leaveBusy()
{
    if (--m_busyDepth > 0)
        return;
    const BusyHook heard = std::exchange(m_busyHeard, {});
    if (heard)
        heard(false);
}

bool Session::connect(const ConnectParams &params, SqlError *err)
{
    const BusySpan busy(*this);  // one blocking call
    closeHandle();
    m_lostChanges = false;
    m_serverVersion.clear();
    m_params = params;
    m_codec = TextCodec(params.charset);
    m_resultCodec = TextCodec(params.charset);

    MYSQL *m = mysql_init(nullptr);
    if (!m)
        return fail(err, CR_OUT_OF_MEMORY, connectionText("NoMemory", "Out of memory"));
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    const unsigned timeout = unsigned(std::max(1, params.connectTimeoutSeconds));
    const my_bool reconnect = 0;
    const unsigned localInfile = 0;
    const QByteArray charset = params.charset.toLatin1();
    mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(m, MYSQL_OPT_RECONNECT, &reconnect);
    mysql_optionsv(m, MYSQL_OPT_LOCAL_INFILE, &localInfile);
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, charset.constData());

    // Names and the password travel in the connection's character set, like statements.
    const QByteArray host = params.host.toUtf8();
    QByteArray user, password, database;
    for (const auto &[text, bytes] : {std::pair{&params.user, &user}, std::pair{&params.password, &password},
                                      std::pair{&params.database, &database}}) {
        Unencodable bad;
        const std::optional<QByteArray> encoded = m_codec.encode(*text, &bad);
        if (!encoded) {
            mysql_close(m);
            return fail(err, CR_UNKNOWN_ERROR,
                        unencodableText(m_codec.charset(), bad.character,
                                        connectionText("UnencodableInLogin", "in the login, the password or the database name")));
        }
        *bytes = *encoded;
    }
    // Multi-results so that CALL can return result sets; never multi-statements, so that one
    // text is one statement whatever it contains.
    if (!mysql_real_connect(m, host.constData(), user.constData(), password.constData(),
                            database.isEmpty() ? nullptr : database.constData(),
                            unsigned(params.port), nullptr, CLIENT_MULTI_RESULTS)) {
        fail(err, mysql_errno(m), m_codec.decode(mysql_error(m)));
        mysql_close(m);
        return false;
    }
    m_mysql = m;
    if (!watchLink(err)) {
        closeHandle();
        return false;
    }
    m_serverClient = m_serverResults = params.charset;  // the handshake sets all three
    keepResultsWhole();
    takeResultsSet();

    std::optional<ResultSet> version = open(QStringLiteral("SELECT VERSION()"), err);
    if (!version) {
        closeHandle();
        return false;
    }
    if (version->rowCount() > 0 && version->columnCount() > 0)
        m_serverVersion = version->text(0, 0);
    m_quoting = SqlQuoting{};
    m_quoting.setServerVersion(m_serverVersion);
    lastSeenServer().setServerVersion(m_serverVersion);
    startFollowing();
    unsigned status = 0;
    mariadb_get_infov(m_mysql, MARIADB_CONNECTION_SERVER_STATUS, &status);
    m_lastEscapeFlag = status & SERVER_STATUS_NO_BACKSLASH_ESCAPES;
    return succeed(err);
}

void Session::disconnect()
{
    closeHandle();
    m_serverVersion.clear();
}

bool Session::ping(SqlError *err)
{
    if (!m_mysql)
        return fail(err, CR_SERVER_GONE_ERROR, notConnectedText());
    // A server that is stopped or hung takes the request and never answers; the read would
    // wait for as long as that lasts. The watchdog ends the wait after the connect timeout.
    const int limit = std::max(1, m_params.connectTimeoutSeconds);
    Watchdog watchdog(m_watchFd, std::chrono::seconds(limit));
    const int status = mysql_ping(m_mysql);
    if (watchdog.disarm()) {
        // The socket is shut down whatever the ping returned: the connection is gone.
        closeLost();
        return fail(err, CR_SERVER_LOST,
                    connectionText("NoAnswer", "The server did not answer within %1 seconds; the connection was closed")
                        .arg(limit));
    }
    if (status != 0)
        return fail(err);
    return succeed(err);
}

unsigned long Session::connectionId() const { return m_mysql ? mysql_thread_id(m_mysql) : 0; }

quint64 Session::lastInsertId() const { return m_mysql ? mysql_insert_id(m_mysql) : 0; }

bool Session::send(const QString &sql, SqlError *err)
{
    if (!m_mysql)
        return fail(err, CR_SERVER_GONE_ERROR, notConnectedText());
    // Refused before anything is shown or sent: a substitute byte would change the statement.
    Unencodable bad;
    const std::optional<QByteArray> bytes = m_codec.encode(sql, &bad);
    if (!bytes)
        return fail(err, CR_UNKNOWN_ERROR,
                    unencodableText(m_codec.charset(), bad.character, unencodableInStatement(sql, bad.position)));
    if (m_hook)
        m_hook(sql);
    if (!m_mysql)  // the hook may have closed the session
        return fail(err, CR_SERVER_GONE_ERROR, notConnectedText());
    // Set before the statement is sent: one that fails (a procedure that raised an error)
    // may have changed them before it failed.
    const bool unnamed = mayChangeModeUnnamed(sql);
    m_followedReported = 0;
    m_followedMentioned = (namesSqlMode(sql) || unnamed ? kSqlModeBit : 0u) |
                          (namesCharset(sql) || unnamed ? kCharsetBits : 0u);
    if (mysql_real_query(m_mysql, bytes->constData(), (unsigned long)bytes->size()) != 0)
        return fail(err);
    noteTrackedVariables();
    return true;
}

bool Session::skipResult(SqlError *err)
{
    // Unbuffered: freeing skips the rows without keeping them in memory.
    MYSQL_RES *res = mysql_use_result(m_mysql);
    if (!res)
        return fail(err);
    mysql_free_result(res);
    return mysql_errno(m_mysql) ? fail(err) : true;
}

bool Session::drain(SqlError *err)
{
    // mysql_next_result: 0 another result follows, -1 no more, > 0 an error (then no more).
    int status;
    while ((status = mysql_next_result(m_mysql)) == 0) {
        noteTrackedVariables();
        if (mysql_field_count(m_mysql) > 0 && !skipResult(err))
            return false;
    }
    return status > 0 ? fail(err) : true;
}

bool Session::readResult(MYSQL_RES *res, const std::function<bool()> &read, SqlError *err)
{
    std::optional<SqlError> readError;
    {
        bool returned = false;
        bool lost = false;
        m_streaming = true;
        const auto end = qScopeGuard([&] {
            if (!returned)  // an exception is leaving `read`
                lost = connectionLost(m_mysql);
            mysql_free_result(res);
            m_streaming = false;
            if (returned && !readError)
                return;  // the caller drains, reporting what fails there
            // This may run while an exception leaves: nothing may escape from here. Where even
            // the draining fails, the connection's state is unknown and it is closed.
            try {
                if (lost)
                    closeLost();
                else
                    drain(nullptr);
            } catch (...) {
                closeHandle();
            }
        });
        if (!read()) {
            readError = SqlError{mysql_errno(m_mysql), m_resultCodec.decode(mysql_error(m_mysql))};
            lost = connectionLost(m_mysql);
        }
        returned = true;
    }
    return readError ? fail(err, readError->number, readError->text) : true;
}

std::optional<quint64> Session::exec(const QString &sql, SqlError *err)
{
    const BusySpan busy(*this);  // one blocking call
    if (!send(sql, err))
        return std::nullopt;
    // The count of the first result without rows: the statement's own, or for a CALL the
    // final status of the procedure.
    std::optional<quint64> affected;
    int status;
    do {
        noteTrackedVariables();  // each result's answer may report a change (a CALL's last one)
        if (mysql_field_count(m_mysql) == 0) {
            if (!affected)
                affected = mysql_affected_rows(m_mysql);
        } else if (!skipResult(err)) {
            return std::nullopt;
        }
    } while ((status = mysql_next_result(m_mysql)) == 0);
    if (status > 0)
        return fail(err), std::nullopt;
    readFollowedIfPending();
    succeed(err);
    return affected.value_or(0);
}

std::optional<ResultSet> Session::open(const QString &sql, SqlError *err)
{
    const BusySpan busy(*this);  // one blocking call
    if (!send(sql, err))
        return std::nullopt;
    ResultSet rs;
    rs.m_codec = TextCodec(m_resultCodec.charset());  // also for the column names
    if (mysql_field_count(m_mysql) == 0) {
        rs.m_affected = mysql_affected_rows(m_mysql);
    } else {
        // Unbuffered reading copies each row once, straight into the set's buffer, instead of
        // the library building its own copy of the whole result first.
        MYSQL_RES *res = mysql_use_result(m_mysql);
        if (!res)
            return fail(err), std::nullopt;
        try {
            if (!readResult(res, [&] { return rs.read(m_mysql, res); }, err))
                return std::nullopt;
        } catch (const std::bad_alloc &) {
            fail(err, CR_OUT_OF_MEMORY, connectionText("NoMemoryResult", "Out of memory reading the result"));
            return std::nullopt;
        }
        if (m_rawResults)
            rs.m_codec = codecOfFields(rs.m_fields);
    }
    if (!drain(err))
        return std::nullopt;
    readFollowedIfPending();
    succeed(err);
    return rs;
}

std::optional<quint64> Session::stream(const QString &sql, const FieldsHandler &onFields, const RowHandler &onRow,
                                       SqlError *err)
{
    if (m_streaming)
        return fail(err, CR_COMMANDS_OUT_OF_SYNC, connectionText("StillReading", "The connection is still reading a result")),
               std::nullopt;
    const BusySpan busy(*this);  // one blocking call
    if (!send(sql, err))
        return std::nullopt;
    quint64 rows = 0;
    if (mysql_field_count(m_mysql) > 0) {
        MYSQL_RES *res = mysql_use_result(m_mysql);
        if (!res)
            return fail(err), std::nullopt;
        const auto read = [&] {
            if (onFields)
                onFields(ResultSet::readFields(res, m_resultCodec));
            while (MYSQL_ROW row = mysql_fetch_row(res)) {
                ++rows;
                if (!onRow(row, mysql_fetch_lengths(res)))
                    return true;  // stopped: the rest is skipped
            }
            // An unbuffered result ends with a null row on error as well as at its end.
            return mysql_errno(m_mysql) == 0;
        };
        if (!readResult(res, read, err))
            return std::nullopt;
    }
    if (!drain(err))
        return std::nullopt;
    readFollowedIfPending();
    succeed(err);
    return rows;
}

bool Session::autocommit(bool on, SqlError *err)
{
    return exec(on ? QStringLiteral("SET autocommit=1") : QStringLiteral("SET autocommit=0"), err)
        .has_value();
}

bool Session::commit(SqlError *err) { return exec(QStringLiteral("COMMIT"), err).has_value(); }

bool Session::rollback(SqlError *err) { return exec(QStringLiteral("ROLLBACK"), err).has_value(); }


bool Session::trackTransactionState(SqlError *err)
{
    forgetTransactionState();
    m_tracksTransactionState = true;  // the answer to this statement is the first report
    m_tracksTransactionState = exec(kTrackTransactionState, err).has_value();
    return m_tracksTransactionState;
}

void Session::forgetTransactionState()
{
    m_tracksTransactionState = false;
    m_transactionState.clear();
    m_handleLent = false;
}

void Session::noteTransactionState()
{
    if (!m_tracksTransactionState || !m_mysql)
        return;
    const char *data = nullptr;
    size_t length = 0;
    // The server reports the state only when it changed, with the statement that changed it.
    if (mysql_session_track_get_first(m_mysql, SESSION_TRACK_TRANSACTION_STATE, &data, &length) != 0 || !data)
        return;
    m_transactionState = QByteArray(data, qsizetype(length));
    if (m_transactionState.startsWith('_'))
        m_handleLent = false;  // no transaction open: what was done through the handle is settled
}

bool Session::inTransaction() const
{
    unsigned status = 0;
    return m_mysql && mariadb_get_infov(m_mysql, MARIADB_CONNECTION_SERVER_STATUS, &status) == 0 &&
           (status & SERVER_STATUS_IN_TRANS);
}

bool Session::transactionHoldsChanges()
{
    if (!m_mysql)
        return false;
    unsigned status = 0;
    if (mariadb_get_infov(m_mysql, MARIADB_CONNECTION_SERVER_STATUS, &status) == 0 &&
        !(status & SERVER_STATUS_IN_TRANS)) {
        m_handleLent = false;
        return false;
    }
    if (!m_tracksTransactionState)
        return true;
    // A change made by a statement that returned rows is reported with the next statement's
    // answer: this one brings it.
    if (!exec(kTrackTransactionState))
        return m_mysql != nullptr;  // a lost connection took its transaction with it
    return reportedChanges();
}

bool Session::reportedChanges() const
{
    if (!m_tracksTransactionState || m_transactionState.size() <= kTransactionalWriteFlag)
        return true;
    // Statements sent through the handle report to no one here: count them as changes.
    return m_transactionState.at(kTransactionalWriteFlag) == 'W' || m_handleLent;
}

QString Session::escapeString(const QString &value) const
{
    return escapeText(value, quoting().backslashEscapes);
}

QByteArray Session::escapeBytes(QByteArrayView value, const TextCodec *bytesSet) const
{
    const QByteArray name = (bytesSet ? bytesSet : &m_resultCodec)->charset().toLatin1();
    const MARIADB_CHARSET_INFO *charset = mariadb_get_charset_by_name(name.constData());
    return escapeByteText(value, quoting().backslashEscapes, charset);
}

SqlQuoting &Session::lastSeenServer()
{
    static SqlQuoting seen;
    return seen;
}

SqlQuoting Session::quoting() const
{
    return m_mysql ? m_quoting : offlineQuoting();
}

SqlQuoting Session::offlineQuoting()
{
    SqlQuoting q;
    q.serverVersion = lastSeenServer().serverVersion;
    q.mysqlServer = lastSeenServer().mysqlServer;
    return q;
}

void Session::takeSqlMode(QStringView sqlMode)
{
    const SqlQuoting mode = SqlQuoting::fromSqlMode(sqlMode);
    m_quoting.backslashEscapes = mode.backslashEscapes;
    m_quoting.ansiQuotes = mode.ansiQuotes;
    m_quoting.oracle = mode.oracle;
    m_sqlMode = sqlMode.toString();
}

std::optional<QStringList> Session::quietRow(const QString &sql)
{
    if (!m_mysql)
        return std::nullopt;
    const std::optional<QByteArray> bytes = m_codec.encode(sql);
    if (!bytes || mysql_real_query(m_mysql, bytes->constData(), (unsigned long)bytes->size()) != 0)
        return std::nullopt;
    QStringList row;
    if (MYSQL_RES *res = mysql_store_result(m_mysql)) {
        const unsigned n = mysql_num_fields(res);
        if (MYSQL_ROW r = mysql_fetch_row(res)) {
            for (unsigned i = 0; i < n; ++i)
                row << (r[i] ? m_resultCodec.decode(QByteArray(r[i])) : QString());
        }
        mysql_free_result(res);
    }
    noteTrackedVariables();
    return row;
}

void Session::keepResultsWhole()
{
    // The server converts results to character_set_results and puts "?" for what that set
    // cannot hold, without a warning: results in utf8mb4 keep every character, and no row is
    // named in an edit by a "?" that stands for another character. Statements stay in the
    // connection's set (its literals, its escaping). A multi-byte connection set keeps its
    // results in its own set, as its escaping reads such characters. Results the server sends
    // unconverted (NULL, binary: the user's choice) are read in their columns' sets: binary
    // labels every column binary in the result's metadata, NULL names each column's own set,
    // so binary is asked for as NULL (the bytes sent are the same).
    if (m_serverResults.compare(QLatin1String("binary"), Qt::CaseInsensitive) == 0) {
        if (quietRow(QStringLiteral("SET SESSION character_set_results = NULL")))
            m_serverResults.clear();
        return;
    }
    if (unconvertedResults(m_serverResults) || m_serverResults.startsWith(QLatin1String("utf8"), Qt::CaseInsensitive))
        return;
    if (m_codec.isMultiByte() && m_serverResults.compare(m_codec.charset(), Qt::CaseInsensitive) == 0)
        return;
    if (quietRow(QStringLiteral("SET SESSION character_set_results = utf8mb4")))
        m_serverResults = QStringLiteral("utf8mb4");
}

void Session::takeResultsSet()
{
    m_rawResults = unconvertedResults(m_serverResults);
    // Unconverted results: the column names and the server's texts come in its system set
    // (UTF-8); the rows of each result in the set of its text columns (codecOfFields()).
    m_resultCodec = TextCodec(m_rawResults ? QStringLiteral("utf8mb4") : m_serverResults);
}

TextCodec Session::codecOfFields(const std::vector<Field> &fields) const
{
    // Unconverted, each text column comes in its own set. Where they share one, the result is
    // read in it and its bytes are escaped in it for a write, so nothing changes on the way
    // back. Text columns of different sets are read as UTF-8 (see resultCodec()).
    QString shared;
    for (const Field &f : fields) {
        if (f.charsetNumber == kBinaryCollation || f.charsetNumber == 0)
            continue;
        const MARIADB_CHARSET_INFO *info = mariadb_get_charset_by_nr(f.charsetNumber);
        const QString name = info ? QString::fromLatin1(info->csname) : QString();
        if (name.isEmpty() || (!shared.isEmpty() && shared.compare(name, Qt::CaseInsensitive) != 0))
            return TextCodec(QStringLiteral("utf8mb4"));
        shared = name;
    }
    return TextCodec(shared.isEmpty() ? QStringLiteral("utf8mb4") : shared);
}

void Session::followCharsets()
{
    // The set the server now reads statements in, and the one it sends results in. A new
    // connection set (SET NAMES, SET CHARACTER SET) is taken as the Encoding option's choice
    // is: statements go in it, and results in a set that would turn characters into "?"
    // (which SET NAMES of a single-byte set asks for, and a procedure's SET NAMES leaves
    // behind, while the server gives the caller's character_set_client back) are asked for
    // in utf8mb4 again (keepResultsWhole()).
    if (!std::exchange(m_charsetsNews, false) || !m_mysql)
        return;
    if (!m_serverClient.isEmpty() && m_serverClient.compare(m_codec.charset(), Qt::CaseInsensitive) != 0)
        m_codec = TextCodec(m_serverClient);
    keepResultsWhole();
    takeResultsSet();
    m_charsetsNews = false;  // the program's own change above is taken already
}

bool Session::useCharset(const QString &charset, SqlError *err)
{
    if (!m_mysql)
        return fail(err, CR_SERVER_GONE_ERROR, notConnectedText());
    const BusySpan busy(*this);  // one blocking call
    if (mysql_set_character_set(m_mysql, charset.toLatin1().constData()) != 0)
        return fail(err);
    m_codec = TextCodec(charset);
    m_serverClient = m_serverResults = charset;
    keepResultsWhole();
    takeResultsSet();
    m_charsetsNews = false;
    return succeed(err);
}

std::optional<Session::CharsetState> Session::readCharsetState(SqlError *err)
{
    const std::optional<QStringList> row =
        quietRow(QStringLiteral("SELECT @@SESSION.character_set_client, @@SESSION.collation_connection, "
                                "@@SESSION.character_set_results"));
    if (!row || row->size() != 3) {
        if (err)
            *err = m_error;
        return std::nullopt;
    }
    return CharsetState{QString::fromLatin1(mysql_character_set_name(m_mysql)), row->at(0), row->at(1), row->at(2)};
}

bool Session::restoreCharsetState(const CharsetState &state, SqlError *err)
{
    if (!m_mysql)
        return fail(err, CR_SERVER_GONE_ERROR, notConnectedText());
    // SET NAMES (the library's way) sets all three of the server's sets; the user's own
    // client set, collation and results set are put back after it as they were.
    if (state.library.compare(QString::fromLatin1(mysql_character_set_name(m_mysql)), Qt::CaseInsensitive) != 0 &&
        !useCharset(state.library, err))
        return false;
    const QString results = state.results.isNull() ? QStringLiteral("NULL") : quoteString(state.results);
    if (!quietRow(QStringLiteral("SET SESSION character_set_client = %1, collation_connection = %2, character_set_results = %3")
                      .arg(quoteString(state.client), quoteString(state.collation), results))) {
        if (err)
            *err = m_error;
        return false;
    }
    takeFollowed(1, state.client);
    takeFollowed(2, state.results);
    followCharsets();
    return succeed(err);
}

Session::CharsetSpan::CharsetSpan(Session &session, const QString &charset) : m_session(session)
{
    if (session.codec().charset().compare(charset, Qt::CaseInsensitive) == 0 || !session.isConnected())
        return;
    std::optional<CharsetState> before = session.readCharsetState(&m_error);
    m_ok = before && session.useCharset(charset, &m_error);
    if (m_ok)
        m_before = std::move(before);
}

Session::CharsetSpan::~CharsetSpan()
{
    // A lost connection has nothing to give back; a failure here leaves the connection in
    // the span's set. The last error stays the work's own.
    if (!m_before || !m_session.isConnected())
        return;
    const SqlError last = m_session.m_error;
    m_session.restoreCharsetState(*m_before);
    m_session.m_error = last;
}

void Session::takeFollowed(int variable, const QString &value)
{
    if (variable == 0) {
        takeSqlMode(value);
        return;
    }
    (variable == 1 ? m_serverClient : m_serverResults) = value;
    m_charsetsNews = true;
}

void Session::startFollowing()
{
    // The statements of this set-up are the program's own: they go past the statement hook.
    takeSqlMode(QString());
    m_tracked = false;
    // All in one query where the server tracks session state (MariaDB 10.2, MySQL 5.7 on).
    std::optional<QStringList> row = quietRow(
        QStringLiteral("SELECT @@SESSION.sql_mode, @@SESSION.character_set_client, "
                       "@@SESSION.character_set_results, @@SESSION.session_track_system_variables"));
    if (!row)
        row = quietRow(QStringLiteral("SELECT @@SESSION.sql_mode, @@SESSION.character_set_client, "
                                      "@@SESSION.character_set_results"));
    if (!row || row->size() < int(std::size(kFollowed)))
        return;
    for (int v = 0; v < int(std::size(kFollowed)); ++v)
        takeFollowed(v, row->at(v));
    followCharsets();
    if (row->size() <= int(std::size(kFollowed)))
        return;
    const QString tracked = row->at(int(std::size(kFollowed))).trimmed();
    QStringList missing;
    for (const QLatin1StringView name : kFollowed) {
        bool already = tracked == QLatin1String("*");
        for (const QString &n : tracked.split(QLatin1Char(','), Qt::SkipEmptyParts))
            already = already || n.trimmed().compare(name, Qt::CaseInsensitive) == 0;
        if (!already)
            missing << name;
    }
    if (missing.isEmpty()) {
        m_tracked = true;
        return;
    }
    const QStringList list = (tracked.isEmpty() ? QStringList() : QStringList{tracked}) + missing;
    m_tracked = quietRow(QStringLiteral("SET SESSION session_track_system_variables = ") +
                         quoteString(list.join(QLatin1Char(','))))
                    .has_value();
}

void Session::noteTrackedVariables()
{
    if (!m_mysql || !m_tracked)
        return;
    // System variables come as pairs: a name, then its value.
    const char *data = nullptr;
    size_t length = 0;
    if (mysql_session_track_get_first(m_mysql, SESSION_TRACK_SYSTEM_VARIABLES, &data, &length) != 0)
        return;
    do {
        const QByteArray name(data, qsizetype(length));
        if (mysql_session_track_get_next(m_mysql, SESSION_TRACK_SYSTEM_VARIABLES, &data, &length) != 0)
            return;
        for (int v = 0; v < int(std::size(kFollowed)); ++v) {
            if (name.compare(QByteArrayView(kFollowed[v].data(), kFollowed[v].size()), Qt::CaseInsensitive) == 0) {
                takeFollowed(v, QString::fromLatin1(data, qsizetype(length)));
                m_followedReported |= 1u << v;
            }
        }
    } while (mysql_session_track_get_next(m_mysql, SESSION_TRACK_SYSTEM_VARIABLES, &data, &length) == 0);
}

void Session::readFollowedIfPending()
{
    // A statement that names a followed variable, or may change it without naming it (CALL,
    // EXECUTE, a compound statement), and for which the server reported no value (no tracking,
    // or a form the server does not track, such as SET @@sql_mode = …) may still have changed
    // it: read it on the side, past the statement hook, once its results are gone. So also
    // sql_mode when the server's flag for NO_BACKSLASH_ESCAPES turned (a stored function or a
    // trigger that set the mode): the flag itself is not the mode.
    unsigned status = 0;
    if (m_mysql)
        mariadb_get_infov(m_mysql, MARIADB_CONNECTION_SERVER_STATUS, &status);
    const bool flag = status & SERVER_STATUS_NO_BACKSLASH_ESCAPES;
    if (flag != m_lastEscapeFlag)
        m_followedMentioned |= kSqlModeBit;
    m_lastEscapeFlag = flag;
    // The character sets are read as a pair, where the server reported neither.
    unsigned pending = m_followedMentioned & ~m_followedReported & kSqlModeBit;
    if ((m_followedMentioned & kCharsetBits) && !(m_followedReported & kCharsetBits))
        pending |= kCharsetBits;
    m_followedMentioned = 0;
    QStringList names;
    QList<int> asked;
    for (int v = 0; v < int(std::size(kFollowed)); ++v) {
        if (pending & (1u << v)) {
            names << QStringLiteral("@@SESSION.") + kFollowed[v];
            asked << v;
        }
    }
    if (m_mysql && !names.isEmpty()) {
        if (const auto row = quietRow(QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")));
            row && row->size() == asked.size()) {
            for (qsizetype i = 0; i < asked.size(); ++i)
                takeFollowed(asked[i], row->at(i));
        }
    }
    followCharsets();
}

QString Session::lastInfo() const
{
    const char *info = m_mysql ? mysql_info(m_mysql) : nullptr;
    return info ? QString::fromLatin1(info) : QString();
}

QString Session::quoteString(const QString &value) const
{
    return QLatin1Char('\'') + escapeString(value) + QLatin1Char('\'');
}

QString Session::escapeLike(const QString &value) const
{
    QString pattern;
    pattern.reserve(value.size() + 4);
    for (const QChar ch : value) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            pattern += QLatin1Char('\\');
        pattern += ch;
    }
    return escapeString(pattern);
}

QString Session::quoteIdentifier(const QString &name, QChar quote)
{
    if (quote.isNull())
        return name;
    QString doubled = name;
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

} // namespace halvora
