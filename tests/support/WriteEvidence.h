#pragma once
// Evidence of what a write path did, read from the server rather than from the program: every
// table's definition and contents before and after a step (SHOW CREATE TABLE and CHECKSUM
// TABLE on a connection of its own), and what the program's connection sent during the step
// (the server's general log). A test names the one table and the statements it expects; any
// other table changed, or any other statement written, fails it.

#include "support/GeneralLog.h"
#include "support/TestServer.h"
#include "support/TrapFixture.h"

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

namespace halvora::test {

// The definition (SHOW CREATE TABLE, or VIEW, less the AUTO_INCREMENT counter) and the contents (CHECKSUM TABLE ... EXTENDED)
// of every table and view of some databases, keyed by "db.table"; databases listed that do
// not exist have no entry but are remembered as missing.
struct ServerSnapshot {
    QMap<QString, QString> definitions, contents;
    QStringList missing;  // databases asked for that were not there
};

inline ServerSnapshot takeSnapshot(const ServerInfo &info, const QStringList &databases)
{
    ServerSnapshot out;
    Session s;
    if (SqlError err; !s.connect(connectParams(info), &err)) {
        qWarning("snapshot: %s", qPrintable(err.text));
        return out;
    }
    QStringList quoted;
    for (const QString &db : databases)
        quoted << s.quoteString(db);
    const auto present = s.open(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME IN (%1)")
                                    .arg(quoted.join(QLatin1Char(','))));
    out.missing = databases;
    for (int r = 0; present && r < present->rowCount(); ++r)
        out.missing.removeAll(present->text(r, 0));
    const auto tables = s.open(QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA IN (%1) "
                                              "ORDER BY TABLE_SCHEMA, TABLE_NAME")
                                   .arg(quoted.join(QLatin1Char(','))));
    QStringList keys, names;
    for (int r = 0; tables && r < tables->rowCount(); ++r) {
        const QString name = Session::quoteIdentifier(tables->text(r, 0)) + QLatin1Char('.') +
                             Session::quoteIdentifier(tables->text(r, 1));
        const QString key = tables->text(r, 0) + QLatin1Char('.') + tables->text(r, 1);
        const auto create = s.open(QStringLiteral("SHOW CREATE TABLE ") + name);
        // The next AUTO_INCREMENT value is a counter an insert moves, not a definition.
        static const QRegularExpression counter(QStringLiteral(" AUTO_INCREMENT=\\d+"));
        out.definitions[key] = create && create->rowCount() == 1 ? create->text(0, 1).remove(counter) : QString();
        keys << key;
        names << name;
    }
    // All checksums in one statement, a row per table in the order named.
    const auto sums = names.isEmpty() ? std::nullopt
                                      : s.open(QStringLiteral("CHECKSUM TABLE %1 EXTENDED").arg(names.join(QLatin1Char(','))));
    for (int r = 0; r < keys.size(); ++r)
        out.contents[keys[r]] = sums && sums->rowCount() == keys.size() ? sums->text(r, 1) : QString();
    return out;
}

// What differs between two snapshots, one line each: "db.table: definition", "db.table: rows",
// "db.table: gone", "db.table: new", "db: database gone". Empty when nothing changed.
inline QStringList snapshotChanges(const ServerSnapshot &before, const ServerSnapshot &after)
{
    QStringList out;
    for (auto it = before.definitions.cbegin(); it != before.definitions.cend(); ++it) {
        if (!after.definitions.contains(it.key())) {
            out << it.key() + QStringLiteral(": gone");
            continue;
        }
        if (after.definitions.value(it.key()) != it.value())
            out << it.key() + QStringLiteral(": definition");
        if (after.contents.value(it.key()) != before.contents.value(it.key()))
            out << it.key() + QStringLiteral(": rows");
    }
    for (auto it = after.definitions.cbegin(); it != after.definitions.cend(); ++it)
        if (!before.definitions.contains(it.key()))
            out << it.key() + QStringLiteral(": new");
    for (const QString &db : after.missing)
        if (!before.missing.contains(db))
            out << db + QStringLiteral(": database gone");
    return out;
}

// The statements one connection sent from start() on, as the server logged them (the general
// log must be on: enableGeneralLog). The start is a time of the server's: the log stamps the
// entries of a session in that session's time zone, so a connection whose zone is not the
// server's is not marked so.
class SentStatements {
public:
    bool start(const ServerInfo &info, qulonglong threadId)
    {
        m_info = info;
        m_thread = threadId;
        m_mark = generalLogMark(info);
        return !m_mark.isEmpty();
    }
    QStringList all() const { return generalLogStatements(m_info, m_thread, m_mark); }
    // Only the statements that change something: everything but reads (SELECT, SHOW).
    QStringList writes() const
    {
        QStringList out;
        for (const QString &sql : all()) {
            static const QRegularExpression word(QStringLiteral("^\\s*(\\w+)"));
            const QString head = word.match(sql).captured(1).toUpper();
            if (head != QLatin1String("SELECT") && head != QLatin1String("SHOW"))
                out << sql;
        }
        return out;
    }

private:
    ServerInfo m_info;
    qulonglong m_thread = 0;
    QString m_mark;
};

// A name as a statement writes it between backquotes (the test's own spelling, so that the
// expected statements do not come from the code under test).
inline QString backquoted(const QString &name)
{
    QString doubled = name;
    doubled.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + doubled + QLatin1Char('`');
}

// The rows of a test over the trap fixture's tables of hostile names (built in `trapDb`): a
// column "name", one row per trap name and the victim name. Each such table has a column of
// its own name beside `id`, `order` and `key`, and one row (1, the name's first 20 characters,
// 1, 2).
inline void addHostileNameRows(const QString &trapDb)
{
    QTest::addColumn<QString>("name");
    QStringList names = trapNames();
    names << victimName(trapVictimDb(trapDb));
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

// A string literal as the connection's escaping writes it outside NO_BACKSLASH_ESCAPES (the
// characters mysql_real_escape_string escapes), quotes included.
inline QString escapedLiteral(const QString &text)
{
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0: out += QStringLiteral("\\0"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case 0x1a: out += QStringLiteral("\\Z"); break;
        case '\\': case '\'': case '"': out += QLatin1Char('\\'); out += c; break;
        default: out += c;
        }
    }
    return out + QLatin1Char('\'');
}

} // namespace halvora::test
