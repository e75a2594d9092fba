// A session whose connection encoding (the Encoding option, here Cp1251) cannot hold every
// character: the SQL window and the table window show what the server holds, write what the
// encoding holds exactly, and refuse the rest with the character and its place before anything
// is sent (the server's general log, CHECKSUM TABLE).

#include "app/Umain.h"
#include "browser/UTable.h"
#include "platform/Dialogs.h"
#include "platform/mysql/Charset.h"
#include "sql/DataNavigator.h"
#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"
#include "sql/UScript.h"
#include "sql/USQL.h"
#include "support/CommandWindow.h"
#include "support/GeneralLog.h"
#include "support/TrapFixture.h"
#include "support/UiTestCase.h"
#include "support/WindowSteps.h"
#include "transfer/UExportText.h"
#include "transfer/UImportProcess.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {
const QString kDb = u"halvora_t_encoding"_s;
const QString kCopy = u"halvora_t_encoding_copy"_s;
constexpr int kCp1251 = 4;  // the position of "Cp1251" in the Encoding option
} // namespace

class TestConnectionEncoding : public test::UiTestCase {
    Q_OBJECT

    QTemporaryDir dir;
    bool m_trapBuilt = false;

    QString charsetOfSession()
    {
        return test::firstValue(*slot->session(),
                                u"SELECT CONCAT(@@character_set_client, '/', IFNULL(@@character_set_results, '<null>'))"_s);
    }

    QString rows() { return test::firstValue(server, u"SELECT GROUP_CONCAT(id, ':', v ORDER BY id SEPARATOR ' ') FROM t"_s, kDb); }

    TFTable *openTable(const QString &table)
    {
        if (!test::openTableMenu(window, 0, kDb, table))
            return nullptr;
        QTreeWidget *tree = window->Object_Tree;
        test::click(tree->viewport(), Qt::RightButton, tree->visualItemRect(tree->currentItem()).center());
        QMenu *menu = window->Treeview_Popupmenu;
        if (!menu->isVisible())
            return nullptr;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(window->action(u"Open1"_s)).center());
        for (int i = 0; i < 200 && !qobject_cast<TFTable *>(window->activeChild()); ++i)
            QTest::qWait(10);
        auto *t = qobject_cast<TFTable *>(window->activeChild());
        if (!t || !QTest::qWaitForWindowExposed(t))
            return nullptr;
        window->activateWindow();  // offscreen: the closed pop-up menu keeps the activation
        return QTest::qWaitForWindowActive(window) ? t : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram({kDb, kCopy}));
        QVERIFY(test::enableGeneralLog(server));
    }

    void init()
    {
        QVERIFY(test::execOn(server, kDb, u"DROP TABLE IF EXISTS t"_s));
        QVERIFY(test::execOn(server, kDb, u"CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(20)) DEFAULT CHARSET=utf8mb4"_s));
        QVERIFY(test::execOn(server, kDb, u"INSERT INTO t VALUES (1, 'ж'), (2, '한'), (3, '?')"_s));
        QVERIFY(test::execOn(server, kDb, u"DROP TABLE IF EXISTS `열표`"_s));
        QVERIFY(test::execOn(server, kDb, u"CREATE TABLE `열표` (`이름` VARCHAR(20) PRIMARY KEY, ü TEXT) DEFAULT CHARSET=utf8mb4"_s));
        QVERIFY(test::execOn(server, kDb, u"INSERT INTO `열표` VALUES ('한글', 'ü😀'), ('Ёж', 'á')"_s));
        QVERIFY(startWindow());
        // Connected as the login dialog connects under Options -> Encoding "Cp1251".
        ConnectParams p = test::connectParams(server, kDb);
        p.charset = charsetForCode(kCp1251);
        QVERIFY((slot = harness.connect(1, p, true)));
        QVERIFY(sqlWindow());
        Dialogs::clearShown();
    }

    void cleanup() { stopWindow(); }

    void cleanupTestCase()
    {
        if (m_trapBuilt)
            test::dropTrapDatabase(server, kDb + u"_trap"_s);
    }

    void sqlWindowStatements_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("named");  // what the refusal names
        QTest::newRow("INSERT Hangul") << u"INSERT INTO t VALUES (4, '한국')"_s << u"'한' (U+D55C) at line 1, column 27"_s;
        QTest::newRow("UPDATE WHERE emoji") << u"UPDATE t\nSET v = 'x' WHERE v = '😀'"_s << u"'😀' (U+1F600) at line 2, column 24"_s;
        QTest::newRow("WHERE Hangul") << u"DELETE FROM t WHERE v = '한'"_s << u"'한' (U+D55C) at line 1, column 26"_s;
    }
    void sqlWindowStatements()
    {
        QFETCH(QString, statement);
        QFETCH(QString, named);
        TFSQL *w = sqlWindow();
        const QString sum = test::checksum(server, kDb, u"t"_s);
        const QString mark = test::generalLogMark(server);
        test::runByKey(w, statement);
        const QString shown = Dialogs::shownTexts().join(u"\n"_s);
        QVERIFY2(shown.contains(named) && shown.contains(u"cp1251; nothing was sent"_s), qPrintable(shown));
        QCOMPARE(test::generalLogStatements(server, slot->session()->connectionId(), mark), QStringList());
        QCOMPARE(test::checksum(server, kDb, u"t"_s), sum);

        // What the encoding holds goes over exactly, and what the server holds reads back whole.
        Dialogs::clearShown();
        test::runByKey(w, u"UPDATE t SET v = 'Жук ёж' WHERE v = 'ж';\nSELECT v FROM t ORDER BY id"_s);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join(u"\n"_s)));
        QCOMPARE(rows(), u"1:Жук ёж 2:한 3:?"_s);
        THalvDBGrid *g = w->findChildren<THalvDBGrid *>().value(0);
        QVERIFY(g);
        QCOMPARE(g->resultModel()->cellText(1, 0), u"한"_s);
    }

    // A typed value the encoding cannot hold is refused by column and row; the row stays in
    // edit, nothing is sent; a Cyrillic value is then written exactly.
    void tableWindowEdit()
    {
        TFTable *t = openTable(u"t"_s);
        QVERIFY(t);
        THalvDBGrid *g = t->All_DBGrid;
        QCOMPARE(g->resultModel()->cellText(1, 1), u"한"_s);
        const QString sum = test::checksum(server, kDb, u"t"_s);
        const QString mark = test::generalLogMark(server);
        QVERIFY(test::typeIntoCell(g, 0, 1, u"ж한"_s));
        QTest::mouseClick(t->SQL_DBNavigator->button(DataNavigator::Post), Qt::LeftButton);
        const QString shown = Dialogs::shownTexts().join(u"\n"_s);
        QVERIFY2(shown.contains(u"'한' (U+D55C) in column v of row 1"_s) && shown.contains(u"cp1251"_s), qPrintable(shown));
        QCOMPARE(test::generalLogStatements(server, slot->session()->connectionId(), mark), QStringList());
        QCOMPARE(test::checksum(server, kDb, u"t"_s), sum);

        Dialogs::clearShown();
        QVERIFY(test::typeIntoCell(g, 0, 1, u"Ёлка"_s));
        QTest::mouseClick(t->SQL_DBNavigator->button(DataNavigator::Post), Qt::LeftButton);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join(u"\n"_s)));
        QCOMPARE(rows(), u"1:Ёлка 2:한 3:?"_s);
    }

    // The import wizard carries the file's text whole and gives the session its encoding back.
    void importWizard()
    {
        const QString file = dir.filePath(u"enc.csv"_s);
        test::writeText(file, "id,v\n4,한😀\n5,Ёж á\n");
        auto *w = test::openFromCommand<TFImportProcess>(window, u"Import_Btn"_s);
        QVERIFY(w);
        for (const auto &[edit, text] : {std::pair{w->ED_DestinationTable, kDb + u".t"_s}, std::pair{w->FileName_Edit, file}}) {
            QTest::mouseClick(edit, Qt::LeftButton);
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
        QTest::mouseClick(w->StartBtn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts().value(0), u"2 rows imported."_s);
        QCOMPARE(rows(), u"1:ж 2:한 3:? 4:한😀 5:Ёж á"_s);
        QCOMPARE(charsetOfSession(), u"cp1251/utf8mb4"_s);
        delete w;
    }

    void usersOwnCharacterSet_data()
    {
        QTest::addColumn<bool>("script");         // typed in the script window, else the SQL window
        QTest::addColumn<QString>("statements");  // what the user runs first
        QTest::addColumn<QString>("held");        // text the set holds
        QTest::addColumn<QString>("unheld");      // text it cannot hold; empty: none
        QTest::addColumn<QString>("sets");        // the session's sets afterwards (client/results)
        struct Case {
            const char *name, *statements, *held, *unheld, *sets;
        };
        const QList<Case> cases{
            {"SET NAMES latin1", "SET NAMES latin1", "café", "Ё", "latin1/utf8mb4"},
            {"SET NAMES utf8mb4", "SET NAMES utf8mb4", "한😀é", "", "utf8mb4/utf8mb4"},
            {"SET CHARACTER SET", "SET CHARACTER SET latin1", "café", "한", "latin1/utf8mb4"},
            {"results NULL", "SET character_set_results = NULL", "Ёлка", "한", "cp1251/<null>"},
            // The server gives the caller's character_set_client back after a procedure.
            {"CALL", "CALL set_names_latin1()", "Ёлка", "é", "cp1251/utf8mb4"},
            {"PREPARE, EXECUTE", "PREPARE sn FROM 'SET NAMES utf8mb4';\nEXECUTE sn", "한😀é", "", "utf8mb4/utf8mb4"},
        };
        for (const bool script : {false, true})
            for (const Case &c : cases)
                QTest::addRow("%s, %s", c.name, script ? "script window" : "SQL window")
                    << script << QString(c.statements) << QString(c.held) << QString(c.unheld) << QString(c.sets);
    }

    // The user's own SET NAMES (or a procedure or prepared statement that runs one) in the SQL
    // or the script window, on a session connected in cp1251: a typed value is stored as typed,
    // text the new set cannot hold is refused with nothing sent, the grid shows what is stored,
    // and a Run & Edit post of another column of that keyless row (the trap fixture's nokey,
    // beside rows holding the text misread and "?") changes that cell alone.
    void usersOwnCharacterSet()
    {
        QFETCH(bool, script);
        QFETCH(QString, statements);
        QFETCH(QString, held);
        QFETCH(QString, unheld);
        QFETCH(QString, sets);
        const QString trap = kDb + u"_trap"_s;
        if (!m_trapBuilt) {
            QVERIFY(test::buildTrapDatabase(server, trap));
            m_trapBuilt = true;
        }
        const QByteArray utf8 = held.toUtf8();
        const QString hex = QString::fromLatin1(utf8.toHex().toUpper());
        QVERIFY(test::execOn(server, trap, u"DELETE FROM nokey WHERE a >= 10"_s));
        QVERIFY(test::execOn(server, trap, u"INSERT INTO nokey VALUES (10, '%1', 0), (10, '%2', 0), (10, '?', 0)"_s
                                                .arg(TextCodec(u"latin1"_s).decode(utf8), TextCodec(u"cp1251"_s).decode(utf8))));
        QVERIFY(test::execOn(server, trap, u"CREATE OR REPLACE PROCEDURE set_names_latin1() SET NAMES latin1"_s));
        const QString use = u"USE "_s + trap + u";\nSET autocommit=1;\n"_s + statements +
                            u";\nINSERT INTO nokey VALUES (11, '"_s + held + u"', 1)"_s;
        TFSQL *w = sqlWindow();
        if (script) {
            QTest::keyClick(test::focusedOr(window), Qt::Key_M, Qt::ControlModifier);
            auto *sw = qobject_cast<TFScript *>(window->activeChild());
            QVERIFY(sw);
            sw->SQL_RichEdit->setText(use);
            sw->SQL_RichEdit->setFocus();
            QTest::qWait(10);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
            window->MDIArea->setActiveSubWindow(window->subWindowOf(w));
            QTRY_COMPARE(sqlWindow(), w);
        } else {
            test::runByKey(w, use);
        }
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join(u"\n"_s)));
        QCOMPARE(charsetOfSession(), sets);
        Session reader;
        QVERIFY(reader.connect(test::connectParams(server, trap)));
        auto stored = reader.open(u"SELECT HEX(b) FROM nokey WHERE a = 11"_s);
        QVERIFY(stored && stored->rowCount() == 1);
        QCOMPARE(stored->text(0, 0), hex);

        if (!unheld.isEmpty()) {
            Dialogs::clearShown();
            const QString sum = test::checksum(server, trap, u"nokey"_s);
            const QString mark = test::generalLogMark(server);
            test::runByKey(w, u"INSERT INTO nokey VALUES (12, '"_s + unheld + u"', 1)"_s);
            const QString shown = Dialogs::shownTexts().join(u"\n"_s);
            QVERIFY2(shown.contains(unheld) && shown.contains(u"nothing was sent"_s), qPrintable(shown));
            QCOMPARE(test::generalLogStatements(server, slot->session()->connectionId(), mark), QStringList());
            QCOMPARE(test::checksum(server, trap, u"nokey"_s), sum);
        }
        Dialogs::clearShown();
        press(w, u"SELECT a, b, c FROM nokey WHERE a >= 10 ORDER BY a, b"_s, Qt::Key_F6);
        THalvDBGrid *g = w->findChildren<THalvDBGrid *>().value(0);
        QVERIFY(g && g->resultModel()->editable());
        QCOMPARE(g->resultModel()->cellText(3, 1), held);
        QStringList expected = test::tableRows(server, trap, u"nokey"_s);
        QCOMPARE(expected.removeAll(u"B|"_s + hex + u"|1"_s), 1);
        expected << u"B|"_s + hex + u"|7"_s;
        expected.sort();
        const QString mark = test::generalLogMark(server);
        QVERIFY(test::typeIntoCell(g, 3, 2, u"7"_s));
        QTest::mouseClick(w->SQL_DBNavigator->button(DataNavigator::Post), Qt::LeftButton);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join(u"\n"_s)));
        QCOMPARE(test::tableRows(server, trap, u"nokey"_s), expected);
        const QStringList sent = test::generalLogStatements(server, slot->session()->connectionId(), mark);
        QVERIFY2(sent.filter(u"UPDATE"_s).size() == 1, qPrintable(sent.join(u"\n"_s)));
    }

    // An export after the user's own SET NAMES cp1251 gives the session that set back.
    void exportAfterUsersSetNames()
    {
        test::runByKey(sqlWindow(), u"SET NAMES latin1"_s);
        QCOMPARE(charsetOfSession(), u"latin1/utf8mb4"_s);
        test::runByKey(sqlWindow(), u"SET NAMES cp1251"_s);
        const QString path = dir.filePath(u"names.sql"_s);
        auto *w = test::openFromCommand<TFExportText>(window, u"ExportFile_Btn"_s);
        QVERIFY(w);
        QTest::mouseClick(w->FileName_Edit, Qt::LeftButton);
        QTest::keyClicks(w->FileName_Edit, path);
        QTest::mouseClick(w->ExportStart_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(122)});
        delete w;
        QCOMPARE(charsetOfSession(), u"cp1251/utf8mb4"_s);
        QCOMPARE(slot->session()->codec().charset(), u"cp1251"_s);
        // Text cp1251 holds goes over exactly; what it cannot hold is refused.
        Dialogs::clearShown();
        test::runByKey(sqlWindow(), u"INSERT INTO t VALUES (4, 'Ёлка')"_s);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join(u"\n"_s)));
        test::runByKey(sqlWindow(), u"INSERT INTO t VALUES (5, 'é')"_s);
        QVERIFY(Dialogs::shownTexts().join(u"\n"_s).contains(u"cp1251; nothing was sent"_s));
        QCOMPARE(rows(), u"1:ж 2:한 3:? 4:Ёлка"_s);
    }

    // The SQL-script export writes every name and value whole (not "?" and not a stop at a
    // Hangul name), and the script reloads to equal tables.
    void exportScript()
    {
        const QString path = dir.filePath(u"enc.sql"_s);
        auto *w = test::openFromCommand<TFExportText>(window, u"ExportFile_Btn"_s);
        QVERIFY(w);
        QTest::mouseClick(w->FileName_Edit, Qt::LeftButton);
        QTest::keyClicks(w->FileName_Edit, path);
        if (w->Includeuse_CheckBox->isChecked())  // the copy goes to another database
            QTest::mouseClick(w->Includeuse_CheckBox, Qt::LeftButton);
        QVERIFY(!w->Includeuse_CheckBox->isChecked());
        QTest::mouseClick(w->ExportStart_Btn, Qt::LeftButton);
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(122)});
        QCOMPARE(charsetOfSession(), u"cp1251/utf8mb4"_s);
        delete w;

        QProcess p;
        p.setEnvironment(QProcess::systemEnvironment() << u"MYSQL_PWD="_s + server.password);
        p.setStandardInputFile(path);
        p.start(u"mariadb"_s, {u"--no-defaults"_s, u"-h"_s, server.host, u"-P"_s, QString::number(server.port), u"-u"_s,
                               server.user, u"--default-character-set=latin1"_s, kCopy});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        for (const QString &table : {u"t"_s, u"열표"_s}) {
            QCOMPARE(test::tableRows(server, kCopy, table), test::tableRows(server, kDb, table));
            QCOMPARE(test::checksum(server, kCopy, table), test::checksum(server, kDb, table));
            QCOMPARE(test::showCreate(server, kCopy, table), test::showCreate(server, kDb, table));
        }
    }
};

QTEST_MAIN(TestConnectionEncoding)
#include "tst_connectionencoding.moc"
