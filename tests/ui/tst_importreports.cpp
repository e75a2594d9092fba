// What the import wizard reports for a file it cannot take whole: a quoted field the file never
// closes or closes before other text, a record wider than the header, and values the server
// would cut or adjust in a session outside strict mode. Each is refused with its line and
// nothing is kept; a table without transactions keeps the rows before it, and the report says
// so. A 0 in an AUTO_INCREMENT column arrives as 0 in every quoting mode. Evidence: CHECKSUM
// TABLE and the rows read on a connection of their own, and the session's general log.

#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "support/CommandWindow.h"
#include "support/GeneralLog.h"
#include "support/QuotingModes.h"
#include "support/TrapFixture.h"
#include "support/UiTestCase.h"
#include "transfer/UImportProcess.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {
const QString kDb = u"halvora_t_importreports"_s;
} // namespace

class TestImportReports : public test::UiTestCase {
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram({kDb}, {u"CREATE TABLE halvora_t_importreports.t6 (id INT PRIMARY KEY, name VARCHAR(5), note TEXT) "
                                     "ENGINE=InnoDB"_s,
                                     u"INSERT INTO halvora_t_importreports.t6 VALUES (9, 'kept', 'before')"_s,
                                     u"CREATE TABLE halvora_t_importreports.ai (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(5)) ENGINE=InnoDB"_s}));
        QVERIFY(test::enableGeneralLog(server));
        test::writeText(dir.filePath(u"unterm.csv"_s), "id,name,note\n1,a,x\n2,b,\"unterminated\n3,c,z\n4,d,w\n");
        test::writeText(dir.filePath(u"long.csv"_s), "id,name,note\n1,a,x\n2,b,y\n3,toolongvalue,z\n4,d,w\n");
        test::writeText(dir.filePath(u"closedlater.csv"_s), "id,name,note\n1,a,x\n2,b,\"unterminated\n3,c,z\n4,\"d\",w\n");
        test::writeText(dir.filePath(u"extra.csv"_s), "id,name,note\n1,a,x\n2,b,y,extra\n3,c,z\n");
        test::writeText(dir.filePath(u"nullid.csv"_s), "id,name,note\n1,a,x\n,b,y\n3,c,z\n");
        test::writeText(dir.filePath(u"zero.csv"_s), "id,name\n0,zero\n1,one\n");
        // A refused record in the first batch statement, a quote fault after it: the rows of
        // a full batch are stored while the next records are read.
        QByteArray late = "id,name,note\n1,a,x\n1,dup,y\n";
        for (int id = 2; id < 700; ++id)
            late += QByteArray::number(id) + ",c,z\n";
        late += "700,\"bad\"x,z\n";
        test::writeText(dir.filePath(u"refusedthenquote.csv"_s), late);
    }

    TFImportProcess *startImport(const QString &table, const QString &file)
    {
        auto *w = test::openFromCommand<TFImportProcess>(window, u"Import_Btn"_s);
        if (!w)
            return nullptr;
        for (auto [edit, text] : {std::pair{w->ED_DestinationTable, kDb + u"."_s + table}, std::pair{w->FileName_Edit, dir.filePath(file)}}) {
            QTest::mouseClick(edit, Qt::LeftButton);
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
        QTest::mouseClick(w->StartBtn, Qt::LeftButton);
        return w;
    }

    QString rowsOf(const QString &table)
    {
        return test::firstValue(server, u"SELECT GROUP_CONCAT(CONCAT_WS('|', id, name) ORDER BY id SEPARATOR ' / ') FROM "_s + kDb +
                                            u"."_s + table);
    }

    void init() { QVERIFY(startWindow(kDb, false)); }

    void cleanup()
    {
        for (QDialog *d : window->findChildren<QDialog *>())
            delete d;
        stopWindow();
    }

    void refusedWithItsLine_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sqlMode");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("sent");  // the run began: its savepoint and rollback are in the log
        QTest::newRow("unterminated quote") << "unterm.csv" << "STRICT_TRANS_TABLES"
                                            << "The quoted field that begins on line 3 has no closing quote" << false;
        QTest::newRow("cut value, sql_mode ''") << "long.csv" << ""
                                                << "The import stopped at line 4 of the file; nothing of it was kept.\n"
                                                   "Data truncated for column 'name'" << true;
        QTest::newRow("cut value, no backslash escapes and ANSI quotes")
            << "long.csv" << "NO_BACKSLASH_ESCAPES,ANSI_QUOTES"
            << "The import stopped at line 4 of the file; nothing of it was kept.\nData truncated for column 'name'" << true;
        QTest::newRow("quote closed by a later quote") << "closedlater.csv" << "STRICT_TRANS_TABLES"
                                                       << "The quoted field that begins on line 3 is closed on line 5" << false;
        QTest::newRow("a field more than the header") << "extra.csv" << "STRICT_TRANS_TABLES"
                                                      << "The import stopped at line 3 of the file; nothing of it was kept.\n"
                                                         "The record holds 4 fields, more than the file's 3 columns" << true;
        QTest::newRow("refused record, then a quote fault further on") << "refusedthenquote.csv" << "STRICT_TRANS_TABLES"
                                                                         << "The import stopped at line 3 of the file; nothing of it was kept.\n"
                                                                            "Duplicate entry '1'" << true;
        // The warning names no row: the report names the lines of the statement it came from.
        QTest::newRow("NULL into the key, sql_mode ''") << "nullid.csv" << ""
                                                        << "The import stopped at a record of lines 2 to 4 of the file; nothing of it was kept.\n"
                                                           "Column 'id' cannot be null" << true;
    }
    void refusedWithItsLine()
    {
        QFETCH(QString, file);
        QFETCH(QString, sqlMode);
        QFETCH(QString, shown);
        QFETCH(bool, sent);
        QVERIFY(slot->session()->exec(u"SET SESSION sql_mode = '"_s + sqlMode + u"'"_s));
        const QString before = test::checksum(server, kDb, u"t6"_s);
        const QString mark = test::generalLogMark(server);
        QVERIFY(startImport(u"t6"_s, file));
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY2(Dialogs::shownTexts().value(0).startsWith(shown), qPrintable(Dialogs::shownTexts().value(0)));
        QVERIFY(slot->session()->commit());
        QCOMPARE(test::checksum(server, kDb, u"t6"_s), before);
        const QStringList log = test::generalLogStatements(server, slot->session()->connectionId(), mark);
        const qsizetype savepoint = log.indexOf(u"SAVEPOINT halvora_import"_s);
        QCOMPARE(savepoint >= 0, sent);
        if (sent)
            QVERIFY2(log.indexOf(u"ROLLBACK TO SAVEPOINT halvora_import"_s, savepoint) > savepoint, qPrintable(log.join(u'\n')));
        QVERIFY2(!log.contains(u"RELEASE SAVEPOINT halvora_import"_s), qPrintable(log.join(u'\n')));
    }

    // A table without transactions keeps the rows sent before the stop: the report says how
    // many and never that nothing was kept, and names the line without the server's row count.
    void withoutTransactionsTheReportSaysWhatStayed_data()
    {
        QTest::addColumn<QString>("sqlMode");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("rows");
        QTest::newRow("refused, STRICT_TRANS_TABLES")
            << "STRICT_TRANS_TABLES"
            << "The import stopped at line 4 of the file.\nData too long for column 'name'\n"
               "The table cannot roll back: 2 rows imported before that line stayed."
            << "1|a / 2|b / 9|kept";
        QTest::newRow("cut, sql_mode ''") << ""
                                          << "The import stopped at line 4 of the file.\nData truncated for column 'name'\n"
                                             "The table cannot roll back: 3 rows stayed, that of line 4 as the server changed it."
                                          << "1|a / 2|b / 3|toolo / 9|kept";
    }
    void withoutTransactionsTheReportSaysWhatStayed()
    {
        QFETCH(QString, sqlMode);
        QFETCH(QString, shown);
        QFETCH(QString, rows);
        QVERIFY(test::execOn(server, kDb, "DROP TABLE IF EXISTS m"));
        QVERIFY(test::execOn(server, kDb, "CREATE TABLE m (id INT PRIMARY KEY, name VARCHAR(5), note TEXT) ENGINE=MyISAM"));
        QVERIFY(test::execOn(server, kDb, "INSERT INTO m VALUES (9, 'kept', 'before')"));
        QVERIFY(slot->session()->exec(u"SET SESSION sql_mode = '"_s + sqlMode + u"'"_s));
        QVERIFY(startImport(u"m"_s, u"long.csv"_s));
        QCOMPARE(Dialogs::shownTexts(), QStringList{shown});
        QCOMPARE(rowsOf(u"m"_s), rows);
    }

    // The server would store a 0 in an AUTO_INCREMENT column as the next number, without a
    // warning; the import keeps the file's 0 and gives the session its mode back.
    void zeroStaysInAutoIncrement_data()
    {
        QTest::addColumn<int>("mode");
        for (int m = 0; m < int(test::kQuotingModes.size()); ++m)
            QTest::newRow(test::kQuotingModes[size_t(m)].name) << m;
    }
    void zeroStaysInAutoIncrement()
    {
        QFETCH(int, mode);
        QVERIFY(test::execOn(server, kDb, "DELETE FROM ai"));
        QVERIFY(test::execOn(server, kDb, "INSERT INTO ai VALUES (9, 'kept')"));
        QVERIFY(slot->session()->exec(test::sqlModeStatement(test::kQuotingModes[size_t(mode)])));
        const QString before = test::sessionSqlMode(*slot->session());
        TFImportProcess *w = startImport(u"ai"_s, u"zero.csv"_s);
        QVERIFY(w);
        QCOMPARE(Dialogs::shownTexts(), QStringList{u"2 rows imported."_s});
        QCOMPARE(rowsOf(u"ai"_s), u"0|zero / 1|one / 9|kept"_s);
        // The same file again in the same window: refused as duplicates, and the line under
        // the preview no longer shows the former run's count.
        Dialogs::clearShown();
        QTest::mouseClick(w->StartBtn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY2(Dialogs::shownTexts().value(0).contains(u"Duplicate entry '0'"_s), qPrintable(Dialogs::shownTexts().value(0)));
        QCOMPARE(w->Result_Label->text(), QString());
        QCOMPARE(rowsOf(u"ai"_s), u"0|zero / 1|one / 9|kept"_s);
        QCOMPARE(test::sessionSqlMode(*slot->session()), before);
        // and the program reads the session's statements in that mode again
        QCOMPARE(slot->session()->quoting().backslashEscapes, test::kQuotingModes[size_t(mode)].quoting.backslashEscapes);
        QCOMPARE(slot->session()->quoting().ansiQuotes, test::kQuotingModes[size_t(mode)].quoting.ansiQuotes);
    }
};

QTEST_MAIN(TestImportReports)
#include "tst_importreports.moc"
