// The trap fixture itself: every shape is created as written, the evidence readers see a
// changed byte, and the general log shows one connection's statements after a mark.

#include "support/GeneralLog.h"
#include "support/TrapFixture.h"

#include <QtTest>

using namespace halvora;
using namespace halvora::test;

// Checks the trap fixture against the live test server. The slots share one set of databases:
// buildsEveryShape() creates them and the later slots read them, so its place at the top matters,
// as Qt Test runs private slots in declaration order. The databases are dropped once, after the
// last slot.
class TestTrapFixture : public QObject {
    Q_OBJECT
    const QString db = QStringLiteral("trapfix");

private slots:
    void cleanupTestCase()
    {
        dropTrapDatabase(testServer(), db);
    }

    void buildsEveryShape()
    {
        HALVORA_REQUIRE_SERVER(info);
        QVERIFY(buildTrapDatabase(info, db));
        for (const TrapTable &t : trapTables(db, trapOtherDb(db), trapVictimDb(db)))
            QVERIFY2(!showCreate(info, db, t.name).isEmpty(), qPrintable(t.name));
        QVERIFY(databaseExists(info, trapVictimDb(db)));
        QCOMPARE(tableRows(info, db, QStringLiteral("cust")).size(), 3);
        QCOMPARE(tableRows(info, db, QStringLiteral("nokey")).size(), 3);
        // A name's own text survives as a value too.
        const QStringList rows = tableRows(info, db, QStringLiteral("line\nbreak"));
        QCOMPARE(rows.size(), 1);
        // Values are compared as upper-case hex, so the newline shows up as 0A:
        // 6C696E650A627265616B.
        QVERIFY(rows.first().contains(QString::fromLatin1(QByteArray("line\nbreak").toHex().toUpper())));
    }

    void rowsShowAChangedByte()
    {
        HALVORA_REQUIRE_SERVER(info);
        const QStringList before = tableRows(info, db, QStringLiteral("vals"));
        QVERIFY(!before.isEmpty());
        Session s;
        QVERIFY(s.connect(connectParams(info, db)));
        // The values differ by one final space, which a padding collation treats as equal; only a
        // reader that keeps the bytes sees the change.
        QVERIFY(s.exec(QStringLiteral("UPDATE vals SET s = 'trailing' WHERE id = 7")));  // was 'trailing '
        QVERIFY(tableRows(info, db, QStringLiteral("vals")) != before);
        QVERIFY(s.exec(QStringLiteral("UPDATE vals SET s = 'trailing ' WHERE id = 7")));
        QCOMPARE(tableRows(info, db, QStringLiteral("vals")), before);
    }

    void generalLogOfOneConnection()
    {
        HALVORA_REQUIRE_SERVER(info);
        QVERIFY(enableGeneralLog(info));
        Session s;
        QVERIFY(s.connect(connectParams(info, db)));
        QVERIFY(s.exec(QStringLiteral("SELECT 'before'")));
        // The mark is read after 'before' has been answered, and generalLogStatements() takes only
        // later times, so the exact comparison below also proves that 'before' is left out.
        const QString mark = generalLogMark(info);
        QVERIFY(!mark.isEmpty());
        QVERIFY(s.exec(QStringLiteral("SELECT 1 AS `semi;colon`")));
        const QStringList log = generalLogStatements(info, s.connectionId(), mark);
        QCOMPARE(log, QStringList{QStringLiteral("SELECT 1 AS `semi;colon`")});
    }
};

QTEST_GUILESS_MAIN(TestTrapFixture)
#include "tst_trapfixture.moc"
