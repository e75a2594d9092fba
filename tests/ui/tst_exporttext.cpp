// The SQL-script export dialog as a user drives it: a script file chosen by typing its name,
// the other-session output with its list, and the refusals that keep the source whole.

#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "support/CommandWindow.h"
#include "support/UiTestCase.h"
#include "transfer/UExportText.h"

#include <QComboBox>
#include <QTabBar>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {
const QString kDb = u"halvora_t_exportui"_s;
const QString kOther = u"halvora_t_exportui2"_s;
const QString kBig = u"halvora_t_exportui3"_s;
} // namespace

class TestExportText : public test::UiTestCase {
    Q_OBJECT

    QTemporaryDir dir;

    TFExportText *open() { return test::openFromCommand<TFExportText>(window, u"ExportFile_Btn"_s); }

    static void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setFocus();
        // Keys move through a closed combo box as a user's arrows do.
        while (box->currentIndex() < i)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > i)
            QTest::keyClick(box, Qt::Key_Up);
    }


private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram({kDb, kOther, kBig},
                             {u"CREATE TABLE "_s + kDb + u".t (id INT PRIMARY KEY, v VARCHAR(10) NULL)"_s,
                              u"INSERT INTO "_s + kDb + u".t VALUES (1, NULL), (2, 'a\"b')"_s,
                              u"CREATE TABLE "_s + kBig + u".zeros (id INT PRIMARY KEY, b LONGBLOB)"_s,
                              u"INSERT INTO "_s + kBig + u".zeros VALUES (1, X'00'), (2, REPEAT(X'00', 9437184))"_s}));
    }

    void init()
    {
        QVERIFY(startWindow(kDb));
    }

    void cleanup()
    {
        if (auto *w = window ? window->findChild<TFExportText *>() : nullptr)
            delete w;
        stopWindow();
    }

    void scriptFile()
    {
        TFExportText *w = open();
        QVERIFY(w);
        QCOMPARE(w->DatabaseComboBox->currentText(), kDb);
        QCOMPARE(w->Table_CheckListBox->count(), 1);
        QVERIFY(!w->AnotherDB_ComboBox->isEnabled());
        QVERIFY(w->AnotherDB_ComboBox->findText(kDb) < 0);
        const QString path = dir.filePath(u"ui.sql"_s);
        QFile::remove(path);
        QTest::mouseClick(w->FileName_Edit, Qt::LeftButton);
        QTest::keyClicks(w->FileName_Edit, path);
        QTest::mouseClick(w->ExportStart_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts().value(0), window->message(122));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // The head's settings, the USE line and the table; the tail gives the settings back.
        QVERIFY(text.startsWith("/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\r\n"));
        QVERIFY(text.contains("/*!40101 SET NAMES utf8mb4 */;\r\n"));
        QVERIFY(text.contains(";\r\nUSE `halvora_t_exportui`;\r\n\r\n\r\nDROP TABLE IF EXISTS `t`;\r\n"));
        // The rows are committed as one, autocommit off for the script's run.
        QVERIFY(text.contains("/*!40101 SET @OLD_AUTOCOMMIT=@@AUTOCOMMIT, AUTOCOMMIT=0 */;\r\n"));
        QVERIFY(text.contains("INSERT INTO `t` VALUES(\"1\" ,NULL);\r\nINSERT INTO `t` VALUES(\"2\" ,\"a\\\"b\");\r\n"
                              "/*!40101 COMMIT */;\r\n\r\n/*!40101 COMMIT */;\r\n"
                              "/*!40101 SET AUTOCOMMIT=@OLD_AUTOCOMMIT */;\r\n"
                              "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\r\n"
                              "/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;\r\n"));
        QVERIFY(text.endsWith("/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;\r\n"));
        // The session (autocommit off) had no transaction: the one the export read in is ended.
        QVERIFY(!window->activeConnection()->inTransaction());
    }

    // A row no server could take in one statement: named with its table, and no file.
    void oversizedRowNamed()
    {
        TFExportText *w = open();
        QVERIFY(w);
        choose(w->DatabaseComboBox, kBig);
        QCOMPARE(w->Table_CheckListBox->count(), 1);
        const QString path = dir.filePath(u"big.sql"_s);
        QFile::remove(path);
        QTest::mouseClick(w->FileName_Edit, Qt::LeftButton);
        QTest::keyClicks(w->FileName_Edit, path);
        QTest::mouseClick(w->ExportStart_Btn, Qt::LeftButton);
        const QStringList shown = Dialogs::shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(window->message(195).arg(u"zeros"_s).arg(2).left(20)), qPrintable(shown.first()));
        QVERIFY2(shown.first().contains(test::firstValue(server, u"SELECT @@GLOBAL.max_allowed_packet"_s)), qPrintable(shown.first()));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!window->activeConnection()->inTransaction());
    }

    void missingFolder()
    {
        TFExportText *w = open();
        QVERIFY(w);
        QTest::mouseClick(w->FileName_Edit, Qt::LeftButton);
        QTest::keyClicks(w->FileName_Edit, dir.filePath(u"no/such/folder/x.sql"_s));
        QTest::mouseClick(w->ExportStart_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(119)});
    }

    // Another open session on the same server: its entry for the source database is refused
    // before anything is sent; another database of it receives the copy.
    void anotherSession()
    {
        SessionSlot *second = harness.connect(2, u"mysql"_s, true);
        QVERIFY(second);
        // The first session is the source: its tab clicked.
        QTabBar *tabs = window->Session_PageControl;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QCOMPARE(window->ActiveSession.data(), DM->OraSession(1));
        QCOMPARE(window->DatabaseComboBox->currentText(), kDb);
        TFExportText *w = open();
        QVERIFY(w);
        // On its round button: the rest of the row is not the button's.
        QTest::mouseClick(w->AnotherHost_Radio, Qt::LeftButton, {}, QPoint(6, w->AnotherHost_Radio->height() / 2));
        QVERIFY(w->AnotherHost_ComboBox->isEnabled());
        QVERIFY(!w->FileName_Edit->isEnabled());
        const QString prefix = second->login() + u'@' + second->host() + u'.';
        choose(w->AnotherHost_ComboBox, prefix + kDb);
        QTest::mouseClick(w->ExportStart_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(138)});
        QCOMPARE(test::firstValue(server, u"SELECT COUNT(*) FROM "_s + kDb + u".t"_s), u"2"_s);

        Dialogs::clearShown();
        choose(w->AnotherHost_ComboBox, prefix + kOther);
        QTest::mouseClick(w->ExportStart_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(122)});
        QVERIFY(w->Error_Memo->toPlainText().isEmpty());
        QCOMPARE(test::firstValue(server, u"SELECT GROUP_CONCAT(IFNULL(v, 'null') ORDER BY id) FROM "_s + kOther + u".t"_s), u"null,a\"b"_s);
    }

    void cleanupTestCase() { test::dropDatabases(server, {kDb, kOther, kBig}); }
};

QTEST_MAIN(TestExportText)
#include "tst_exporttext.moc"
