// Commands that commit by themselves while the session (autocommit off) holds an uncommitted
// INSERT of the user's in another table: an import, a copy of a table, a table command's
// statement. The program asks first, in the words of the Exit question; Cancel sends nothing
// and leaves the user's row uncommitted, Commit commits it with the command's own work.
// Evidence: rows and CHECKSUM TABLE read on a connection of their own, and the general log of
// the session's connection.

#include "app/UDM.h"
#include "app/Umain.h"
#include "support/CommandWindow.h"
#include "browser/UCopyTable.h"
#include "platform/Dialogs.h"
#include "sql/USQL.h"
#include "support/GeneralLog.h"
#include "support/TrapFixture.h"
#include "support/UiTestCase.h"
#include "support/WindowSteps.h"
#include "transfer/UExportText.h"
#include "transfer/UImportProcess.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <Qsci/qsciscintilla.h>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {
// Drives the real windows with simulated keys and clicks, then checks the outcome from outside the
// session. Most tests run in one order: leave an INSERT pending, take a general log mark, queue
// the answer to the coming question, trigger the command, and compare the dialogs shown, the rows
// committed and the statements logged after the mark. The mark has to follow the set-up, or the
// set-up's own statements would count as the command's. Data functions supply a Cancel and a
// Commit row for each command. Every test gets a fresh window over emptied tables.
const QString kDb = u"halvora_t_commitq"_s;
} // namespace

// The tables and the CSV file are made once for the run, while the rows and the window are renewed
// around each test.
class TestCommitQuestion : public test::UiTestCase {
    Q_OBJECT

    QTemporaryDir dir;

    // Reads through the fixture's server connection, not the session's, so a row the session has
    // inserted but not committed counts as 0 here.
    QString committed(const QString &sql) const { return test::firstValue(server, sql); }
    // The exact text expected for the first session: message 184 with its placeholder filled in as
    // login@host.
    QString question() const { return window->message(184).arg(slot->login() + u'@' + slot->host()); }

    // The user's own write, run with F5 in the SQL window and not committed.
    void pendingInsert()
    {
        TFSQL *w = sqlWindow();
        QVERIFY(w);
        test::runByKey(w, u"INSERT INTO a VALUES (7)"_s);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join(u'\n')));
        w->SQL_RichEdit->setModified(false);
        // Still 0 from outside, which proves that the INSERT is pending before the command under
        // test starts.
        QCOMPARE(committed(u"SELECT COUNT(*) FROM halvora_t_commitq.a"_s), u"0"_s);
    }

    // The statements the session sent after `mark` that write or end a transaction.
    QStringList writesSince(const QString &mark) const
    {
        QStringList out;
        // The filter works by prefix and drops reads and the session_track setting. Everything
        // else stays in the list, COMMIT, ROLLBACK and other SET statements included, so an empty
        // result is a strict check.
        for (const QString &sql : test::generalLogStatements(server, slot->session()->connectionId(), mark))
            if (!sql.startsWith(u"SELECT"_s) && !sql.startsWith(u"SHOW"_s) && !sql.startsWith(u"SET SESSION session_track"_s))
                out << sql;
        return out;
    }

    void runImport(const QString &file)
    {
        auto *w = test::openFromCommand<TFImportProcess>(window, u"Import_Btn"_s);
        QVERIFY(w);
        // Selecting all first makes the typed text replace whatever the field already holds.
        for (auto [edit, text] : {std::pair{w->ED_DestinationTable, kDb + u".b"_s}, std::pair{w->FileName_Edit, file}}) {
            QTest::mouseClick(edit, Qt::LeftButton);
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
        // Callers check the outcome as soon as this returns, without waiting, so any answer to the
        // question must be queued before runImport is called.
        QTest::mouseClick(w->StartBtn, Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // InnoDB matters here: the tests need a transactional table whose INSERT can stay
        // uncommitted and be rolled back.
        QVERIFY(setUpProgram({kDb}, {u"CREATE TABLE halvora_t_commitq.a (id INT PRIMARY KEY) ENGINE=InnoDB"_s,
                                     u"CREATE TABLE halvora_t_commitq.b (id INT PRIMARY KEY, name VARCHAR(10)) ENGINE=InnoDB"_s}));
        QVERIFY(test::enableGeneralLog(server));
        // One header line and two data rows, hence the "2 rows imported." and the count of 2 in b
        // expected below.
        test::writeText(dir.filePath(u"b.csv"_s), "id,name\n1,x\n2,y\n");
    }

    void init()
    {
        QVERIFY(test::execOn(server, kDb, "DELETE FROM a"));
        QVERIFY(test::execOn(server, kDb, "DELETE FROM b"));
        // The Commit case of the table copy leaves Copy_b behind, and the Cancel case expects it
        // to be absent.
        QVERIFY(test::execOn(server, kDb, "DROP TABLE IF EXISTS Copy_b"));
        // The false turns autocommit off for the session, without which no INSERT would stay
        // pending.
        QVERIFY(startWindow(kDb, false));
    }

    void cleanup()
    {
        // Qt Test runs cleanup after a failed test too, so windows left open by an early return
        // are removed here as well.
        for (QDialog *d : window->findChildren<QDialog *>())
            delete d;
        stopWindow();
    }

    void importAsksFirst_data()
    {
        QTest::addColumn<int>("answer");  // a Dialogs::Answer
        QTest::addColumn<QString>("rowsOfA");
        QTest::addColumn<QString>("rowsOfB");
        QTest::newRow("Cancel") << int(Dialogs::Answer::Cancel) << "0" << "0";
        // Commit saves the pending row of a (1) along with both rows of the file in b (2).
        QTest::newRow("Commit") << int(Dialogs::Answer::Yes) << "1" << "2";
    }
    void importAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(QString, rowsOfA);
        QFETCH(QString, rowsOfB);
        pendingInsert();
        const QString sumOfB = test::checksum(server, kDb, u"b"_s);
        const QString mark = test::generalLogMark(server);
        // The question comes up during the click on Start, so its answer has to be waiting by
        // then.
        Dialogs::queueAnswers({Dialogs::Answer(answer)});
        runImport(dir.filePath(u"b.csv"_s));
        // value(0) gives an empty string when nothing was shown, so a missing question fails the
        // comparison instead of reading past the list.
        QCOMPARE(Dialogs::shownTexts().value(0), question());
        QCOMPARE(committed(u"SELECT COUNT(*) FROM halvora_t_commitq.a"_s), rowsOfA);
        QCOMPARE(committed(u"SELECT COUNT(*) FROM halvora_t_commitq.b"_s), rowsOfB);
        const QStringList writes = writesSince(mark);
        if (answer == int(Dialogs::Answer::Cancel)) {
            QCOMPARE(Dialogs::shownTexts().size(), 1);
            QVERIFY2(writes.isEmpty(), qPrintable(writes.join(u'\n')));
            QCOMPARE(test::checksum(server, kDb, u"b"_s), sumOfB);
            // The user's row is still the session's, uncommitted: a Rollback takes it back.
            QVERIFY(slot->session()->transactionHoldsChanges());
            QVERIFY(slot->session()->rollback());
            QCOMPARE(test::firstValue(server, u"SELECT COUNT(*) FROM halvora_t_commitq.a"_s), u"0"_s);
        } else {
            QCOMPARE(Dialogs::shownTexts().value(1), u"2 rows imported."_s);
            // The last write logged must be exactly COMMIT, so nothing that writes may follow it.
            QVERIFY2(writes.endsWith(u"COMMIT"_s), qPrintable(writes.join(u'\n')));
        }
    }

    // Without a pending write nothing is asked.
    void importWithNothingPendingAsksNothing()
    {
        runImport(dir.filePath(u"b.csv"_s));
        // Comparing the whole list means that any extra question would fail the test.
        QCOMPARE(Dialogs::shownTexts(), QStringList{u"2 rows imported."_s});
        QCOMPARE(committed(u"SELECT COUNT(*) FROM halvora_t_commitq.b"_s), u"2"_s);
    }

    // Copy Table sends CREATE ... LIKE, which the server commits the transaction for; Change
    // Type an ALTER TABLE. Both go through the statement helpers, which ask.
    void tableCommandsAskFirst_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("rowsOfA");
        // Two commands with two answers each give four rows, named for example "InnoDB_btn,
        // Cancel".
        for (const char *command : {"saveasTable_Btn", "InnoDB_btn"}) {
            QTest::addRow("%s, Cancel", command) << command << int(Dialogs::Answer::Cancel) << "0";
            QTest::addRow("%s, Commit", command) << command << int(Dialogs::Answer::Yes) << "1";
        }
    }
    void tableCommandsAskFirst()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(QString, rowsOfA);
        pendingInsert();
        // Opened before the mark is taken, so statements sent while the menu opens are not
        // counted.
        QVERIFY(test::openTableMenu(window, 0, kDb, u"b"_s));
        const QString mark = test::generalLogMark(server);
        Dialogs::queueAnswers({Dialogs::Answer(answer)});
        // The handler is set up before the menu click because the copy dialog is modal and has to
        // be answered while that click is still being processed.
        if (command == u"saveasTable_Btn"_s)
            test::inModal<TFCopyTable>([](TFCopyTable *d) { QTest::mouseClick(d->ok_btn, Qt::LeftButton); });
        QVERIFY(harness.clickMenuItem(command == u"saveasTable_Btn"_s ? "TableSub_Btn" : "changtypesub_btn", command));
        QCOMPARE(Dialogs::shownTexts().value(0), question());
        QCOMPARE(committed(u"SELECT COUNT(*) FROM halvora_t_commitq.a"_s), rowsOfA);
        const QStringList writes = writesSince(mark);
        if (answer == int(Dialogs::Answer::Cancel)) {
            QVERIFY2(writes.isEmpty(), qPrintable(writes.join(u'\n')));
            QVERIFY(slot->session()->transactionHoldsChanges());
        } else {
            QVERIFY2(!writes.isEmpty(), qPrintable(writes.join(u'\n')));
        }
        // Copy_b exists in just one of the four cases, the copy answered with Commit; the other
        // three expect 0.
        QCOMPARE(committed(u"SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'halvora_t_commitq' "
                           "AND TABLE_NAME = 'Copy_b'"_s),
                 command == u"saveasTable_Btn"_s && answer == int(Dialogs::Answer::Yes) ? u"1"_s : u"0"_s);
    }

    // The SQL-script export into another open session sends DROP and CREATE there: that
    // session's pending INSERT is asked about, named by its login.
    void exportIntoAnotherSessionAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("rowsOfA");
        QTest::addColumn<QString>("copied");
        QTest::newRow("Cancel") << int(Dialogs::Answer::Cancel) << "0" << "0";
        QTest::newRow("Commit") << int(Dialogs::Answer::Yes) << "1" << "1";
    }
    void exportIntoAnotherSessionAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(QString, rowsOfA);
        QFETCH(QString, copied);
        // Clears what a run that failed before its final DROP may have left.
        QVERIFY(test::execOn(server, kDb, "DROP DATABASE IF EXISTS halvora_t_commitq2"));
        QVERIFY(test::execOn(server, kDb, "CREATE DATABASE halvora_t_commitq2"));
        SessionSlot *second = harness.connect(2, kDb, false);
        QVERIFY(second);
        QVERIFY(second->session()->exec(u"INSERT INTO a VALUES (7)"_s));  // set-up: that session's own write
        QTabBar *tabs = window->Session_PageControl;
        // Brings the first session back to the front, so the export reads from it while the
        // pending INSERT belongs to the second.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QCOMPARE(window->ActiveSession.data(), DM->OraSession(1));
        auto *w = test::openFromCommand<TFExportText>(window, u"ExportFile_Btn"_s);
        QVERIFY(w);
        // Clicks near the left edge, where the radio button's indicator is drawn.
        QTest::mouseClick(w->AnotherHost_Radio, Qt::LeftButton, {}, QPoint(6, w->AnotherHost_Radio->height() / 2));
        const int entry = w->AnotherHost_ComboBox->findText(second->login() + u'@' + second->host() + u".halvora_t_commitq2"_s);
        // findText gives -1 when the second session's database is not offered; the loop below
        // would then select nothing and the test would go on with the wrong target.
        QVERIFY(entry >= 0);
        w->AnotherHost_ComboBox->setFocus();
        while (w->AnotherHost_ComboBox->currentIndex() < entry)
            QTest::keyClick(w->AnotherHost_ComboBox, Qt::Key_Down);
        const QString mark = test::generalLogMark(server);
        Dialogs::queueAnswers({Dialogs::Answer(answer)});
        QTest::mouseClick(w->ExportStart_Btn, Qt::LeftButton);
        // The login and host are those of the second session, the one whose transaction would be
        // committed.
        QCOMPARE(Dialogs::shownTexts().value(0), window->message(184).arg(second->login() + u'@' + second->host()));
        QCOMPARE(committed(u"SELECT COUNT(*) FROM halvora_t_commitq.a"_s), rowsOfA);
        QCOMPARE(committed(u"SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'halvora_t_commitq2' "
                           "AND TABLE_NAME = 'a'"_s),
                 copied);
        if (answer == int(Dialogs::Answer::Cancel)) {
            // The log is read for the second session's connection, since the export's DROP would
            // arrive there.
            QVERIFY(test::generalLogStatements(server, second->session()->connectionId(), mark).filter(u"DROP"_s).isEmpty());
            QVERIFY(second->session()->transactionHoldsChanges());
        }
        QVERIFY(test::execOn(server, kDb, "DROP DATABASE halvora_t_commitq2"));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output is included after it.
QTEST_MAIN(TestCommitQuestion)
#include "tst_commitquestion.moc"
