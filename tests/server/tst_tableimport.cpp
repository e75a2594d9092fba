// Importing a CSV file into a table of the test server: the values arrive exactly, a refused
// row stops the run with its line and leaves the table as it was, and the user's own
// uncommitted work survives a failed import. Over the trap fixture (hostile names, tables
// without a key, defaults, triggers, generated columns, FLOAT and DOUBLE, a foreign key into
// another database) under each session state: the general log holds exactly the statements
// of the run, and no other table changes.

#include "platform/mysql/Session.h"
#include "support/TestServer.h"
#include "support/TrapFixture.h"
#include "support/WriteEvidence.h"
#include "transfer/ImportReaders.h"
#include "transfer/TableImport.h"

#include <QBuffer>
#include <QtTest>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {
const QString kDb = u"halvora_t_import"_s;
const QString kTraps = u"halvora_t_import_traps"_s;

const QByteArray kCsv = "id,name,flag,amount,note\r\n"
                        "1,\"Kim, Chulsoo\",True,12.50,\"line1\r\nline2\"\r\n"
                        "2,\"say \"\"hi\"\"\",False,,\r\n"
                        "3,한글 이름,,0,\"'); DROP TABLE t; --\"\r\n"
                        "4,\"\\N\",True,-1,NULL\r\n"
                        "5,\\N,\\N,\\N,\\N";
} // namespace

class TestTableImport : public QObject {
    Q_OBJECT

    test::ServerInfo server;
    Session s;

    QString value(const QString &sql)
    {
        std::optional<ResultSet> rs = s.open(sql);
        return rs && rs->rowCount() ? rs->text(0, 0) : u"<none>"_s;
    }
    QList<ImportField> fields(const QString &table, const QString &db = kDb)
    {
        QList<ImportField> out;
        std::optional<ResultSet> rs = s.open(u"SHOW FIELDS FROM "_s + test::backquoted(db) + u'.' + test::backquoted(table));
        for (int r = 0; rs && r < rs->rowCount(); ++r)
            out << importFieldFromFields(rs->text(r, 0), rs->text(r, 1), rs->text(r, 2), rs->text(r, 5));
        return out;
    }
    // Runs the whole import; the failed line (0 when it all went in).
    qint64 import(const QString &table, const QByteArray &csv, int batch, QString *error = nullptr, quint64 *kept = nullptr,
                  Session *on = nullptr, const QString &db = kDb)
    {
        Session &session = on ? *on : s;
        QBuffer buffer;
        buffer.setData(csv);
        buffer.open(QIODevice::ReadOnly);
        CsvReader reader(buffer, CsvFormat{});
        QStringList header, record;
        reader.next(header);
        const QList<ImportField> f = fields(table, db);
        TableImport imp(session, db, table, f, mapColumns(f, header, int(header.size())), batch);
        if (!imp.begin())
            return -1;
        qint64 line = 0;
        while (reader.next(record, &line))
            if (!imp.add(record, line))
                break;
        imp.finish();
        if (error)
            *error = imp.error();
        if (kept)
            *kept = imp.rowsKept();
        return imp.failedLine();
    }

    // The trap fixture and the general log, made by the first run over them.
    bool m_trapsBuilt = false;
    bool trapsReady()
    {
        if (!m_trapsBuilt)
            m_trapsBuilt = test::enableGeneralLog(server) && test::buildTrapDatabase(server, kTraps);
        return m_trapsBuilt;
    }

    static QByteArray csvField(const QString &text)
    {
        QString doubled = text;
        doubled.replace(u'"', u"\"\""_s);
        return (u'"' + doubled + u'"').toUtf8();
    }

private Q_SLOTS:
    void initTestCase()
    {
        server = test::testServer();
        QVERIFY(test::freshDatabases(server, {kDb}));
        QVERIFY(test::connectSession(s, test::connectParams(server), {u"SET SESSION sql_mode = 'STRICT_TRANS_TABLES'"_s}));
    }

    void init()
    {
        QVERIFY(s.exec(u"SET autocommit = 1"_s));
        QVERIFY(s.exec(u"SET SESSION sql_mode = 'STRICT_TRANS_TABLES'"_s));
        for (const QString &engine : {u"InnoDB"_s, u"MyISAM"_s}) {
            const QString t = kDb + u".t_"_s + engine.toLower();
            QVERIFY(s.exec(u"DROP TABLE IF EXISTS "_s + t));
            QVERIFY(s.exec(u"CREATE TABLE "_s + t + u" (id INT PRIMARY KEY, name VARCHAR(40) NOT NULL, flag TINYINT, "
                                                       "amount DECIMAL(8,2), note TEXT) ENGINE="_s + engine));
        }
    }

    void arrivesExactly_data()
    {
        QTest::addColumn<int>("batch");
        QTest::newRow("one statement for all") << 500;
        QTest::newRow("two rows a statement") << 2;
    }
    void arrivesExactly()
    {
        QFETCH(int, batch);
        QString error;
        QCOMPARE(import(u"t_innodb"_s, kCsv, batch, &error), qint64(0));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString rows = value(u"SELECT GROUP_CONCAT(CONCAT_WS('|', id, name, IFNULL(flag, 'null'), IFNULL(amount, 'null'), "
                                   "IFNULL(note, 'null')) ORDER BY id SEPARATOR '#') FROM "_s + kDb + u".t_innodb"_s);
        QCOMPARE(rows, u"1|Kim, Chulsoo|1|12.50|line1\r\nline2#2|say \"hi\"|0|null|#3|한글 이름|null|0.00|'); DROP TABLE t; --"
                       "#4|\\N|1|-1.00|NULL#5||null|null|null"_s);
    }

    // Line 5 of the file (its fourth record) is refused: nothing of the run stays.
    void refusedRowStopsTheRun_data()
    {
        QTest::addColumn<bool>("autocommit");
        QTest::addColumn<int>("batch");
        QTest::newRow("auto-commit, batches") << true << 500;
        QTest::newRow("auto-commit, row by row") << true << 1;
        QTest::newRow("user's transaction, batches") << false << 500;
    }
    void refusedRowStopsTheRun()
    {
        QFETCH(bool, autocommit);
        QFETCH(int, batch);
        QVERIFY(s.exec(u"INSERT INTO "_s + kDb + u".t_innodb (id, name) VALUES (99, 'before')"_s));
        if (!autocommit) {
            QVERIFY(s.exec(u"SET autocommit = 0"_s));
            // The user's own work, not committed yet: a failed import must not undo it.
            QVERIFY(s.exec(u"INSERT INTO "_s + kDb + u".t_innodb (id, name) VALUES (98, 'mine')"_s));
        }
        const QByteArray bad = "id,name,amount\n1,a,1\n2,b,2\n\n3,c,not a number\n4,d,4\n";
        QString error;
        QCOMPARE(import(u"t_innodb"_s, bad, batch, &error), qint64(5));
        QVERIFY2(error.contains(u"amount"_s), qPrintable(error));
        QCOMPARE(value(u"SELECT GROUP_CONCAT(id ORDER BY id) FROM "_s + kDb + u".t_innodb"_s),
                 autocommit ? u"99"_s : u"98,99"_s);
        if (!autocommit) {
            QVERIFY(s.rollback());
            QCOMPARE(value(u"SELECT GROUP_CONCAT(id ORDER BY id) FROM "_s + kDb + u".t_innodb"_s), u"99"_s);
        }
    }

    // With autocommit off (the program's default) a completed import is committed: another
    // connection sees its rows at once.
    void committedWhenDone()
    {
        QVERIFY(s.exec(u"SET autocommit = 0"_s));
        QCOMPARE(import(u"t_innodb"_s, "id,name\n1,a\n2,b\n", 500), qint64(0));
        QCOMPARE(test::firstValue(server, u"SELECT COUNT(*) FROM "_s + kDb + u".t_innodb"_s), u"2"_s);
    }

    // BIT takes the number the export writes, bytes their hexadecimal digits; anything else
    // stops the run at its line.
    void bitAndBytes_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<int>("batch");
        QTest::addColumn<qint64>("failedLine");
        QTest::addColumn<QString>("stored");
        QTest::newRow("as exported") << QByteArray("id,bt,bn\n1,1,00FF\n2,1023,\n3,\\N,\\N\n") << 500 << qint64(0)
                                     << u"1:1:00FF#2:1023:#3:null:null"_s;
        QTest::newRow("BIT not a number") << QByteArray("id,bt,bn\n1,1,00\n2,b'1',00\n") << 500 << qint64(3) << u""_s;
        QTest::newRow("bytes not hexadecimal") << QByteArray("id,bt,bn\n1,1,00\n2,1,xyz\n") << 500 << qint64(3) << u""_s;
        // The first statement (lines 2 and 3) is refused while the next records are read: its
        // line is the stop, not the fault of the later record.
        for (const QByteArray &later : {QByteArray("b'1',00"), QByteArray("1,xyz")})
            QTest::newRow("refused row, then a fault, two rows a statement: " + later)
                << QByteArray("id,bt,bn\n1,1,00\n1,1,00\n3,1,00\n4," + later + "\n") << 2 << qint64(3) << u""_s;
    }
    void bitAndBytes()
    {
        QFETCH(QByteArray, csv);
        QFETCH(int, batch);
        QFETCH(qint64, failedLine);
        QFETCH(QString, stored);
        QVERIFY(s.exec(u"DROP TABLE IF EXISTS "_s + kDb + u".bits"_s));
        QVERIFY(s.exec(u"CREATE TABLE "_s + kDb + u".bits (id INT PRIMARY KEY, bt BIT(10), bn VARBINARY(4))"_s));
        QString error;
        QCOMPARE(import(u"bits"_s, csv, batch, &error), failedLine);
        if (failedLine == 3 && batch == 2)
            QVERIFY2(error.contains(u"Duplicate"_s), qPrintable(error));
        QCOMPARE(value(u"SELECT IFNULL(GROUP_CONCAT(CONCAT_WS(':', id, IFNULL(bt + 0, 'null'), IFNULL(HEX(bn), 'null')) "
                       "ORDER BY id SEPARATOR '#'), '') FROM "_s + kDb + u".bits"_s),
                 stored);
    }

    // A table that cannot roll back keeps what went in before the refused row, and says so.
    void withoutTransactions()
    {
        const QByteArray bad = "id,name\n1,a\n2,b\n2,duplicate\n";
        QString error;
        quint64 kept = 0;
        QCOMPARE(import(u"t_myisam"_s, bad, 500, &error, &kept), qint64(4));
        QCOMPARE(kept, quint64(2));
        QCOMPARE(value(u"SELECT COUNT(*) FROM "_s + kDb + u".t_myisam"_s), u"2"_s);
    }

    // Outside strict mode the server stores what it can make of a value (cut, clipped to the
    // column's range, zero for a word) and only warns. The run stops at that record as in
    // strict mode, naming its line and the column, and the table is as it was.
    void warningsStopTheRun_data()
    {
        QTest::addColumn<QString>("sqlMode");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<int>("batch");
        QTest::addColumn<QString>("column");
        const QByteArray tooLong = "id,name\n1,a\n2,b\n3," + QByteArray(50, 'x') + "\n4,d\n";
        const QByteArray outOfRange = "id,name,flag\n1,a,1\n2,b,2\n3,c,300\n4,d,4\n";
        const QByteArray word = "id,name,amount\n1,a,1\n2,b,2\n3,c,abc\n";
        for (const QString &mode : {u""_s, u"NO_BACKSLASH_ESCAPES,ANSI_QUOTES"_s}) {
            // One statement; two rows a statement, the stop in the second; row by row.
            for (int batch : {500, 2, 1}) {
                const QByteArray tag = (mode.isEmpty() ? "'', " : "no backslash and ansi, ") + QByteArray::number(batch);
                QTest::newRow("too long, " + tag) << mode << tooLong << batch << u"name"_s;
                QTest::newRow("out of range, " + tag) << mode << outOfRange << batch << u"flag"_s;
                QTest::newRow("not a number, " + tag) << mode << word << batch << u"amount"_s;
            }
        }
    }
    void warningsStopTheRun()
    {
        QFETCH(QString, sqlMode);
        QFETCH(QByteArray, csv);
        QFETCH(int, batch);
        QFETCH(QString, column);
        QVERIFY(s.exec(u"INSERT INTO "_s + kDb + u".t_innodb (id, name) VALUES (99, 'before')"_s));
        const QString before = test::checksum(server, kDb, u"t_innodb"_s);
        QVERIFY(s.exec(u"SET SESSION sql_mode = '"_s + sqlMode + u"'"_s));
        QString error;
        QCOMPARE(import(u"t_innodb"_s, csv, batch, &error), qint64(4));
        QVERIFY2(error.contains(column) && !error.contains(u" at row"_s), qPrintable(error));
        QCOMPARE(test::checksum(server, kDb, u"t_innodb"_s), before);
        QCOMPARE(value(u"SELECT GROUP_CONCAT(id) FROM "_s + kDb + u".t_innodb"_s), u"99"_s);
    }

    // A table that cannot roll back keeps the rows before and the adjusted one; the run says so.
    void warningWithoutTransactions()
    {
        QVERIFY(s.exec(u"SET SESSION sql_mode = ''"_s));
        QString error;
        quint64 kept = 0;
        QCOMPARE(import(u"t_myisam"_s, "id,name,flag\n1,a,1\n2,b,2\n3,c,300\n4,d,4\n", 500, &error, &kept), qint64(4));
        QCOMPARE(kept, quint64(3));
        QCOMPARE(value(u"SELECT GROUP_CONCAT(CONCAT(id, ':', flag) ORDER BY id) FROM "_s + kDb + u".t_myisam"_s), u"1:1,2:2,3:127"_s);
    }

    // Rows of large values: a batch statement stays within what the server takes in one
    // packet (max_allowed_packet), so the file goes in whole as it would row by row.
    void largeValuesStayWithinThePacket()
    {
        std::optional<ResultSet> rs = s.open(u"SELECT @@max_allowed_packet"_s);
        QVERIFY(rs && rs->rowCount() == 1);
        const qint64 packet = rs->text(0, 0).toLongLong();
        QVERIFY(s.exec(u"DROP TABLE IF EXISTS "_s + kDb + u".big"_s));
        QVERIFY(s.exec(u"CREATE TABLE "_s + kDb + u".big (id INT PRIMARY KEY, note LONGTEXT)"_s));
        const qint64 size = 64 * 1024;
        const int rows = int(packet / size) + 50;  // more than one packet's worth in one batch
        QByteArray csv = "id,note\n";
        for (int r = 1; r <= rows; ++r)
            csv += QByteArray::number(r) + ',' + QByteArray(size, char('a' + r % 26)) + '\n';
        QString error;
        QCOMPARE(import(u"big"_s, csv, 500, &error), qint64(0));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(value(u"SELECT CONCAT(COUNT(*), ':', SUM(LENGTH(note))) FROM "_s + kDb + u".big"_s),
                 QString::number(rows) + u':' + QString::number(qint64(rows) * size));
    }

    // A session whose connection encoding (cp1251) cannot hold Hangul or emoji: the file's
    // text arrives whole, and the session has its own encoding back afterwards.
    void connectionEncoding()
    {
        ConnectParams p = test::connectParams(server, u"mysql"_s);
        p.charset = u"cp1251"_s;
        Session cp;
        QVERIFY(cp.connect(p));
        QVERIFY(cp.exec(u"SET SESSION sql_mode = 'STRICT_TRANS_TABLES'"_s));
        QString error;
        const QByteArray csv = "id,name,note\r\n1,Ёжик,한글 😀\r\n2,á,?\r\n";
        QCOMPARE(import(u"t_innodb"_s, csv, 500, &error, nullptr, &cp), qint64(0));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(value(u"SELECT GROUP_CONCAT(CONCAT_WS('|', id, name, note) ORDER BY id SEPARATOR '#') FROM "_s + kDb +
                       u".t_innodb"_s),
                 u"1|Ёжик|한글 😀#2|á|?"_s);
        std::optional<ResultSet> rs = cp.open(u"SELECT @@character_set_client"_s);
        QVERIFY(rs && rs->rowCount() == 1);
        QCOMPARE(rs->text(0, 0), u"cp1251"_s);
    }

    // One file into one table of the trap fixture, on a session of its own in one of the trap
    // states: what the run stored (a refused run: nothing), exactly the statements of the run in
    // the general log, and no other table changed, the victim database still there.
    void overTrapTables_data()
    {
        QTest::addColumn<QStringList>("state");  // statements that put the session into its state
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("check");  // reads back what the run stored; empty for a refused run
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("insert");  // the INSERT's columns and values, as the server logs its execution
        QTest::addColumn<qint64>("failedLine");
        // Every hostile name as the table and its column, with columns named like keywords
        // beside it; the table named like its database has no such columns.
        QStringList names = test::trapNames();
        names << test::victimName(test::trapVictimDb(kTraps)) << kTraps;
        for (const QString &name : std::as_const(names)) {
            const bool keywords = name != kTraps;
            const QString q = test::backquoted(name);
            QTest::addRow("name %s", qPrintable(name))
                << QStringList() << name << (u"id,"_s.toUtf8() + csvField(name) + (keywords ? ",order,key\n2,v,3,4\n" : "\n2,v\n"))
                << u"SELECT CONCAT_WS('|', id, %1%3) FROM %2.%1 WHERE id = 2"_s.arg(q, test::backquoted(kTraps),
                                                                                  keywords ? u", `order`, `key`"_s : QString())
                << (keywords ? u"2|v|3|4"_s : u"2|v"_s)
                << (keywords ? u"(`id`,%1,`order`,`key`) VALUES ('2','v','3','4')"_s : u"(`id`,%1) VALUES ('2','v')"_s).arg(q)
                << qint64(0);
        }
        // The table shapes, each row its own key; those a session state can change (a text
        // holding a quote and a backslash, a refused row, a 0 in an AUTO_INCREMENT column) under
        // every state. (Not the time zone: no column here holds a time.)
        struct Shape {
            const char *name, *table, *csv, *check, *stored, *insert;
            qint64 failedLine;
            bool everyState;
        };
        const Shape shapes[] = {
            {"no key, defaults", "nokey", "a,b\n%1,\"x'\\y\"\n", "SELECT CONCAT_WS('|', a, b, c) FROM %2 WHERE a = %1",
             "%1|x'\\y|42", "(`a`,`b`) VALUES ('%1',%3)", 0, true},
            {"insert trigger", "trig", "id,v\n%1,1\n", "SELECT v FROM %2 WHERE id = %1", "101", "(`id`,`v`) VALUES ('%1','1')", 0, false},
            {"trigger moves the key", "trk", "id,v\n%1,new\n", "SELECT v FROM %2 WHERE id = %1 + 100", "new", "(`id`,`v`) VALUES ('%1','new')", 0, false},
            {"generated columns", "gen", "id,a,b,c\n%1,5,0,0\n", "SELECT CONCAT_WS('|', a, b, c) FROM %2 WHERE id = %1",
             "5|10|6", "(`id`,`a`) VALUES ('%1','5')", 0, false},
            {"FLOAT and DOUBLE", "fl", "f,d\n0.3333334,%1.25\n",
             "SELECT CONCAT_WS('|', CAST(f AS DOUBLE), d) FROM %2 WHERE d = %1.25", "0.33333340287208557|%1.25",
             "(`f`,`d`) VALUES ('0.3333334','%1.25')", 0, false},
            {"trailing blank", "ci", "id,s\n%1,a \n", "SELECT HEX(s) FROM %2 WHERE id = %1", "6120", "(`id`,`s`) VALUES ('%1','a ')", 0, false},
            {"BIT", "bits", "id,b,b1\n%1,1023,1\n", "SELECT CONCAT_WS('|', b + 0, b1 + 0) FROM %2 WHERE id = %1", "1023|1",
             "(`id`,`b`,`b1`) VALUES ('%1',1023,1)", 0, false},
            {"system versioned", "versioned", "id,v\n%1,1\n", "SELECT v FROM %2 WHERE id = %1", "1", "(`id`,`v`) VALUES ('%1','1')", 0, false},
            {"a zero stays zero (refused: taken)", "autoinc", "id,v\n0,zero\n", "", "", "(`id`,`v`) VALUES ('0','zero')", 2, true},
            {"foreign key into another database (refused)", "child", "id,pid\n%1,3\n", "", "", "(`id`,`pid`) VALUES ('%1','3')", 2, true},
        };
        int key = 100;
        QList<test::TrapSessionState> states = test::trapSessionStates();
        states.removeIf([](const test::TrapSessionState &s) { return s.name.contains(u"time zone"_s); });
        states.prepend({u"as the session starts"_s, {}});
        for (const test::TrapSessionState &state : std::as_const(states))
            for (const Shape &shape : shapes) {
                if (!state.statements.isEmpty() && !shape.everyState)
                    continue;
                const QString k = QString::number(++key);
                const QString table = test::backquoted(kTraps) + u'.' + test::backquoted(QString::fromLatin1(shape.table));
                const auto fill = [&](const char *text) {
                    QString s = QString::fromUtf8(text);
                    return s.contains(u"%2"_s) ? s.arg(k, table) : s.contains(u"%1"_s) ? s.replace(u"%1"_s, k) : s;
                };
                QTest::addRow("%s, %s", shape.name, qPrintable(state.name))
                    << state.statements << QString::fromLatin1(shape.table) << fill(shape.csv).toUtf8() << fill(shape.check)
                    << fill(shape.stored) << fill(shape.insert) << shape.failedLine;
            }
    }
    void overTrapTables()
    {
        QFETCH(QStringList, state);
        QFETCH(QString, table);
        QFETCH(QByteArray, csv);
        QFETCH(QString, check);
        QFETCH(QString, stored);
        QFETCH(QString, insert);
        QFETCH(qint64, failedLine);
        QVERIFY(trapsReady());
        Session on;
        QVERIFY(on.connect(test::connectParams(server, u"mysql"_s)));
        for (const QString &sql : state)
            QVERIFY(on.exec(sql));
        std::optional<ResultSet> was = on.open(u"SELECT @@autocommit, @@SESSION.sql_mode"_s);
        QVERIFY(was && was->rowCount() == 1);
        const bool autocommit = was->text(0, 0) == u"1"_s;
        const QString mode = was->text(0, 1);
        const QStringList databases{kTraps, test::trapOtherDb(kTraps), test::trapVictimDb(kTraps)};
        const test::ServerSnapshot before = test::takeSnapshot(server, databases);
        test::LogStretch sent;
        QVERIFY(sent.start(server, on.connectionId()));

        QString error;
        QCOMPARE(import(table, csv, 500, &error, nullptr, &on, kTraps), failedLine);
        QCOMPARE(error.isEmpty(), failedLine == 0);

        // The run: its one read, the mode that keeps a 0 (the flag put last, the mode given
        // back), the transaction or savepoint, the INSERT, and the end that fits the outcome;
        // nothing else. (The session layer's own reads of the mode after a statement that
        // names it are not the run's.)
        const QString q = test::backquoted(kTraps) + u'.' + test::backquoted(table);
        QStringList flags = mode.split(u',', Qt::SkipEmptyParts);
        flags.removeAll(u"NO_AUTO_VALUE_ON_ZERO"_s);
        const QString importMode = (flags << u"NO_AUTO_VALUE_ON_ZERO"_s).join(u',');
        const bool setMode = importMode != mode;
        QStringList expected{u"SELECT @@autocommit, @@SESSION.sql_mode, @@max_allowed_packet, (SELECT e.TRANSACTIONS FROM information_schema.TABLES t "
                             "JOIN information_schema.ENGINES e ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = %1 AND "
                             "t.TABLE_NAME = %2)"_s.arg(test::escapedLiteral(kTraps), test::escapedLiteral(table))};
        const QString restore = u"SET SESSION sql_mode = "_s + test::escapedLiteral(mode);
        if (setMode)
            expected << u"SET SESSION sql_mode = "_s + test::escapedLiteral(importMode);
        expected << (autocommit ? u"START TRANSACTION"_s : u"SAVEPOINT halvora_import"_s);
        // The server logs a text parameter as a literal of the session's mode (here x'\y).
        if (insert.contains(u"%3"_s))
            insert = insert.arg(mode.contains(u"NO_BACKSLASH_ESCAPES"_s) ? u"'x''\\y'"_s : test::escapedLiteral(u"x'\\y"_s));
        expected << u"INSERT INTO %1 %2"_s.arg(q, insert);
        if (failedLine == 0) {
            if (setMode)
                expected << restore;
            if (!autocommit)
                expected << u"RELEASE SAVEPOINT halvora_import"_s;
            expected << u"COMMIT"_s;
        } else {
            expected << (autocommit ? u"ROLLBACK"_s : u"ROLLBACK TO SAVEPOINT halvora_import"_s);
            if (setMode)
                expected << restore;
        }
        QStringList sentByRun = sent.statements();
        sentByRun.removeAll(u"SELECT @@SESSION.sql_mode"_s);
        QCOMPARE(sentByRun, expected);

        // What the file holds, in that table only; the definitions all as they were.
        const QStringList changed = test::snapshotChanges(before, test::takeSnapshot(server, databases));
        if (failedLine == 0) {
            QCOMPARE(test::firstValue(server, check), stored);
            QCOMPARE(changed, QStringList{test::stateKey(kTraps, table) + u": rows"_s});
        } else {
            QCOMPARE(changed, QStringList());
        }
    }

    void cleanupTestCase()
    {
        test::dropDatabases(server, {kDb});
        test::dropTrapDatabase(server, kTraps);
    }
};

QTEST_GUILESS_MAIN(TestTableImport)
#include "tst_tableimport.moc"
