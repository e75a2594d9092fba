// Importing a CSV file into a table of the test server: the values arrive exactly, a refused
// row stops the run with its line and leaves the table as it was, and the user's own
// uncommitted work survives a failed import.

#include "platform/mysql/Session.h"
#include "support/TestServer.h"
#include "support/TrapFixture.h"
#include "transfer/ImportReaders.h"
#include "transfer/TableImport.h"

#include <QBuffer>
#include <QtTest>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {
const QString kDb = u"halvora_t_import"_s;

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
    QList<ImportField> fields(const QString &table)
    {
        QList<ImportField> out;
        std::optional<ResultSet> rs = s.open(u"SHOW FIELDS FROM "_s + kDb + u'.' + table);
        for (int r = 0; rs && r < rs->rowCount(); ++r)
            out << importFieldFromFields(rs->text(r, 0), rs->text(r, 1), rs->text(r, 2), rs->text(r, 5));
        return out;
    }
    // Runs the whole import; the failed line (0 when it all went in).
    qint64 import(const QString &table, const QByteArray &csv, int batch, QString *error = nullptr, quint64 *kept = nullptr,
                  Session *on = nullptr)
    {
        Session &session = on ? *on : s;
        QBuffer buffer;
        buffer.setData(csv);
        buffer.open(QIODevice::ReadOnly);
        CsvReader reader(buffer, CsvFormat{});
        QStringList header, record;
        reader.next(header);
        const QList<ImportField> f = fields(table);
        TableImport imp(session, kDb, table, f, mapColumns(f, header, int(header.size())), batch);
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

private Q_SLOTS:
    void initTestCase()
    {
        server = test::testServer();
        if (!server.valid())
            QSKIP("no test server");
        QVERIFY(test::freshDatabases(server, {kDb}));
        QVERIFY(s.connect(test::connectParams(server, u"mysql"_s)));
        QVERIFY(s.exec(u"SET SESSION sql_mode = 'STRICT_TRANS_TABLES'"_s));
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
        QTest::addColumn<qint64>("failedLine");
        QTest::addColumn<QString>("stored");
        QTest::newRow("as exported") << QByteArray("id,bt,bn\n1,1,00FF\n2,1023,\n3,\\N,\\N\n") << qint64(0)
                                     << u"1:1:00FF#2:1023:#3:null:null"_s;
        QTest::newRow("BIT not a number") << QByteArray("id,bt,bn\n1,1,00\n2,b'1',00\n") << qint64(3) << u""_s;
        QTest::newRow("bytes not hexadecimal") << QByteArray("id,bt,bn\n1,1,00\n2,1,xyz\n") << qint64(3) << u""_s;
    }
    void bitAndBytes()
    {
        QFETCH(QByteArray, csv);
        QFETCH(qint64, failedLine);
        QFETCH(QString, stored);
        QVERIFY(s.exec(u"DROP TABLE IF EXISTS "_s + kDb + u".bits"_s));
        QVERIFY(s.exec(u"CREATE TABLE "_s + kDb + u".bits (id INT PRIMARY KEY, bt BIT(10), bn VARBINARY(4))"_s));
        QString error;
        QCOMPARE(import(u"bits"_s, csv, 500, &error), failedLine);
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
            for (int batch : {500, 1}) {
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

    void cleanupTestCase() { test::dropDatabases(server, {kDb}); }
};

QTEST_GUILESS_MAIN(TestTableImport)
#include "tst_tableimport.moc"
