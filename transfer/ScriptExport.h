#pragma once
// Copies tables of one database as an SQL script: to a file, or statement by statement to
// another connection. The rows stream: each is read from the server (unbuffered), turned
// into its INSERT line and handed on before the next one arrives, so the memory used does
// not grow with the table.
//
// Base tables go first in the order given, views after them, each after the views it reads (a
// view's rows belong to its base tables: a view gets its DROP VIEW and CREATE VIEW text only).

#include "platform/mysql/Session.h"
#include "transfer/SqlScript.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <functional>
#include <memory>

namespace halvora {

// Where the script goes.
class ScriptSink {
public:
    virtual ~ScriptSink() = default;
    // Text only a file holds (line breaks between blocks).
    virtual bool layout(QByteArrayView text) = 0;
    // One statement; `end` is what follows it in a file (";" and line breaks). A statement
    // that a target refuses is reported through the sink's own failure handler and the
    // export goes on; false ends the export (a write failed, the target is gone).
    virtual bool statement(QByteArrayView sql, QByteArrayView end) = 0;
    // Why the last call returned false.
    virtual QString errorText() const = 0;
    // The longest statement the sink's server takes (max_allowed_packet); 0 when it has none
    // of its own to tell.
    virtual quint64 statementLimit() { return 0; }
};

// A script file written through QSaveFile: a file of that name is replaced only when the
// export ends and the bytes are all on disk (commit()); a failed write leaves it as it was.
class ScriptFileSink : public ScriptSink {
public:
    explicit ScriptFileSink(const QString &path);
    bool open();
    bool layout(QByteArrayView text) override;
    bool statement(QByteArrayView sql, QByteArrayView end) override;
    // Flushes and replaces the file; false with errorText() when any write or the rename failed.
    bool commit();
    // Drops what was written: a file of that name stays as it was, none is created.
    void discard();
    QString errorText() const override { return m_error; }

private:
    bool write(QByteArrayView bytes);
    bool flush();
    QSaveFile m_file;
    QByteArray m_buffer;
    QString m_error;
    bool m_failed = false;
};

// Statements run one by one on a target connection. The text is decoded from the source
// connection's character set. A refused statement goes to onFailure (the server's text,
// then the statement); a lost connection ends the export.
class ScriptStatementSink : public ScriptSink {
public:
    using Failure = std::function<void(const QString &error, const QString &statement)>;
    ScriptStatementSink(Session &target, const TextCodec &sourceCodec, Failure onFailure);
    bool layout(QByteArrayView) override { return true; }
    bool statement(QByteArrayView sql, QByteArrayView end) override;
    QString errorText() const override { return m_error; }
    // The target's max_allowed_packet, read from it; 0 when that fails.
    quint64 statementLimit() override;
    int failures() const { return m_failures; }

private:
    Session &m_target;
    const TextCodec &m_codec;
    Failure m_onFailure;
    QString m_error;
    int m_failures = 0;
};

// What identifies a database on a server: two targets with equal values are the same place.
struct ServerIdentity {
    QString hostname, port, datadir, sqlMode;
};
// Reads @@hostname, @@port, @@datadir and the session's sql_mode.
std::optional<ServerIdentity> readServerIdentity(Session &s, SqlError *err);

// No sql_mode of the target is refused: prepareTarget() sets the copy's own for the run.
enum class TargetRefusal {
    None,
    SameDatabase,        // the target is the source: its DROP would empty the source first
};
// Database names compare without regard to letter case: a server that folds names to lower
// case treats `Db` and `db` as one, and refusing a copy is better than emptying the source.
TargetRefusal checkTarget(const ServerIdentity &source, const QString &sourceDb, const ServerIdentity &target,
                          const QString &targetDb);

// A session's settings that a copy changes for its run and gives back afterwards.
struct SessionSettings {
    QString timeZone, sqlMode, foreignKeyChecks, quoteShowCreate;
};
// Reads them; none, with the error and the statement, when that fails.
std::optional<SessionSettings> readSessionSettings(Session &s, SqlError *err, QString *statement = nullptr);
// Sets the session's settings back to `saved`.
bool restoreSessionSettings(Session &s, const SessionSettings &saved, SqlError *err = nullptr);

// Readies a target connection: USE of the target database, the comparison with the source,
// and for the run the copy's time zone and sql_mode (sqlscript::kCopyTimeZone, kCopySqlMode),
// foreign-key checks off and the connection in utf8mb4. Nothing else is sent before these pass.
struct TargetSetup {
    bool ok = false;
    TargetRefusal refusal = TargetRefusal::None;
    SqlError error;           // a statement that failed (refusal None)
    QString statement;        // that statement
    SessionSettings saved;    // the target's settings before, for restoreTarget()
    std::optional<Session::CharsetState> charsets;  // the target's before, when it was not in utf8mb4
};
TargetSetup prepareTarget(Session &source, const QString &sourceDb, Session &target, const QString &targetDb);
// Sets the target's time zone, sql_mode, foreign-key checks and character set back to what
// prepareTarget() found.
bool restoreTarget(Session &target, const TargetSetup &setup, SqlError *err = nullptr);

struct ExportTable {
    QString name;
    bool isView = false;
    bool ticked = true;
};

struct ScriptExportOptions {
    bool schema = true;
    bool data = true;
    bool useLine = true;       // files only: "USE `db`;" as the first line
    bool drop = true;
    bool completeInsert = false;
};

// A row whose INSERT is longer than a server takes in one statement (max_allowed_packet):
// a script holding it could not be loaded.
struct OversizedRow {
    QString table;
    quint64 row = 0;      // 1 for the table's first row, in the order it was read
    quint64 bytes = 0;    // the statement's length
    quint64 limit = 0;    // the server's max_allowed_packet
};

struct ExportResult {
    bool ok = false;
    bool sourceFailed = false; // a statement on the source failed: sourceError, sourceStatement
    SqlError sourceError;
    QString sourceStatement;
    QString sinkError;         // the sink gave up (write failure, target lost)
    std::optional<OversizedRow> oversized;  // the export stopped at this row, before writing it
    quint64 rows = 0;
};

class ScriptExport {
public:
    // Table name, rows written so far, rows of the table (from COUNT(*) before its rows).
    using Progress = std::function<void(const QString &table, quint64 row, quint64 count)>;
    // After every listed table, ticked or not: how many are done.
    using TableDone = std::function<void(int done)>;

    ScriptExport(Session &source, const QString &database);
    void setProgress(Progress p, int intervalMs = 100)
    {
        m_progress = std::move(p);
        m_intervalMs = intervalMs;
    }
    void setTableDone(TableDone t) { m_tableDone = std::move(t); }
    // A row a target could not take in one statement: it is not sent, and the copy goes on.
    using Skipped = std::function<void(const OversizedRow &row)>;
    void setSkipped(Skipped s) { m_skipped = std::move(s); }

    // toFile: the script's head (sqlscript::scriptHead) and the USE line (when asked for) open
    // it and its tail closes it, also after a failure on the source; a target got its USE and
    // settings from prepareTarget(). The source reads in the copy's time zone, with sql_mode
    // '' and quoted names in SHOW CREATE, and gets its own settings back at the end.
    //
    // The source's transaction: when none is open, the export reads in one of its own (a
    // read-only consistent snapshot, so that every table is read as of one moment) and ends it
    // at the end, on every path, so that it holds no snapshot and no table lock afterwards.
    // When the session already has one open (the user's, maybe with changes not committed),
    // the export reads inside it, as the session sees the data, and leaves it open: it neither
    // commits nor rolls back what is not its own.
    //
    // toFile: a row whose INSERT would be longer than the source server's max_allowed_packet
    // gets its bytes written as binary strings instead of hex (see SqlScript.h); when it is
    // too long even so, the export ends before the row is written (ExportResult::oversized)
    // and the caller discards the file. To a target: a row longer than the target's
    // max_allowed_packet (ScriptSink::statementLimit) is not sent, which would end the
    // connection; it goes to the Skipped handler and the copy goes on.
    ExportResult run(const QList<ExportTable> &tables, const ScriptExportOptions &options, ScriptSink &sink, bool toFile);

private:
    ExportResult runTables(const QList<ExportTable> &tables, const ScriptExportOptions &options, ScriptSink &sink);
    bool exportTable(const ExportTable &t, const ScriptExportOptions &o, ScriptSink &sink, ExportResult &r,
                     const QString *viewText = nullptr);
    bool sourceFailure(ExportResult &r, const QString &sql, const SqlError &err);
    // Generated text in the source's character set; none, as a failure on the source, when it
    // holds a character that set cannot.
    std::optional<QByteArray> encoded(ExportResult &r, const QString &text);

    Session &m_source;
    QString m_database;
    bool m_toFile = false;
    quint64 m_statementLimit = 0;  // longest statement a file may hold; 0: no limit known
    Progress m_progress;
    TableDone m_tableDone;
    Skipped m_skipped;
    int m_intervalMs = 100;
};

} // namespace halvora
