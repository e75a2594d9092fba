#include "sql/EditableResult.h"

#include "sql/writers/ExportSource.h"

#include <mysql.h>

#include <QRegularExpression>

namespace halvora {

namespace {

QString q(const QString &name) { return Session::quoteIdentifier(name); }

bool isNumberText(QByteArrayView v)
{
    if (v.isEmpty())
        return false;
    for (char ch : v)
        if (!((ch >= '0' && ch <= '9') || ch == '-' || ch == '+' || ch == '.' || ch == 'e' || ch == 'E'))
            return false;
    return true;
}

QString bitLiteral(QByteArrayView bytes)
{
    QString out = QStringLiteral("b'");
    for (char ch : bytes)
        for (int bit = 7; bit >= 0; --bit)
            out += ((static_cast<unsigned char>(ch) >> bit) & 1) ? QLatin1Char('1') : QLatin1Char('0');
    return out + QLatin1Char('\'');
}

QString hexLiteral(QByteArrayView bytes) { return QStringLiteral("X'") + QString::fromLatin1(hexDigits(bytes)) + QLatin1Char('\''); }

} // namespace

EditTarget analyseEditTarget(const std::vector<Field> &fields)
{
    EditTarget t;
    t.baseName.resize(fields.size());
    t.writable.assign(fields.size(), false);
    QString alias;
    bool any = false, several = false;
    for (const Field &f : fields) {
        if (f.orgTable.isEmpty() || f.orgName.isEmpty())
            continue;  // an expression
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
        if (seen.contains(f.orgName, Qt::CaseInsensitive))
            continue;  // the same column twice: the first one is written
        seen << f.orgName;
        t.baseName[c] = f.orgName;
        t.writable[c] = !f.isBinary;
    }
    return t;
}

RowKey chooseRowKey(const ResultSet &keys, const EditTarget &target)
{
    const int keyName = keys.columnIndex(QStringLiteral("Key_name"));
    const int columnName = keys.columnIndex(QStringLiteral("Column_name"));
    const int nonUnique = keys.columnIndex(QStringLiteral("Non_unique"));
    const int nullable = keys.columnIndex(QStringLiteral("Null"));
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
            if (candidates.empty() || candidates.back().name != name) {
                Candidate next;
                next.name = name;
                candidates.push_back(next);
            }
            Candidate &k = candidates.back();
            if (nonUnique >= 0 && keys.text(r, nonUnique) != QLatin1String("0"))
                k.unique = false;
            if (nullable >= 0 && keys.text(r, nullable).compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0)
                k.notNull = false;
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
    for (size_t c = 0; c < target.baseName.size(); ++c)
        if (!target.baseName[c].isEmpty())
            key.columns.push_back(int(c));
    return key;
}

EditableResult::EditableResult(std::shared_ptr<const ResultSet> result) : m_result(std::move(result))
{
    m_target = analyseEditTarget(m_result->fields());
    m_pending.resize(size_t(m_result->columnCount()));
}

bool EditableResult::prepare(Session &session, SqlError *err)
{
    m_target = analyseEditTarget(m_result->fields());
    if (!m_target.editable())
        return true;
    const QString sql = QStringLiteral("SHOW KEYS FROM ") + q(m_target.database) + QLatin1Char('.') + q(m_target.table);
    std::optional<ResultSet> keys = session.open(sql, err);
    if (!keys) {
        m_target.reason = ReadOnlyReason::NoKeyInfo;
        return false;
    }
    m_key = chooseRowKey(*keys, m_target);
    return true;
}

void EditableResult::prepare(const ResultSet &showKeys)
{
    m_target = analyseEditTarget(m_result->fields());
    if (m_target.editable())
        m_key = chooseRowKey(showKeys, m_target);
}

bool EditableResult::isColumnEditable(int column) const
{
    return m_target.editable() && column >= 0 && size_t(column) < m_target.writable.size() &&
           m_target.writable[size_t(column)];
}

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

CellValue EditableResult::committed(int record, int column) const
{
    if (auto it = m_rows.find(record); it != m_rows.end())
        return it->second[size_t(column)];
    if (record >= m_result->rowCount())
        return {};
    if (m_result->isNull(record, column))
        return {};
    return {false, m_result->raw(record, column).toByteArray()};
}

CellValue EditableResult::value(int record, int column) const
{
    if (record == m_editRecord && m_pending[size_t(column)])
        return *m_pending[size_t(column)];
    return committed(record, column);
}

bool EditableResult::isNull(int record, int column) const
{
    if (record == m_editRecord && m_pending[size_t(column)])
        return m_pending[size_t(column)]->null;
    if (auto it = m_rows.find(record); it != m_rows.end())
        return it->second[size_t(column)].null;
    return record >= m_result->rowCount() || m_result->isNull(record, column);
}

QByteArrayView EditableResult::raw(int record, int column) const
{
    if (record == m_editRecord && m_pending[size_t(column)])
        return m_pending[size_t(column)]->bytes;
    if (auto it = m_rows.find(record); it != m_rows.end())
        return it->second[size_t(column)].bytes;
    if (record >= m_result->rowCount())
        return {};
    return m_result->raw(record, column);
}

QString EditableResult::text(int record, int column) const
{
    if (isNull(record, column))
        return QString();
    const QByteArrayView bytes = raw(record, column);
    if (m_result->field(column).isNumeric || isDateTimeType(m_result->field(column).type))
        return QString::fromLatin1(bytes);
    QString s = m_result->codec().decode(bytes);
    if (s.isNull())
        s = QLatin1String("");
    return s;
}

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
    if (!m_target.editable() || record < 0 || record >= recordCount() || isDeleted(record))
        return false;
    if (m_state != State::Browse)
        return record == m_editRecord;
    m_state = State::Edit;
    m_editRecord = record;
    std::fill(m_pending.begin(), m_pending.end(), std::nullopt);
    return true;
}

bool EditableResult::setValue(int record, int column, const CellValue &v)
{
    if (!isColumnEditable(column))
        return false;
    if (v == value(record, column))
        return true;  // unchanged: nothing to write
    if (!edit(record))
        return false;
    m_pending[size_t(column)] = v;
    return true;
}

bool EditableResult::setBytes(int record, int column, const CellValue &v)
{
    if (!m_target.editable() || column < 0 || size_t(column) >= m_target.baseName.size() ||
        m_target.baseName[size_t(column)].isEmpty())
        return false;
    if (v == value(record, column))
        return true;
    if (!edit(record))
        return false;
    m_pending[size_t(column)] = v;
    return true;
}

bool EditableResult::setText(int record, int column, const QString &text)
{
    if (!isColumnEditable(column))
        return false;
    // An untouched NULL cell stays NULL.
    if (text.isEmpty() && isNull(record, column))
        return true;
    CellValue v;
    if (!(text.isEmpty() && emptyIsNull(column))) {
        v.null = false;
        v.bytes = cellKind(m_result->field(column)) == CellKind::Text ? m_result->codec().encode(text) : text.toUtf8();
    }
    return setValue(record, column, v);
}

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
    const QByteArray escaped = s.escapeBytes(v.bytes);
    if (escaped.isEmpty() && !v.bytes.isEmpty() && ok)
        *ok = false;
    return QLatin1Char('\'') + m_result->codec().decode(escaped) + QLatin1Char('\'');
}

QString EditableResult::whereClause(const Session &s, int record, bool useNewValues, const std::vector<bool> *typed) const
{
    QStringList parts;
    const QString charset = m_result->codec().charset();
    for (int c : m_key.columns) {
        const CellValue v = useNewValues ? value(record, c) : committed(record, c);
        const QString name = q(m_target.baseName[size_t(c)]);
        if (m_key.kind != RowKeyKind::AllValues) {
            parts << (v.null ? name + QStringLiteral(" IS NULL") : name + QLatin1Char('=') + literal(s, c, v));
            continue;
        }
        if (v.null) {
            parts << name + QStringLiteral(" IS NULL");
            continue;
        }
        switch (cellKind(m_result->field(c))) {
        case CellKind::Text:
            // By bytes: a case- or accent-insensitive collation would find other rows.
            parts << QStringLiteral("CAST(CONVERT(%1 USING %2) AS BINARY) <=> %3")
                         .arg(name, charset, hexLiteral(v.bytes));
            break;
        case CellKind::Float:
            if (typed && (*typed)[size_t(c)]) {
                // As typed: converted the way the write converted it.
                parts << QStringLiteral("%1 <=> CAST(%2 AS %3)")
                             .arg(name, literal(s, c, v),
                                  m_result->field(c).type == MYSQL_TYPE_FLOAT ? QStringLiteral("FLOAT")
                                                                               : QStringLiteral("DOUBLE"));
            } else {
                // As the server writes the value: a FLOAT's text has six digits and never
                // equals the stored binary value as a number.
                parts << QStringLiteral("CAST(%1 AS CHAR) <=> %2").arg(name, literal(s, c, v));
            }
            break;
        case CellKind::Integer:
        case CellKind::Decimal:
            parts << name + QStringLiteral(" <=> ") +
                         (isNumberText(v.bytes) ? QString::fromLatin1(v.bytes) : literal(s, c, v));
            break;
        default:
            parts << name + QStringLiteral(" <=> ") + literal(s, c, v);
        }
    }
    QString where = parts.isEmpty() ? QStringLiteral("1=0") : parts.join(QStringLiteral(" AND "));
    return where;
}

QString EditableResult::updateStatement(const Session &s) const
{
    QStringList sets;
    for (size_t c = 0; c < m_pending.size(); ++c)
        if (m_pending[c] && !(*m_pending[c] == committed(m_editRecord, int(c))))
            sets << q(m_target.baseName[c]) + QLatin1Char('=') + literal(s, int(c), *m_pending[c]);
    if (sets.isEmpty())
        return QString();
    QString sql = QStringLiteral("UPDATE ") + tableName() + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')) +
                  QStringLiteral(" WHERE ") + whereClause(s, m_editRecord, false);
    if (m_key.kind == RowKeyKind::AllValues)
        sql += QStringLiteral(" LIMIT 1");
    return sql;
}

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
    QString sql = QStringLiteral("DELETE FROM ") + tableName() + QStringLiteral(" WHERE ") + whereClause(s, record, false);
    if (m_key.kind == RowKeyKind::AllValues)
        sql += QStringLiteral(" LIMIT 1");
    return sql;
}

void EditableResult::mergePending()
{
    std::vector<CellValue> row(m_pending.size());
    for (size_t c = 0; c < m_pending.size(); ++c)
        row[c] = m_pending[c] ? *m_pending[c] : committed(m_editRecord, int(c));
    m_rows[m_editRecord] = std::move(row);
}

bool EditableResult::reload(Session &session, int record, const std::vector<bool> &typed)
{
    QStringList names;
    for (const QString &n : m_target.baseName)
        if (!n.isEmpty())
            names << q(n);
    const QString sql = QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                        tableName() + QStringLiteral(" WHERE ") + whereClause(session, record, false, &typed) +
                        QStringLiteral(" LIMIT 1");
    std::optional<ResultSet> rs = session.open(sql);
    if (!rs || rs->rowCount() != 1)
        return false;
    std::vector<CellValue> &row = m_rows[record];
    int k = 0;
    for (size_t c = 0; c < m_target.baseName.size(); ++c) {
        if (m_target.baseName[c].isEmpty())
            continue;
        row[c] = rs->isNull(0, k) ? CellValue{} : CellValue{false, rs->raw(0, k).toByteArray()};
        ++k;
    }
    return true;
}

EditError EditableResult::post(Session &session)
{
    EditError e;
    if (m_state == State::Browse)
        return e;
    if (m_state == State::Edit) {
        bool ok = true;
        for (size_t c = 0; c < m_pending.size() && ok; ++c)
            if (m_pending[c])
                literal(session, int(c), *m_pending[c], &ok);
        if (!ok) {
            e.kind = EditError::BadValue;
            return e;
        }
        const QString sql = updateStatement(session);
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
        // is a success.
        static const QRegularExpression matched(QStringLiteral("Rows matched:\\s*(\\d+)"));
        const QRegularExpressionMatch m = matched.match(session.lastInfo());
        e.matched = m.hasMatch() ? m.captured(1).toULongLong() : *changed;
        if (e.matched != 1) {
            e.kind = e.matched == 0 ? EditError::RowNotFound : EditError::SeveralRows;
            return e;
        }
    } else {
        const std::optional<quint64> added = session.exec(insertStatement(session), &e.server);
        if (!added) {
            e.kind = EditError::Server;
            return e;
        }
        e.matched = *added;
    }
    const bool inserted = m_state == State::Insert;
    const int record = m_editRecord;
    std::vector<bool> typed(m_pending.size());
    for (size_t c = 0; c < m_pending.size(); ++c)
        typed[c] = m_pending[c].has_value();
    // An AUTO_INCREMENT key the insert did not set takes the value the server gave it.
    if (inserted && m_key.kind != RowKeyKind::AllValues) {
        for (int c : m_key.columns) {
            if (!m_pending[size_t(c)] && (m_result->field(c).flags & AUTO_INCREMENT_FLAG))
                m_pending[size_t(c)] = CellValue{false, QByteArray::number(session.lastInsertId())};
        }
    }
    mergePending();
    m_state = State::Browse;
    m_editRecord = -1;
    std::fill(m_pending.begin(), m_pending.end(), std::nullopt);
    reload(session, record, typed);
    return e;
}

EditError EditableResult::remove(Session &session, int record)
{
    EditError e;
    if (m_state != State::Browse || record < 0 || record >= recordCount() || isDeleted(record)) {
        e.kind = EditError::RowNotFound;
        return e;
    }
    const std::optional<quint64> gone = session.exec(deleteStatement(session, record), &e.server);
    if (!gone) {
        e.kind = EditError::Server;
        return e;
    }
    e.matched = *gone;
    if (*gone != 1) {
        e.kind = *gone == 0 ? EditError::RowNotFound : EditError::SeveralRows;
        return e;
    }
    if (m_deleted.size() < size_t(recordCount()))
        m_deleted.resize(size_t(recordCount()), false);
    m_deleted[size_t(record)] = true;
    return e;
}

} // namespace halvora
