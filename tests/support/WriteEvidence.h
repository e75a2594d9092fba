#pragma once
// Evidence of what a write path did, read from the server rather than from the program: every
// table's definition and contents before and after a step (SHOW CREATE TABLE and CHECKSUM
// TABLE on a connection of its own), and what the program's connection sent during the step
// (the server's general log: LogStretch). A test names the one table and the statements it expects; any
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

// Every table and view of some databases as databaseState() reads them (SHOW CREATE and
// CHECKSUM TABLE ... EXTENDED, keyed by stateKey()), and the databases asked for that were
// not there.
struct ServerSnapshot {
    QMap<QString, QString> tables;
    QStringList missing;
};

inline ServerSnapshot takeSnapshot(const ServerInfo &info, const QStringList &databases)
{
    ServerSnapshot out{databaseState(info, databases), {}};
    for (const QString &db : databases)
        if (!databaseExists(info, db))
            out.missing << db;
    return out;
}

// What differs between two snapshots, one line each, named by stateKey(): "`db`.`t`:
// definition", ": rows", ": gone", ": new", and "db: database gone". The next AUTO_INCREMENT
// value is a counter an insert moves, not a definition. Empty when nothing changed.
inline QStringList snapshotChanges(const ServerSnapshot &before, const ServerSnapshot &after)
{
    static const QRegularExpression counter(QStringLiteral(" AUTO_INCREMENT=\\d+"));
    const auto definition = [](const QString &state) {
        const qsizetype sum = state.lastIndexOf(QLatin1String("\nCHECKSUM "));
        QString text = sum < 0 ? state : state.left(sum);
        return text.remove(counter);
    };
    const auto contents = [](const QString &state) {
        const qsizetype sum = state.lastIndexOf(QLatin1String("\nCHECKSUM "));
        return sum < 0 ? QString() : state.mid(sum);
    };
    QStringList out;
    for (auto it = before.tables.cbegin(); it != before.tables.cend(); ++it) {
        if (!after.tables.contains(it.key())) {
            out << it.key() + QStringLiteral(": gone");
            continue;
        }
        const QString now = after.tables.value(it.key());
        if (definition(now) != definition(it.value()))
            out << it.key() + QStringLiteral(": definition");
        if (contents(now) != contents(it.value()))
            out << it.key() + QStringLiteral(": rows");
    }
    for (auto it = after.tables.cbegin(); it != after.tables.cend(); ++it)
        if (!before.tables.contains(it.key()))
            out << it.key() + QStringLiteral(": new");
    for (const QString &db : after.missing)
        if (!before.missing.contains(db))
            out << db + QStringLiteral(": database gone");
    return out;
}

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
