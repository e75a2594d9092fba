// The texts a run writes: elapsed time, error-list entries and run-log entries.

#include "sql/RunReport.h"

#include <QTest>

using namespace halvora;

class TestRunReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void elapsed_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 s 5 ms") << qint64(1005) << "1.005 Secs.";
        QTest::newRow("75 ms") << qint64(75) << "0.075 Secs.";
        QTest::newRow("1 min 2.5 s") << qint64(62500) << "62.500 Secs.";
        QTest::newRow("1 h 3 s, hours counted") << qint64(3603000) << "3,603.000 Secs.";
        QTest::newRow("zero") << qint64(0) << "0.000 Secs.";
    }

    void elapsed()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(elapsedText(ms), text);
    }

    void entries()
    {
        const QString line(65, QLatin1Char('-'));
        QCOMPARE(errorListEntry("Error: ", "Table 'x' doesn't exist", "\t SELECT * FROM x \r\n"),
                 "Error: Table 'x' doesn't exist\n" + line + "\nSELECT * FROM x\n");
        QCOMPARE(rowsLogEntry("SELECT 1", 12, " row(s) returned."), "SELECT 1\n" + line + "\nSELECT 12 row(s) returned.\n");
        QCOMPARE(executeLogEntry("UPDATE t SET a=1"), "UPDATE t SET a=1\n" + line + "\nEXECUTE \n");
    }
};

QTEST_APPLESS_MAIN(TestRunReport)
#include "tst_runreport.moc"
