// What the import wizard reports for a file it cannot take whole: a quoted field the file never
// closes, and values the server would cut or adjust in a session outside strict mode. Each is
// refused with its line and nothing is kept. Evidence: CHECKSUM TABLE read on a connection of
// its own and the session's general log.

#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "support/CommandWindow.h"
#include "support/GeneralLog.h"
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
                                     u"INSERT INTO halvora_t_importreports.t6 VALUES (9, 'kept', 'before')"_s}));
        QVERIFY(test::enableGeneralLog(server));
        test::writeText(dir.filePath(u"unterm.csv"_s), "id,name,note\n1,a,x\n2,b,\"unterminated\n3,c,z\n4,d,w\n");
        test::writeText(dir.filePath(u"long.csv"_s), "id,name,note\n1,a,x\n2,b,y\n3,toolongvalue,z\n4,d,w\n");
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
        auto *w = test::openFromCommand<TFImportProcess>(window, u"Import_Btn"_s);
        QVERIFY(w);
        for (auto [edit, text] : {std::pair{w->ED_DestinationTable, kDb + u".t6"_s}, std::pair{w->FileName_Edit, dir.filePath(file)}}) {
            QTest::mouseClick(edit, Qt::LeftButton);
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
        QTest::mouseClick(w->StartBtn, Qt::LeftButton);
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
};

QTEST_MAIN(TestImportReports)
#include "tst_importreports.moc"
