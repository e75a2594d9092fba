// Edits change only what the user changed, in the row the user sees: the Run & Edit grid, the
// table window, its BLOB pane and the text viewer driven by keys and clicks over the trap
// fixture (a keyed table, the key not in the result, a table without a key holding duplicate
// rows and defaults, grouped and combined results, a view), with the server's rows read on a
// connection of their own and the statements the program's connection sent read from the
// server's general log.

#include "app/Umain.h"
#include "browser/UTable.h"
#include "platform/Dialogs.h"
#include "platform/LanguageSource.h"
#include "sql/DataNavigator.h"
#include "sql/EditableResult.h"
#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"
#include "sql/UFieldSorting.h"
#include "sql/TextSplice.h"
#include "sql/UText.h"
#include "sql/USQL.h"
#include "support/GeneralLog.h"
#include "support/TrapFixture.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

namespace {
const QString kDb = QStringLiteral("halvora_t_edits");
}

class TestEditSafety : public test::UiTestCase {
    Q_OBJECT

    QString m_mark;  // where the statements of the step under test start in the general log

    THalvDBGrid *grid(TFSQL *w) const
    {
        return w->findChild<THalvDBGrid *>(QStringLiteral("dbgrid_%1_1").arg(w->windowNumber()));
    }

    QStringList rows(const QString &table) { return test::tableRows(server, kDb, table); }
    // What the server holds, the program's open transaction included.
    QStringList rowsSeen(const QString &table) { return test::tableRows(server, kDb, table, true); }
    QString seen(const QString &sql)
    {
        Session s;
        if (!s.connect(test::connectParams(server, kDb)) ||
            !s.exec("SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"))
            return QStringLiteral("<no connection>");
        return test::firstValue(s, sql);
    }

    // A step run with autocommit on, or off and then rolled back with the Rollback command:
    // afterwards the table holds what it held, to the byte.
    static void rollbackRows()
    {
        QTest::addColumn<bool>("rollback");
        QTest::newRow("autocommit on") << false;
        QTest::newRow("autocommit off, rolled back") << true;
    }
    void setAutocommit(bool on) { QVERIFY(slot->session()->autocommit(on)); }
    void rollBack(const QString &table, const QStringList &before, const QString &sumBefore)
    {
        window->findChild<QAction *>("RollBack_Btn")->trigger();
        QCOMPARE(Dialogs::shownTexts(), QStringList{window->message(14)});
        Dialogs::clearShown();
        QCOMPARE(rowsSeen(table), before);
        QCOMPARE(test::checksum(server, kDb, table), sumBefore);
    }

    // A fresh stretch of the general log for the program's connection.
    void mark()
    {
        m_mark = test::generalLogMark(server);
        QVERIFY(!m_mark.isEmpty());
    }
    QStringList sent() { return test::generalLogStatements(server, slot->session()->connectionId(), m_mark); }
    static QStringList writes(const QStringList &log)
    {
        QStringList out;
        for (const QString &sql : log) {
            const QString head = sql.trimmed().left(7).toUpper();
            if (head.startsWith("UPDATE") || head.startsWith("INSERT") || head.startsWith("DELETE"))
                out << sql;
        }
        return out;
    }

    QToolButton *nav(TFSQL *w, DataNavigator::Button b) const { return w->SQL_DBNavigator->button(b); }
    QToolButton *nav(TFTable *t, DataNavigator::Button b) const { return t->SQL_DBNavigator->button(b); }
    QString text(const char *key) const { return window->LangSource->text("DataNavigator", QString::fromLatin1(key)); }

    THalvDBGrid *runEdit(const QString &sql)
    {
        TFSQL *w = sqlWindow();
        press(w, sql, Qt::Key_F6);
        return grid(w);
    }

    // The table window on the fixture's `table`.
    TFTable *openTable(const QString &table) { return openTableWindow(kDb, table); }

    void focusCell(THalvDBGrid *g, int row, int column)
    {
        g->setFocus();
        g->scrollTo(g->model()->index(row, column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, column)).center());
        QTest::qWait(20);
    }

    void click(QToolButton *b)
    {
        QVERIFY(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Delete with its question answered Ok.
    void deleteRow(QToolButton *b)
    {
        Dialogs::queueAnswers({Dialogs::Answer::Ok});
        click(b);
        QCOMPARE(Dialogs::shownTexts(), QStringList{text("DeleteQuestion")});
        Dialogs::clearShown();
    }

    // The rows of a test run under each session state that matters to a write.
    static void sessionStateRows()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("commit");
        for (const test::TrapSessionState &s : test::trapSessionStates()) {
            if (s.name.contains("time zone") || s.name.contains("auto value"))
                continue;  // no date or AUTO_INCREMENT in these writes
            QTest::newRow(qPrintable(s.name)) << s.statements << s.name.contains("autocommit off");
        }
    }

    // The text viewer the grid's Preview Detail command opened.
    static TFText *openViewer(QWidget *owner)
    {
        owner->findChild<QAction *>("PreviewDetail1")->trigger();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *v = qobject_cast<TFText *>(w); v && v->isVisible())
                return v;
        return nullptr;
    }

    void noBoxes() { QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join('\n'))); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram());
        QVERIFY(test::enableGeneralLog(server));
    }
    void cleanupTestCase() { test::dropTrapDatabase(server, kDb); }

    void init()
    {
        QVERIFY(test::buildTrapDatabase(server, kDb));
        QVERIFY(startWindow(kDb, true));
        QVERIFY(sqlWindow());
    }
    void cleanup() { stopWindow(); }

    // ---- which row: results whose rows cannot be named are read-only and say why ----------

    void rowsThatCannotBeNamedAreReadOnly_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("reason");
        QTest::newRow("key not in the result") << "SELECT name FROM cust WHERE id = 5" << "cust" << "ReadOnlyKeyMissing";
        QTest::newRow("unique key not in the result") << "SELECT name FROM uniq" << "uniq" << "ReadOnlyKeyMissing";
        QTest::newRow("grouped") << "SELECT name, COUNT(*) AS n FROM cust GROUP BY name" << "cust" << "ReadOnlyGrouped";
        QTest::newRow("distinct") << "SELECT DISTINCT id, name FROM cust" << "cust" << "ReadOnlyGrouped";
        QTest::newRow("union") << "SELECT id, name FROM cust WHERE id = 3 UNION SELECT id, name FROM cust WHERE id = 5"
                               << "cust" << "ReadOnlyNoTable";
        QTest::newRow("derived") << "SELECT d.id, d.name FROM (SELECT * FROM cust) d" << "cust" << "ReadOnlyGrouped";
        QTest::newRow("view") << "SELECT id, name FROM z_base_view" << "cust" << "ReadOnlyView";
        QTest::newRow("keyless, columns left out") << "SELECT a, b FROM nokey" << "nokey" << "ReadOnlyColumnsMissing";
        QTest::newRow("keyless, grouped") << "SELECT a, b, c, COUNT(*) FROM nokey GROUP BY a, b, c" << "nokey"
                                          << "ReadOnlyGrouped";
        QTest::newRow("join over a keyless table") << "SELECT n.* FROM nokey n JOIN cust c ON c.id = 3" << "nokey"
                                                   << "ReadOnlyJoinNoKey";
    }
    void rowsThatCannotBeNamedAreReadOnly()
    {
        QFETCH(QString, select);
        QFETCH(QString, table);
        QFETCH(QString, reason);
        const QStringList before = rows(table);
        mark();
        TFSQL *w = sqlWindow();
        THalvDBGrid *g = runEdit(select);
        QVERIFY(g && g->recordCount() > 0);
        noBoxes();
        const QString expected = text(reason.toLatin1().constData());
        QVERIFY(w->statusText(TFSQL::MessagePanel).startsWith(expected.left(expected.indexOf('%') < 0 ? expected.size()
                                                                                                    : expected.indexOf('%'))));
        // Typing changes nothing and opens no editor; Insert, Delete and Edit are off.
        focusCell(g, 0, 0);
        QTest::keyClick(g, Qt::Key_F2);
        QTest::keyClicks(g, "Z");
        QTest::keyClick(g, Qt::Key_Return);
        QVERIFY(!g->indexWidget(g->model()->index(0, 0)));
        QVERIFY(!nav(w, DataNavigator::Insert)->isEnabled());
        QVERIFY(!nav(w, DataNavigator::Delete)->isEnabled());
        QVERIFY(!nav(w, DataNavigator::Edit)->isEnabled());
        QTest::keyClick(g, Qt::Key_0, Qt::ControlModifier);
        QTest::keyClick(g, Qt::Key_Down);
        QCOMPARE(rows(table), before);
        QCOMPARE(writes(sent()), QStringList());
    }

    void aKeyInTheResultNamesTheRowShown_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("check");
        QTest::newRow("primary key") << "SELECT id, name FROM cust WHERE id = 5"
                                     << "SELECT GROUP_CONCAT(id, name ORDER BY id) FROM cust";
        QTest::newRow("unique not null key") << "SELECT code, name FROM uniq WHERE code = 'b'"
                                             << "SELECT GROUP_CONCAT(code, name ORDER BY code) FROM uniq";
    }
    void aKeyInTheResultNamesTheRowShown()
    {
        QFETCH(QString, select);
        QFETCH(QString, check);
        THalvDBGrid *g = runEdit(select);
        QVERIFY(g);
        mark();
        QVERIFY(test::typeIntoCell(g, 0, 1, "Z"));
        click(nav(sqlWindow(), DataNavigator::Post));
        noBoxes();
        QCOMPARE(test::firstValue(server, check, kDb), select.contains("cust") ? QStringLiteral("3X,5Z,7Y") : QStringLiteral("aX,bZ"));
        QCOMPARE(writes(sent()).size(), 1);
        // Delete removes the row shown, and only it.
        deleteRow(nav(sqlWindow(), DataNavigator::Delete));
        QCOMPARE(test::firstValue(server, check, kDb), select.contains("cust") ? QStringLiteral("3X,7Y") : QStringLiteral("aX"));
    }

    // ---- literals: typed text never leaves its quotes; rows are named by the server's values

    void typedTextStaysALiteral()
    {
        QVERIFY(slot->session()->exec("SET SESSION sql_mode = ''").has_value());
        const QStringList before = rows("nokey");
        THalvDBGrid *g = runEdit("SELECT * FROM nokey");
        QVERIFY(g && g->resultModel()->editable()->isEditable());
        mark();
        // "1--" into a number of one of two equal rows; moving off posts it (the server
        // stores 1 in this mode: the row did not change, and holds what it held).
        QVERIFY(test::typeIntoCell(g, 0, 0, "1--"));
        QTest::keyClick(g, Qt::Key_Down);
        noBoxes();
        QCOMPARE(g->model()->index(0, 0).data().toString(), "1");
        const QStringList log = sent();
        for (const QString &sql : log)
            QVERIFY2(!sql.contains(QRegularExpression("[^']1--")), qPrintable(sql));
        QCOMPARE(writes(log).size(), 1);
        QVERIFY(writes(log).first().endsWith("LIMIT 1"));
        QCOMPARE(rows("nokey"), before);  // 1 stayed 1, and the other equal row is untouched
        // The next edit of the row names it by the server's values, never by the typed text.
        mark();
        QVERIFY(test::typeIntoCell(g, 0, 1, "new"));
        click(nav(sqlWindow(), DataNavigator::Post));
        noBoxes();
        QCOMPARE(test::firstValue(server, "SELECT COUNT(*) FROM nokey WHERE b = 'new'", kDb), "1");
        QCOMPARE(test::firstValue(server, "SELECT COUNT(*) FROM nokey WHERE b = 'x'", kDb), "1");
        const QStringList update = writes(sent());
        QCOMPARE(update.size(), 1);
        QVERIFY2(update.first().contains("`a` <=> 1 AND"), qPrintable(update.first()));
    }

    // ---- inserts show what the server stored ----------------------------------------------

    void insertShowsWhatTheServerStored_data()
    {
        QTest::addColumn<bool>("tableWindow");  // else Run & Edit of SELECT *
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("typed");  // per column; a null string: not typed
        QTest::addColumn<QStringList>("shown");  // per column after the post; "*" stale
        QTest::newRow("no key, defaults") << false << "nokey" << QStringList{"2", "a", QString()}
                                          << QStringList{"2", "a", "42"};
        QTest::newRow("no key, defaults, table window") << true << "nokey" << QStringList{"2", "a", QString()}
                                                        << QStringList{"2", "a", "42"};
        QTest::newRow("no key, equal typed values") << false << "nokey" << QStringList{"1", "x", QString()}
                                                    << QStringList{"*"};
        QTest::newRow("auto increment") << false << "autoinc" << QStringList{QString(), "new"} << QStringList{"3", "new"};
        QTest::newRow("trigger") << true << "trig" << QStringList{"9", "1"} << QStringList{"9", "101"};
        QTest::newRow("generated columns") << false << "gen" << QStringList{"3", "5", QString(), QString()}
                                           << QStringList{"3", "5", "10", "6"};
    }
    void insertShowsWhatTheServerStored()
    {
        QFETCH(bool, tableWindow);
        QFETCH(QString, table);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, shown);
        THalvDBGrid *g = nullptr;
        DataNavigator *navigator = nullptr;
        QWidget *status = nullptr;
        if (tableWindow) {
            TFTable *t = openTable(table);
            QVERIFY(t);
            g = t->All_DBGrid;
            navigator = t->SQL_DBNavigator;
            status = t;
        } else {
            g = runEdit("SELECT * FROM " + table);
            navigator = sqlWindow()->SQL_DBNavigator;
        }
        QVERIFY(g);
        const int row = g->recordCount();
        click(navigator->button(DataNavigator::Insert));
        for (int c = 0; c < typed.size(); ++c)
            if (!typed[c].isNull())
                QVERIFY(test::typeIntoCell(g, row, c, typed[c]));
        click(navigator->button(DataNavigator::Post));
        noBoxes();
        const auto e = g->resultModel()->editable();
        const int record = g->resultModel()->sourceRow(row);
        if (shown == QStringList{"*"}) {
            QVERIFY(e->isStale(record));
            // What the server chose for the columns left out is not known: not shown as NULL.
            for (int c = 0; c < g->model()->columnCount(); ++c) {
                const bool left = c >= typed.size() || typed[c].isNull();
                QCOMPARE(g->model()->index(row, c).data(ResultModel::UnknownRole).toBool(), left);
                QVERIFY(!g->model()->index(row, c).data(ResultModel::NullRole).toBool());
            }
            QCOMPARE(status ? static_cast<TFTable *>(status)->statusText(TFTable::MessagePanel)
                            : sqlWindow()->statusText(TFSQL::MessagePanel),
                     text("RowStale"));
            QVERIFY(!(g->model()->flags(g->model()->index(row, 0)) & Qt::ItemIsEditable));
            return;
        }
        QVERIFY(!e->isStale(record));
        for (int c = 0; c < shown.size(); ++c)
            QCOMPARE(g->model()->index(row, c).data().toString(), shown[c]);
        if (table != "nokey")
            return;
        // The new row, and only it, takes the next edit.
        QVERIFY(test::typeIntoCell(g, row, 0, "99"));
        click(navigator->button(DataNavigator::Post));
        noBoxes();
        QCOMPARE(test::firstValue(server, "SELECT COUNT(*) FROM nokey WHERE a = 99 AND b = 'a' AND c = 42", kDb), "1");
        QCOMPARE(test::firstValue(server, "SELECT COUNT(*) FROM nokey WHERE a = 2 AND b IS NULL AND c IS NULL", kDb), "1");
        QCOMPARE(test::firstValue(server, "SELECT COUNT(*) FROM nokey", kDb), "4");
    }

    // ---- a row read back is the written row, or stale with its reason ---------------------

    // A trigger that changes what a write stores (a value of a table without a key, or a key)
    // makes the row read back another row's; the grid keeps the row it wrote, read-only until
    // Refresh and saying why, and the next edit sends nothing.
    void triggersMoveNoRowTheGridShows_data()
    {
        QTest::addColumn<bool>("rollback");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("row");            // -1: a new row
        QTest::addColumn<QStringList>("typed");  // per column; a null string: not typed
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("after");
        const QString trn = "SELECT GROUP_CONCAT(name, n ORDER BY BINARY name, n) FROM trn";
        const QString trk = "SELECT GROUP_CONCAT(id, v ORDER BY id) FROM trk";
        for (const bool rollback : {false, true}) {
            const char *state = rollback ? ", autocommit off, rolled back" : ", autocommit on";
            QTest::addRow("no key, update%s", state) << rollback << "trn" << 0 << QStringList{"b", QString()} << trn
                                                     << "b1,b!1,x0";
            QTest::addRow("no key, insert%s", state) << rollback << "trn" << -1 << QStringList{"x", "0"} << trn
                                                     << "X0,a1,b1,x0";
            QTest::addRow("key, update%s", state) << rollback << "trk" << 0 << QStringList{"2", QString()} << trk
                                                  << "2two,102one";
            QTest::addRow("key, insert%s", state) << rollback << "trk" << -1 << QStringList{"2", "new"} << trk
                                                  << "1one,2two,102new";
        }
    }
    void triggersMoveNoRowTheGridShows()
    {
        QFETCH(bool, rollback);
        QFETCH(QString, table);
        QFETCH(int, row);
        QFETCH(QStringList, typed);
        QFETCH(QString, check);
        QFETCH(QString, after);
        setAutocommit(!rollback);
        const QStringList before = rows(table);
        const QString sumBefore = test::checksum(server, kDb, table);
        TFSQL *w = sqlWindow();
        THalvDBGrid *g = runEdit("SELECT * FROM " + table);
        QVERIFY(g && g->resultModel()->editable()->isEditable());
        const QStringList shownBefore{g->model()->index(1, 0).data().toString(), g->model()->index(1, 1).data().toString()};
        mark();
        if (row < 0) {
            row = g->recordCount();
            click(nav(w, DataNavigator::Insert));
        }
        for (int c = 0; c < typed.size(); ++c)
            if (!typed[c].isNull())
                QVERIFY(test::typeIntoCell(g, row, c, typed[c]));
        click(nav(w, DataNavigator::Post));
        noBoxes();
        QCOMPARE(w->statusText(TFSQL::MessagePanel), text("RowStaleTrigger"));
        QCOMPARE(seen(check), after);
        // The grid shows no other row's values as the written row; the other rows as they were.
        QCOMPARE(QStringList({g->model()->index(1, 0).data().toString(), g->model()->index(1, 1).data().toString()}),
                 shownBefore);
        // The written row takes no edit: no editor opens, Delete names no row.
        QVERIFY(!(g->model()->flags(g->model()->index(row, 1)) & Qt::ItemIsEditable));
        focusCell(g, row, 1);
        QTest::keyClick(g, Qt::Key_F2);
        QVERIFY(!g->indexWidget(g->model()->index(row, 1)));
        QTest::keyClicks(g, "7");
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(w->statusText(TFSQL::MessagePanel), text("RowStaleTrigger"));
        Dialogs::queueAnswers({Dialogs::Answer::Ok});
        click(nav(w, DataNavigator::Delete));
        Dialogs::clearShown();
        QCOMPARE(seen(check), after);
        QCOMPARE(writes(sent()).size(), 1);
        if (rollback)
            rollBack(table, before, sumBefore);
    }

    // FLOAT values that print alike: the row is named by its exact value, and where rows
    // print alike but differ the edit is refused with its reason; a FLOAT key holding 1/3 is
    // saved, edited again and deleted.
    void floatsNameTheirRowExactly_data() { rollbackRows(); }
    void floatsNameTheirRowExactly()
    {
        QFETCH(bool, rollback);
        setAutocommit(!rollback);
        const QStringList before = rows("fl"), pkBefore = rows("flpk");
        const QString sumBefore = test::checksum(server, kDb, "fl"), pkSumBefore = test::checksum(server, kDb, "flpk");
        TFSQL *w = sqlWindow();
        THalvDBGrid *g = runEdit("SELECT * FROM fl");
        QVERIFY(g && g->resultModel()->editable()->isEditable());
        QCOMPARE(g->model()->index(2, 0).data().toString(), "0.333333");
        QCOMPARE(g->model()->index(3, 0).data().toString(), "0.333333");
        mark();
        QVERIFY(test::typeIntoCell(g, 3, 1, "0.7"));
        Dialogs::queueAnswers({Dialogs::Answer::Ok});
        click(nav(w, DataNavigator::Post));
        QCOMPARE(Dialogs::shownTexts(), QStringList{text("FloatAlike")});
        Dialogs::clearShown();
        click(nav(w, DataNavigator::Cancel));
        QCOMPARE(rowsSeen("fl"), before);
        QCOMPARE(writes(sent()), QStringList());
        // A FLOAT no other row prints alike, and a DOUBLE: exact, again after the read-back.
        QVERIFY(test::typeIntoCell(g, 1, 1, "0.5"));
        click(nav(w, DataNavigator::Post));
        noBoxes();
        QVERIFY(test::typeIntoCell(g, 1, 0, "0.75"));
        click(nav(w, DataNavigator::Post));
        noBoxes();
        QCOMPARE(seen("SELECT GROUP_CONCAT(CAST(f AS DOUBLE), '/', d ORDER BY f) FROM fl"),
                 "0.33333298563957214/0.2,0.33333340287208557/0.2,0.75/0.5,1.5/0.1");
        QCOMPARE(writes(sent()).size(), 2);
        for (const QString &sql : writes(sent()))
            QVERIFY2(!sql.contains("AS CHAR"), qPrintable(sql));

        g = runEdit("SELECT * FROM flpk ORDER BY f");
        QCOMPARE(g->model()->index(0, 0).data().toString(), "0.333333");
        for (const char *note : {"x", "y"}) {
            QVERIFY(test::typeIntoCell(g, 0, 1, note));
            click(nav(w, DataNavigator::Post));
            noBoxes();
        }
        QCOMPARE(seen("SELECT GROUP_CONCAT(note ORDER BY f) FROM flpk"), "y,half");
        focusCell(g, 0, 1);
        deleteRow(nav(w, DataNavigator::Delete));
        QCOMPARE(seen("SELECT GROUP_CONCAT(note ORDER BY f) FROM flpk"), "half");
        if (rollback) {
            rollBack("fl", before, sumBefore);
            QCOMPARE(rows("flpk"), pkBefore);
            QCOMPARE(test::checksum(server, kDb, "flpk"), pkSumBefore);
        }
    }

    // The session's time zone changed after the rows were read: the times shown mean other
    // instants now (the first row's time, read in +09:00, is the second row's instant), so a
    // post and a delete are refused with the two zones; back in the first zone the row shown
    // is the row written.
    void timeZoneChangeRefusesEdits()
    {
        Session setup;
        QVERIFY(setup.connect(test::connectParams(server, kDb)));
        QVERIFY(setup.exec("SET time_zone='+00:00'").has_value());
        QVERIFY(setup.exec("CREATE TABLE tsz (ts TIMESTAMP NOT NULL PRIMARY KEY, v VARCHAR(10))").has_value());
        QVERIFY(setup.exec("INSERT INTO tsz VALUES ('2026-01-01 00:00:00', 'first'), ('2025-12-31 15:00:00', 'second')")
                    .has_value());
        const QStringList before = rows("tsz");
        const QString sumBefore = test::checksum(server, kDb, "tsz");
        QVERIFY(slot->session()->exec("SET time_zone='+00:00'").has_value());
        TFSQL *w = sqlWindow();
        THalvDBGrid *g = runEdit("SELECT ts, v FROM tsz ORDER BY v");
        QVERIFY(g && g->resultModel()->editable()->isEditable());
        QCOMPARE(g->model()->index(0, 0).data().toString(), "2026-01-01 00:00:00");
        // What a SET time_zone run in the SQL window does to the session.
        QVERIFY(slot->session()->exec("SET time_zone='+09:00'").has_value());
        mark();
        const QString refused = text("ZoneChanged").arg("+00:00", "+09:00");
        QVERIFY(test::typeIntoCell(g, 0, 1, "changed"));
        Dialogs::queueAnswers({Dialogs::Answer::Ok});
        click(nav(w, DataNavigator::Post));
        QCOMPARE(Dialogs::shownTexts(), QStringList{refused});
        Dialogs::clearShown();
        click(nav(w, DataNavigator::Cancel));
        focusCell(g, 0, 1);
        Dialogs::queueAnswers({Dialogs::Answer::Ok, Dialogs::Answer::Ok});
        click(nav(w, DataNavigator::Delete));
        QCOMPARE(Dialogs::shownTexts(), QStringList({text("DeleteQuestion"), refused}));
        Dialogs::clearShown();
        QCOMPARE(writes(sent()), QStringList());
        QCOMPARE(rowsSeen("tsz"), before);
        QCOMPARE(test::checksum(server, kDb, "tsz"), sumBefore);
        // In the zone the rows were read in: the row shown.
        QVERIFY(slot->session()->exec("SET time_zone='+00:00'").has_value());
        QVERIFY(test::typeIntoCell(g, 0, 1, "changed"));
        click(nav(w, DataNavigator::Post));
        noBoxes();
        QCOMPARE(seen("SELECT GROUP_CONCAT(UNIX_TIMESTAMP(ts), '/', v ORDER BY ts) FROM tsz"),
                 "1767193200/second,1767225600/changed");
        QCOMPARE(writes(sent()).size(), 1);
    }

    // BIT shows the number it holds and its editor takes that number; what does not fit is
    // refused with a message that stays.
    void bitShowsAndTakesItsNumber_data() { rollbackRows(); }
    void bitShowsAndTakesItsNumber()
    {
        QFETCH(bool, rollback);
        setAutocommit(!rollback);
        const QStringList before = rows("bits");
        const QString sumBefore = test::checksum(server, kDb, "bits");
        TFTable *t = openTable("bits");
        QVERIFY(t);
        THalvDBGrid *g = t->All_DBGrid;
        QCOMPARE(g->model()->index(0, 1).data().toString(), "10");  // b'1010'
        QVERIFY(g->model()->index(2, 1).data(ResultModel::NullRole).toBool());
        focusCell(g, 0, 1);
        QTest::keyClick(g, Qt::Key_F2);
        auto *line = qobject_cast<QLineEdit *>(g->indexWidget(g->model()->index(0, 1)));
        QVERIFY(line);
        QCOMPARE(line->text(), "10");
        QTest::keyClick(line, Qt::Key_Escape);
        mark();
        QVERIFY(test::typeIntoCell(g, 0, 1, "12"));
        click(nav(t, DataNavigator::Post));
        noBoxes();
        QCOMPARE(seen("SELECT BIN(b) FROM bits WHERE id = 1"), "1100");
        QCOMPARE(g->model()->index(0, 1).data().toString(), "12");
        // Too wide, not a number: refused, said, and nothing sent; Post keeps the message.
        for (const char *bad : {"1024", "1O", "b'11'"}) {
            QVERIFY(test::typeIntoCell(g, 1, 1, bad));
            QCOMPARE(t->statusText(TFTable::MessagePanel), text("BadBit").arg(1023));
            click(nav(t, DataNavigator::Post));
            QCOMPARE(t->statusText(TFTable::MessagePanel), text("BadBit").arg(1023));
        }
        QVERIFY(test::typeIntoCell(g, 1, 2, "2"));
        QCOMPARE(t->statusText(TFTable::MessagePanel), text("BadBit").arg(1));
        click(nav(t, DataNavigator::Cancel));
        QVERIFY(test::typeIntoCell(g, 1, 2, "1"));
        click(nav(t, DataNavigator::Post));
        noBoxes();
        QCOMPARE(seen("SELECT GROUP_CONCAT(id, ':', IFNULL(BIN(b), 'null'), ':', IFNULL(BIN(b1), 'null') ORDER BY id) FROM bits"),
                 "1:1100:1,2:0:1,3:null:null");
        QCOMPARE(writes(sent()).size(), 2);
        if (rollback)
            rollBack("bits", before, sumBefore);
    }

    // The same column twice: both copies follow a post, and either one edits the column.
    void sameColumnTwiceFollowsAPost()
    {
        TFSQL *w = sqlWindow();
        THalvDBGrid *g = runEdit("SELECT id, id, name FROM cust ORDER BY id");
        QVERIFY(g);
        mark();
        QVERIFY(test::typeIntoCell(g, 0, 0, "4"));
        click(nav(w, DataNavigator::Post));
        noBoxes();
        QCOMPARE(g->model()->index(0, 1).data().toString(), "4");
        QVERIFY(test::typeIntoCell(g, 0, 1, "6"));
        QCOMPARE(g->model()->index(0, 0).data().toString(), "6");
        click(nav(w, DataNavigator::Post));
        noBoxes();
        QCOMPARE(g->model()->index(0, 0).data().toString(), "6");
        QCOMPARE(g->model()->index(0, 1).data().toString(), "6");
        QCOMPARE(test::firstValue(server, "SELECT GROUP_CONCAT(id, name ORDER BY id) FROM cust", kDb), "5X,6X,7Y");
        QCOMPARE(writes(sent()).size(), 2);
    }

    // ---- bytes the user did not touch stay ------------------------------------------------

    void blobTextTabKeepsUntouchedBytes()
    {
        TFTable *t = openTable("vals");
        QVERIFY(t);
        THalvDBGrid *g = t->All_DBGrid;
        focusCell(g, 3, 2);  // id 4, b = CR LF CR
        QVERIFY(t->SQLBlob_Panel->isVisible());
        QTabBar *tabs = t->Blob_PageControl->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(t->Blob_PageControl->indexOf(t->Text_TabSheet)).center());
        QCOMPARE(t->Blob_PageControl->currentWidget(), t->Text_TabSheet);
        QVERIFY(!t->SQLBlob_DBMemo->isReadOnly());
        mark();
        t->SQLBlob_DBMemo->setFocus();
        QTest::keyClick(t->SQLBlob_DBMemo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(t->SQLBlob_DBMemo, "Y");
        click(nav(t, DataNavigator::Post));
        noBoxes();
        QCOMPARE(test::firstValue(server, "SELECT HEX(b) FROM vals WHERE id = 4", kDb), "0D0A0D59");
        QVERIFY(writes(sent()).value(0).contains("X'0D0A0D59'"));
    }

    void textViewerKeepsUntouchedCharacters_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        QTest::newRow("line ends") << 3 << QStringLiteral("CR\r\nLF and lone\rCR");
        QTest::newRow("no-break space") << 5 << QString::fromUtf8("nbsp\xc2\xa0x");
    }
    void textViewerKeepsUntouchedCharacters()
    {
        QFETCH(int, row);
        QFETCH(QString, value);
        TFTable *t = openTable("vals");
        QVERIFY(t);
        focusCell(t->All_DBGrid, row, 1);
        TFText *viewer = openViewer(t);
        QVERIFY(viewer);
        QVERIFY(!viewer->DBMemo1->isReadOnly());
        QTest::keyClick(viewer->DBMemo1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(viewer->DBMemo1, "Z");
        QTest::mouseClick(viewer->DBNavigator_1->button(DataNavigator::Post), Qt::LeftButton);
        noBoxes();
        viewer->close();
        const int id = row + 1;
        QCOMPARE(test::firstValue(server, QStringLiteral("SELECT HEX(s) FROM vals WHERE id = %1").arg(id), kDb),
                 QString::fromLatin1((value + "Z").toUtf8().toHex().toUpper()));
    }

    // A value of many megabytes: the viewer opens on its first part, read-only and saying so;
    // the rows around it stay editable, and an edit of the row posts only the edited column.
    void textViewerOnAVeryLongValue()
    {
        QVERIFY(test::execOn(server, kDb, "CREATE TABLE big (id INT NOT NULL PRIMARY KEY, n INT, s LONGTEXT)"));
        QVERIFY(test::execOn(server, kDb, "INSERT INTO big VALUES (1, 0, REPEAT('ab\\r\\n', 2621440)), (2, 0, 'x\\r\\ny')"));
        const QString digest = test::firstValue(server, "SELECT CONCAT(LENGTH(s), '/', MD5(s)) FROM big WHERE id = 1", kDb);
        QVERIFY(digest.startsWith("10485760/"));
        TFTable *t = openTable("big");
        QVERIFY(t);
        focusCell(t->All_DBGrid, 0, 2);
        TFText *viewer = openViewer(t);
        QVERIFY(viewer);
        QVERIFY(viewer->DBMemo1->isReadOnly());
        QVERIFY(viewer->DBMemo1->toPlainText().startsWith("ab\nab\n"));
        QVERIFY(viewer->DBMemo1->toPlainText().size() <= kMemoHeadBytes);
        QCOMPARE(viewer->DBMemo1->toolTip(), text("BlobTooLarge").arg(10485760).arg(kMemoHeadBytes));

        // The next row is short: whole and editable; its untouched CR LF stays.
        QTest::mouseClick(viewer->DBNavigator_1->button(DataNavigator::Next), Qt::LeftButton);
        QCOMPARE(viewer->DBMemo1->toPlainText(), "x\ny");
        QVERIFY(!viewer->DBMemo1->isReadOnly());
        QCOMPARE(viewer->DBMemo1->toolTip(), QString());
        QTest::keyClick(viewer->DBMemo1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(viewer->DBMemo1, "Z");
        QTest::mouseClick(viewer->DBNavigator_1->button(DataNavigator::Post), Qt::LeftButton);
        noBoxes();
        QCOMPARE(test::firstValue(server, "SELECT HEX(s) FROM big WHERE id = 2", kDb), "780D0A795A");
        QTest::mouseClick(viewer->DBNavigator_1->button(DataNavigator::Prior), Qt::LeftButton);
        QVERIFY(viewer->DBMemo1->isReadOnly());
        viewer->close();

        // Another column of the long row: the statement carries the number, not the value.
        mark();
        QVERIFY(test::typeIntoCell(t->All_DBGrid, 0, 1, "5"));
        click(nav(t, DataNavigator::Post));
        noBoxes();
        const QStringList w = writes(sent());
        QCOMPARE(w.size(), 1);
        QVERIFY2(w.front().size() < 200, qPrintable(w.front().left(200)));
        QCOMPARE(test::firstValue(server, "SELECT CONCAT(n, '/', LENGTH(s), '/', MD5(s)) FROM big WHERE id = 1", kDb), "5/" + digest);
    }

    // ---- Refresh runs the grid's statement, never the editor's text ------------------------

    void refreshRunsTheGridsOwnStatement()
    {
        TFSQL *w = sqlWindow();
        THalvDBGrid *g = runEdit("SELECT * FROM cust");
        QVERIFY(g);
        const QStringList before = rows("cust");
        // A statement typed but never run.
        w->SQL_RichEdit->setText("UPDATE cust SET name = 'Q' WHERE id = 7");
        mark();
        click(nav(w, DataNavigator::Refresh));
        noBoxes();
        const QStringList log = sent();
        QCOMPARE(writes(log), QStringList());
        QVERIFY(log.contains("SELECT * FROM cust"));
        QCOMPARE(rows("cust"), before);
        QCOMPARE(grid(w)->recordCount(), 3);
        QCOMPARE(w->SQL_RichEdit->text(), "UPDATE cust SET name = 'Q' WHERE id = 7");

        // Run & Edit of a statement without rows: nothing to refresh, nothing to move over.
        press(w, "UPDATE cust SET name = 'W' WHERE id = 7", Qt::Key_F6);
        QCOMPARE(grid(w)->recordCount(), 0);
        for (auto b : {DataNavigator::First, DataNavigator::Prior, DataNavigator::Next, DataNavigator::Last,
                       DataNavigator::Insert, DataNavigator::Delete, DataNavigator::Refresh})
            QVERIFY2(!nav(w, b)->isEnabled(), DataNavigator::buttonName(b));
        QCOMPARE(w->statusText(TFSQL::RecordPanel), QString());
    }

    // ---- the state panel says what the typing does ------------------------------------------

    void typingIntoACellSaysEditing()
    {
        TFTable *t = openTable("cust");
        QVERIFY(t);
        THalvDBGrid *g = t->All_DBGrid;
        focusCell(g, 1, 1);
        QCOMPARE(t->statusText(TFTable::MessagePanel), window->message(109));
        QTest::keyClicks(g, "Q");
        QVERIFY(qobject_cast<QLineEdit *>(g->indexWidget(g->model()->index(1, 1))));
        QCOMPARE(t->statusText(TFTable::MessagePanel), window->message(106));
        QVERIFY(nav(t, DataNavigator::Cancel)->isEnabled());
        // Escape drops the typing: the row is browsed again and nothing was sent.
        const QStringList before = rows("cust");
        QTest::keyClick(g->indexWidget(g->model()->index(1, 1)), Qt::Key_Escape);
        QTest::qWait(20);
        QCOMPARE(t->statusText(TFTable::MessagePanel), window->message(109));
        QVERIFY(!nav(t, DataNavigator::Post)->isEnabled());
        QCOMPARE(rows("cust"), before);
    }

    // ---- byte and BIT columns take digits ---------------------------------------------------

    void byteColumnsTakeDigits()
    {
        TFTable *t = openTable("vals");
        QVERIFY(t);
        THalvDBGrid *g = t->All_DBGrid;
        // Row id 2: vb X'', bt b'0' (BIT takes the number it shows).
        QVERIFY(test::typeIntoCell(g, 1, 13, "00FF7F"));
        QVERIFY(test::typeIntoCell(g, 1, 11, "513"));
        QVERIFY(test::typeIntoCell(g, 1, 12, "0A0D0000"));
        click(nav(t, DataNavigator::Post));
        noBoxes();
        QCOMPARE(test::firstValue(server, "SELECT CONCAT(HEX(vb), '/', BIN(bt), '/', HEX(bn)) FROM vals WHERE id = 2", kDb),
                 "00FF7F/1000000001/0A0D0000");
        // The grid shows byte columns as the digits their editor takes.
        QCOMPARE(g->model()->index(1, 13).data().toString(), "00FF7F");
        QCOMPARE(g->model()->index(1, 12).data().toString(), "0A0D0000");
        // The cell editor starts from the digits; not hex is refused and said so.
        QVERIFY(test::typeIntoCell(g, 1, 13, "zz"));
        QCOMPARE(t->statusText(TFTable::MessagePanel), text("BadBytes"));
        QCOMPARE(g->model()->index(1, 13).data(Qt::EditRole).toString(), "00FF7F");

        // A table whose byte and BIT columns are NOT NULL gets rows.
        QVERIFY(test::execOn(server, kDb, "CREATE TABLE binreq (id INT AUTO_INCREMENT PRIMARY KEY, "
                                          "v VARBINARY(4) NOT NULL, bt BIT(3) NOT NULL)"));
        TFTable *b = openTable("binreq");
        QVERIFY(b);
        click(nav(b, DataNavigator::Insert));
        QVERIFY(test::typeIntoCell(b->All_DBGrid, 0, 1, "0001"));
        QVERIFY(test::typeIntoCell(b->All_DBGrid, 0, 2, "5"));
        click(nav(b, DataNavigator::Post));
        noBoxes();
        QCOMPARE(test::firstValue(server, "SELECT CONCAT(id, '/', HEX(v), '/', BIN(bt)) FROM binreq", kDb), "1/0001/101");
    }

    // ---- exact numeric order ------------------------------------------------------------------

    void numbersSortExactly_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("bigint") << "SELECT 9007199254740993 AS v UNION ALL SELECT 9007199254740992 UNION ALL "
                                   "SELECT 9007199254740994"
                                << QStringList{"9007199254740992", "9007199254740993", "9007199254740994"};
        QTest::newRow("decimal") << "SELECT CAST('0.10000000000000000001' AS DECIMAL(30,20)) AS v UNION ALL "
                                    "SELECT CAST('0.1' AS DECIMAL(30,20))"
                                 << QStringList{"0.10000000000000000000", "0.10000000000000000001"};
    }
    void numbersSortExactly()
    {
        QFETCH(QString, select);
        QFETCH(QStringList, ascending);
        TFSQL *w = sqlWindow();
        press(w, select, Qt::Key_F5);
        THalvDBGrid *g = grid(w);
        QVERIFY(g);
        focusCell(g, 0, 0);
        QHeaderView *header = g->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        TFFieldSorting *dialog = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TFFieldSorting *>(top); d && d->isVisible())
                dialog = d;
        QVERIFY(dialog);
        QTest::mouseClick(dialog->RadioButton3, Qt::LeftButton, {}, QPoint(8, dialog->RadioButton3->height() / 2));
        QTest::mouseClick(dialog->Ok_Btn, Qt::LeftButton);
        QStringList order;
        for (int r = 0; r < g->recordCount(); ++r)
            order << g->model()->index(r, 0).data().toString();
        QCOMPARE(order, ascending);
        // The highlighted cell is the focused one.
        QCOMPARE(g->selectionModel()->selectedIndexes(), QModelIndexList{g->currentIndex()});
    }

    // ---- state that follows the rows ------------------------------------------------------

    void recordPanelFollowsTheRows()
    {
        TFTable *t = openTable("cust");
        QVERIFY(t);
        THalvDBGrid *g = t->All_DBGrid;
        for (int left = 3; left > 1; --left) {
            focusCell(g, 0, 0);
            deleteRow(nav(t, DataNavigator::Delete));
            QCOMPARE(t->statusText(TFTable::RecordPanel), QStringLiteral("1 / %1").arg(left - 1));
        }
        QCOMPARE(test::firstValue(server, "SELECT COUNT(*) FROM cust", kDb), "1");

        QVERIFY(test::execOn(server, kDb, "CREATE TABLE empty_t (id INT NOT NULL PRIMARY KEY, s VARCHAR(5))"));
        TFTable *e = openTable("empty_t");
        QVERIFY(e);
        click(nav(e, DataNavigator::Insert));
        QCOMPARE(e->statusText(TFTable::RecordPanel), "1 / 1");
        click(nav(e, DataNavigator::Cancel));
        QCOMPARE(e->statusText(TFTable::RecordPanel), "0 / 0");
        for (auto b : {DataNavigator::First, DataNavigator::Prior, DataNavigator::Next, DataNavigator::Last,
                       DataNavigator::Delete, DataNavigator::Post})
            QVERIFY2(!nav(e, b)->isEnabled(), DataNavigator::buttonName(b));
        QVERIFY(nav(e, DataNavigator::Refresh)->isEnabled());

        TFSQL *w = nullptr;
        window->New_BtnClick();
        w = sqlWindow();
        QVERIFY(w);
        press(w, "SELECT * FROM cust WHERE 1 = 0", Qt::Key_F6);
        QCOMPARE(w->statusText(TFSQL::RecordPanel), "0 / 0");
    }

    void refreshAfterAFailedFirstRead()
    {
        // The table is gone when the window reads it: the error, and Refresh still works.
        TFTable *t = openTable("later_t");
        QVERIFY(t);
        QCOMPARE(Dialogs::shownTexts().size(), 1);
        QVERIFY(Dialogs::shownTexts().first().contains("later_t"));
        Dialogs::clearShown();
        QVERIFY(nav(t, DataNavigator::Refresh)->isEnabled());
        QVERIFY(!nav(t, DataNavigator::Insert)->isEnabled());
        QVERIFY(test::execOn(server, kDb, "CREATE TABLE later_t (id INT NOT NULL PRIMARY KEY)"));
        QVERIFY(test::execOn(server, kDb, "INSERT INTO later_t VALUES (1), (2)"));
        click(nav(t, DataNavigator::Refresh));
        noBoxes();
        QCOMPARE(t->All_DBGrid->recordCount(), 2);
        QCOMPARE(t->statusText(TFTable::RecordPanel), "1 / 2");
        QVERIFY(nav(t, DataNavigator::Insert)->isEnabled());
    }

    // ---- NULL apart from empty in the table window ------------------------------------------

    void clearedCellOfANewRowStoresEmpty()
    {
        TFTable *t = openTable("nokey");
        QVERIFY(t);
        THalvDBGrid *g = t->All_DBGrid;
        click(nav(t, DataNavigator::Insert));
        QVERIFY(test::typeIntoCell(g, 3, 1, "x"));
        QVERIFY(test::typeIntoCell(g, 3, 1, QString()));  // typed, then cleared
        QVERIFY(test::typeIntoCell(g, 3, 0, "5"));
        click(nav(t, DataNavigator::Post));
        noBoxes();
        QCOMPARE(test::firstValue(server, "SELECT CONCAT('[', b, ']', c) FROM nokey WHERE a = 5", kDb), "[]42");
    }

    void ctrlZeroSetsNull()
    {
        TFTable *t = openTable("cust");
        QVERIFY(t);
        THalvDBGrid *g = t->All_DBGrid;
        QVERIFY(t->findChild<QAction *>("SetNull_Btn")->text().contains("Ctrl+0"));
        // In the cell editor.
        focusCell(g, 0, 1);
        QTest::keyClick(g, Qt::Key_F2);
        auto *line = qobject_cast<QLineEdit *>(g->indexWidget(g->model()->index(0, 1)));
        QVERIFY(line);
        QTest::keyClick(line, Qt::Key_0, Qt::ControlModifier);
        QTRY_VERIFY(!g->indexWidget(g->model()->index(0, 1)));
        QVERIFY(g->model()->index(0, 1).data(ResultModel::NullRole).toBool());
        // In the grid, on another row (moving off posts the first).
        focusCell(g, 1, 1);
        QTest::keyClick(g, Qt::Key_0, Qt::ControlModifier);
        click(nav(t, DataNavigator::Post));
        noBoxes();
        QCOMPARE(test::firstValue(server, "SELECT GROUP_CONCAT(id, ':', IFNULL(name, 'null') ORDER BY id) FROM cust", kDb), "3:null,5:null,7:Y");
        // An empty value stays apart from NULL.
        QVERIFY(test::typeIntoCell(g, 2, 1, "y"));
        QVERIFY(test::typeIntoCell(g, 2, 1, QString()));
        click(nav(t, DataNavigator::Post));
        QCOMPARE(test::firstValue(server, "SELECT CONCAT('[', name, ']') FROM cust WHERE id = 7", kDb), "[]");
    }

    // ---- session states ---------------------------------------------------------------------

    void sessionStates_data() { sessionStateRows(); }
    void sessionStates()
    {
        QFETCH(QStringList, statements);
        QFETCH(bool, commit);
        for (const QString &sql : statements)
            QVERIFY(slot->session()->exec(sql).has_value());
        const QString hostile = QStringLiteral("it's \\ \"q\" ");
        TFSQL *w = sqlWindow();
        THalvDBGrid *g = runEdit("SELECT * FROM cust");
        QVERIFY(g);
        QVERIFY(test::typeIntoCell(g, 1, 1, hostile));
        click(nav(w, DataNavigator::Post));
        noBoxes();
        QCOMPARE(g->model()->index(1, 1).data().toString(), hostile);
        g = runEdit("SELECT * FROM nokey");
        click(nav(w, DataNavigator::Insert));
        QVERIFY(test::typeIntoCell(g, 3, 1, hostile));
        click(nav(w, DataNavigator::Post));
        noBoxes();
        QCOMPARE(g->model()->index(3, 2).data().toString(), "42");
        if (commit)
            QVERIFY(slot->session()->exec("COMMIT").has_value());
        QCOMPARE(test::firstValue(server, "SELECT GROUP_CONCAT(HEX(name) ORDER BY id) FROM cust", kDb),
                 QStringList({"58", QString::fromLatin1(hostile.toUtf8().toHex().toUpper()), "59"}).join(','));
        QCOMPARE(test::firstValue(server, "SELECT CONCAT(IFNULL(a, 'null'), '/', HEX(b), '/', c) FROM nokey WHERE c = 42", kDb),
                 "null/" + QString::fromLatin1(hostile.toUtf8().toHex().toUpper()) + "/42");
    }

    // The BLOB pane's Text tab and the text viewer write a quote and a backslash as typed in
    // every session state (NO_BACKSLASH_ESCAPES, ANSI_QUOTES, strict or not, autocommit on or
    // off), the bytes they did not touch kept.
    void viewersUnderSessionStates_data() { sessionStateRows(); }
    void viewersUnderSessionStates()
    {
        QFETCH(QStringList, statements);
        QFETCH(bool, commit);
        TFTable *t = openTable("vals");
        QVERIFY(t);
        for (const QString &sql : statements)
            QVERIFY(slot->session()->exec(sql).has_value());
        const QString hostile = QStringLiteral("it's \\ \"q\" ");
        const QString hex = QString::fromLatin1(hostile.toUtf8().toHex().toUpper());
        THalvDBGrid *g = t->All_DBGrid;
        focusCell(g, 3, 2);  // id 4, b = CR LF CR
        QTabBar *tabs = t->Blob_PageControl->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(t->Blob_PageControl->indexOf(t->Text_TabSheet)).center());
        QVERIFY(!t->SQLBlob_DBMemo->isReadOnly());
        t->SQLBlob_DBMemo->setFocus();
        QTest::keyClick(t->SQLBlob_DBMemo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(t->SQLBlob_DBMemo, hostile);
        click(nav(t, DataNavigator::Post));
        noBoxes();

        focusCell(g, 3, 1);  // id 4, s = "CR\r\nLF and lone\rCR"
        TFText *viewer = openViewer(t);
        QVERIFY(viewer);
        QTest::keyClick(viewer->DBMemo1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(viewer->DBMemo1, hostile);
        QTest::mouseClick(viewer->DBNavigator_1->button(DataNavigator::Post), Qt::LeftButton);
        noBoxes();
        viewer->close();
        if (commit)
            QVERIFY(slot->session()->exec("COMMIT").has_value());
        QCOMPARE(test::firstValue(server, "SELECT CONCAT(HEX(b), '/', HEX(s)) FROM vals WHERE id = 4", kDb),
                 "0D0A0D" + hex + "/" + QString::fromLatin1(QByteArray("CR\r\nLF and lone\rCR").toHex().toUpper()) + hex);
    }
};

QTEST_MAIN(TestEditSafety)
#include "tst_editsafety.moc"
