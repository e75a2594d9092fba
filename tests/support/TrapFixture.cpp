/*
 * Builds a database full of names, column types and values that are hard to quote, copy or
 * compare, and tells whether a test changed it. buildTrapDatabase() makes three databases: the
 * main one, one holding a foreign key's parent, and a victim that has to survive. trapTables()
 * supplies the statements for both building and repairing. databaseState() takes a snapshot of
 * definitions and checksums, and restoreTrapDatabase() compares a new snapshot with an earlier one
 * and repairs the difference. The reading helpers open connections of their own, so they do not
 * depend on the state of a tested session.
 */
#include "support/TrapFixture.h"

#include <QTest>

namespace halvora::test {

namespace {

QString q(const QString &name)
{
    return Session::quoteIdentifier(name);
}

// A text value as a literal that reads the same in every sql_mode: its UTF-8 bytes in hex.
QString text(const QString &value)
{
    // For example "1--" becomes CONVERT(X'312d2d' USING utf8mb4), with no quote, backslash or
    // comment sign of the value left in the SQL text.
    if (value.isEmpty())
        return QStringLiteral("''");
    return QStringLiteral("CONVERT(X'%1' USING utf8mb4)").arg(QString::fromLatin1(value.toUtf8().toHex()));
}

// A literal of 512 hex digits that holds each byte value from 00 to FF once, in ascending order.
QString allBytes()
{
    QByteArray b(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        b[i] = char(i);
    return QStringLiteral("X'%1'").arg(QString::fromLatin1(b.toHex()));
}

bool connectTo(Session &s, const ServerInfo &info, const QStringList &statements = {})
{
    return connectSession(s, connectParams(info), statements);
}

} // namespace

// Each name breaks a different careless treatment: quotes and backslashes end or escape a literal,
// comment signs and the semicolon split a script, the dot looks like a qualifier, "select" is a
// reserved word, and % and _ are LIKE wildcards. trapTables() uses each one as a table name and as
// a column name.
QStringList trapNames()
{
    return {
        QStringLiteral("back`quote"),
        QStringLiteral("single'quote"),
        QStringLiteral("double\"quote"),
        QStringLiteral("semi;colon"),
        QStringLiteral("back\\slash"),
        QStringLiteral(" lead"),
        QStringLiteral("close*/"),
        QStringLiteral("open/*"),
        QStringLiteral("exec/*!x"),
        QStringLiteral("dash-- x"),
        QStringLiteral("hash#x"),
        QStringLiteral("line\nbreak"),
        QStringLiteral("한글"),
        QString::fromUtf8("e\xcc\x81"),  // e and a combining acute accent
        QStringLiteral("a.b"),
        QStringLiteral("select"),
        QStringLiteral("pct%_x"),
    };
}

QString victimName(const QString &victimDb)
{
    return QStringLiteral("x*/ DROP DATABASE %1; /*").arg(victimDb);
}

QString trapOtherDb(const QString &db)
{
    return db + QStringLiteral("_other");
}

QString trapVictimDb(const QString &db)
{
    return db + QStringLiteral("_victim");
}

// The order of the list is the order of execution: a view comes after the tables and views it
// reads. Statements use unqualified names and rely on `db` being the current database; only the
// foreign key in child names another one. The trailing false marks the tables without a key and
// the views.
QList<TrapTable> trapTables(const QString &db, const QString &otherDb, const QString &victimDb)
{
    QList<TrapTable> t;
    t << TrapTable{QStringLiteral("cust"),
                   QStringLiteral("CREATE TABLE cust (id INT NOT NULL PRIMARY KEY, name VARCHAR(20))"),
                   {QStringLiteral("INSERT INTO cust VALUES (3,'X'),(5,'X'),(7,'Y')")}};
    // The only key is a UNIQUE one on a NOT NULL column, so rows can be identified although there
    // is no primary key.
    t << TrapTable{QStringLiteral("uniq"),
                   QStringLiteral("CREATE TABLE uniq (code VARCHAR(10) NOT NULL, name VARCHAR(20), UNIQUE KEY u_code (code))"),
                   {QStringLiteral("INSERT INTO uniq VALUES ('a','X'),('b','X')")}};
    // Two rows are identical in each column, so no WHERE clause can pick just one of them. The
    // third holds NULL where the columns have defaults, which shows whether a copy turns NULL into
    // 'dflt' or 42.
    t << TrapTable{QStringLiteral("nokey"),
                   QStringLiteral("CREATE TABLE nokey (a INT, b VARCHAR(20) DEFAULT 'dflt', c INT DEFAULT 42)"),
                   {QStringLiteral("INSERT INTO nokey VALUES (1,'x',1),(1,'x',1),(2,NULL,NULL)")},
                   false};
    // NO_AUTO_VALUE_ON_ZERO is needed to store the id 0. Without it the server would generate 1
    // for the first row, and the explicit 1 after it would be a duplicate key. The old mode is put
    // back for the tables that follow.
    t << TrapTable{QStringLiteral("autoinc"),
                   QStringLiteral("CREATE TABLE autoinc (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, v VARCHAR(10) DEFAULT 'd')"),
                   {QStringLiteral("SET @trap_mode = @@SESSION.sql_mode"),
                    QStringLiteral("SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_AUTO_VALUE_ON_ZERO')"),
                    QStringLiteral("INSERT INTO autoinc VALUES (0,'zero'),(1,'one'),(2,'two')"),
                    QStringLiteral("SET SESSION sql_mode = @trap_mode")}};
    // The INSERT names only id and a, since the server computes the others: a = 10 gives b = 20
    // and c = 11.
    t << TrapTable{QStringLiteral("gen"),
                   QStringLiteral("CREATE TABLE gen (id INT NOT NULL PRIMARY KEY, a INT, b INT AS (a * 2) VIRTUAL, "
                                  "c INT AS (a + 1) PERSISTENT)"),
                   {QStringLiteral("INSERT INTO gen (id, a) VALUES (1,10),(2,20)")}};
    // The trigger exists before the row goes in, so the stored v is 101, not 1. Inserting that row
    // again with the trigger active would make it 201.
    t << TrapTable{QStringLiteral("trig"),
                   QStringLiteral("CREATE TABLE trig (id INT NOT NULL PRIMARY KEY, v INT)"),
                   {QStringLiteral("CREATE TRIGGER trig_bi BEFORE INSERT ON trig FOR EACH ROW SET NEW.v = COALESCE(NEW.v, 0) + 100"),
                    QStringLiteral("INSERT INTO trig VALUES (1, 1)")}};
    // Triggers that move the row a write names: on a table without a key (a value, on update
    // and on insert) and on a keyed table (its key, onto the key of another row).
    t << TrapTable{QStringLiteral("trn"),
                   QStringLiteral("CREATE TABLE trn (name VARCHAR(20), n INT)"),
                   {QStringLiteral("INSERT INTO trn VALUES ('a',1),('b',1),('x',0)"),
                    QStringLiteral("CREATE TRIGGER trn_bu BEFORE UPDATE ON trn FOR EACH ROW SET NEW.name = CONCAT(NEW.name, '!')"),
                    QStringLiteral("CREATE TRIGGER trn_bi BEFORE INSERT ON trn FOR EACH ROW SET NEW.name = UPPER(NEW.name)")},
                   false};
    // The rows go in before the triggers exist and keep the ids 1 and 2. Afterwards an insert of
    // id 3 is stored as 103, and an update of id 1 to 2 ends at 102.
    t << TrapTable{QStringLiteral("trk"),
                   QStringLiteral("CREATE TABLE trk (id INT NOT NULL PRIMARY KEY, v VARCHAR(10))"),
                   {QStringLiteral("INSERT INTO trk VALUES (1,'one'),(2,'two')"),
                    QStringLiteral("CREATE TRIGGER trk_bu BEFORE UPDATE ON trk FOR EACH ROW "
                                   "IF NEW.id <> OLD.id THEN SET NEW.id = NEW.id + 100; END IF"),
                    QStringLiteral("CREATE TRIGGER trk_bi BEFORE INSERT ON trk FOR EACH ROW SET NEW.id = NEW.id + 100")}};
    // FLOAT values the server prints alike (0.333333 for 0.33333298… and 0.33333340…), as the
    // only way to tell rows apart and as a key holding 1/3; DOUBLE beside them.
    t << TrapTable{QStringLiteral("fl"),
                   QStringLiteral("CREATE TABLE fl (f FLOAT, d DOUBLE)"),
                   {QStringLiteral("INSERT INTO fl VALUES (1.5, 0.1), (0.25, 0.30000000000000004), (0.333333, 0.2), "
                                   "(0.3333334, 0.2)")},
                   false};
    // The stored FLOAT is about 0.33333334, so a comparison with the printed 0.333333 does not
    // find the row.
    t << TrapTable{QStringLiteral("flpk"),
                   QStringLiteral("CREATE TABLE flpk (f FLOAT NOT NULL PRIMARY KEY, note VARCHAR(10))"),
                   {QStringLiteral("INSERT INTO flpk VALUES (1e0 / 3, 'third'), (0.5, 'half')")}};
    // A BIT(10) value arrives as two raw bytes: b'1010' is 00 0A, a zero byte and a line feed, not
    // the text "10".
    t << TrapTable{QStringLiteral("bits"),
                   QStringLiteral("CREATE TABLE bits (id INT NOT NULL PRIMARY KEY, b BIT(10), b1 BIT(1))"),
                   {QStringLiteral("INSERT INTO bits VALUES (1, b'1010', b'1'), (2, b'0', b'0'), (3, NULL, NULL)")}};
    // The invisible column hid is left out of SELECT * and of an INSERT without a column list. It
    // is not named here either, so the row gets its default 7.
    t << TrapTable{QStringLiteral("attrs"),
                   QStringLiteral("CREATE TABLE attrs (id INT NOT NULL PRIMARY KEY, j JSON, "
                                  "n INT DEFAULT 1 CHECK (n > 0), hid INT INVISIBLE DEFAULT 7, "
                                  "s VARCHAR(10) COMMENT 'col note', comp TEXT COMPRESSED, "
                                  "KEY ix_desc (n DESC, s) COMMENT 'index note', "
                                  "CONSTRAINT chk_named CHECK (n < 1000))"),
                   {QStringLiteral("INSERT INTO attrs (id, j, n, s, comp) VALUES (1, '{\"k\": 1}', 5, 's', 'compressed text')")}};
    // Expressions the server writes with backslash escapes in every sql_mode (the SQL below
    // holds one backslash in each literal).
    t << TrapTable{QStringLiteral("bsexpr"),
                   QStringLiteral("CREATE TABLE bsexpr (id INT NOT NULL PRIMARY KEY, s VARCHAR(10) CHECK (s <> 'x\\\\y'), "
                                  "d VARCHAR(10) DEFAULT 'p\\\\q' COMMENT 'c\\\\m''n', "
                                  "g VARCHAR(20) AS (concat('v\\\\', id)) VIRTUAL, "
                                  "e VARCHAR(20) DEFAULT (concat('e\\\\', 'f')))"),
                   {QStringLiteral("INSERT INTO bsexpr (id, s) VALUES (1, 'a\\\\b'), (2, 'x')")}};
    // The UPDATE leaves a history row with v = 1 behind the current row with v = 2. A plain SELECT
    // returns the current one only.
    t << TrapTable{QStringLiteral("versioned"),
                   QStringLiteral("CREATE TABLE versioned (id INT NOT NULL PRIMARY KEY, v INT) WITH SYSTEM VERSIONING"),
                   {QStringLiteral("INSERT INTO versioned VALUES (1, 1)"), QStringLiteral("UPDATE versioned SET v = 2")}};

    // The value traps, one column per kind of value; row 1 holds NULL everywhere, row 2 the
    // empty values, rows 3 and up the awkward ones.
    const QString vals = QStringLiteral(
        "CREATE TABLE vals (id INT NOT NULL PRIMARY KEY, s VARCHAR(40), b BLOB, d DECIMAL(65,30), "
        "u BIGINT UNSIGNED, i BIGINT, f DOUBLE, dt DATETIME(6), z DATE, tm TIME, y YEAR, bt BIT(10), "
        "bn BINARY(4), vb VARBINARY(16), e ENUM('a,b','it''s','q\"','c'), st SET('it''s','q\"','x'), "
        "j JSON, g GEOMETRY, ts TIMESTAMP NULL DEFAULT NULL)");
    QStringList rows;
    // Row 3 holds 9007199254740993, which is 2^53 + 1 and becomes ...992 when it passes through a
    // double. Its zero date needs a sql_mode without NO_ZERO_DATE. The last timestamp of row 4 is
    // second 2147483647 of the Unix time only when the session's time zone is UTC. The callers set
    // both before running these statements.
    rows << QStringLiteral("INSERT INTO vals (id) VALUES (1)")
         << QStringLiteral("INSERT INTO vals VALUES (2, '', X'', 0, 0, 0, 0, '2026-01-01 00:00:00', '2026-01-01', "
                           "'00:00:00', 2026, b'0', X'00000000', X'', 'c', '', '{}', POINT(0, 0), '2026-01-01 00:00:00')")
         << QStringLiteral("INSERT INTO vals VALUES (3, 'NULL', %1, 99999999999999999999999999999999999.999999999999999999999999999999, "
                           "18446744073709551615, 9007199254740993, 1e300, '2026-03-29 02:30:00.123456', '0000-00-00', "
                           "'-838:59:59', 2155, b'1010101010', X'00FF0A0D', X'000102', 'a,b', 'it''s,q\"', "
                           "'{\"k\": \"v\\\\\\\"q\"}', POINT(1, 2), '2026-03-29 01:30:00')")
                .arg(allBytes())
         << QStringLiteral("INSERT INTO vals VALUES (4, %1, X'0D0A0D', -99999999999999999999999999999999999.999999999999999999999999999999, "
                           "1, -9007199254740993, -0.0, '1000-01-01 00:00:00.000001', '9999-12-31', '838:59:59', 1901, "
                           "b'1111111111', X'FFFFFFFF', X'FF', 'it''s', 'x', '[1, 2]', POINT(-1, -2), '2038-01-19 03:14:07')")
                .arg(text(QStringLiteral("CR\r\nLF and lone\rCR")))
         << QStringLiteral("INSERT INTO vals (id, s) VALUES (5, %1), (6, %2), (7, %3), (8, %4), (9, %5), (10, %6), (11, %7), (12, %8)")
                .arg(text(QStringLiteral("tab\there")), text(QString::fromUtf8("nbsp\xc2\xa0x")), text(QStringLiteral("trailing ")),
                     text(QString::fromUtf8("emoji \xf0\x9f\x98\x80")), text(QStringLiteral("1--")),
                     text(QStringLiteral("1 OR 1=1")), text(QStringLiteral("0x41")),
                     text(QStringLiteral("'); DROP TABLE t; --")));
    t << TrapTable{QStringLiteral("vals"), vals, rows};

    // The four values 'a', 'A', 'a ' and 'á' are equal in this collation, so a WHERE on s matches
    // all of them and only the id tells them apart.
    t << TrapTable{QStringLiteral("ci"),
                   QStringLiteral("CREATE TABLE ci (id INT NOT NULL PRIMARY KEY, s VARCHAR(5)) "
                                  "CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"),
                   {QStringLiteral("INSERT INTO ci VALUES (1,'a'),(2,'A'),(3,'a '),(4,%1)").arg(text(QString::fromUtf8("\xc3\xa1")))}};
    // The parent table with the id 1 has to exist in `otherDb` before these statements run. The
    // second row holds NULL and refers to nothing.
    t << TrapTable{QStringLiteral("child"),
                   QStringLiteral("CREATE TABLE child (id INT NOT NULL PRIMARY KEY, pid INT, "
                                  "CONSTRAINT fk_other FOREIGN KEY (pid) REFERENCES %1.parent (id))")
                       .arg(q(otherDb)),
                   {QStringLiteral("INSERT INTO child VALUES (1, 1), (2, NULL)")}};

    // Each column holds its own number, c7 the value 7, so a value that slips into a neighbouring
    // column is noticed.
    QStringList wideCols, wideVals;
    for (int c = 1; c <= 140; ++c) {
        wideCols << QStringLiteral("c%1 INT").arg(c);
        wideVals << QString::number(c);
    }
    t << TrapTable{QStringLiteral("wide"),
                   QStringLiteral("CREATE TABLE wide (id INT NOT NULL PRIMARY KEY, %1)").arg(wideCols.join(QStringLiteral(", "))),
                   {QStringLiteral("INSERT INTO wide VALUES (1, %1)").arg(wideVals.join(QStringLiteral(", ")))}};

    // Database, table and column share one name, which shows up code that confuses the qualifiers.
    t << TrapTable{db,
                   QStringLiteral("CREATE TABLE %1 (id INT NOT NULL PRIMARY KEY, %1 VARCHAR(20))").arg(q(db)),
                   {QStringLiteral("INSERT INTO %1 VALUES (1, 'same as db')").arg(q(db))}};

    QStringList names = trapNames();
    names << victimName(victimDb);
    for (const QString &n : names) {
        t << TrapTable{n,
                       QStringLiteral("CREATE TABLE %1 (id INT NOT NULL PRIMARY KEY, %1 VARCHAR(20), `order` INT, `key` INT)").arg(q(n)),
                       {QStringLiteral("INSERT INTO %1 VALUES (1, %2, 1, 2)").arg(q(n), text(n.left(20)))}};
    }

    t << TrapTable{QStringLiteral("z_base_view"),
                   QStringLiteral("CREATE VIEW z_base_view AS SELECT id, name FROM cust"), {}, false};
    // Sorts by name before the view it reads, so a script that creates views alphabetically fails
    // on it.
    t << TrapTable{QStringLiteral("a_view_of_view"),
                   QStringLiteral("CREATE VIEW a_view_of_view AS SELECT id FROM z_base_view"), {}, false};
    // Has no rows: the table named like the database holds only id 1, and cust holds 3, 5 and 7.
    t << TrapTable{QStringLiteral("same_name_view"),
                   QStringLiteral("CREATE VIEW same_name_view AS SELECT %1.id AS own_id, cust.id AS cust_id FROM %1 "
                                  "JOIN cust ON cust.id = %1.id")
                       .arg(q(db)),
                   {}, false};
    return t;
}

// On failure the databases stay as far as they were built. `db` is listed first because its child
// table refers to the parent in the other database, which could not be dropped before it.
bool buildTrapDatabase(const ServerInfo &info, const QString &db)
{
    const QString other = trapOtherDb(db), victim = trapVictimDb(db);
    if (!freshDatabases(info, {db, other, victim}))
        return false;
    // Mode and time zone are fixed rather than taken from the server, since the literals in
    // trapTables() depend on them: backslashes act as escapes, the zero date is accepted and
    // timestamps are read as UTC.
    QStringList steps{
        QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'"),
        QStringLiteral("SET SESSION time_zone = '+00:00'"),
        QStringLiteral("CREATE TABLE %1.parent (id INT NOT NULL PRIMARY KEY)").arg(q(other)),
        QStringLiteral("INSERT INTO %1.parent VALUES (1), (2)").arg(q(other)),
        QStringLiteral("CREATE TABLE %1.untouched (id INT NOT NULL PRIMARY KEY)").arg(q(victim)),
        QStringLiteral("USE %1").arg(q(db)),
    };
    for (const TrapTable &table : trapTables(db, other, victim))
        steps << table.create << table.inserts;
    Session s;
    return connectTo(s, info, steps);
}

void dropTrapDatabase(const ServerInfo &info, const QString &db)
{
    dropDatabases(info, {db, trapOtherDb(db), trapVictimDb(db)});
}

// These settings last as long as the session. The entries with CONCAT add a flag to the current
// mode, while "non-strict" and "strict" replace it, so states applied one after another to the
// same session build on each other.
QList<TrapSessionState> trapSessionStates()
{
    return {
        {QStringLiteral("autocommit off"), {QStringLiteral("SET autocommit = 0")}},
        {QStringLiteral("autocommit on"), {QStringLiteral("SET autocommit = 1")}},
        {QStringLiteral("non-strict"), {QStringLiteral("SET SESSION sql_mode = ''")}},
        {QStringLiteral("strict"), {QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES'")}},
        {QStringLiteral("no backslash escapes"),
         {QStringLiteral("SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')")}},
        {QStringLiteral("ansi quotes"), {QStringLiteral("SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',ANSI_QUOTES')")}},
        {QStringLiteral("no auto value on zero"),
         {QStringLiteral("SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_AUTO_VALUE_ON_ZERO')")}},
        {QStringLiteral("time zone +09:00"), {QStringLiteral("SET SESSION time_zone = '+09:00'")}},
    };
}

// An empty list means either an empty table or a failure; only the latter logs a warning. With
// `uncommitted` the reading connection also sees changes that another session has not committed
// yet.
QStringList tableRows(const ServerInfo &info, const QString &db, const QString &table, bool uncommitted)
{
    QStringList out;
    Session s;
    if (!connectTo(s, info))
        return out;
    SqlError err;
    if (uncommitted && !s.exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"), &err)) {
        qWarning("trap fixture: %s", qPrintable(err.text));
        return out;
    }
    // Every column in hex, so that no conversion can hide a changed byte; sorted on the whole
    // row so that the order does not depend on the plan.
    auto cols = s.open(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 "
                                      "AND TABLE_NAME = %2 ORDER BY ORDINAL_POSITION")
                           .arg(s.quoteString(db), s.quoteString(table)),
                       &err);
    // A table that does not exist gives a result without rows, not an SQL error, so both cases are
    // checked.
    if (!cols || cols->rowCount() == 0) {
        qWarning("trap fixture: no columns for %s.%s: %s", qPrintable(db), qPrintable(table), qPrintable(err.text));
        return out;
    }
    QStringList exprs;
    // SQL NULL becomes the word NULL, while the text 'NULL' becomes 4E554C4C, so the two stay
    // distinct. Hex digits never contain the '|' that separates the columns.
    for (int r = 0; r < cols->rowCount(); ++r)
        exprs << QStringLiteral("IFNULL(HEX(%1), 'NULL')").arg(q(cols->text(r, 0)));
    auto rows = s.open(QStringLiteral("SELECT CONCAT_WS('|', %1) AS r FROM %2.%3 ORDER BY 1")
                           .arg(exprs.join(QStringLiteral(", ")), q(db), q(table)),
                       &err);
    if (!rows) {
        qWarning("trap fixture: rows of %s.%s: %s", qPrintable(db), qPrintable(table), qPrintable(err.text));
        return out;
    }
    for (int r = 0; r < rows->rowCount(); ++r)
        out << rows->text(r, 0);
    return out;
}

QString showCreate(const ServerInfo &info, const QString &db, const QString &table)
{
    Session s;
    if (!connectTo(s, info))
        return {};
    // Column 0 of the answer is the name and column 1 the CREATE text, for views as well.
    auto r = s.open(QStringLiteral("SHOW CREATE TABLE %1.%2").arg(q(db), q(table)));
    return r && r->rowCount() == 1 ? r->text(0, 1) : QString();
}

QString checksum(const ServerInfo &info, const QString &db, const QString &table)
{
    Session s;
    if (!connectTo(s, info))
        return {};
    // EXTENDED makes the server compute the sum from the rows instead of returning a stored one.
    auto r = s.open(QStringLiteral("CHECKSUM TABLE %1.%2 EXTENDED").arg(q(db), q(table)));
    return r && r->rowCount() == 1 ? r->text(0, 1) : QString();
}

// Both parts are quoted, so a dot inside a name such as "a.b" is not mistaken for the separator,
// and the key can go straight into a statement.
QString stateKey(const QString &db, const QString &table)
{
    return q(db) + QLatin1Char('.') + q(table);
}

QStringList trapDatabases(const QString &db)
{
    return {db, trapOtherDb(db), trapVictimDb(db)};
}

// Maps each table or view to its SHOW CREATE text. When the connection or the table list fails the
// map is empty, the same as for databases without tables. A database that does not exist simply
// adds no entries.
QMap<QString, QString> databaseState(const ServerInfo &info, const QStringList &databases)
{
    QMap<QString, QString> out;
    Session s;
    if (!connectTo(s, info))
        return out;
    QStringList names;
    for (const QString &db : databases)
        names << s.quoteString(db);
    SqlError err;
    const auto tables = s.open(QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES "
                                              "WHERE TABLE_SCHEMA IN (%1)")
                                   .arg(names.join(QLatin1Char(','))),
                               &err);
    if (!tables) {
        qWarning("trap fixture: tables of %s: %s", qPrintable(databases.join(QLatin1Char(','))), qPrintable(err.text));
        return out;
    }
    for (int r = 0; r < tables->rowCount(); ++r) {
        const QString key = stateKey(tables->text(r, 0), tables->text(r, 1));
        QString state = firstValue(s, QStringLiteral("SHOW CREATE TABLE ") + key, 1);
        // Compares with VIEW because a system-versioned table has a TABLE_TYPE of its own, not
        // BASE TABLE. restoreTrapDatabase() later uses the CHECKSUM line to tell a table from a
        // view.
        if (tables->text(r, 2) != QLatin1String("VIEW"))
            state += QStringLiteral("\nCHECKSUM ") + firstValue(s, QStringLiteral("CHECKSUM TABLE %1 EXTENDED").arg(key), 1);
        out.insert(key, state);
    }
    return out;
}

// `pristine` has to be a databaseState() of the same three databases, taken after a successful
// build. Only changed objects of `db` are made again; a difference in the other two databases
// leads to a full rebuild.
bool restoreTrapDatabase(const ServerInfo &info, const QString &db, const QMap<QString, QString> &pristine)
{
    const QMap<QString, QString> now = databaseState(info, trapDatabases(db));
    if (now == pristine)
        return true;
    const QString prefix = q(db) + QLatin1Char('.');
    QStringList steps{QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'"),
                      QStringLiteral("SET SESSION time_zone = '+00:00'"), QStringLiteral("USE ") + q(db)};
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A table added to one of the other databases ends here too: it has no pristine entry, and
        // the empty default differs from its state.
        if (!it.key().startsWith(prefix) && pristine.value(it.key()) != it.value())
            return buildTrapDatabase(info, db);
        if (!pristine.contains(it.key()))
            steps << (it.value().contains(QLatin1String("\nCHECKSUM ")) ? QStringLiteral("DROP TABLE ") : QStringLiteral("DROP VIEW ")) +
                         it.key();
    }
    // Catches what the first loop cannot see, a table that is gone. A dropped victim database
    // shows up here through its missing table.
    for (auto it = pristine.cbegin(); it != pristine.cend(); ++it)
        if (!it.key().startsWith(prefix) && !now.contains(it.key()))
            return buildTrapDatabase(info, db);
    for (const TrapTable &t : trapTables(db, trapOtherDb(db), trapVictimDb(db))) {
        const QString key = stateKey(db, t.name);
        // A missing object also counts as changed, hence IF EXISTS. Dropping a table removes its
        // triggers, so the CREATE TRIGGER statements among the inserts can run again.
        if (now.value(key) != pristine.value(key))
            steps << (t.create.startsWith(QLatin1String("CREATE VIEW")) ? QStringLiteral("DROP VIEW IF EXISTS ")
                                                                        : QStringLiteral("DROP TABLE IF EXISTS ")) + key
                  << t.create << t.inserts;
    }
    Session s;
    // A second snapshot decides the result, so statements that ran without error but left a
    // difference still give false.
    return connectTo(s, info, steps) && databaseState(info, trapDatabases(db)) == pristine;
}

// False also when the connection fails, so a test that expects a database to be gone should know
// that the server is reachable.
bool databaseExists(const ServerInfo &info, const QString &db)
{
    Session s;
    if (!connectTo(s, info))
        return false;
    auto r = s.open(QStringLiteral("SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = %1").arg(s.quoteString(db)));
    return r && r->rowCount() == 1;
}

} // namespace halvora::test
