#pragma once
// Appends records read from a file to one table through prepared, batched INSERT statements:
// no file value is ever pasted into SQL. The run is all or nothing where the table's engine
// allows it:
// - session in auto-commit: START TRANSACTION, COMMIT at the end, ROLLBACK on a failure;
// - auto-commit off (the session may hold the user's own uncommitted work): a SAVEPOINT,
//   ROLLBACK TO SAVEPOINT on a failure.
// A run that completes is committed before it reports success (with auto-commit off, the
// COMMIT also ends the transaction the session had open): what the wizard says was imported
// is what other sessions see, and an Exit cannot lose it.
// A batch statement holds at most batchRows rows and stays within the server's packet
// (max_allowed_packet): rows of large values go in smaller statements.
// While the server stores one batch statement, the caller reads and converts the records of
// the next (the statement runs on a thread of the run's own; nothing else uses the connection
// meanwhile, and every other call waits for it first). A failure is reported as if the batches
// had gone one after the other: a batch the server refused stops the run before a fault found
// in a later record.
// The first record the server refuses stops the run with its line number and the server's
// text; so does the first record the server stores with a warning (a value cut or adjusted
// outside strict mode), as strict mode would have refused it. On a table that cannot roll
// back, the rows that stayed are counted.
//
// A 0 in an AUTO_INCREMENT column stays 0: the run adds NO_AUTO_VALUE_ON_ZERO to the session's
// sql_mode and puts the mode back when it ends.
//
// Values as the program's own exports write them: a null QString (CSV and tab text: an
// unquoted \N; a workbook: a missing cell) is NULL; a byte column (BINARY, VARBINARY, BLOB,
// GEOMETRY) takes hexadecimal digits; a BIT column takes its number.

#include "platform/mysql/Session.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct st_mysql_stmt;

namespace halvora {

// A column of the destination as SHOW FIELDS describes it.
struct ImportField {
    QString name;
    bool isText = true;  // char, text, enum, set, json: an empty field stays ''
    bool nullable = true;
    bool isBinary = false;   // bytes: the file holds their hexadecimal digits
    bool isBit = false;      // BIT: the file holds its number
    bool generated = false;  // a generated column: never written
    bool invisible = false;  // an INVISIBLE column: not among the columns of SELECT *
    enum class Temporal { None, Date, Time, DateTime, Year };
    Temporal temporal = Temporal::None;
};
// From the "Type", "Null" and "Extra" values of a SHOW FIELDS row.
ImportField importFieldFromFields(const QString &name, const QString &type, const QString &null,
                                  const QString &extra = QString());

// For each destination field the file column it takes (-1: not imported): by header name
// (letter case ignored as the server ignores it in names) when the file has a header line
// and a header field names a column, else by position. Generated columns take none. A file
// with a field per column of the table or more (as the export wizard writes it) holds each
// column at its own position; one as wide as SELECT * writes it leaves INVISIBLE columns out;
// a narrower one holds only the columns a row can be given.
QList<int> mapColumns(const QList<ImportField> &fields, const QStringList &header, int fileColumns);

// The value a field gets from a file text; nullopt for NULL (a null QString, or an empty
// text in a column that is not text; a null QString gives '' in a NOT NULL text column).
// "True"/"False" become 1/0. A date and time written "YYYY-MM-DD
// HH:MM:SS" (as the workbook reader gives a date cell) is cut to what a DATE, TIME or YEAR
// column holds, so that the server neither warns nor, for YEAR, refuses it.
std::optional<QString> importValue(const QString &text, const ImportField &field);

// The bytes of hexadecimal digits (either case); nullopt when the text is not such digits.
std::optional<QByteArray> bytesOfHex(QStringView digits);

// Rows a batch statement carries for `columns` values a row: at most `wanted`, and never more
// placeholders than a prepared statement may hold (65,535).
int batchRowsFor(int columns, int wanted);

// INSERT INTO `db`.`t` (`a`,`b`) VALUES (?,?),(?,?)
QString insertStatement(const QString &database, const QString &table, const QStringList &columns, int rows);

// `text` (a server message) without its closing " at row N", which counts the rows of one
// statement rather than lines of a file; N in `row` (0 when there is none).
QString withoutRowNumber(const QString &text, int *row = nullptr);

class TableImport {
public:
    TableImport(Session &session, const QString &database, const QString &table, const QList<ImportField> &fields,
                const QList<int> &mapping, int batchRows = 500);
    ~TableImport();
    TableImport(const TableImport &) = delete;
    TableImport &operator=(const TableImport &) = delete;

    // The fields a record may hold (0: any number): a record with more stops the run at its
    // line, before anything of it is sent. A mapped column beyond them widens them.
    void setFileColumns(int columns);
    // Starts the transaction or sets the savepoint; false with error().
    bool begin();
    // One record (file values, by file column) read at `line`; false when the run stopped.
    bool add(const QStringList &record, qint64 line);
    // Sends what is left and commits; false when the run stopped.
    bool finish();
    // Waits for the rows already handed to the server; false when the run stopped at one of
    // them. A caller that meets a fault of its own (a file that cannot be read further) asks
    // this first: a record before that fault may have stopped the run.
    bool settle();
    // Undoes the run after a failure of the caller's own (a file that cannot be read).
    void abort();

    quint64 rowsAdded() const { return m_added; }
    // The stop: the line of the refused record (0 when none), the server's text. A warning
    // that names no row leaves the line among those of one batch statement: failedLine() to
    // failedLastLine(); else the two are equal.
    qint64 failedLine() const { return m_failedLine; }
    qint64 failedLastLine() const { return m_failedLastLine; }
    const QString &error() const { return m_error; }
    // Rows that a table without transactions kept after the failure.
    quint64 rowsKept() const { return m_kept; }
    // The run stopped at a row the server stored with a warning, and the table (without
    // transactions) kept that row: it is among rowsKept().
    bool failedRowKept() const { return m_failedRowKept; }

private:
    // The rows of one batch statement: their values' bytes end to end, where each value
    // stands (size -1: NULL; a BIT value is the 8 bytes of its number) and their lines. The
    // buffers keep their capacity from batch to batch.
    struct Rows {
        struct Value {
            qsizetype offset = 0, size = -1;
        };
        QByteArray bytes;
        QList<Value> values;
        QList<qint64> lines;
        void clear()
        {
            bytes.resize(0);
            values.resize(0);
            lines.resize(0);
        }
    };

    // Rows bound to a statement's placeholders.
    struct Binding;
    // A full batch statement on its way: its rows and what the server said of it.
    struct Sent;
    class Sender;
    bool flush();
    // Runs the statement of `count` rows of `rows` from `first`, here and now.
    bool sendBatch(const Rows &rows, qsizetype first, qsizetype count);
    // What the server said of them: counts the rows, or stops the run at one.
    bool conclude(const Rows &rows, qsizetype first, qsizetype count, bool ok, const QByteArray &error,
                  unsigned warnings);
    bool fail(qint64 line, const QString &text);
    // A fault found in a record: stops the run there unless the batch in flight stopped it first.
    bool failRecord(qint64 line, const QString &text);
    void restoreMode();
    // After a batch the server stored with warnings: stops the run at the first that is not
    // a note, naming its line; true when there were notes only.
    bool failOnWarnings(const QList<qint64> &lines);
    st_mysql_stmt *prepare(int rows);

    Session &m_session;
    QString m_database, m_table;
    QList<ImportField> m_fields;   // the imported fields only
    QList<int> m_columns;          // their file columns
    int m_batchRows;
    int m_fileColumns = 0;
    qint64 m_batchBytes = 0;       // the most a batch's values may hold (0: no limit known)
    QString m_sqlMode;             // the session's, put back when the run ends
    bool m_modeSet = false;        // NO_AUTO_VALUE_ON_ZERO was added for the run
    bool m_transaction = false;    // START TRANSACTION (else a savepoint)
    bool m_started = false;
    bool m_transactional = true;
    st_mysql_stmt *m_full = nullptr;
    // The rows being gathered, and the full batch the server is storing.
    Rows m_rows;
    std::unique_ptr<Sent> m_sent;
    std::unique_ptr<Sender> m_sender;
    quint64 m_added = 0, m_kept = 0;
    qint64 m_failedLine = 0, m_failedLastLine = 0;
    bool m_failedRowKept = false;
    QString m_error;
    // The session in utf8mb4 from begin() until the run ends.
    std::optional<Session::WholeTextSpan> m_whole;
};

} // namespace halvora
