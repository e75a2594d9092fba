#include "transfer/TableImport.h"

#include "platform/FileFailure.h"
#include "platform/mysql/SqlQuoting.h"

#include <QRegularExpression>

#include <mysql.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace halvora {

using namespace Qt::StringLiterals;

namespace {
const QString kSavepoint = u"halvora_import"_s;

bool isTextType(const QString &type)
{
    const QString t = type.trimmed().toLower();
    for (const char *prefix : {"char", "varchar", "tinytext", "text", "mediumtext", "longtext", "enum", "set", "json"})
        if (t.startsWith(QLatin1StringView(prefix)))
            return true;
    return false;
}

bool isBinaryType(const QString &type)
{
    const QString t = type.trimmed().toLower();
    for (const char *prefix : {"binary", "varbinary", "tinyblob", "blob", "mediumblob", "longblob", "geometry", "point",
                               "linestring", "polygon", "multipoint", "multilinestring", "multipolygon",
                               "geometrycollection"})
        if (t.startsWith(QLatin1StringView(prefix)))
            return true;
    return false;
}
} // namespace

ImportField importFieldFromFields(const QString &name, const QString &type, const QString &null, const QString &extra)
{
    ImportField f{name, isTextType(type) || isBinaryType(type), null.compare(u"NO"_s, Qt::CaseInsensitive) != 0};
    const QString t = type.trimmed().toLower();
    f.isBinary = isBinaryType(type);
    f.isBit = t.startsWith(u"bit"_s);
    // "VIRTUAL GENERATED", "STORED GENERATED" (MariaDB also "PERSISTENT"), but not an
    // expression default ("DEFAULT_GENERATED").
    const QString x = extra.toUpper();
    f.generated = x.contains(u"VIRTUAL"_s) || x.contains(u"STORED GENERATED"_s) || x.contains(u"PERSISTENT"_s);
    f.invisible = x.contains(u"INVISIBLE"_s);
    if (t.startsWith(u"datetime"_s) || t.startsWith(u"timestamp"_s))
        f.temporal = ImportField::Temporal::DateTime;
    else if (t.startsWith(u"date"_s))
        f.temporal = ImportField::Temporal::Date;
    else if (t.startsWith(u"time"_s))
        f.temporal = ImportField::Temporal::Time;
    else if (t.startsWith(u"year"_s))
        f.temporal = ImportField::Temporal::Year;
    return f;
}

namespace {

// Whether a header field names a column with letter case ignored as the server ignores it in
// column names: character by character, each to its simple lower case, and only for
// characters of the Unicode of the server's name tables (its 4.0): "S" names s but not long s,
// "Σ" names σ but not final ς, and ẞ (5.1) names no ß. Qt's case folding makes all of these
// one name.
bool sameNameIgnoringCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](QChar c) {
        return QChar::unicodeVersion(c.unicode()) <= QChar::Unicode_4_0 ? c.toLower() : c;
    };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

} // namespace

QList<int> mapColumns(const QList<ImportField> &fields, const QStringList &header, int fileColumns)
{
    QList<int> map(fields.size(), -1);
    bool anyByName = false;
    // A header field names one column. It is first matched as it stands, then with letter case
    // ignored, and only where no field holds a name either way are blanks around both ignored
    // ("id, name" headers); each pass among the fields no column took. A name may begin with a
    // blank: trimming it first would lose the column. A field naming a generated column is
    // taken by it (and not imported), so that such a header is still read by names.
    enum class Match { Exact, Case, Trimmed };
    QList<bool> taken(header.size(), false), named(fields.size(), false);
    for (const Match match : {Match::Exact, Match::Case, Match::Trimmed}) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (named[i])
                continue;
            const QString name = match == Match::Trimmed ? fields[i].name.trimmed() : fields[i].name;
            for (qsizetype c = 0; c < header.size(); ++c) {
                const QString field = match == Match::Trimmed ? header[c].trimmed() : header[c];
                if (!taken[c] && (match == Match::Exact ? field == name : sameNameIgnoringCase(field, name))) {
                    taken[c] = named[i] = true;
                    anyByName = true;
                    if (!fields[i].generated)
                        map[i] = int(c);
                    break;
                }
            }
        }
    }
    if (anyByName)
        return map;
    // By position, in the shape the file's width shows: every column (the export wizard's
    // files, and wider ones with fields after the last column), the columns SELECT * writes
    // (all but INVISIBLE ones), or else only the columns a row can be given (neither
    // generated nor INVISIBLE). Generated columns keep their place where the file holds them,
    // but their values are not imported.
    const qsizetype visible = std::count_if(fields.cbegin(), fields.cend(), [](const ImportField &f) { return !f.invisible; });
    const bool every = fileColumns >= fields.size();
    const bool selectStar = !every && fileColumns == visible;
    int next = 0;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const ImportField &f = fields[i];
        if (!every && (f.invisible || (!selectStar && f.generated)))
            continue;
        const int position = next++;
        if (!f.generated && position < fileColumns)
            map[i] = position;
    }
    return map;
}

std::optional<QByteArray> bytesOfHex(QStringView digits)
{
    if (digits.size() % 2)
        return std::nullopt;
    QByteArray out(digits.size() / 2, Qt::Uninitialized);
    const auto nibble = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int hi = nibble(digits[2 * i]), lo = nibble(digits[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out[i] = char(hi << 4 | lo);
    }
    return out;
}

int batchRowsFor(int columns, int wanted)
{
    constexpr int kMaxPlaceholders = 65535;
    return std::clamp(kMaxPlaceholders / std::max(1, columns), 1, std::max(1, wanted));
}

std::optional<QString> importValue(const QString &text, const ImportField &field)
{
    // NULL; in a text column that holds no NULL (a sheet's empty cell) the empty text.
    if (text.isNull())
        return field.isText && !field.nullable ? std::optional<QString>(u""_s) : std::nullopt;
    if (field.isText)
        return text;
    if (text.isEmpty())
        return std::nullopt;
    if (text.compare(u"True"_s, Qt::CaseInsensitive) == 0)
        return u"1"_s;
    if (text.compare(u"False"_s, Qt::CaseInsensitive) == 0)
        return u"0"_s;
    if (field.temporal != ImportField::Temporal::None && field.temporal != ImportField::Temporal::DateTime) {
        static const QRegularExpression dateTime(u"^(\\d{4})-\\d{2}-\\d{2} (\\d{2}:\\d{2}:\\d{2}(?:\\.\\d+)?)$"_s);
        const QRegularExpressionMatch m = dateTime.match(text);
        if (m.hasMatch()) {
            switch (field.temporal) {
            case ImportField::Temporal::Date: return text.left(10);
            case ImportField::Temporal::Time: return m.captured(2);
            default: return m.captured(1);
            }
        }
        if (field.temporal == ImportField::Temporal::Year && text.size() == 10 && text[4] == u'-' && text[7] == u'-')
            return text.left(4);
    }
    return text;
}

QString insertStatement(const QString &database, const QString &table, const QStringList &columns, int rows)
{
    QString sql = u"INSERT INTO "_s + Session::quoteIdentifier(database) + u'.' + Session::quoteIdentifier(table) + u" ("_s;
    for (qsizetype i = 0; i < columns.size(); ++i)
        sql += (i ? u","_s : QString()) + Session::quoteIdentifier(columns[i]);
    sql += u") VALUES "_s;
    QString one = u"("_s;
    for (qsizetype i = 0; i < columns.size(); ++i)
        one += i ? u",?"_s : u"?"_s;
    one += u')';
    for (int r = 0; r < rows; ++r)
        sql += (r ? u","_s : QString()) + one;
    return sql;
}

namespace importbatch {
// What the server said of one statement: the warning count comes with its OK packet.
struct Outcome {
    bool ok = false;
    QByteArray error;
    unsigned warnings = 0;
};
} // namespace importbatch

using importbatch::Outcome;

// The arrays must live until the statement has run.
struct TableImport::Binding {
    std::vector<MYSQL_BIND> binds;
    std::vector<unsigned long> lengths;
    std::vector<my_bool> nulls;

    // The rows `first` to `first + count - 1` of `rows`.
    void fill(const Rows &rows, qsizetype first, qsizetype count, const QList<ImportField> &fields)
    {
        const qsizetype k = fields.size();
        const auto n = size_t(count * k);
        binds.assign(n, MYSQL_BIND{});
        lengths.resize(n);
        nulls.resize(n);
        const Rows::Value *values = rows.values.constData() + first * k;
        char *const bytes = const_cast<char *>(rows.bytes.constData());
        for (size_t i = 0; i < n; ++i) {
            MYSQL_BIND &b = binds[i];
            // BIT takes a number: the text "1" would be the byte 0x31.
            const bool bit = fields[qsizetype(i) % k].isBit;
            b.buffer_type = bit ? MYSQL_TYPE_LONGLONG : MYSQL_TYPE_STRING;
            b.is_unsigned = bit;
            static quint64 none = 0;  // the buffer of a NULL: never read
            const Rows::Value v = values[i];
            nulls[i] = v.size < 0;
            lengths[i] = v.size < 0 ? 0 : (unsigned long)v.size;
            b.buffer = v.size < 0 ? static_cast<void *>(&none) : bytes + v.offset;
            b.buffer_length = v.size < 0 ? (unsigned long)sizeof none : lengths[i];
            b.length = &lengths[i];
            b.is_null = &nulls[i];
        }
    }

    Outcome execute(MYSQL_STMT *st)
    {
        Outcome o;
        o.ok = mysql_stmt_bind_param(st, binds.data()) == 0 && mysql_stmt_execute(st) == 0;
        if (o.ok)
            o.warnings = mysql_stmt_warning_count(st);
        else
            o.error = mysql_stmt_error(st);
        return o;
    }
};

struct TableImport::Sent {
    Rows rows;
    Binding binding;
    Outcome outcome;
    bool inFlight = false;
};

// One thread of the run that executes one batch statement at a time: the connection is
// the caller's again once wait() has returned.
class TableImport::Sender {
public:
    ~Sender()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    void post(std::function<void()> job)
    {
        if (!m_thread.joinable())
            m_thread = std::thread([this] { loop(); });
        {
            std::lock_guard lock(m_mutex);
            m_job = std::move(job);
        }
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_job; });
    }

private:
    void loop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_quit || m_job; });
            if (!m_job)
                return;
            lock.unlock();
            m_job();
            lock.lock();
            m_job = nullptr;
            m_changed.notify_all();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_job;
    bool m_quit = false;
    std::thread m_thread;
};

TableImport::TableImport(Session &session, const QString &database, const QString &table,
                         const QList<ImportField> &fields, const QList<int> &mapping, int batchRows)
    : m_session(session), m_database(database), m_table(table), m_batchRows(std::max(1, batchRows))
{
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (mapping.value(i, -1) >= 0 && !fields[i].generated) {
            m_fields << fields[i];
            m_columns << mapping[i];
        }
    m_batchRows = batchRowsFor(int(m_fields.size()), m_batchRows);
}

TableImport::~TableImport()
{
    if (m_sent && m_sent->inFlight)
        m_sender->wait();
    restoreMode();
    if (m_full)
        mysql_stmt_close(m_full);
}

QString withoutRowNumber(const QString &text, int *row)
{
    static const QRegularExpression atRow(u" at row (\\d+)$"_s);
    const QRegularExpressionMatch m = atRow.match(text);
    if (row)
        *row = m.hasMatch() ? m.captured(1).toInt() : 0;
    return m.hasMatch() ? text.chopped(m.capturedLength()) : text;
}

bool TableImport::fail(qint64 line, const QString &text)
{
    m_failedLine = m_failedLastLine = line;
    m_error = text;
    abort();
    m_whole.reset();
    return false;
}

void TableImport::restoreMode()
{
    if (!m_modeSet)
        return;
    m_modeSet = false;
    m_session.exec(u"SET SESSION sql_mode = "_s + m_session.quoteString(m_sqlMode));
}

void TableImport::abort()
{
    if (m_sent && std::exchange(m_sent->inFlight, false))
        m_sender->wait();  // what it stored goes with the rest
    if (!m_started)
        return;
    m_started = false;
    m_session.exec(m_transaction ? u"ROLLBACK"_s : u"ROLLBACK TO SAVEPOINT "_s + kSavepoint);
    restoreMode();
    m_whole.reset();
    if (!m_transactional) {
        // Without transactions the rows sent stay: they were sent one at a time, so every
        // row added before the refused one is in the table (and a row the server stored
        // with a warning too).
        m_kept = m_added;
    }
}

bool TableImport::begin()
{
    if (m_fields.isEmpty())
        return fail(0, fileReasonText("NoMapping", u"No column of the file is mapped to a field of the table."_s));
    // The file's text goes in whole whatever encoding the session was given for display.
    m_whole.emplace(m_session);
    if (!m_whole->ok()) {
        const QString why = m_whole->error().text;
        m_whole.reset();
        return fail(0, why);
    }
    SqlError err;
    std::optional<ResultSet> info = m_session.open(
        u"SELECT @@autocommit, @@SESSION.sql_mode, @@max_allowed_packet, (SELECT e.TRANSACTIONS FROM information_schema.TABLES t JOIN information_schema.ENGINES e "
        "ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = "_s + m_session.quoteString(m_database) +
            u" AND t.TABLE_NAME = "_s + m_session.quoteString(m_table) + u")"_s,
        &err);
    if (!info || info->rowCount() < 1)
        return fail(0, err.text);
    m_transaction = info->text(0, 0) == u"1";
    m_transactional = info->text(0, 3) != u"NO";
    m_sqlMode = info->text(0, 1);
    // One statement travels in one packet of at most max_allowed_packet bytes; besides the
    // values it holds a few bytes for each (types, lengths, the NULL map).
    const qint64 packet = info->text(0, 2).toLongLong();
    m_batchBytes = packet > 0 ? std::max(packet / 2, packet - (1 << 20)) : 0;
    // Rows of a table that cannot roll back go one at a time, so that a refused row is known
    // exactly and no row before it is sent twice.
    if (!m_transactional)
        m_batchRows = 1;
    // A 0 in an AUTO_INCREMENT column is stored as 0, as the file holds it (the server would
    // otherwise put the next number there without a warning); the rest of the session's mode
    // stays, and the mode is put back when the run ends.
    const QString importMode = sqlModeWith(m_sqlMode, u"NO_AUTO_VALUE_ON_ZERO");
    if (importMode != m_sqlMode) {
        if (!m_session.exec(u"SET SESSION sql_mode = "_s + m_session.quoteString(importMode), &err))
            return fail(0, err.text);
        m_modeSet = true;
    }
    if (!m_session.exec(m_transaction ? u"START TRANSACTION"_s : u"SAVEPOINT "_s + kSavepoint, &err)) {
        restoreMode();
        return fail(0, err.text);
    }
    m_started = true;
    return true;
}

void TableImport::setFileColumns(int columns)
{
    m_fileColumns = columns;
    if (columns > 0)
        for (const int c : std::as_const(m_columns))
            m_fileColumns = std::max(m_fileColumns, c + 1);
}

bool TableImport::add(const QStringList &record, qint64 line)
{
    if (!m_started)
        return false;
    if (m_fileColumns > 0 && record.size() > m_fileColumns)
        return failRecord(line, fileReasonText("ExtraFields", u"The record holds %1 fields, more than the file's %2 columns: a delimiter or a quote is missing or stray."_s)
                              .arg(record.size())
                              .arg(m_fileColumns));
    // The batch statement must fit the server's packet: with this record it might not (three
    // bytes for each UTF-16 unit bound its text), so the rows before it go first.
    if (m_batchBytes > 0 && !m_rows.lines.isEmpty()) {
        qint64 bound = m_rows.bytes.size();
        for (const int c : std::as_const(m_columns))
            bound += 16 + 3 * (c < record.size() ? record.at(c).size() : 0);
        if (bound > m_batchBytes && !flush())
            return false;
    }
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const ImportField &f = m_fields[i];
        // A field the record lacks (a workbook row ends at its last cell) is NULL.
        const std::optional<QString> v = importValue(record.value(m_columns[i]), f);
        QByteArray &bytes = m_rows.bytes;
        if (!v) {
            m_rows.values << Rows::Value{};
        } else if (f.isBit) {
            bool ok = false;
            const quint64 n = v->trimmed().toULongLong(&ok);
            if (!ok)
                return failRecord(line, fileReasonText("BitNotNumber", u"The value '%1' for the BIT column %2 is not a whole number."_s).arg(v->left(40), f.name));
            // The number as the client library reads it: in place, aligned.
            bytes.resize((bytes.size() + qsizetype(alignof(quint64)) - 1) / qsizetype(alignof(quint64)) * qsizetype(alignof(quint64)));
            m_rows.values << Rows::Value{bytes.size(), qsizetype(sizeof n)};
            bytes.append(reinterpret_cast<const char *>(&n), sizeof n);
        } else if (f.isBinary) {
            const std::optional<QByteArray> digits = bytesOfHex(*v);
            if (!digits)
                return failRecord(line, fileReasonText("NotHex", u"The value for the byte column %1 is not hexadecimal digits (as the export writes bytes)."_s)
                                            .arg(f.name));
            m_rows.values << Rows::Value{bytes.size(), digits->size()};
            bytes += *digits;
        } else {
            const qsizetype at = bytes.size();
            Unencodable bad;
            if (!m_session.codec().encodeAppend(*v, bytes, &bad))
                return failRecord(line, unencodableText(m_session.codec().charset(), bad.character, unencodableInValue(f.name, line)));
            m_rows.values << Rows::Value{at, bytes.size() - at};
        }
    }
    m_rows.lines << line;
    if (m_rows.lines.size() >= m_batchRows)
        return flush();
    return true;
}

st_mysql_stmt *TableImport::prepare(int rows)
{
    QStringList names;
    for (const ImportField &f : m_fields)
        names << f.name;
    const QString text = insertStatement(m_database, m_table, names, rows);
    Unencodable bad;
    const std::optional<QByteArray> sql = m_session.codec().encode(text, &bad);
    if (!sql) {
        m_error = unencodableText(m_session.codec().charset(), bad.character, unencodableInStatement(text, bad.position));
        return nullptr;
    }
    MYSQL_STMT *st = mysql_stmt_init(m_session.handle());
    if (!st)
        return nullptr;
    if (mysql_stmt_prepare(st, sql->constData(), (unsigned long)sql->size()) != 0) {
        m_error = m_session.resultCodec().decode(mysql_stmt_error(st));
        mysql_stmt_close(st);
        return nullptr;
    }
    return st;
}

bool TableImport::sendBatch(const Rows &rows, qsizetype first, qsizetype count)
{
    MYSQL_STMT *st = nullptr;
    const bool full = count == m_batchRows;
    if (full && m_full) {
        st = m_full;
    } else {
        st = prepare(int(count));
        if (!st)
            return fail(rows.lines.value(first), m_error.isEmpty() ? m_session.errorText() : m_error);
        if (full)
            m_full = st;
    }
    Binding binding;
    binding.fill(rows, first, count, m_fields);
    const Outcome o = binding.execute(st);
    if (!full)
        mysql_stmt_close(st);
    return conclude(rows, first, count, o.ok, o.error, o.warnings);
}

bool TableImport::conclude(const Rows &rows, qsizetype first, qsizetype count, bool ok, const QByteArray &errorBytes,
                           unsigned warnings)
{
    if (ok) {
        m_added += quint64(count);
        return warnings == 0 || failOnWarnings(rows.lines.mid(first, count));
    }
    const QString error = m_session.resultCodec().decode(errorBytes);
    if (count == 1)
        return fail(rows.lines.value(first), withoutRowNumber(error));
    // A batch statement is undone as a whole by the engine: its rows go again one by one to
    // find the refused one (the whole run is rolled back after that anyway).
    for (qsizetype r = first; r < first + count; ++r)
        if (!sendBatch(rows, r, 1))
            return false;
    return fail(rows.lines.value(first), withoutRowNumber(error));
}

bool TableImport::settle()
{
    if (!m_sent || !m_sent->inFlight)
        return m_started;
    m_sender->wait();
    m_sent->inFlight = false;
    const Outcome &o = m_sent->outcome;
    return conclude(m_sent->rows, 0, m_sent->rows.lines.size(), o.ok, o.error, o.warnings);
}

bool TableImport::failRecord(qint64 line, const QString &text)
{
    // The batch on its way holds earlier records: a refusal there is the first fault.
    if (!settle())
        return false;
    return fail(line, text);
}

bool TableImport::failOnWarnings(const QList<qint64> &lines)
{
    // Outside strict mode the server stores what it could make of a value (cut, rounded to a
    // limit, a zero for a NULL) and only warns. Such a run is stopped as in strict mode, at the
    // first warning (notes, such as a rounded decimal, are what strict mode allows too).
    qint64 line = lines.value(0);
    // Without a row number the line is one of the batch's: the report names their range.
    qint64 lastLine = lines.value(lines.size() - 1, line);
    QString text;
    if (const std::optional<ResultSet> shown = m_session.open(u"SHOW WARNINGS"_s)) {
        const int level = shown->columnIndex(u"Level"_s), message = shown->columnIndex(u"Message"_s);
        for (int r = 0; r < shown->rowCount() && text.isEmpty(); ++r) {
            if (level < 0 || message < 0 || shown->text(r, level).compare(u"Note"_s, Qt::CaseInsensitive) == 0)
                continue;
            int row = 0;
            text = withoutRowNumber(shown->text(r, message), &row);
            if (row > 0) {
                line = lastLine = lines.value(row - 1, line);
            }
        }
    } else {
        text = m_session.errorText();
    }
    if (text.isEmpty())
        return true;  // notes only
    m_failedRowKept = !m_transactional;
    fail(line, text);
    m_failedLastLine = lastLine;
    return false;
}

bool TableImport::flush()
{
    if (m_rows.lines.isEmpty())
        return true;
    // A full batch of a table that can roll back goes on the run's thread; the caller reads the
    // next records meanwhile. Only one is on its way at a time.
    if (m_transactional && m_rows.lines.size() == m_batchRows) {
        if (!settle())
            return false;
        if (!m_full && !(m_full = prepare(m_batchRows)))
            return fail(m_rows.lines.value(0), m_error.isEmpty() ? m_session.errorText() : m_error);
        if (!m_sent)
            m_sent = std::make_unique<Sent>();
        if (!m_sender)
            m_sender = std::make_unique<Sender>();
        std::swap(m_sent->rows, m_rows);
        m_rows.clear();
        m_sent->binding.fill(m_sent->rows, 0, m_sent->rows.lines.size(), m_fields);
        m_sent->inFlight = true;
        m_sender->post([st = m_full, sent = m_sent.get()] { sent->outcome = sent->binding.execute(st); });
        return true;
    }
    if (!settle())
        return false;
    const bool ok = sendBatch(m_rows, 0, m_rows.lines.size());
    m_rows.clear();
    return ok;
}

bool TableImport::finish()
{
    if (!m_started || !flush() || !settle())
        return false;
    restoreMode();  // every row is sent: the commit runs in the session's own mode
    SqlError err;
    if (!m_transaction && !m_session.exec(u"RELEASE SAVEPOINT "_s + kSavepoint, &err))
        return fail(0, err.text);
    if (!m_session.commit(&err)) {
        m_transaction = true;  // the savepoint is gone: a failed COMMIT rolls back the whole transaction
        return fail(0, err.text);
    }
    m_started = false;
    m_whole.reset();
    return true;
}

} // namespace halvora
