#pragma once
// Editing a stored result: changes of its rows as an overlay on the ResultSet (never a copy)
// that are written to the result's one base table as UPDATE, INSERT and DELETE statements.
//
// A result is editable when its columns come from one base table (Field::database, orgTable;
// an alias writes the real name). Expression columns and byte columns stay read-only; a
// result of several tables, or of none, is read-only as a whole.
//
// A row is found again by its key: the primary key, else a unique key of NOT NULL columns,
// each with all its columns in the result. A table that has such a key which the result does
// not carry whole is read-only: the row shown cannot be named for sure. Only a table with no
// such key at all, whose every column is in the result, finds its rows by all their values
// (<=> and LIMIT 1), text compared by its bytes, so that under a case- or accent-insensitive
// collation 'a' never finds 'A', 'a ' or 'á'. Rows of a view, and rows that are not rows of the
// table (grouped, DISTINCT, UNION and the like, or a derived table), are read-only; so is a
// join over a table without a key.
//
// Values go into the statements from their bytes: text through the connection's escaping,
// byte columns as X'…', BIT as b'…', NULL as NULL; a number is written bare only when it is the
// server's own text of a number (a strict grammar), else quoted. Rows are named by the values
// the server holds, never by typed text. An emptied cell is '' in a text column and NULL in a
// number, date or time column; a typed NULL is the text 'NULL'. Byte columns take hex digits,
// BIT columns the decimal number the grid shows.
//
// A DOUBLE's text is the shortest one that reads back as the same value, so it names its value
// exactly (compared as a DOUBLE). A FLOAT's text has six digits, which several stored values
// share: before a FLOAT names a row its exact value is read (as a DOUBLE) from the rows whose
// FLOAT prints alike, and when those rows hold more than one value the row cannot be named
// (an error; nothing is written). A row read back after a write takes the exact value too.
//
// A TIMESTAMP's text is its instant in the session's time zone, which two instants share where
// clocks go back, and which names another instant once the session's zone changes. A TIMESTAMP
// that names a row is named by its instant (UNIX_TIMESTAMP), read from the rows whose value
// prints alike, as for a FLOAT: when those rows hold two instants the row cannot be named. The
// session's time zone is read with the result; a write after it changed is refused, as the
// texts shown (and typed) would mean other instants.
//
// A post checks how many rows the statement matched: none or more than one is an error and
// the row stays in edit. After each post the row is read again from the table, so that the
// grid shows what the server stored (defaults, AUTO_INCREMENT, triggers, conversions). The
// row read is trusted only when it cannot be another row: by a key value the server is
// known to have stored (the AUTO_INCREMENT it reported, or one no BEFORE trigger of the table
// can change), and where the values looked up were written (a new key, a row of a table
// without a key) only when the rows holding them grew by exactly one with the write (rows
// that were there already hold the same values). An UPDATE that changed nothing leaves the
// row as it was. A row that cannot be read back so is "stale": it shows what was typed (the
// values the server chose or recomputed as unknown) and stays read-only until the rows are
// read again.

#include "platform/mysql/ResultSet.h"
#include "platform/mysql/Session.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace halvora {

struct CellValue {
    bool null = true;
    QByteArray bytes;  // in the connection's character set
    bool operator==(const CellValue &) const = default;
};

// Why a result cannot be edited.
enum class ReadOnlyReason { None, NoTable, SeveralTables, NoKeyInfo, KeyMissing, Grouped, View, ColumnsMissing, JoinNoKey };

// What a SELECT statement does to its rows, read from its text at the top level (not inside
// parentheses): whether a result row may stand for no row or several rows of the table.
struct StatementShape {
    bool grouped = false;       // GROUP BY, HAVING, or a window over the rows
    bool distinct = false;      // DISTINCT / DISTINCTROW
    bool setOperation = false;  // UNION, INTERSECT, EXCEPT
    bool derived = false;       // FROM or JOIN a parenthesised table (a derived table)
    bool join = false;          // more than one table in FROM (JOIN or a comma)
    bool rowsOfOneTable() const { return !grouped && !distinct && !setOperation && !derived; }
};
StatementShape readStatementShape(const QString &sql);

// A number as the server writes it (optional sign, digits, an optional fraction and exponent):
// what may go into a statement unquoted.
bool isPlainNumber(QByteArrayView text);

// The digits a byte column (BINARY, VARBINARY) or a BIT column is edited as: hexadecimal, two
// per byte (an "0x" before them is allowed), or for BIT the decimal number the grid shows,
// from 0 to 2^`bitWidth` - 1. Null when the text is not such digits. Every byte round-trips.
std::optional<QByteArray> bytesFromDigits(const QString &text, bool bit, int bitWidth);
QString digitsOfBytes(QByteArrayView bytes, bool bit, int bitWidth);
// The largest number a BIT column holds (2^width - 1), as decimal text.
QString bitColumnMax(const Field &f);
// A byte string type (BINARY, VARBINARY): shown and edited as hexadecimal digits. BLOB types
// and GEOMETRY are not (the BLOB pane loads them).
bool isByteString(const Field &f);
// A byte string or BIT: edited in the grid as digits.
bool editsAsDigits(const Field &f);
enum class RowKeyKind { Primary, Unique, AllValues };

// The base table of a result and which columns can be written.
struct EditTarget {
    QString database, table;
    ReadOnlyReason reason = ReadOnlyReason::NoTable;
    // Per result column: its column in the table (orgName), empty for an expression or a
    // second occurrence of a column.
    std::vector<QString> baseName;
    std::vector<bool> writable;  // per result column
    // Per result column: the result column written for it (itself, or for a second occurrence
    // of a column its first one, which both copies show); -1 for an expression.
    std::vector<int> writtenAs;
    bool editable() const { return reason == ReadOnlyReason::None; }
};
EditTarget analyseEditTarget(const std::vector<Field> &fields);

struct RowKey {
    RowKeyKind kind = RowKeyKind::AllValues;
    QString name;              // the index name
    std::vector<int> columns;  // result columns of the key (all base columns for AllValues)
    // For AllValues: the name of a primary or unique NOT NULL key of the table that the result
    // lacks (the result is then read-only); empty when the table has no such key.
    QString missingKey;
};
// The key from the rows of SHOW KEYS of the table (read by column name).
RowKey chooseRowKey(const ResultSet &showKeys, const EditTarget &target);

// The columns of the table that the BEFORE triggers of one event (INSERT or UPDATE) can change:
// every column a trigger body names as NEW.column (a SET, a SELECT … INTO, a CALL with it as a
// parameter), or all of them when a body cannot be read so.
struct TriggerChanges {
    QStringList columns;  // lower case
    bool any = false;     // all columns
    bool mayChange(const QString &column) const { return any || columns.contains(column.toLower()); }
};
// From the rows of information_schema.TRIGGERS of the table (ACTION_TIMING,
// EVENT_MANIPULATION, ACTION_STATEMENT, SQL_MODE, read by column name); `event` is INSERT or
// UPDATE.
TriggerChanges readTriggerChanges(const ResultSet &triggers, QLatin1StringView event);

// Why a written row is stale: it could not be read back (Values, Trigger), or a rollback
// undid its write (RolledBack).
enum class StaleReason { None, Values, Trigger, RolledBack };

// The outcome of a write.
struct EditError {
    enum Kind { None, Server, RowNotFound, SeveralRows, BadValue, Stale, FloatAlike, TimestampAlike, ZoneChanged } kind = None;
    // ZoneChanged: the session's time zone when the rows were read, and now.
    QString zoneRead, zoneNow;
    SqlError server;  // BadValue: its text names the value, when known
    quint64 matched = 0;
    // A successful write whose row could not be read back: it shows what was typed and stays
    // read-only until the rows are read again.
    bool notReread = false;
    StaleReason staleReason = StaleReason::None;
    explicit operator bool() const { return kind != None; }
};

class EditableResult {
public:
    explicit EditableResult(std::shared_ptr<const ResultSet> result);

    // Decides the target and reads the table's kind, keys and columns on the session
    // (information_schema, SHOW KEYS, SHOW COLUMNS); `statement` is the SELECT that gave the
    // result (its shape can make the result read-only). A result that is not editable stays
    // readable; false only when the keys could not be read.
    bool prepare(Session &session, SqlError *err = nullptr, const QString &statement = QString());
    // Without a server: the target and key from a given SHOW KEYS result (tests).
    void prepare(const ResultSet &showKeys);

    const std::shared_ptr<const ResultSet> &result() const { return m_result; }
    const EditTarget &target() const { return m_target; }
    const RowKey &key() const { return m_key; }
    bool isEditable() const { return m_target.editable(); }
    ReadOnlyReason readOnlyReason() const { return m_target.reason; }
    bool isColumnEditable(int column) const;
    // The cell can be written: its column can, and its record is not stale or deleted.
    bool isCellEditable(int record, int column) const;
    // The record was written but could not be read back (see above), and why.
    bool isStale(int record) const;
    StaleReason staleReason(int record) const;
    // Marks a record stale for `reason` (RolledBack: a rollback undid its write, so what it
    // shows is no longer known to be what the server holds).
    void markStale(int record, StaleReason reason);
    // A cell of a stale record whose value the server chose (a column an INSERT left out):
    // not known until the rows are read again, and never shown as NULL.
    bool isUnknown(int record, int column) const;
    // The column takes an empty edit as NULL (numbers, dates, times).
    bool emptyIsNull(int column) const;

    // Records: the result's rows (ids 0..n-1), then the inserted ones.
    int recordCount() const { return m_result->rowCount() + m_inserted; }
    bool isInserted(int record) const { return record >= m_result->rowCount(); }
    // The value shown: the pending edit, else the posted value, else the result's.
    CellValue value(int record, int column) const;
    bool isNull(int record, int column) const;
    QByteArrayView raw(int record, int column) const;
    QString text(int record, int column) const;  // null QString for NULL
    // The text a cell editor starts with: text(), hexadecimal or 0/1 digits for byte and BIT
    // columns.
    QString editText(int record, int column) const;

    // --- editing -------------------------------------------------------------------------
    enum class State { Browse, Edit, Insert };
    State state() const { return m_state; }
    int editRecord() const { return m_editRecord; }  // -1 in Browse
    bool isModified() const;                          // the edited row has changes
    // Starts editing `record` (Browse only; false otherwise, or when not editable).
    bool edit(int record);
    // A cell's new value as typed (starts editing the record when browsing). False when the
    // cell cannot be written or another record is in edit.
    bool setText(int record, int column, const QString &text);
    bool setValue(int record, int column, const CellValue &value);
    // A whole value of any column of the table, byte columns included (which the grid does not
    // edit): what the BLOB pane loads or clears.
    bool setBytes(int record, int column, const CellValue &value);
    // A new record at the end, in Insert state; its id, or -1.
    int append();
    // Writes the edited row; on success the row is read again and the state is Browse. On
    // failure the row stays in edit, its changes kept.
    EditError post(Session &session);
    // Drops the pending changes (an appended record disappears).
    void cancel();
    // Deletes a posted record from the table (Browse only).
    EditError remove(Session &session, int record);
    bool isDeleted(int record) const;

    // --- statements (for the tests and the monitor) --------------------------------------
    QString updateStatement(const Session &session) const;
    QString insertStatement(const Session &session) const;
    QString deleteStatement(const Session &session, int record) const;

private:
    CellValue committed(int record, int column) const;
    QString literal(const Session &s, int column, const CellValue &v, bool *ok = nullptr) const;
    // `typed`: columns whose value was just written as typed (compared by the column's type,
    // not by the server's text of it).
    QString whereClause(const Session &s, int record) const;
    // Conditions that name a row by `values` of `columns`; `typed` columns hold typed text
    // (compared as the server converts it), the others the server's own values (compared
    // exactly).
    QString conditions(const Session &s, const std::vector<int> &columns, const std::vector<CellValue> &values,
                       const std::vector<bool> &typed) const;
    QString tableName() const;
    // The columns and values that find the row a write leaves: by the key (the values written
    // to it, else those it had, an AUTO_INCREMENT the server gave), or without a key by every
    // value sure to be stored (the server's own values of the columns not written, the
    // written ones as the server converts them; never a column the server chose). Null when
    // the key value the server stored is not known.
    struct Lookup {
        std::vector<int> columns;
        std::vector<CellValue> values;
        std::vector<bool> typed;
        bool written = false;  // a looked-up value was written (rows holding it are counted)
    };
    std::optional<Lookup> lookup(int record, bool inserted, const std::vector<std::optional<CellValue>> &written,
                                 quint64 insertId) const;
    bool isFloat(int column) const;
    bool isTimestamp(int column) const;
    // The expression that reads a column's exact value where its text is not exact (a FLOAT as
    // a DOUBLE, a TIMESTAMP as its instant); empty for other columns.
    QString exactExpression(int column) const;
    // The value that names `record` in column `column`: for a FLOAT its exact value, for a
    // TIMESTAMP its instant, null when that is not known (yet); else committed().
    std::optional<CellValue> namingValue(int record, int column) const;
    // Reads the exact values of the FLOAT and TIMESTAMP values that name `record`, where not
    // known yet.
    EditError resolveExact(Session &session, int record);
    // Refuses a write when the session's time zone is no longer the one the rows were read in.
    EditError checkZone(Session &session) const;
    // Why the row a write leaves cannot be trusted to be found again, before the write.
    StaleReason triggerMayMove(bool inserted) const;
    bool reload(Session &session, int record, const Lookup &find, quint64 rowsBefore);
    void mergePending();
    // The columns an UPDATE that wrote `written` leaves to the server: generated columns, ON
    // UPDATE CURRENT_TIMESTAMP, those a BEFORE UPDATE trigger sets (of a row not read back,
    // unknown).
    std::vector<bool> recomputedColumns(Session &session, const std::vector<std::optional<CellValue>> &written) const;
    int writtenColumn(int column) const;

    std::shared_ptr<const ResultSet> m_result;
    EditTarget m_target;
    RowKey m_key;
    int m_inserted = 0;
    std::unordered_map<int, std::vector<CellValue>> m_rows;  // posted rows, whole
    std::vector<bool> m_deleted;                               // by record; empty: none
    std::vector<StaleReason> m_stale;                          // by record; empty: none
    std::unordered_map<int, std::vector<bool>> m_unknown;      // stale records: cells not known
    TriggerChanges m_insertTriggers, m_updateTriggers;
    // Per record, the exact value of each FLOAT value that names it, as the text of a DOUBLE,
    // and of each TIMESTAMP, as the server's UNIX_TIMESTAMP (read by resolveExact() or with the
    // record's read-back); empty where not known.
    std::unordered_map<int, std::vector<QByteArray>> m_exact;
    // The session's time zone when the rows were read; null when the result has no TIMESTAMP.
    QString m_zone;
    State m_state = State::Browse;
    int m_editRecord = -1;
    std::vector<std::optional<CellValue>> m_pending;
};

} // namespace halvora
