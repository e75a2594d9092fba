// The texts that report statements: elapsed time, error reports (a run's error list and the
// statement helpers' error window), run-log entries and result-panel captions, with password
// values masked in all of them.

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
        QCOMPARE(reportSeparator(), line);

        // The helpers' report: the statement as given, or none (ends with the separator).
        QCOMPARE(errorReport("Error: ", "gone", QString(" DO 1\n")), "Error: gone\n" + line + "\n DO 1\n");
        QCOMPARE(errorReport("Error: ", "gone", std::nullopt), "Error: gone\n" + line);
        QCOMPARE(resultPanelCaption("SELECT 1\r\nFROM t"), "SELECT 1FROM t");
        // Statements not sent: one note, each statement after a separator of its own.
        QCOMPARE(notSentEntry("Not sent:", {" DO 2\n", "CREATE USER u IDENTIFIED BY 'Sec9'"}),
                 "Not sent:\n" + line + "\nDO 2\n" + line + "\nCREATE USER u IDENTIFIED BY '****'\n");
    }

    // Every text that holds a statement masks its password values; the error text is masked
    // against the statement shown and against the text sent (parameters bound).
    void passwordsMasked()
    {
        const QString line(65, QLatin1Char('-'));
        const QString create = "CREATE USER u IDENTIFIED BY 'Sec9'";
        const QString masked = "CREATE USER u IDENTIFIED BY '****'";
        QCOMPARE(errorListEntry("E: ", "near ''Sec9' x' at line 1", create + " x"),
                 "E: near ''****' x' at line 1\n" + line + "\n" + masked + " x\n");
        QCOMPARE(errorListEntry("E: ", "near ''Bound7'' at line 1", "ALTER USER u IDENTIFIED BY :p",
                                "ALTER USER u IDENTIFIED BY 'Bound7'"),
                 "E: near ''****'' at line 1\n" + line + "\nALTER USER u IDENTIFIED BY :p\n");
        QCOMPARE(errorReport("E: ", "Sec9 refused", create), "E: **** refused\n" + line + "\n" + masked);
        QCOMPARE(rowsLogEntry("SELECT PASSWORD('Sec9')", 1, " row"),
                 "SELECT PASSWORD('****')\n" + line + "\nSELECT 1 row\n");
        QCOMPARE(executeLogEntry(create), masked + "\n" + line + "\nEXECUTE \n");
        QCOMPARE(resultPanelCaption("SELECT PASSWORD(\r\n'Sec9')"), "SELECT PASSWORD('****')");
    }
};

QTEST_APPLESS_MAIN(TestRunReport)
#include "tst_runreport.moc"
