/*
 * Pairs each query with a reader that turns its result into plain values; running the query is
 * left to the caller. Readers look columns up by name and go through cell(), so a missing column
 * and a NULL both come out as empty text, which counts as not held for a flag. Privileges reach
 * the same positional flag lists by two paths: one Y/N column per privilege for users and
 * databases, or one SET text for tables and columns. The rest serves the host status lists:
 * reading rows, checking a process id, ordering cells and making clipboard text.
 */
#include "admin/AdminCatalog.h"

#include "platform/mysql/ResultSet.h"
#include "platform/mysql/Session.h"

#include <algorithm>

namespace halvora::admin {

namespace {

// The cell of `column` (-1: the result has no such column) as text; empty for NULL.
QString cell(const ResultSet &rows, int row, int column)
{
    // The column test must come first, since -1 must not be passed on to the result.
    return column < 0 || rows.isNull(row, column) ? QString() : rows.text(row, column);
}

// The column index of each privilege of a level in a result ("Select_priv", ...).
QList<int> privilegeColumns(const ResultSet &rows, Level level)
{
    // Looked up once per result and reused for every row. The name Grant gives Grant_priv; a
    // column the server lacks stays in the list as -1 to keep the positions aligned.
    QList<int> out;
    for (const Privilege &p : privileges(level))
        out << rows.columnIndex(p.name + QStringLiteral("_priv"));
    return out;
}

PrivilegeFlags flagsOfRow(const ResultSet &rows, int row, Level level, const QList<int> &columns)
{
    // Position i means the same privilege in flags and columns only if columns was built for this
    // same level.
    PrivilegeFlags flags = noPrivileges(level);
    for (int i = 0; i < flags.size(); ++i)
        flags[i] = isHeldFlag(cell(rows, row, columns.at(i)));
    return flags;
}

// Brings its own WHERE, so callers can add further conditions with AND.
QString accountCondition(const Session &session, const Account &account)
{
    return QStringLiteral(" WHERE Host = ") + session.quoteString(account.host) + QStringLiteral(" AND User = ") +
           session.quoteString(account.user);
}

} // namespace

// ------------------------------------------------------------------------------------------
// Users

QString userListSql() { return QStringLiteral("SELECT * FROM mysql.user ORDER BY User, Host"); }

std::vector<UserRow> readUsers(const ResultSet &rows)
{
    const int host = rows.columnIndex(QStringLiteral("Host"));
    const int user = rows.columnIndex(QStringLiteral("User"));
    int password = rows.columnIndex(QStringLiteral("Password"));
    if (password < 0)
        password = rows.columnIndex(QStringLiteral("authentication_string"));
    const int role = rows.columnIndex(QStringLiteral("is_role"));
    const QList<int> privs = privilegeColumns(rows, Level::Global);
    std::vector<UserRow> out;
    out.reserve(size_t(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        // Without an is_role column the cell is empty and the row is kept as a user.
        if (isHeldFlag(cell(rows, r, role)))
            continue;
        UserRow u;
        u.host = cell(rows, r, host);
        u.user = cell(rows, r, user);
        u.password = cell(rows, r, password);
        u.privileges = flagsOfRow(rows, r, Level::Global, privs);
        out.push_back(std::move(u));
    }
    return out;
}

int savedAccountRow(const std::vector<UserRow> &before, const std::vector<UserRow> &after, const Account &typed,
                    const Account &old)
{
    // Gives the position in the new list, or -1, which the final fallback passes on unchanged.
    const auto indexOf = [&after](const Account &account) {
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i].account() == account)
                return int(i);
        return -1;
    };
    const auto wasThere = [&before](const Account &a) {
        return std::any_of(before.begin(), before.end(), [&a](const UserRow &r) { return r.account() == a; });
    };
    // The typed account, unless it is another one that was there before (a refused rename).
    if (const int exact = indexOf(typed); exact >= 0 && (typed == old || !wasThere(typed)))
        return exact;
    // Reached when the typed spelling is absent or belongs to some other earlier account. If
    // bob@HOST was typed and the server stored bob@host, the typed pair is not found, but bob@host
    // is the one bob that was not in the list before, so its row is returned.
    int added = -1;
    for (size_t i = 0; i < after.size(); ++i) {
        const Account a = after[i].account();
        // The user name must match exactly; only the host may differ from what was typed.
        if (a.user != typed.user || wasThere(a))
            continue;
        if (added >= 0)
            return indexOf(old);  // more than one new account of that name: none is sure
        added = int(i);
    }
    return added >= 0 ? added : indexOf(old);
}

QString accountColumnLengthsSql()
{
    return QStringLiteral("SELECT COLUMN_NAME, CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                          "WHERE TABLE_SCHEMA = 'mysql' AND TABLE_NAME = 'db' AND COLUMN_NAME IN ('Host', 'User')");
}

AccountLengths readAccountLengths(const ResultSet &rows)
{
    AccountLengths out;
    const int name = rows.columnIndex(QStringLiteral("COLUMN_NAME"));
    const int length = rows.columnIndex(QStringLiteral("CHARACTER_MAXIMUM_LENGTH"));
    for (int r = 0; r < rows.rowCount(); ++r) {
        bool ok = false;
        // NULL reads as empty text and fails the conversion, so the default for that column stays,
        // as it does for zero or a negative length.
        const int n = cell(rows, r, length).toInt(&ok);
        if (!ok || n <= 0)
            continue;
        const QString column = cell(rows, r, name);
        if (column.compare(QLatin1String("Host"), Qt::CaseInsensitive) == 0)
            out.host = n;
        else if (column.compare(QLatin1String("User"), Qt::CaseInsensitive) == 0)
            out.user = n;
    }
    return out;
}

// ------------------------------------------------------------------------------------------
// Privilege rows

bool isHeldFlag(const QString &value)
{
    // Also used for is_role, so a change here affects which rows count as users. Empty text is not
    // held.
    return value.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive) ||
           value.startsWith(QLatin1Char('T'), Qt::CaseInsensitive);
}

PrivilegeFlags flagsOfSet(Level level, const QString &set)
{
    PrivilegeFlags flags = noPrivileges(level);
    // At table level "Select,Show view,Grant" sets flags 0 and 6; Show view has no index there and
    // is passed over.
    for (const QString &name : set.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int i = privilegeIndex(level, name);
        if (i >= 0)
            flags[i] = true;
    }
    return flags;
}

QString databaseRowSql(const Session &session, const Account &account, const QString &database)
{
    // For my_db this asks for both my\_db and my_db. A name without special characters gives the
    // same value twice, which does no harm in an IN list.
    return QStringLiteral("SELECT * FROM mysql.db") + accountCondition(session, account) + QStringLiteral(" AND Db IN (") +
           session.quoteString(escapeDatabaseForGrant(database)) + QStringLiteral(", ") + session.quoteString(database) +
           QLatin1Char(')');
}

PrivilegeRow readDatabaseRow(const ResultSet &rows, const QString &database)
{
    PrivilegeRow out;
    out.held = noPrivileges(Level::Database);
    const int db = rows.columnIndex(QStringLiteral("Db"));
    // Compared exactly below, letter case included, even if the server's own comparison matched
    // more loosely.
    const QString escaped = escapeDatabaseForGrant(database);
    int chosen = -1;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString spelling = cell(rows, r, db);
        // The escaped row wins wherever it stands, so the search can end here; a plain row is only
        // remembered, because an escaped one may still follow.
        if (spelling == escaped) {
            chosen = r;
            break;
        }
        if (spelling == database && chosen < 0)
            chosen = r;
    }
    if (chosen < 0)
        return out;
    out.found = true;
    // Kept because a later REVOKE has to name the database as the row spells it, and GrantTarget
    // writes the name as given.
    out.spelling = cell(rows, chosen, db);
    out.held = flagsOfRow(rows, chosen, Level::Database, privilegeColumns(rows, Level::Database));
    return out;
}

QString tableRowSql(const Session &session, const Account &account, const QString &database, const QString &table)
{
    // The database is compared unescaped here, because table grants take the name literally and
    // not as a pattern.
    return QStringLiteral("SELECT Table_priv FROM mysql.tables_priv") + accountCondition(session, account) +
           QStringLiteral(" AND Db = ") + session.quoteString(database) + QStringLiteral(" AND Table_name = ") +
           session.quoteString(table);
}

namespace {
// The row of a table or column grant: its SET column lists the privileges held.
PrivilegeRow readSetRow(const ResultSet &rows, Level level, const QString &column)
{
    PrivilegeRow out;
    out.held = noPrivileges(level);
    // No row and a row without shown privileges differ: both have all flags false, but only the
    // second sets found. A row listing just Show view is such a case.
    if (rows.rowCount() == 0)
        return out;
    out.found = true;
    out.held = flagsOfSet(level, cell(rows, 0, rows.columnIndex(column)));
    return out;
}
} // namespace

PrivilegeRow readTableRow(const ResultSet &rows)
{
    return readSetRow(rows, Level::Table, QStringLiteral("Table_priv"));
}

QString columnRowSql(const Session &session, const Account &account, const QString &database,
                     const QString &table, const QString &column)
{
    return QStringLiteral("SELECT Column_priv FROM mysql.columns_priv") + accountCondition(session, account) +
           QStringLiteral(" AND Db = ") + session.quoteString(database) + QStringLiteral(" AND Table_name = ") +
           session.quoteString(table) + QStringLiteral(" AND Column_name = ") + session.quoteString(column);
}

PrivilegeRow readColumnRow(const ResultSet &rows)
{
    return readSetRow(rows, Level::Column, QStringLiteral("Column_priv"));
}

QString objectLabel(const GrantTarget &target)
{
    // Only the database form avoids onClause(): it shows the bare name in single quotes, without
    // the .* of a grant.
    switch (target.level) {
    case Level::Global: return QStringLiteral("*.*");
    case Level::Database: return QLatin1Char('\'') + target.database + QLatin1Char('\'');
    case Level::Table: return onClause(target);
    case Level::Column: break;
    }
    return onClause(target) + QLatin1Char('.') + Session::quoteIdentifier(target.column);
}

// ------------------------------------------------------------------------------------------
// Host status

QString variablesSql() { return QStringLiteral(" SHOW VARIABLES "); }
// Without FULL the server cuts the Info text to its first 100 characters.
QString processListSql() { return QStringLiteral(" SHOW PROCESSLIST "); }

namespace {
TextRows readNamed(const ResultSet &rows, const QStringList &names)
{
    // Each row gets exactly one value per name, in the order asked for; an absent column leaves an
    // empty cell and does not shift the others.
    QList<int> columns;
    for (const QString &n : names)
        columns << rows.columnIndex(n);
    TextRows out;
    out.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList values;
        values.reserve(columns.size());
        for (int c : columns)
            values << cell(rows, r, c);
        out << values;
    }
    return out;
}
} // namespace

TextRows readVariables(const ResultSet &rows)
{
    return readNamed(rows, {QStringLiteral("Variable_name"), QStringLiteral("Value")});
}

TextRows readProcesses(const ResultSet &rows)
{
    // The window's captions and its Id and Time column numbers follow this order, so they must
    // change together.
    return readNamed(rows, {QStringLiteral("Id"), QStringLiteral("User"), QStringLiteral("Host"), QStringLiteral("db"),
                            QStringLiteral("Command"), QStringLiteral("Time"), QStringLiteral("State"),
                            QStringLiteral("Info")});
}

std::optional<quint64> parseProcessId(const QString &text)
{
    const QString t = text.trimmed();
    // The conversion would accept a leading plus, so it is refused here. A minus, letters, or a
    // number beyond 64 bits fail below.
    if (t.isEmpty() || t.startsWith(QLatin1Char('+')))
        return std::nullopt;
    bool ok = false;
    // The fixed base 10 keeps 0x1F from being read as a number.
    const quint64 id = t.toULongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return id;
}

QString killStatement(quint64 id) { return QStringLiteral("KILL ") + QString::number(id); }

QString tabSeparatedText(const QStringList &captions, const TextRows &rows)
{
    // With no rows the text is still the caption line and the empty line.
    QString out = captions.join(QLatin1Char('\t')) + QStringLiteral("\n\n");
    for (const QStringList &row : rows)
        out += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    return out;
}

bool numericLess(const QString &a, const QString &b)
{
    bool okA = false, okB = false;
    // Whole numbers are tried first because a double is exact only up to 2^53: 9007199254740992
    // and 9007199254740993 would compare equal as doubles.
    const quint64 i = a.trimmed().toULongLong(&okA), j = b.trimmed().toULongLong(&okB);
    if (okA && okB)
        return i < j;
    // Takes the pairs that are not both unsigned whole numbers, such as -1 against 5 or 1.5
    // against 2.
    const double x = a.trimmed().toDouble(&okA);
    const double y = b.trimmed().toDouble(&okB);
    if (okA && okB)
        return x < y;
    // Exactly one side is a number, and it sorts first: 12 comes before an empty cell, whichever
    // side it is on.
    if (okA != okB)
        return okA;
    return a < b;
}

} // namespace halvora::admin
