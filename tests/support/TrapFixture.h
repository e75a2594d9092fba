#pragma once
// The trap fixture: the hostile names, values, table shapes and session states that every path
// writing to the server or to a file is tested over. One database holds them all; tests build
// it under a name of their own (tests run in parallel on one server) and compare rows and
// SHOW CREATE TABLE before and after, read on a connection of their own.

#include "support/TestServer.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace halvora::test {

// Names the server accepts for a database, a table and a column alike, each of which breaks a
// statement or a comment when pasted into it unquoted: quotes of every kind, a semicolon, a
// backslash, a leading blank, comment openers and closers, a line break, Hangul, a combining
// accent, a dot, a keyword (every table also has the columns `order` and `key`), LIKE wildcards. (A trailing blank and characters outside the
// Basic Multilingual Plane are refused by the server in names; they are values below.)
QStringList trapNames();

// A table name that, written into a comment unguarded, ends it and drops `victimDb`. Tests
// create `victimDb` first and check that it still exists afterwards.
QString victimName(const QString &victimDb);

// One table of the fixture: its name, its CREATE TABLE (or VIEW) statement, its rows and
// whether it has a primary or unique NOT NULL key the edit layer can name a row by.
struct TrapTable {
    QString name;
    QString create;
    QStringList inserts;
    bool keyed = true;
};

// The table shapes, created in `db` (and a parent table in `otherDb` for the cross-database
// foreign key), in creation order:
//   cust        INT primary key, equal names in two rows (3,'X') and (5,'X')
//   uniq        a unique NOT NULL key only, equal names
//   nokey       no key, two identical rows, DEFAULT 'dflt' and DEFAULT 42
//   autoinc     AUTO_INCREMENT with a row holding 0
//   gen         a VIRTUAL and a PERSISTENT generated column
//   trig        a trigger that changes the inserted value (+100)
//   trn         no key; BEFORE UPDATE appends '!' to name, BEFORE INSERT upper-cases it
//   trk         INT key; BEFORE UPDATE moves a changed key by +100, BEFORE INSERT every key
//   fl          no key; FLOAT values that print alike (0.333333, 0.3333334), DOUBLE beside
//   flpk        a FLOAT primary key holding 1/3 and 0.5
//   bits        BIT(10) and BIT(1), NULL in one row
//   attrs       CHECK (named and unnamed), JSON (validity check), INVISIBLE, a column comment,
//               COMPRESSED, a DESC index part, an index comment
//   bsexpr      a CHECK, a generated column and an expression default whose literals hold a
//               backslash (the server writes them with backslash escapes in every mode)
//   versioned   WITH SYSTEM VERSIONING
//   vals        the value traps: NULL / '' / 'NULL', line ends, tab, U+00A0, trailing blank,
//               emoji, SQL-looking text, all 256 byte values, X'', DECIMAL(65,30) extremes,
//               BIGINT UNSIGNED max, 9007199254740993, 1e300, -0.0, DATETIME(6), '0000-00-00',
//               TIME '-838:59:59', YEAR, BIT(10), BINARY, VARBINARY, ENUM and SET with a comma
//               or quote, JSON, GEOMETRY, TIMESTAMP
//   ci          'a', 'A', 'a ', 'á' in four rows of a case-insensitive column
//   child       a foreign key to `otherDb`.parent
//   wide        141 columns (more than a 500-row batch of placeholders allows)
//   <db>        a table named like its database
//   every trap name and the victim name, as a table with a column of the same name
//   z_base_view and a_view_of_view (a view reading a view that sorts after it)
//   same_name_view  a join of <db> and cust, its columns qualified by the table named like the
//               database
QList<TrapTable> trapTables(const QString &db, const QString &otherDb, const QString &victimDb);

// Builds the fixture: drops and creates `db`, `db`_other and `db`_victim, then every table of
// trapTables(). False, with the failing statement as a warning, when a step fails.
bool buildTrapDatabase(const ServerInfo &info, const QString &db);
// The two companion databases of buildTrapDatabase().
QString trapOtherDb(const QString &db);
QString trapVictimDb(const QString &db);
// Drops what buildTrapDatabase() made.
void dropTrapDatabase(const ServerInfo &info, const QString &db);

// A session state to run a write path under: a name for the test's row and the statements that
// put a session into it (run after connecting, before the path under test).
struct TrapSessionState {
    QString name;
    QStringList statements;
};
// autocommit off (the program's own default) and on; sql_mode '' (non-strict),
// STRICT_TRANS_TABLES, NO_BACKSLASH_ESCAPES, ANSI_QUOTES, NO_AUTO_VALUE_ON_ZERO; time zone +09:00.
QList<TrapSessionState> trapSessionStates();

// Evidence read on a fresh connection of its own.
// Every row of `table` (in `db`) in a stable order, each cell as its hex bytes or NULL: two
// reads compare equal exactly when no byte changed.
// `uncommitted`: read as READ UNCOMMITTED, so that the writes of a transaction still open show.
QStringList tableRows(const ServerInfo &info, const QString &db, const QString &table, bool uncommitted = false);
// SHOW CREATE TABLE (or VIEW) text; empty when it fails.
QString showCreate(const ServerInfo &info, const QString &db, const QString &table);
// CHECKSUM TABLE ... EXTENDED; empty when it fails.
QString checksum(const ServerInfo &info, const QString &db, const QString &table);
// Whether the database exists.
bool databaseExists(const ServerInfo &info, const QString &db);

// What a write path must leave as it was beside what it writes: per table and view of
// `databases`, keyed `db`.`table` (quoted), its SHOW CREATE text and, for a table, its
// CHECKSUM TABLE ... EXTENDED. A table gone, added or changed shows as a key gone, added or a
// value changed; a dropped database as its keys gone.
QMap<QString, QString> databaseState(const ServerInfo &info, const QStringList &databases);
// The key of a table in databaseState().
QString stateKey(const QString &db, const QString &table);
// The three databases of buildTrapDatabase(`db`).
QStringList trapDatabases(const QString &db);

// Puts the fixture back after a test that wrote to it: tables of `db` the fixture does not
// have are dropped, and a table of the fixture that is gone or differs from `pristine` (the
// databaseState() of trapDatabases() taken after buildTrapDatabase()) is made again; when
// anything outside `db` differs, the whole fixture is built again. False, with a warning, when
// a step fails.
bool restoreTrapDatabase(const ServerInfo &info, const QString &db, const QMap<QString, QString> &pristine);

} // namespace halvora::test
