// Uncommitted changes of a session (auto-commit off) when the session closes: Exit and
// Disconnect ask Commit / Roll back / Cancel only when the transaction holds changes, and do
// what was chosen. Evidence: the rows read from a second connection and the server's general
// log of the session's connection.

#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/USQL.h"
#include "support/GeneralLog.h"
#include "support/UiTestCase.h"
#include "support/WindowSteps.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabBar>
#include <QTest>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

class TestUncommitted : public test::UiTestCase {
    Q_OBJECT

    const QString m_db = QStringLiteral("halvora_t_uncommitted");

    // The value of row 1, read by another connection (what is committed).
    QString committedValue() const
    {
        return test::firstValue(server, QStringLiteral("SELECT v FROM halvora_t_uncommitted.t WHERE id = 1"));
    }

    QString question(SessionSlot *s) const { return window->message(164).arg(s->login() + '@' + s->host()); }

    // `sql` run with F5 in the session's SQL window; the text then counts as saved, so that
    // closing the window asks nothing about it.
    void runInWindow(const QString &sql)
    {
        TFSQL *w = sqlWindow();
        QVERIFY(w);
        test::runByKey(w, sql);
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('\n')));
        w->SQL_RichEdit->setModified(false);
    }

    // Exit as a user does it from the keyboard: Alt+F, Up to the last item (Exit), Enter.
    void exitByKeys()
    {
        QTest::keyClick(test::focusedOr(window), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Up);
        QCOMPARE(menu->activeAction(), window->action("Exit_Btn"));
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTest::qWait(1);
    }

    void resetRow()
    {
        QVERIFY(test::execOn(server, m_db, "UPDATE t SET v = 'before' WHERE id = 1"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram({m_db}, {"CREATE TABLE halvora_t_uncommitted.t (id INT PRIMARY KEY, v VARCHAR(20)) "
                                      "ENGINE=InnoDB",
                                      "INSERT INTO halvora_t_uncommitted.t VALUES (1, 'before')",
                                      "CREATE TABLE halvora_t_uncommitted.m (a INT) ENGINE=MyISAM"}));
        QVERIFY(test::enableGeneralLog(server));
    }

    void init()
    {
        resetRow();
        QVERIFY(startWindow(m_db, false));
    }

    void cleanup() { stopWindow(); }

    // An UPDATE reported as done, then Exit: the question names the session; Commit sends
    // COMMIT and the row changes for everyone, Roll back sends ROLLBACK and the row stays.
    void exitAsksAboutChanges_data()
    {
        QTest::addColumn<int>("answer");  // a Dialogs::Answer
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("committed");
        QTest::newRow("Commit") << int(Dialogs::Answer::Yes) << "Query: COMMIT" << "changed";
        QTest::newRow("Roll back") << int(Dialogs::Answer::No) << "Query: ROLLBACK" << "before";
    }

    void exitAsksAboutChanges()
    {
        QFETCH(int, answer);
        QFETCH(QString, sent);
        QFETCH(QString, committed);
        const unsigned long id = slot->session()->connectionId();
        runInWindow("UPDATE t SET v = 'changed' WHERE id = 1");
        QCOMPARE(committedValue(), QStringLiteral("before"));
        Dialogs::queueAnswers({Dialogs::Answer(answer)});
        exitByKeys();
        QCOMPARE(Dialogs::shownTexts(), QStringList{question(slot)});
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(committedValue(), committed);
        const QStringList log = test::generalLogCommands(server, id);
        const qsizetype update = log.indexOf("Query: UPDATE t SET v = 'changed' WHERE id = 1");
        QVERIFY2(update >= 0, qPrintable(log.join('\n')));
        QVERIFY2(log.indexOf(sent, update) > update, qPrintable(log.join('\n')));
    }

    // Cancel keeps the program and the open transaction as they were: nothing is sent.
    void exitCancelled()
    {
        const unsigned long id = slot->session()->connectionId();
        runInWindow("UPDATE t SET v = 'changed' WHERE id = 1");
        Dialogs::queueAnswers({Dialogs::Answer::Cancel});
        exitByKeys();
        QCOMPARE(Dialogs::shownTexts(), QStringList{question(slot)});
        QVERIFY(window->isVisible());
        QVERIFY(sqlWindow());
        QVERIFY(slot->connected());
        const QStringList log = test::generalLogCommands(server, id);
        QVERIFY2(!log.contains("Query: COMMIT") && !log.contains("Query: ROLLBACK"), qPrintable(log.join('\n')));
        QCOMPARE(committedValue(), QStringLiteral("before"));
        auto own = slot->session()->open("SELECT v FROM t WHERE id = 1");
        QVERIFY(own);
        QCOMPARE(own->text(0, 0), QStringLiteral("changed"));
        QVERIFY(slot->session()->rollback());
    }

    // A session with nothing to commit closes without the question.
    void nothingToCommitAsksNothing_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("nothing ran") << QString();
        QTest::newRow("a read") << "SELECT * FROM t";
        QTest::newRow("a MyISAM write, done at once") << "INSERT INTO m VALUES (1)";
        QTest::newRow("a change committed") << "UPDATE t SET v = 'changed' WHERE id = 1;\nCOMMIT";
    }

    void nothingToCommitAsksNothing()
    {
        QFETCH(QString, sql);
        if (!sql.isEmpty())
            runInWindow(sql);
        exitByKeys();
        QCOMPARE(Dialogs::shownTexts(), QStringList());
        QTRY_VERIFY(!window->isVisible());
    }

    // Disconnect: after its own question, the same question about the changes; Cancel keeps
    // the session, Commit commits and disconnects.
    void disconnectAsksAboutChanges()
    {
        const unsigned long id = slot->session()->connectionId();
        runInWindow("UPDATE t SET v = 'changed' WHERE id = 1");
        QAction *disconnect = window->action("Disconnect_Btn");
        QTRY_VERIFY(disconnect->isEnabled());
        Dialogs::queueAnswers({Dialogs::Answer::Yes, Dialogs::Answer::Cancel});
        disconnect->trigger();
        QCOMPARE(Dialogs::shownTexts().size(), 2);
        QVERIFY(Dialogs::shownTexts().at(0).endsWith(window->message(5)));
        QCOMPARE(Dialogs::shownTexts().at(1), question(slot));
        QVERIFY(slot->connected());
        QCOMPARE(committedValue(), QStringLiteral("before"));

        Dialogs::clearShown();
        Dialogs::queueAnswers({Dialogs::Answer::Yes, Dialogs::Answer::Yes});
        disconnect->trigger();
        QCOMPARE(Dialogs::shownTexts().size(), 2);
        QVERIFY(!slot->inUse());
        QCOMPARE(committedValue(), QStringLiteral("changed"));
        QTRY_VERIFY(test::generalLogCommands(server, id).endsWith("Quit"));
        const QStringList log = test::generalLogCommands(server, id);
        QCOMPARE(log.mid(log.size() - 2), (QStringList{"Query: COMMIT", "Quit"}));
    }

    // Each session with changes is asked about by name; one without changes is not.
    void exitAsksEachSessionWithChanges()
    {
        runInWindow("UPDATE t SET v = 'changed' WHERE id = 1");
        SessionSlot *second = harness.connect(2, m_db, false);
        QVERIFY(second);
        QVERIFY(second->session()->exec("SELECT * FROM t"));  // a read only
        SessionSlot *third = harness.connect(3, m_db, false);
        QVERIFY(third);
        QVERIFY(third->session()->exec("INSERT INTO t VALUES (3, 'third')"));
        Dialogs::queueAnswers({Dialogs::Answer::No, Dialogs::Answer::Yes});
        window->Exit_BtnClick();
        QCOMPARE(Dialogs::shownTexts(), (QStringList{question(slot), question(third)}));
        QCOMPARE(committedValue(), QStringLiteral("before"));
        QCOMPARE(test::firstValue(server, "SELECT v FROM halvora_t_uncommitted.t WHERE id = 3"),
                 QStringLiteral("third"));
        QVERIFY(test::execOn(server, m_db, "DELETE FROM t WHERE id = 3"));
    }
};

QTEST_MAIN(TestUncommitted)
#include "tst_uncommitted.moc"
