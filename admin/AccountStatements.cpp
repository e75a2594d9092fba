/*
 * Builds SQL text and sends nothing: each function returns one statement, a list of statements in
 * the order they must run, or a fragment that the others join in. The ordered set from
 * privileges() ties it together, because a flag list has meaning only by position in the set of
 * the same level. grantChanges() compares two flag lists and is the common path for object grants,
 * new users and changed users, the last two using the global target. An empty list means there is
 * nothing to send.
 */
#include "admin/AccountStatements.h"

#include "platform/mysql/Session.h"

namespace halvora::admin {

namespace {

// Takes Latin-1 literals, which keeps the tables below short.
Privilege priv(const char *name, const char *keyword)
{
    return {QString::fromLatin1(name), QString::fromLatin1(keyword)};
}

// Kept apart because GRANT OPTION cannot be handled as one more keyword: grantChanges() and
// revokeAll() both pick it out and write it in its own form.
const Privilege kGrant = priv("Grant", "GRANT OPTION");

bool isGrantOption(const Privilege &p) { return p.name == kGrant.name; }

QString quoted(const QString &name) { return Session::quoteIdentifier(name); }

// The privilege list of a GRANT or REVOKE: each keyword, for a column with the column after it.
QString keywordList(const QStringList &keywords, const GrantTarget &target)
{
    // For the keywords SELECT and INSERT and the column id this gives SELECT (`id`), INSERT
    // (`id`). The column is repeated because in this syntax a column list belongs to the single
    // privilege before it.
    QStringList items;
    for (const QString &k : keywords)
        items << (target.level == Level::Column ? k + QStringLiteral(" (") + quoted(target.column) + QLatin1Char(')') : k);
    return items.join(QStringLiteral(", "));
}

} // namespace

const QList<Privilege> &privileges(Level level)
{
    // Each list is built on the first call and lives as long as the program, so the returned
    // reference stays valid. Changing an order here changes the meaning of every flag position of
    // that level.
    static const QList<Privilege> global = {
        priv("Select", "SELECT"), priv("Insert", "INSERT"),   priv("Update", "UPDATE"),
        priv("Delete", "DELETE"), priv("Create", "CREATE"),   priv("Drop", "DROP"),
        priv("Reload", "RELOAD"), priv("Shutdown", "SHUTDOWN"), priv("Process", "PROCESS"),
        priv("File", "FILE"),     kGrant,                     priv("References", "REFERENCES"),
        priv("Index", "INDEX"),   priv("Alter", "ALTER")};
    static const QList<Privilege> object = {
        priv("Select", "SELECT"), priv("Insert", "INSERT"), priv("Update", "UPDATE"), priv("Delete", "DELETE"),
        priv("Create", "CREATE"), priv("Drop", "DROP"),     kGrant,                   priv("References", "REFERENCES"),
        priv("Index", "INDEX"),   priv("Alter", "ALTER")};
    static const QList<Privilege> column = {priv("Select", "SELECT"), priv("Insert", "INSERT"),
                                            priv("References", "REFERENCES"), priv("Update", "UPDATE")};
    switch (level) {
    case Level::Global: return global;
    case Level::Database:
    case Level::Table: return object;
    case Level::Column: break;
    }
    return column;
}

int privilegeIndex(Level level, const QString &name)
{
    // Grant is at 10 in the global set but at 6 in the database and table set, so an index must
    // not be carried from one level to another.
    const QList<Privilege> &set = privileges(level);
    for (int i = 0; i < set.size(); ++i)
        if (set.at(i).name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The parentheses matter: they choose the constructor taking a size and a value, where braces
// would be read as a list of elements.
PrivilegeFlags noPrivileges(Level level) { return PrivilegeFlags(privileges(level).size(), false); }

QString accountName(const Session &session, const Account &account)
{
    return session.quoteString(account.user) + QLatin1Char('@') + session.quoteString(account.host);
}

QString accountLabel(const Account &account)
{
    // The name and host go in unescaped, so a quote inside either stays as it is.
    return QLatin1Char('\'') + account.user + QStringLiteral("'@'") + account.host + QLatin1Char('\'');
}

QString escapeDatabaseForGrant(const QString &database)
{
    QString out;
    out.reserve(database.size() + 4);
    for (const QChar ch : database) {
        // A single pass over the input means an added backslash is not escaped again: my_db
        // becomes my\_db, and a\b becomes a\\b.
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('%'))
            out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

QString onClause(const GrantTarget &target)
{
    switch (target.level) {
    case Level::Global: return QStringLiteral("*.*");
    case Level::Database: return quoted(target.database) + QStringLiteral(".*");
    case Level::Table:
    case Level::Column: break;
    }
    // Table and column share this form; the column itself is written by keywordList(), next to
    // each privilege.
    return quoted(target.database) + QLatin1Char('.') + quoted(target.table);
}

QStringList grantChanges(const Session &session, const GrantTarget &target, const Account &account,
                         const PrivilegeFlags &held, const PrivilegeFlags &wanted)
{
    // With Select held and Insert plus Grant wanted on a table, the loop puts INSERT in grant,
    // SELECT in revoke and sets grantOption. The result is GRANT INSERT ... WITH GRANT OPTION,
    // then REVOKE SELECT.
    const QList<Privilege> &set = privileges(target.level);
    QStringList grant, revoke;
    bool grantOption = false, revokeGrantOption = false;
    for (int i = 0; i < set.size(); ++i) {
        // value() gives false past the end of a list, so a list that is too short counts as not
        // held or not wanted instead of reading out of range.
        const bool had = held.value(i), want = wanted.value(i);
        if (had == want)
            continue;
        if (isGrantOption(set.at(i)))
            (want ? grantOption : revokeGrantOption) = true;
        else
            (want ? grant : revoke) << set.at(i).keyword;
    }
    const QString on = QStringLiteral(" ON ") + onClause(target);
    const QString who = accountName(session, account);
    QStringList out;
    if (!grant.isEmpty() || grantOption) {
        // GRANT needs at least one privilege before ON. USAGE stands for none, so it carries WITH
        // GRANT OPTION when that is the only addition.
        const QString list = grant.isEmpty() ? QStringLiteral("USAGE") : keywordList(grant, target);
        out << QStringLiteral("GRANT ") + list + on + QStringLiteral(" TO ") + who +
                   (grantOption ? QStringLiteral(" WITH GRANT OPTION") : QString());
    }
    if (!revoke.isEmpty())
        out << QStringLiteral("REVOKE ") + keywordList(revoke, target) + on + QStringLiteral(" FROM ") + who;
    if (revokeGrantOption)
        out << QStringLiteral("REVOKE GRANT OPTION") + on + QStringLiteral(" FROM ") + who;
    return out;
}

QStringList revokeAll(const Session &session, const GrantTarget &target, const Account &account,
                      const PrivilegeFlags &held, bool rowExists)
{
    // The server refuses a REVOKE for a grant that does not exist, so without a row no statement
    // is made.
    if (!rowExists)
        return {};
    const QString on = QStringLiteral(" ON ") + onClause(target);
    const QString who = accountName(session, account);
    // ALL PRIVILEGES cannot be limited to a column, so the held keywords are listed one by one
    // here.
    if (target.level == Level::Column) {
        QStringList keywords;
        const QList<Privilege> &set = privileges(Level::Column);
        for (int i = 0; i < set.size(); ++i)
            if (held.value(i))
                keywords << set.at(i).keyword;
        if (keywords.isEmpty())
            return {};
        return {QStringLiteral("REVOKE ") + keywordList(keywords, target) + on + QStringLiteral(" FROM ") + who};
    }
    // Sent even if no flag is set, since the row may hold privileges outside the shown set and ALL
    // removes those too.
    QStringList out{QStringLiteral("REVOKE ALL PRIVILEGES") + on + QStringLiteral(" FROM ") + who};
    const int grant = privilegeIndex(target.level, kGrant.name);
    if (held.value(grant))
        out << QStringLiteral("REVOKE GRANT OPTION") + on + QStringLiteral(" FROM ") + who;
    return out;
}

QString identifiedClause(const Session &session, const QString &password, PasswordForm form)
{
    if (form == PasswordForm::Typed)
        return QStringLiteral("IDENTIFIED BY ") + session.quoteString(password);
    // The AS form stores the text as the ready hash; sending typed text this way would not set it
    // as the password.
    return QStringLiteral("IDENTIFIED WITH mysql_native_password AS ") + session.quoteString(password);
}

QStringList createUserStatements(const Session &session, const UserRow &row, PasswordForm form)
{
    QStringList out{QStringLiteral("CREATE USER ") + accountName(session, row.account()) + QLatin1Char(' ') +
                    identifiedClause(session, row.password, form)};
    // A default GrantTarget is *.*. With nothing held beforehand the comparison can only add, so
    // at most one GRANT follows and no REVOKE.
    out << grantChanges(session, GrantTarget{}, row.account(), noPrivileges(Level::Global), row.privileges);
    return out;
}

QStringList changeUserStatements(const Session &session, const UserRow &before, const UserRow &after,
                                 PasswordForm form)
{
    QStringList out;
    // Both sides are compared as text, so an untouched field still equals the value read and form
    // plays no part.
    if (after.password != before.password)
        out << QStringLiteral("ALTER USER ") + accountName(session, before.account()) + QLatin1Char(' ') +
                   identifiedClause(session, after.password, form);
    if (!(after.account() == before.account()))
        out << QStringLiteral("RENAME USER ") + accountName(session, before.account()) + QStringLiteral(" TO ") +
                   accountName(session, after.account());
    // By now the rename has run, so the grants must name the new account, while the two statements
    // above still name the old one.
    out << grantChanges(session, GrantTarget{}, after.account(), before.privileges, after.privileges);
    return out;
}

QString dropUserStatement(const Session &session, const Account &account)
{
    return QStringLiteral("DROP USER ") + accountName(session, account);
}

} // namespace halvora::admin
