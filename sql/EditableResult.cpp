/*
 * Keeps the edits made to a fetched result and writes them back as UPDATE, INSERT or DELETE
 * statements aimed at a single row. prepare() settles from the field data, the table's keys and
 * its triggers whether and how a row can be named; edit() or append() then opens one row, the
 * setters gather its values in m_pending, and post() or cancel() closes it. The fetched data is
 * not altered: readers take a pending value first, then the written row in m_rows, then the
 * fetched cell. After a write the row is read back from the server, and when it cannot be found
 * with certainty it becomes stale, which blocks further edits.
 */
#include "sql/EditableResult.h"

#include "platform/mysql/SqlLexer.h"
#include "sql/writers/ExportSource.h"

#include <mysql.h>

#include <QRegularExpression>

namespace halvora {

namespace {

QString q(const QString &name) { return Session::quoteIdentifier(name); }

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Writes the bits of each byte from the highest down, so the single byte 0x05 becomes b'00000101'.
QString bitLiteral(QByteArrayView bytes)
{
    QString out = QStringLiteral("b'");
    for (char ch : bytes)
        for (int bit = 7; bit >= 0; --bit)
            out += ((static_cast<unsigned char>(ch) >> bit) & 1) ? QLatin1Char('1') : QLatin1Char('0');
    return out + QLatin1Char('\'');
}

// Bytes sent as digits need no escaping and pass through the connection's character set unchanged.
QString hexLiteral(QByteArrayView bytes) { return QStringLiteral("X'") + QString::fromLatin1(hexDigits(bytes)) + QLatin1Char('\''); }

} // namespace

// Decides whether a value may stand in a statement without quotes, so it must accept nothing but a
// number. "-1.5e3" and ".5" pass; "1e", "." and an empty value do not.
bool isPlainNumber(QByteArrayView v)
{
    qsizetype i = 0;
    const qsizetype n = v.size();
    if (i < n && (v[i] == '-' || v[i] == '+'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(v[i]))
        ++i, ++digits;
    if (i < n && v[i] == '.') {
        ++i;
        while (i < n && isDigit(v[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so "5." passes with one digit and a
    // lone sign or point fails.
    if (digits == 0)
        return false;
    if (i < n && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < n && (v[i] == '-' || v[i] == '+'))
            ++i;
        qsizetype exponent = 0;
        while (i < n && isDigit(v[i]))
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    // The whole input has to be used up: "12abc" stops at position 2 of 5 and is refused.
    return i == n;
}

// Turns what a user typed into the bytes to store; nullopt means the text is refused, which
// differs from an empty value.
std::optional<QByteArray> bytesFromDigits(const QString &text, bool bit, int bitWidth)
{
    QString t = text.trimmed();
    if (bit) {
        // The decimal number the cell shows, no wider than the column.
        static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
        if (!decimal.match(t).hasMatch())
            return std::nullopt;
        bool ok = false;
        const quint64 v = t.toULongLong(&ok);
        const int width = qBound(1, bitWidth, 64);
        // The shift is skipped at width 64, where shifting a 64-bit value by its full width is
        // undefined. For width 3, 7 passes because 7 >> 3 is 0, and 8 is refused because 8 >> 3 is
        // 1.
        if (!ok || (width < 64 && (v >> width) != 0))
            return std::nullopt;
        // Rounded up to whole bytes and filled from the last one, high byte first. Width 10 takes
        // 2 bytes, and the value 515 becomes 02 03.
        const int bytes = (width + 7) / 8;
        QByteArray out(bytes, '\0');
        for (int i = 0; i < bytes; ++i)
            out[bytes - 1 - i] = char((v >> (8 * i)) & 0xFF);
        return out;
    }
    // The prefix is optional. What follows must be whole pairs of digits, so "ABC" is refused
    // while an empty text gives an empty value.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    // QByteArray::fromHex() skips what is not a digit: the digits are checked first.
    static const QRegularExpression hex(QStringLiteral("^(?:[0-9A-Fa-f]{2})*$"));
    if (!hex.match(t).hasMatch())
        return std::nullopt;
    return QByteArray::fromHex(t.toLatin1());
}

// The largest number that bytesFromDigits() accepts for the column: 255 for a width of 8. Width 64
// is handled apart, since 1 cannot be shifted by 64.
QString bitColumnMax(const Field &f)
{
    const int width = qBound(1, int(f.length), 64);
    return QString::number(width == 64 ? ~quint64(0) : (quint64(1) << width) - 1);
}

bool editsAsDigits(const Field &f)
{
    if (f.type == MYSQL_TYPE_BIT)
        return true;
    return isByteString(f);
}

// Just the string types count. A binary value of another type, such as a BLOB, is not typed as
// digits, so analyseEditTarget() marks it not writable and setBytes() is the way to change it.
bool isByteString(const Field &f)
{
    return f.isBinary && (f.type == MYSQL_TYPE_STRING || f.type == MYSQL_TYPE_VAR_STRING || f.type == MYSQL_TYPE_VARCHAR);
}

// The opposite of bytesFromDigits(): what the cell editor opens with is in the form that function
// reads.
QString digitsOfBytes(QByteArrayView bytes, bool bit, int bitWidth)
{
    Q_UNUSED(bitWidth);
    return bit ? bitValueText(bytes) : QString::fromLatin1(hexDigits(bytes));
}

namespace {

bool wordIn(QStringView source, const SqlToken &t, std::initializer_list<const char *> words)
{
    // A quoted name or a string that spells a keyword is a token of another kind, so a column
    // called `from` does not start a FROM clause.
    if (t.kind != SqlTokenKind::Word)
        return false;
    for (const char *w : words)
        if (t.isWord(source, QLatin1StringView(w)))
            return true;
    return false;
}

} // namespace

// Walks the tokens once and looks at the outermost SELECT alone, using the depth of parentheses to
// pass over subqueries. In SELECT a, (SELECT MAX(b) FROM t) FROM u the MAX lies one level deeper,
// so the statement does not count as grouped. Comments and spaces are dropped first, so the next
// token is the next piece of real code.
StatementShape readStatementShape(const QString &sql)
{
    StatementShape shape;
    std::vector<SqlToken> code;
    for (const SqlToken &t : TokenizeSql(sql))
        if (!t.isTrivia())
            code.push_back(t);
    const QStringView src(sql);
    // Depth of each token's parentheses.
    std::vector<int> depth(code.size());
    int d = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        // The depth falls before a closing parenthesis is recorded and rises after an opening one,
        // so both carry the depth outside them: COUNT ( x ) gets 0 0 1 0. A stray closing
        // parenthesis cannot bring it below 0.
        if (code[i].isOperator(src, u')'))
            d = qMax(0, d - 1);
        depth[i] = d;
        if (code[i].isOperator(src, u'('))
            ++d;
    }
    // The outermost level that holds the SELECT (a statement in parentheses counts from there).
    int top = 0;
    // Counts the leading parentheses, so the number is both the index of the first word and its
    // depth: 2 for ((SELECT.
    while (size_t(top) < code.size() && code[size_t(top)].isOperator(src, u'('))
        ++top;
    const int level = top;
    if (!code.empty() && wordIn(src, code[size_t(top)], {"WITH"}))
        shape.derived = true;  // a common table expression reads like a table of its own
    bool inFrom = false;
    for (size_t i = size_t(top); i < code.size(); ++i) {
        const SqlToken &t = code[i];
        if (depth[i] < level) {
            // Outside the parentheses of a statement written in them: only what combines it.
            if (wordIn(src, t, {"UNION", "INTERSECT", "EXCEPT", "MINUS"}))
                shape.setOperation = true;
            continue;
        }
        if (depth[i] != level)
            continue;
        // Tells a function call or a parenthesised table from a plain name: a column called count
        // has no parenthesis after it and is no aggregate.
        const bool openNext = i + 1 < code.size() && code[i + 1].isOperator(src, u'(');
        if (wordIn(src, t, {"UNION", "INTERSECT", "EXCEPT", "MINUS"})) {
            shape.setOperation = true;
        } else if (wordIn(src, t, {"DISTINCT", "DISTINCTROW"})) {
            shape.distinct = true;
        } else if (wordIn(src, t, {"HAVING"})) {
            shape.grouped = true;
        } else if (wordIn(src, t, {"GROUP"}) && i + 1 < code.size() && wordIn(src, code[i + 1], {"BY"})) {
            shape.grouped = true;
        } else if (openNext && !inFrom &&
                   wordIn(src, t, {"COUNT", "SUM", "MIN", "MAX", "AVG", "GROUP_CONCAT", "BIT_AND", "BIT_OR", "BIT_XOR",
                                   "STD", "STDDEV", "STDDEV_POP", "STDDEV_SAMP", "VARIANCE", "VAR_POP", "VAR_SAMP",
                                   "JSON_ARRAYAGG", "JSON_OBJECTAGG"})) {
            // An aggregate over the rows, unless it is a window function (… OVER).
            size_t j = i + 1;
            // Skips the arguments: for COUNT ( a ) OVER the loop passes a at depth 1, stops at the
            // closing parenthesis at depth 0, and the word after it decides.
            const int inner = depth[j] + 1;
            ++j;
            while (j < code.size() && depth[j] >= inner)
                ++j;
            // j is the closing parenthesis.
            if (!(j + 1 < code.size() && wordIn(src, code[j + 1], {"OVER"})))
                shape.grouped = true;
        } else if (wordIn(src, t, {"FROM"})) {
            // Commas and joins matter from here on; a comma in the select list separates columns,
            // not tables.
            inFrom = true;
            if (openNext)
                shape.derived = true;
        } else if (inFrom && wordIn(src, t, {"JOIN", "STRAIGHT_JOIN"})) {
            shape.join = true;
            if (openNext)
                shape.derived = true;
        } else if (inFrom && t.isOperator(src, u',')) {
            shape.join = true;
            if (openNext)
                shape.derived = true;
        } else if (inFrom && wordIn(src, t, {"WHERE", "ORDER", "LIMIT", "WINDOW", "FOR", "LOCK", "INTO", "PROCEDURE"})) {
            // These words end the list of tables, so the comma in ORDER BY a, b is not taken for a
            // join.
            inFrom = false;
        } else if (wordIn(src, t, {"JSON_TABLE", "LATERAL"}) && inFrom) {
            shape.derived = true;
        }
    }
    return shape;
}

// Works from the field data alone, without asking the server. It settles which table the result
// belongs to, and for each result column the table column it writes (baseName) and the result
// column that holds its value (writtenAs).
EditTarget analyseEditTarget(const std::vector<Field> &fields)
{
    EditTarget t;
    t.baseName.resize(fields.size());
    t.writable.assign(fields.size(), false);
    t.writtenAs.assign(fields.size(), -1);
    QString alias;
    bool any = false, several = false;
    for (const Field &f : fields) {
        if (f.orgTable.isEmpty() || f.orgName.isEmpty())
            continue;  // an expression
        // The first real column sets the table, and the later ones must agree in database, table
        // and alias. The alias matters for a table joined with itself, where a and b are the same
        // table but different rows.
        if (!any) {
            t.database = f.database;
            t.table = f.orgTable;
            alias = f.table;
            any = true;
        } else if (f.database != t.database || f.orgTable != t.table || f.table != alias) {
            several = true;
        }
    }
    if (!any || t.database.isEmpty())
        t.reason = ReadOnlyReason::NoTable;
    else if (several)
        t.reason = ReadOnlyReason::SeveralTables;
    else
        t.reason = ReadOnlyReason::None;
    if (!t.editable())
        return t;
    QStringList seen;
    for (size_t c = 0; c < fields.size(); ++c) {
        const Field &f = fields[c];
        if (f.orgTable.isEmpty() || f.orgName.isEmpty())
            continue;
        // Binary data is writable as typed text when the cell has a form in digits.
        t.writable[c] = !f.isBinary || editsAsDigits(f);
        // For SELECT id, name, name this gives writtenAs 0, 1, 1 and leaves baseName empty for the
        // third column, so a statement names the column once while both cells show the same value.
        if (seen.contains(f.orgName, Qt::CaseInsensitive)) {
            // The same column twice: the first one is written, and both show it.
            for (size_t d = 0; d < c; ++d)
                if (t.baseName[d].compare(f.orgName, Qt::CaseInsensitive) == 0)
                    t.writtenAs[c] = int(d);
            continue;
        }
        seen << f.orgName;
        t.baseName[c] = f.orgName;
        t.writtenAs[c] = int(c);
    }
    return t;
}

// Picks how a row is named, in order of preference: the primary key, a unique key without NULLs,
// or the values of all the table's columns. The first two need every column of the key in the
// result.
RowKey chooseRowKey(const ResultSet &keys, const EditTarget &target)
{
    const int keyName = keys.columnIndex(QStringLiteral("Key_name"));
    const int columnName = keys.columnIndex(QStringLiteral("Column_name"));
    const int nonUnique = keys.columnIndex(QStringLiteral("Non_unique"));
    const int nullable = keys.columnIndex(QStringLiteral("Null"));
    // Looks names up without regard to case, as the server does for columns. Repeated columns and
    // expressions have an empty name and are passed over, so the index found is the one that is
    // written.
    const auto resultColumn = [&](const QString &name) {
        for (size_t c = 0; c < target.baseName.size(); ++c)
            if (!target.baseName[c].isEmpty() && target.baseName[c].compare(name, Qt::CaseInsensitive) == 0)
                return int(c);
        return -1;
    };
    struct Candidate { QString name; bool unique = true, notNull = true, complete = true; std::vector<int> columns; };
    std::vector<Candidate> candidates;
    if (keyName >= 0 && columnName >= 0) {
        for (int r = 0; r < keys.rowCount(); ++r) {
            const QString name = keys.text(r, keyName);
            // The list has one row per key column, with the rows of a key together, so comparing
            // with the last candidate is enough to group them.
            if (candidates.empty() || candidates.back().name != name) {
                Candidate next;
                next.name = name;
                candidates.push_back(next);
            }
            Candidate &k = candidates.back();
            if (nonUnique >= 0 && keys.text(r, nonUnique) != QLatin1String("0"))
                k.unique = false;
            // A unique key may hold NULL in several rows, so a nullable one cannot name a row.
            if (nullable >= 0 && keys.text(r, nullable).compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0)
                k.notNull = false;
            // One missing column spoils the key: with PRIMARY on (id, lang) and a result that
            // shows id alone, several rows could share the id.
            const int c = resultColumn(keys.text(r, columnName));
            if (c < 0)
                k.complete = false;
            else
                k.columns.push_back(c);
        }
    }
    RowKey key;
    for (const Candidate &k : candidates) {
        if (k.name == QLatin1String("PRIMARY") && k.complete) {
            key.kind = RowKeyKind::Primary;
            key.name = k.name;
            key.columns = k.columns;
            return key;
        }
    }
    for (const Candidate &k : candidates) {
        if (k.unique && k.notNull && k.complete && !k.columns.empty()) {
            key.kind = RowKeyKind::Unique;
            key.name = k.name;
            key.columns = k.columns;
            return key;
        }
    }
    key.kind = RowKeyKind::AllValues;
    // A key of the table that the result does not carry whole: its rows cannot be named.
    for (const Candidate &k : candidates) {
        // The name is kept for the message; prepare() turns it into KeyMissing rather than fall
        // back to naming rows by their values.
        if (k.name == QLatin1String("PRIMARY") || (k.unique && k.notNull)) {
            key.missingKey = k.name;
            break;
        }
    }
    for (size_t c = 0; c < target.baseName.size(); ++c)
        if (!target.baseName[c].isEmpty())
            key.columns.push_back(int(c));
    return key;
}

// Lists the columns that BEFORE triggers of one event mention as NEW.column. A column that is
// merely read is listed too, so the answer can name too many columns; what cannot be understood
// sets any.
TriggerChanges readTriggerChanges(const ResultSet &triggers, QLatin1StringView event)
{
    TriggerChanges changes;
    const int timing = triggers.columnIndex(QStringLiteral("ACTION_TIMING"));
    const int manipulation = triggers.columnIndex(QStringLiteral("EVENT_MANIPULATION"));
    const int statement = triggers.columnIndex(QStringLiteral("ACTION_STATEMENT"));
    const int mode = triggers.columnIndex(QStringLiteral("SQL_MODE"));
    for (int r = 0; r < triggers.rowCount(); ++r) {
        // Without these columns the triggers cannot be judged, so one trigger is enough to count
        // as a possible change to any column.
        if (timing < 0 || manipulation < 0 || statement < 0) {
            changes.any = true;
            break;
        }
        // An AFTER trigger cannot change the row, and a trigger cannot write its own table.
        if (triggers.text(r, timing).compare(QLatin1String("BEFORE"), Qt::CaseInsensitive) != 0 ||
            triggers.text(r, manipulation).compare(event, Qt::CaseInsensitive) != 0)
            continue;
        const QString body = triggers.text(r, statement);
        // Quoting follows the SQL mode stored with the trigger, not the session's: under
        // ANSI_QUOTES double quotes enclose a name instead of a string.
        SqlLexer lexer(body, mode < 0 ? SqlQuoting{} : SqlQuoting::fromSqlMode(triggers.text(r, mode)));
        // The code the server runs, executable comments included: NEW . column.
        std::vector<SqlToken> code;
        for (SqlToken t; lexer.nextRunCode(t);)
            code.push_back(t);
        const QStringView src(body);
        // Written as i + 2 < size because size - 2 would wrap round for a body of fewer than two
        // tokens.
        for (size_t i = 0; i + 2 < code.size(); ++i) {
            if (!code[i].isWord(src, QLatin1StringView("NEW")) || !code[i + 1].isOperator(src, u'.'))
                continue;
            const SqlToken &name = code[i + 2];
            QString column;
            if (name.kind == SqlTokenKind::Word) {
                column = name.text(src).toString();
            } else if (name.kind == SqlTokenKind::QuotedName && name.length >= 2 && !name.unterminated) {
                // The outer quotes are cut off and a doubled quote inside becomes one, so `a``b`
                // is the column a`b.
                const QChar quote = src[name.start];
                column = name.text(src).sliced(1, name.length - 2).toString();
                column.replace(QString(2, quote), QString(quote));
            } else {
                changes.any = true;  // a name this reading does not know
                continue;
            }
            if (!changes.columns.contains(column.toLower()))
                changes.columns << column.toLower();
        }
    }
    return changes;
}

EditableResult::EditableResult(std::shared_ptr<const ResultSet> result) : m_result(std::move(result))
{
    m_target = analyseEditTarget(m_result->fields());
    // One slot per result column, empty while the cell is untouched. The rest of the class indexes
    // it without a size test, so its length must stay the same.
    m_pending.resize(size_t(m_result->columnCount()));
}

// Asks the server what the field data cannot tell. False means that a needed fact could not be
// read; a result found to be read-only returns true with the reason set in m_target.
bool EditableResult::prepare(Session &session, SqlError *err, const QString &statement)
{
    // Worked out afresh, so a reason left by an earlier call does not stick.
    m_target = analyseEditTarget(m_result->fields());
    if (!m_target.editable())
        return true;
    // Without the statement's text its shape is unknown, and an empty shape stands in for it.
    const StatementShape shape = statement.isEmpty() ? StatementShape{} : readStatementShape(statement);
    if (!shape.rowsOfOneTable()) {
        m_target.reason = ReadOnlyReason::Grouped;
        return true;
    }
    const QString table = q(m_target.database) + QLatin1Char('.') + q(m_target.table);
    // The table's kind, keys and columns; what cannot be read leaves the result read-only.
    const auto read = [&](const QString &sql) {
        std::optional<ResultSet> rows = session.open(sql, err);
        // Set on failure at once, so a return in the middle of the checks leaves the result
        // read-only instead of half prepared.
        if (!rows)
            m_target.reason = ReadOnlyReason::NoKeyInfo;
        return rows;
    };
    std::optional<ResultSet> kind =
        read(QStringLiteral("SELECT TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = %2")
                 .arg(session.quoteString(m_target.database), session.quoteString(m_target.table)));
    if (!kind)
        return false;
    // A test for the word inside the text, because the server also reports the type "SYSTEM VIEW".
    if (kind->rowCount() == 1 && kind->text(0, 0).contains(QLatin1String("VIEW"), Qt::CaseInsensitive)) {
        m_target.reason = ReadOnlyReason::View;
        return true;
    }
    std::optional<ResultSet> keys = read(QStringLiteral("SHOW KEYS FROM ") + table);
    if (!keys)
        return false;
    m_key = chooseRowKey(*keys, m_target);
    // The BEFORE triggers, which can change what a write stores, the key included.
    std::optional<ResultSet> triggers = read(
        QStringLiteral("SELECT ACTION_TIMING, EVENT_MANIPULATION, ACTION_STATEMENT, SQL_MODE FROM information_schema.TRIGGERS "
                       "WHERE EVENT_OBJECT_SCHEMA = %1 AND EVENT_OBJECT_TABLE = %2")
            .arg(session.quoteString(m_target.database), session.quoteString(m_target.table)));
    if (!triggers)
        return false;
    // Kept apart by event, since post() asks about the triggers of the kind of write it is about
    // to make.
    m_insertTriggers = readTriggerChanges(*triggers, QLatin1StringView("INSERT"));
    m_updateTriggers = readTriggerChanges(*triggers, QLatin1StringView("UPDATE"));
    // The time zone the TIMESTAMP values were shown in (and typed values will be read in).
    bool timestamps = false;
    for (size_t c = 0; c < m_target.baseName.size(); ++c)
        timestamps = timestamps || (!m_target.baseName[c].isEmpty() && isTimestamp(int(c)));
    // Without a TIMESTAMP column m_zone stays null, and checkZone() then spares its query before a
    // write.
    if (timestamps) {
        std::optional<ResultSet> zone = read(QStringLiteral("SELECT @@session.time_zone"));
        if (!zone || zone->rowCount() != 1) {
            m_target.reason = ReadOnlyReason::NoKeyInfo;
            return false;
        }
        m_zone = zone->text(0, 0);
    }
    // A key names the row by itself; the checks below matter just for rows named by their values.
    if (m_key.kind != RowKeyKind::AllValues)
        return true;
    if (!m_key.missingKey.isEmpty()) {
        m_target.reason = ReadOnlyReason::KeyMissing;
        return true;
    }
    // A join can show one row of the table several times, and without a key nothing tells such a
    // repeat from a second, equal row.
    if (shape.join) {
        m_target.reason = ReadOnlyReason::JoinNoKey;
        return true;
    }
    // Without a key a row is named by all its values: every column must be in the result.
    std::optional<ResultSet> columns = read(QStringLiteral("SHOW COLUMNS FROM ") + table);
    if (!columns)
        return false;
    const int field = columns->columnIndex(QStringLiteral("Field"));
    for (int r = 0; r < columns->rowCount(); ++r) {
        const QString name = columns->text(r, field < 0 ? 0 : field);
        const bool shown = std::any_of(m_target.baseName.begin(), m_target.baseName.end(), [&](const QString &b) {
            return !b.isEmpty() && b.compare(name, Qt::CaseInsensitive) == 0;
        });
        // A column that is not shown may be the one in which two rows differ, so their shown
        // values would not be enough to tell them apart.
        if (!shown) {
            m_target.reason = ReadOnlyReason::ColumnsMissing;
            return true;
        }
    }
    return true;
}

// Works from a list of keys the caller already has and sends nothing. Triggers, time zone and
// missing columns are therefore not looked at here.
void EditableResult::prepare(const ResultSet &showKeys)
{
    m_target = analyseEditTarget(m_result->fields());
    if (m_target.editable()) {
        m_key = chooseRowKey(showKeys, m_target);
        if (m_key.kind == RowKeyKind::AllValues && !m_key.missingKey.isEmpty())
            m_target.reason = ReadOnlyReason::KeyMissing;
    }
}

bool EditableResult::isColumnEditable(int column) const
{
    return m_target.editable() && column >= 0 && size_t(column) < m_target.writable.size() &&
           m_target.writable[size_t(column)];
}

bool EditableResult::isStale(int record) const { return staleReason(record) != StaleReason::None; }

StaleReason EditableResult::staleReason(int record) const
{
    // m_stale grows when a record is first marked, so a record beyond its end is not stale.
    return record >= 0 && size_t(record) < m_stale.size() ? m_stale[size_t(record)] : StaleReason::None;
}

// True for a value the server chose that was not read back. A value pending for the cell makes it
// known again.
bool EditableResult::isUnknown(int record, int column) const
{
    const auto it = m_unknown.find(record);
    const int c = writtenColumn(column);
    return it != m_unknown.end() && c >= 0 && size_t(c) < it->second.size() && it->second[size_t(c)] &&
           !(record == m_editRecord && m_pending[size_t(c)]);
}

// Sends a repeated column to the one that holds its value: with writtenAs 0, 1, 1 column 2 gives
// 1. An expression has -1 there and stays itself, so the result can be used as an index.
int EditableResult::writtenColumn(int column) const
{
    const int c = column >= 0 && size_t(column) < m_target.writtenAs.size() ? m_target.writtenAs[size_t(column)] : -1;
    return c >= 0 ? c : column;
}

bool EditableResult::isCellEditable(int record, int column) const
{
    return isColumnEditable(column) && !isStale(record) && !isDeleted(record);
}

// For numbers and dates an empty text is no value, so clearing the cell means NULL. For the other
// kinds, text among them, it is a value of length zero.
bool EditableResult::emptyIsNull(int column) const
{
    switch (cellKind(m_result->field(column))) {
    case CellKind::Integer:
    case CellKind::Decimal:
    case CellKind::Float:
    case CellKind::DateTime:
        return true;
    default:
        return false;
    }
}

// The value without the open edit. Rows in m_rows are indexed by the written column, since a
// repeated column is not filled in there; a record past the fetched rows that has no entry yet
// reads as NULL.
CellValue EditableResult::committed(int record, int column) const
{
    if (auto it = m_rows.find(record); it != m_rows.end())
        return it->second[size_t(writtenColumn(column))];
    if (record >= m_result->rowCount())
        return {};
    if (m_result->isNull(record, column))
        return {};
    return {false, m_result->raw(record, column).toByteArray()};
}

// What the user sees: the pending value where there is one, else the committed value.
CellValue EditableResult::value(int record, int column) const
{
    const int w = writtenColumn(column);
    if (record == m_editRecord && m_pending[size_t(w)])
        return *m_pending[size_t(w)];
    return committed(record, column);
}

bool EditableResult::isNull(int record, int column) const
{
    const int w = writtenColumn(column);
    if (record == m_editRecord && m_pending[size_t(w)])
        return m_pending[size_t(w)]->null;
    // Comes after the pending value but before m_rows, where an unknown cell may hold a NULL that
    // was never confirmed by the server.
    if (isUnknown(record, column))
        return false;
    if (auto it = m_rows.find(record); it != m_rows.end())
        return it->second[size_t(w)].null;
    return record >= m_result->rowCount() || m_result->isNull(record, column);
}

// The view points into m_pending, m_rows or the fetched result and owns nothing, so it must not be
// kept across a setter, a post or a cancel.
QByteArrayView EditableResult::raw(int record, int column) const
{
    const int w = writtenColumn(column);
    if (record == m_editRecord && m_pending[size_t(w)])
        return m_pending[size_t(w)]->bytes;
    if (auto it = m_rows.find(record); it != m_rows.end())
        return it->second[size_t(w)].bytes;
    if (record >= m_result->rowCount())
        return {};
    return m_result->raw(record, column);
}

QString EditableResult::text(int record, int column) const
{
    if (isNull(record, column))
        return QString();
    const QByteArrayView bytes = raw(record, column);
    // The server writes numbers and dates in plain ASCII, so they need no character set
    // conversion.
    if (m_result->field(column).isNumeric || isDateTimeType(m_result->field(column).type))
        return QString::fromLatin1(bytes);
    QString s = m_result->codec().decode(bytes);
    // A null string means NULL to callers, so empty text has to come back as an empty string that
    // is not null.
    if (s.isNull())
        s = QLatin1String("");
    return s;
}

// Compares values rather than asking whether a cell was touched: typing 5 over 7 and then 7 again
// leaves the row unmodified. A new row counts as modified even while it is empty.
bool EditableResult::isModified() const
{
    if (m_state == State::Insert)
        return true;
    if (m_state != State::Edit)
        return false;
    for (size_t c = 0; c < m_pending.size(); ++c)
        if (m_pending[c] && !(*m_pending[c] == committed(m_editRecord, int(c))))
            return true;
    return false;
}

bool EditableResult::edit(int record)
{
    if (!m_target.editable() || record < 0 || record >= recordCount() || isDeleted(record) || isStale(record))
        return false;
    // Asking again for the row in edit succeeds and keeps its pending values. Another row is
    // refused until this one is posted or cancelled.
    if (m_state != State::Browse)
        return record == m_editRecord;
    m_state = State::Edit;
    m_editRecord = record;
    std::fill(m_pending.begin(), m_pending.end(), std::nullopt);
    return true;
}

bool EditableResult::setValue(int record, int column, const CellValue &v)
{
    if (!isCellEditable(record, column))
        return false;
    // A cell of a new row that the user touched is written as left, even when it looks like
    // the NULL of an untouched cell (an untouched cell takes the column's default).
    const bool newRow = m_state == State::Insert && record == m_editRecord;
    // Comes before edit(), so leaving a cell as it was does not put its row in edit.
    if (!newRow && v == value(record, column))
        return true;  // unchanged: nothing to write
    if (!edit(record))
        return false;
    // A repeated column writes to the slot of the first one, so both cells show the new value and
    // the statement sets it once.
    m_pending[size_t(writtenColumn(column))] = v;
    return true;
}

// For values handed over as bytes. It asks for a real column of the table but not for writable, so
// binary columns that cannot be typed as text are accepted.
bool EditableResult::setBytes(int record, int column, const CellValue &v)
{
    if (!m_target.editable() || column < 0 || size_t(column) >= m_target.baseName.size() ||
        m_target.baseName[size_t(writtenColumn(column))].isEmpty() || isStale(record))
        return false;
    if (v == value(record, column))
        return true;
    if (!edit(record))
        return false;
    m_pending[size_t(writtenColumn(column))] = v;
    return true;
}

bool EditableResult::setText(int record, int column, const QString &text)
{
    if (!isCellEditable(record, column))
        return false;
    const Field &f = m_result->field(column);
    CellValue v;
    if (editsAsDigits(f)) {
        // Hexadecimal digits (BIT: the decimal number it shows); empty is the empty value, not
        // NULL.
        const std::optional<QByteArray> bytes = bytesFromDigits(text, f.type == MYSQL_TYPE_BIT, int(f.length));
        if (!bytes || (f.type == MYSQL_TYPE_BIT && text.trimmed().isEmpty()))
            return false;
        v = CellValue{false, *bytes};
        return setValue(record, column, v);
    }
    // When this is skipped v keeps its initial NULL, which is how an emptied number or date
    // becomes NULL.
    if (!(text.isEmpty() && emptyIsNull(column))) {
        v.null = false;
        // Text is stored in the bytes of the result's character set, the form the fetched cells
        // have, so that comparing it with them finds equal text equal.
        if (cellKind(f) == CellKind::Text) {
            std::optional<QByteArray> bytes = m_result->codec().encode(text);
            if (!bytes)
                return false;  // a lone surrogate: no character set holds it
            v.bytes = std::move(*bytes);
        } else {
            v.bytes = text.toUtf8();
        }
    }
    return setValue(record, column, v);
}

// The text a cell editor starts with, in the form setText() reads back: digits for byte and BIT
// columns, the shown text for the others.
QString EditableResult::editText(int record, int column) const
{
    if (isNull(record, column))
        return QString();
    const Field &f = m_result->field(column);
    if (editsAsDigits(f))
        return digitsOfBytes(raw(record, column), f.type == MYSQL_TYPE_BIT, int(f.length));
    return text(record, column);
}

// New records are numbered after the existing ones: with 10 fetched rows and none added, the first
// new record is 10. It needs the Browse state, so an open row has to be closed first.
int EditableResult::append()
{
    if (!m_target.editable() || m_state != State::Browse)
        return -1;
    ++m_inserted;
    m_state = State::Insert;
    m_editRecord = recordCount() - 1;
    std::fill(m_pending.begin(), m_pending.end(), std::nullopt);
    return m_editRecord;
}

void EditableResult::cancel()
{
    if (m_state == State::Insert) {
        // The open new row is the last record, so lowering the count removes exactly that one, and
        // its number is used again by the next append().
        --m_inserted;
        m_rows.erase(m_editRecord);
    }
    m_state = State::Browse;
    m_editRecord = -1;
    std::fill(m_pending.begin(), m_pending.end(), std::nullopt);
}

bool EditableResult::isDeleted(int record) const
{
    return record >= 0 && size_t(record) < m_deleted.size() && m_deleted[size_t(record)];
}

QString EditableResult::tableName() const { return q(m_target.database) + QLatin1Char('.') + q(m_target.table); }

// Gives a value in the form a statement needs. Bytes and bits go as digits; the rest is escaped,
// decoded to text and put in quotes.
QString EditableResult::literal(const Session &s, int column, const CellValue &v, bool *ok) const
{
    if (ok)
        *ok = true;
    if (v.null)
        return QStringLiteral("NULL");
    switch (cellKind(m_result->field(column))) {
    case CellKind::Bytes:
        return hexLiteral(v.bytes);
    case CellKind::Bit:
        return bitLiteral(v.bytes);
    default:
        break;
    }
    // An empty answer for a value that is not empty means the escaping failed. That is reported
    // through ok, since the text alone would look like an empty value.
    const QByteArray escaped = s.escapeBytes(v.bytes, &m_result->codec());
    if (escaped.isEmpty() && !v.bytes.isEmpty() && ok)
        *ok = false;
    return QLatin1Char('\'') + m_result->codec().decode(escaped) + QLatin1Char('\'');
}

// Builds the test that finds a row from parallel lists of columns and values. typed[i] tells a
// value the user typed, which the server has yet to convert, from one that came from the server;
// the two need different comparisons for numbers and timestamps.
QString EditableResult::conditions(const Session &s, const std::vector<int> &columns,
                                   const std::vector<CellValue> &values, const std::vector<bool> &typed) const
{
    QStringList parts;
    const QString charset = m_result->codec().charset();
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        const CellValue &v = values[i];
        const bool asTyped = typed[i];
        const QString name = q(m_target.baseName[size_t(c)]);
        // An equals sign does not match NULL, so this case has a form of its own.
        if (v.null) {
            parts << name + QStringLiteral(" IS NULL");
            continue;
        }
        // A typed timestamp is text in the session's zone rather than a number of seconds, so it
        // skips this branch and is compared as a quoted literal.
        if (!asTyped && isTimestamp(c)) {
            // The instant the server holds (namingValue()), whatever the session's zone; the
            // range of a day either side of it, which its text in any zone falls in, lets a key
            // be found through its index.
            const qint64 seconds = v.bytes.left(v.bytes.indexOf('.')).toLongLong();
            QString range;
            if (seconds > 0)
                range = QStringLiteral("%1 BETWEEN FROM_UNIXTIME(%2) AND FROM_UNIXTIME(%3) AND ")
                            .arg(name)
                            .arg(qMax<qint64>(0, seconds - 86400))
                            .arg(qMin<qint64>(0x7FFFFFFF, seconds + 86400));
            parts << range + QStringLiteral("UNIX_TIMESTAMP(%1) <=> %2")
                                 .arg(name, isPlainNumber(v.bytes) ? QString::fromLatin1(v.bytes) : literal(s, c, v));
            continue;
        }
        const CellKind kind = cellKind(m_result->field(c));
        // NULL was dealt with above, so a plain equals sign is enough for the key's numbers, dates
        // and bytes.
        if (m_key.kind != RowKeyKind::AllValues && kind != CellKind::Text && kind != CellKind::Float) {
            parts << name + QLatin1Char('=') + literal(s, c, v);
            continue;
        }
        switch (kind) {
        case CellKind::Text:
            if (m_key.kind != RowKeyKind::AllValues) {
                // A key is unique under its collation, which also finds a typed key the
                // server padded or converted.
                parts << name + QStringLiteral(" = ") + literal(s, c, v);
            } else {
                // By bytes: a case- or accent-insensitive collation would find other rows (typed
                // text the server stored otherwise finds none: the row is then not read back).
                parts << QStringLiteral("CAST(CONVERT(%1 USING %2) AS BINARY) <=> %3")
                             .arg(name, charset, hexLiteral(v.bytes));
            }
            break;
        case CellKind::Float:
            // Typed text converted the way the write converted it; the server's own text of a
            // DOUBLE is the shortest one that reads back as the same value, so read as a
            // DOUBLE it is that value exactly; a FLOAT comes as its exact value (namingValue()).
            parts << QStringLiteral("%1 <=> CAST(%2 AS %3)")
                         .arg(name, literal(s, c, v),
                              m_result->field(c).type == MYSQL_TYPE_FLOAT ? QStringLiteral("FLOAT")
                                                                           : QStringLiteral("DOUBLE"));
            break;
        case CellKind::Integer:
        case CellKind::Decimal:
            // The server's own text of a number goes in bare; anything else (typed text) only
            // as a quoted literal, which the server converts as it converted the write.
            parts << name + QStringLiteral(" <=> ") +
                         (!asTyped && isPlainNumber(v.bytes) ? QString::fromLatin1(v.bytes) : literal(s, c, v));
            break;
        default:
            parts << name + QStringLiteral(" <=> ") + literal(s, c, v);
        }
    }
    // With no condition at all the test must match nothing; left empty, it could reach every row
    // of the table.
    return parts.isEmpty() ? QStringLiteral("1=0") : parts.join(QStringLiteral(" AND "));
}

bool EditableResult::isFloat(int column) const { return m_result->field(column).type == MYSQL_TYPE_FLOAT; }

bool EditableResult::isTimestamp(int column) const { return m_result->field(column).type == MYSQL_TYPE_TIMESTAMP; }

// An expression that gives the stored value where the printed text may stand for several: a FLOAT
// is printed rounded, and a TIMESTAMP depends on the time zone. An empty string says that the
// printed text is exact.
QString EditableResult::exactExpression(int column) const
{
    const QString name = q(m_target.baseName[size_t(column)]);
    if (isFloat(column))
        return QStringLiteral("CAST(%1 AS DOUBLE)").arg(name);
    if (isTimestamp(column))
        return QStringLiteral("UNIX_TIMESTAMP(%1)").arg(name);
    return QString();
}

// The shown timestamps and any the user types are read in the session's zone, so after a change of
// zone the same text would mean another instant. With no zone recorded there is nothing to
// compare, and no query is sent.
EditError EditableResult::checkZone(Session &session) const
{
    EditError e;
    if (m_zone.isNull())
        return e;
    const std::optional<ResultSet> zone = session.open(QStringLiteral("SELECT @@session.time_zone"), &e.server);
    if (!zone) {
        e.kind = EditError::Server;
    } else if (zone->rowCount() != 1 || zone->text(0, 0) != m_zone) {
        e.kind = EditError::ZoneChanged;
        e.zoneRead = m_zone;
        e.zoneNow = zone->rowCount() == 1 ? zone->text(0, 0) : QString();
    }
    return e;
}

// The value used to find the row in the table. nullopt says that an exact value is needed and not
// known yet; resolveExact() has to fetch it first.
std::optional<CellValue> EditableResult::namingValue(int record, int column) const
{
    CellValue v = committed(record, column);
    if (v.null || exactExpression(column).isEmpty())
        return v;
    const auto it = m_exact.find(record);
    if (it == m_exact.end() || it->second[size_t(column)].isEmpty())
        return std::nullopt;
    return CellValue{false, it->second[size_t(column)]};
}

// Has to run before an update or delete statement is built, because whereClause() matches nothing
// while an exact value is missing. Despite its name the list floats holds TIMESTAMP columns as
// well.
EditError EditableResult::resolveExact(Session &session, int record)
{
    EditError e;
    std::vector<int> floats;
    for (int c : m_key.columns)
        if (!namingValue(record, c))
            floats.push_back(c);
    if (floats.empty())
        return e;
    // The rows that show the record's values (a FLOAT or TIMESTAMP as the server prints it,
    // which is the text the result holds): when they hold one exact value of each, it is the
    // record's.
    QStringList exact, where;
    for (int c : floats)
        exact << exactExpression(c);
    std::vector<int> others;
    std::vector<CellValue> values;
    for (int c : m_key.columns) {
        // The columns still unresolved are compared by their printed text, since that is what the
        // result has; the others already have a value that names them.
        if (std::find(floats.begin(), floats.end(), c) != floats.end()) {
            where << QStringLiteral("CAST(%1 AS CHAR) = %2").arg(q(m_target.baseName[size_t(c)]),
                                                                literal(session, c, committed(record, c)));
        } else {
            others.push_back(c);
            values.push_back(*namingValue(record, c));
        }
    }
    if (!others.empty())
        where << conditions(session, others, values, std::vector<bool>(others.size(), false));
    // DISTINCT folds rows that share the same exact values, and two rows are enough to see that
    // there is more than one candidate, hence the limit.
    const std::optional<ResultSet> rs =
        session.open(QStringLiteral("SELECT DISTINCT ") + exact.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                         tableName() + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")) +
                         QStringLiteral(" LIMIT 2"),
                     &e.server);
    if (!rs) {
        e.kind = EditError::Server;
        return e;
    }
    if (rs->rowCount() != 1) {
        // No match means that the row was changed or deleted since it was read.
        e.kind = EditError::RowNotFound;
        if (rs->rowCount() > 1) {
            // Which values differ: two instants of one text, or two values of one FLOAT text.
            e.kind = EditError::FloatAlike;
            for (size_t i = 0; i < floats.size(); ++i)
                if (isTimestamp(floats[i]) && rs->raw(0, int(i)) != rs->raw(1, int(i)))
                    e.kind = EditError::TimestampAlike;
        }
        return e;
    }
    // Kept for the record, so that a further write to the same row does not ask again.
    std::vector<QByteArray> &known = m_exact[record];
    known.resize(m_pending.size());
    for (size_t i = 0; i < floats.size(); ++i)
        known[size_t(floats[i])] = rs->raw(0, int(i)).toByteArray();
    return e;
}

QString EditableResult::whereClause(const Session &s, int record) const
{
    std::vector<CellValue> values;
    for (int c : m_key.columns) {
        const std::optional<CellValue> v = namingValue(record, c);
        if (!v)
            return QStringLiteral("1=0");  // a value whose exact value is not known names no row
        values.push_back(*v);
    }
    // These values came from the server, so none of them is marked as typed.
    return conditions(s, m_key.columns, values, std::vector<bool>(m_key.columns.size(), false));
}

// Sets the columns whose pending value differs from the committed one. With no difference the text
// is empty, which post() takes as nothing to write.
QString EditableResult::updateStatement(const Session &s) const
{
    QStringList sets;
    for (size_t c = 0; c < m_pending.size(); ++c)
        if (m_pending[c] && !(*m_pending[c] == committed(m_editRecord, int(c))))
            sets << q(m_target.baseName[c]) + QLatin1Char('=') + literal(s, int(c), *m_pending[c]);
    if (sets.isEmpty())
        return QString();
    QString sql = QStringLiteral("UPDATE ") + tableName() + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')) +
                  QStringLiteral(" WHERE ") + whereClause(s, m_editRecord);
    // Without a key several rows may match. They hold the same values in all columns, so it does
    // not matter which one is changed, but it must be just one.
    if (m_key.kind == RowKeyKind::AllValues)
        sql += QStringLiteral(" LIMIT 1");
    return sql;
}

// Untouched columns are left out, so the server gives them their defaults. With none touched it
// becomes INSERT INTO t () VALUES (), which the server accepts.
QString EditableResult::insertStatement(const Session &s) const
{
    QStringList names, values;
    for (size_t c = 0; c < m_pending.size(); ++c) {
        if (!m_pending[c])
            continue;
        names << q(m_target.baseName[c]);
        values << literal(s, int(c), *m_pending[c]);
    }
    return QStringLiteral("INSERT INTO ") + tableName() + QStringLiteral(" (") + names.join(QLatin1Char(',')) +
           QStringLiteral(") VALUES (") + values.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString EditableResult::deleteStatement(const Session &s, int record) const
{
    QString sql = QStringLiteral("DELETE FROM ") + tableName() + QStringLiteral(" WHERE ") + whereClause(s, record);
    // As for an update, equal rows of a table without a key must not all go at once.
    if (m_key.kind == RowKeyKind::AllValues)
        sql += QStringLiteral(" LIMIT 1");
    return sql;
}

// Stores the full row as it was written. It reads m_pending and m_editRecord, so it has to run
// before post() clears them, and reload() later counts on the row having its full length.
void EditableResult::mergePending()
{
    std::vector<CellValue> row(m_pending.size());
    for (size_t c = 0; c < m_pending.size(); ++c)
        row[c] = m_pending[c] ? *m_pending[c] : committed(m_editRecord, int(c));
    m_rows[m_editRecord] = std::move(row);
}

// Collects the values by which the row can be found after the write: the new value where a naming
// column was written, else the old one for an update. For an insert a generated number may stand
// in. nullopt means that a naming value is not known.
std::optional<EditableResult::Lookup> EditableResult::lookup(int record, bool inserted,
                                                             const std::vector<std::optional<CellValue>> &written,
                                                             quint64 insertId) const
{
    Lookup find;
    const bool keyed = m_key.kind != RowKeyKind::AllValues;
    for (int c : m_key.columns) {
        if (written[size_t(c)]) {
            find.values.push_back(*written[size_t(c)]);
            find.typed.push_back(true);
            // Tells post() that the row will be found under new values, so rows already holding
            // them have to be counted before the write.
            find.written = true;
        } else if (!inserted) {
            const std::optional<CellValue> v = namingValue(record, c);
            if (!v)
                return std::nullopt;
            find.values.push_back(*v);
            find.typed.push_back(false);
        } else if (!keyed) {
            // A table without a key can still be searched by the columns that were written, as
            // reload() checks that the rows found are all alike.
            continue;  // a value the server chose: not a condition
        } else if ((m_result->field(c).flags & AUTO_INCREMENT_FLAG) && insertId != 0) {
            // The number exists after the INSERT alone. The first call from post() passes 0 and
            // gets nullopt for such a key, and the second passes the real number.
            find.values.push_back(CellValue{false, QByteArray::number(insertId)});
            find.typed.push_back(false);
        } else {
            return std::nullopt;  // a key value the server chose otherwise (a default)
        }
        find.columns.push_back(c);
    }
    return find;
}

// If a trigger can alter a column that names the row, the values looked up may no longer be the
// ones stored, so the row is not searched for at all.
StaleReason EditableResult::triggerMayMove(bool inserted) const
{
    // The columns that name the row: the key's, or all of a table without a key.
    const TriggerChanges &changes = inserted ? m_insertTriggers : m_updateTriggers;
    for (int c : m_key.columns)
        if (changes.mayChange(m_target.baseName[size_t(c)]))
            return StaleReason::Trigger;
    return StaleReason::None;
}

bool EditableResult::reload(Session &session, int record, const Lookup &find, quint64 rowsBefore)
{
    // Only the written row can have joined the rows holding the values looked up (a trigger
    // cannot write its own table): one more row than before, all alike, is the written row.
    // The columns, then the exact values of the FLOAT and TIMESTAMP columns that name the row.
    QStringList names;
    for (const QString &n : m_target.baseName)
        if (!n.isEmpty())
            names << q(n);
    const int valueColumns = int(names.size());
    std::vector<int> floats;
    for (int c : m_key.columns)
        if (!exactExpression(c).isEmpty()) {
            floats.push_back(c);
            names << exactExpression(c);
        }
    // Asks for one row more than expected, so that a surplus shows: with 2 rows before, the limit
    // is 4 and exactly 3 must come back.
    const QString sql = QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                        tableName() + QStringLiteral(" WHERE ") +
                        conditions(session, find.columns, find.values, find.typed) +
                        QStringLiteral(" LIMIT %1").arg(rowsBefore + 2);
    std::optional<ResultSet> rs = session.open(sql);
    if (!rs || quint64(rs->rowCount()) != rowsBefore + 1)
        return false;
    // The rows found must agree in every column and in the exact values; otherwise there is no
    // telling which one was written.
    for (int r = 1; r < rs->rowCount(); ++r)
        for (int k = 0; k < rs->columnCount(); ++k)
            if (rs->isNull(r, k) != rs->isNull(0, k) || rs->raw(r, k) != rs->raw(0, k))
                return false;
    // mergePending() has already given this row its full length; columns without a table column
    // keep what they held.
    std::vector<CellValue> &row = m_rows[record];
    int k = 0;
    for (size_t c = 0; c < m_target.baseName.size(); ++c) {
        // Must skip the same columns as the list of names above, because k counts the columns of
        // the query and not those of the result.
        if (m_target.baseName[c].isEmpty())
            continue;
        row[c] = rs->isNull(0, k) ? CellValue{} : CellValue{false, rs->raw(0, k).toByteArray()};
        ++k;
    }
    std::vector<QByteArray> &exact = m_exact[record];
    // Replaces what was known before the write; old exact values would name a row that no longer
    // exists in that form.
    exact.assign(m_pending.size(), QByteArray());
    // The exact values follow the plain columns in the query, so they start at valueColumns.
    for (size_t i = 0; i < floats.size(); ++i)
        exact[size_t(floats[i])] = rs->raw(0, valueColumns + int(i)).toByteArray();
    return true;
}

// After an update that was not read back, marks the columns the statement did not set but the
// server may have changed: generated ones, those a trigger mentions, and those that take the
// current time on update.
std::vector<bool> EditableResult::recomputedColumns(Session &session,
                                                   const std::vector<std::optional<CellValue>> &written) const
{
    // The generated columns of the table; when they cannot be read, any column may be one.
    const std::optional<ResultSet> generated = session.open(
        QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = %2 "
                       "AND IS_GENERATED = 'ALWAYS'")
            .arg(session.quoteString(m_target.database), session.quoteString(m_target.table)));
    QStringList names;
    for (int r = 0; generated && r < generated->rowCount(); ++r)
        names << generated->text(r, 0).toLower();
    std::vector<bool> unknown(written.size(), false);
    for (size_t c = 0; c < written.size(); ++c) {
        const QString &name = m_target.baseName[c];
        // A column that was written is shown as sent, and one that is not in the table has nothing
        // to recompute.
        if (written[c] || name.isEmpty())
            continue;
        unknown[c] = !generated || names.contains(name.toLower()) || m_updateTriggers.mayChange(name) ||
                     (m_result->field(int(c)).flags & ON_UPDATE_NOW_FLAG);
    }
    return unknown;
}

// The list grows to cover the current records when needed, and a record out of range is ignored.
// The reason replaces an earlier one.
void EditableResult::markStale(int record, StaleReason reason)
{
    if (record < 0 || record >= recordCount())
        return;
    if (m_stale.size() < size_t(recordCount()))
        m_stale.resize(size_t(recordCount()), StaleReason::None);
    m_stale[size_t(record)] = reason;
}

// Checks the values, makes sure the old row can be named, counts the rows that already look like
// the new one, writes, and reads the row back. An error before the write is accepted leaves the
// row in edit with its values, so the user can correct it and post again.
EditError EditableResult::post(Session &session)
{
    EditError e;
    if (m_state == State::Browse)
        return e;
    bool ok = true;
    for (size_t c = 0; c < m_pending.size() && ok; ++c) {
        if (!m_pending[c])
            continue;
        // A value the connection's character set cannot hold is named before anything is sent.
        Unencodable bad;
        if (const QString text = literal(session, int(c), *m_pending[c], &ok); ok && !session.codec().encode(text, &bad)) {
            e.kind = EditError::BadValue;
            // Records count from 0; the message gives the row counted from 1.
            e.server.text = unencodableText(session.codec().charset(), bad.character,
                                            unencodableInValue(m_target.baseName[c], m_editRecord + 1));
            return e;
        }
    }
    // Reached when a value could not be escaped; with no text set, the caller shows its general
    // message.
    if (!ok) {
        e.kind = EditError::BadValue;
        return e;
    }
    const bool inserted = m_state == State::Insert;
    const int record = m_editRecord;
    if (const EditError zone = checkZone(session))
        return zone;
    // A new row has no stored values yet, so there is nothing to resolve for it.
    if (!inserted) {
        const EditError floats = resolveExact(session, record);
        if (floats)
            return floats;
    }
    // Taken before the write, for the case where the server accepts an update but changes nothing.
    std::vector<CellValue> before(m_pending.size());
    for (size_t c = 0; c < m_pending.size(); ++c)
        before[c] = committed(record, int(c));
    // A copy, because m_pending is cleared before the row is read back and the later steps still
    // need to know which columns were written.
    const std::vector<std::optional<CellValue>> written = m_pending;
    // How the row will be found again, and how many rows hold the values looked up before
    // the write adds one.
    StaleReason stale = triggerMayMove(inserted);
    std::optional<Lookup> find;
    quint64 rowsBefore = 0;
    if (stale == StaleReason::None) {
        find = lookup(record, inserted, written, 0);
        // Without a new value among the naming columns the count stays 0, and reload() then
        // expects exactly one row.
        if (find && find->written) {
            const std::optional<ResultSet> count =
                session.open(QStringLiteral("SELECT COUNT(*) FROM ") + tableName() + QStringLiteral(" WHERE ") +
                             conditions(session, find->columns, find->values, find->typed));
            constexpr quint64 kMaxAlike = 1000;  // rows read back to see that they are alike
            // Reading back means fetching all the rows that look alike, so beyond 1000 of them the
            // row is marked stale instead. The count is stored as part of this test.
            if (!count || count->rowCount() != 1 || (rowsBefore = count->text(0, 0).toULongLong()) > kMaxAlike)
                stale = StaleReason::Values;
        }
    }
    bool unchanged = false;
    if (!inserted) {
        const QString sql = updateStatement(session);
        // The cells were touched but hold what they held, so the edit is closed as a success
        // without a statement.
        if (sql.isEmpty()) {
            cancel();
            return e;
        }
        const std::optional<quint64> changed = session.exec(sql, &e.server);
        if (!changed) {
            e.kind = EditError::Server;
            return e;
        }
        // "Rows matched: 1  Changed: 0  Warnings: 0": a row that matched and did not change
        // is a success, and holds what it held.
        static const QRegularExpression matched(QStringLiteral("Rows matched:\\s*(\\d+)"));
        const QRegularExpressionMatch m = matched.match(session.lastInfo());
        // The matched count is taken from the server's info text, since the number of changed rows
        // is 0 when the new values equal the stored ones. The changed count serves when that text
        // has no such entry.
        e.matched = m.hasMatch() ? m.captured(1).toULongLong() : *changed;
        if (e.matched != 1) {
            e.kind = e.matched == 0 ? EditError::RowNotFound : EditError::SeveralRows;
            return e;
        }
        static const QRegularExpression changedRows(QStringLiteral("Changed:\\s*(\\d+)"));
        const QRegularExpressionMatch c = changedRows.match(session.lastInfo());
        // Happens when the typed text differs from the stored one but converts to the same value,
        // such as 1.50 typed over 1.5 in a DOUBLE column.
        unchanged = (c.hasMatch() ? c.captured(1).toULongLong() : *changed) == 0;
    } else {
        const std::optional<quint64> added = session.exec(insertStatement(session), &e.server);
        if (!added) {
            e.kind = EditError::Server;
            return e;
        }
        e.matched = *added;
    }
    // Read straight after the INSERT, before the queries of the read-back can replace it.
    const quint64 insertId = inserted ? session.lastInsertId() : 0;
    // Until it is read back the row shows what was written.
    mergePending();
    // The write is done, so the row leaves edit before the read-back; a failure from here on makes
    // it stale but does not undo the post.
    m_state = State::Browse;
    m_editRecord = -1;
    std::fill(m_pending.begin(), m_pending.end(), std::nullopt);
    if (unchanged) {
        // Shows the earlier values again instead of the typed text, since those are what the table
        // still holds.
        m_rows[record] = before;
        return e;
    }
    if (stale == StaleReason::None) {
        // An insert with a generated key could not be searched for before the write; now its
        // number is known.
        if (inserted && !find)
            find = lookup(record, inserted, written, insertId);
        if (!find || !reload(session, record, *find, rowsBefore))
            stale = StaleReason::Values;
    }
    if (stale != StaleReason::None) {
        markStale(record, stale);
        if (inserted) {
            // The columns the INSERT left out hold what the server chose: not known.
            std::vector<bool> unknown(written.size(), false);
            for (size_t c = 0; c < written.size(); ++c)
                unknown[c] = !written[c] && !m_target.baseName[c].isEmpty();
            m_unknown[record] = std::move(unknown);
        } else {
            m_unknown[record] = recomputedColumns(session, written);
        }
        // The error kind stays None: the write itself succeeded, and the caller reports just that
        // the row is read-only.
        e.notReread = true;
        e.staleReason = stale;
    }
    return e;
}

// Deletes straight from the table, with no pending state. The result must be in Browse, so a
// caller cancels an open edit first.
EditError EditableResult::remove(Session &session, int record)
{
    EditError e;
    if (isStale(record)) {
        e.kind = EditError::Stale;
        return e;
    }
    if (m_state != State::Browse || record < 0 || record >= recordCount() || isDeleted(record)) {
        e.kind = EditError::RowNotFound;
        return e;
    }
    // The same two checks as before an update: the zone must still fit the timestamps shown, and
    // the exact values have to be known before the condition is built.
    if (const EditError zone = checkZone(session))
        return zone;
    if (const EditError floats = resolveExact(session, record))
        return floats;
    const std::optional<quint64> gone = session.exec(deleteStatement(session, record), &e.server);
    if (!gone) {
        e.kind = EditError::Server;
        return e;
    }
    e.matched = *gone;
    // One deleted row is the sole success. None means that it was changed or removed meanwhile.
    if (*gone != 1) {
        e.kind = *gone == 0 ? EditError::RowNotFound : EditError::SeveralRows;
        return e;
    }
    // The record is just flagged and keeps its number, so the numbers used in m_rows, m_stale and
    // m_exact stay valid for the other records.
    if (m_deleted.size() < size_t(recordCount()))
        m_deleted.resize(size_t(recordCount()), false);
    m_deleted[size_t(record)] = true;
    return e;
}

} // namespace halvora
