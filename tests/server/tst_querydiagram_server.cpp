// The query builder's statements against the test server: for aggregates shown or not, with a
// criterion or none and a sort or none, the rows the diagram's statement returns are the rows of
// the same query written by hand (the groups the user asked for, never the whole table folded
// into one row).

#include "platform/mysql/Session.h"
#include "sql/QueryDiagram.h"
#include "support/TestServer.h"

#include <QtTest>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {

// Checks one table's diagram statement against SQL spelled out in the data rows. initTestCase()
// fills table t once; each data row then carries the settings for the amt column, whether grp is
// sorted as well, and the hand-written statement. The test puts the settings into a
// QueryDiagramModel, has diagramSql() build its statement, and sends both through rows() on the
// same session. Since rows() turns results and errors alike into string lists, one comparison
// covers them both.
struct Column {
    bool shown;
    Aggregate aggregate;
    SortOrder sort;
    QString criteria;
};

} // namespace

// QFETCH and addColumn carry a Column inside the test table, which needs the type registered. The
// macro has to stand at global scope, so it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Column)

class TestQueryDiagramServer : public QObject {
    Q_OBJECT

    Session m_session;
    const QString m_db = u"halvora_diagram"_s;

    // Every row of a statement, each as its fields joined by "|"; sorted unless the order counts.
    QStringList rows(const QString &sql, bool ordered)
    {
        SqlError err;
        const auto rs = m_session.open(sql, &err);
        // An error becomes a list of one line, so a refused statement shows up in the comparison
        // with its number, text and SQL.
        if (!rs)
            return {u"<error %1: %2 in %3>"_s.arg(err.number).arg(err.text, sql)};
        QStringList out;
        for (int r = 0; r < rs->rowCount(); ++r) {
            QStringList fields;
            // NULL gets a word of its own, otherwise it would look like an empty string.
            for (int c = 0; c < rs->columnCount(); ++c)
                fields << (rs->isNull(r, c) ? u"NULL"_s : rs->text(r, c));
            out << fields.join(u'|');
        }
        // Without ORDER BY the server may return the groups in any order, so both sides are sorted
        // as text before they are compared.
        if (!ordered)
            out.sort();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        HALVORA_REQUIRE_SERVER(info);
        SqlError err;
        QVERIFY2(m_session.connect(test::connectParams(info), &err), qPrintable(err.text));
        // The DROP clears what an interrupted run may have left. The closing COMMIT stores the
        // rows whether or not the session commits by itself.
        for (const QString &sql : {u"DROP DATABASE IF EXISTS halvora_diagram"_s, u"CREATE DATABASE halvora_diagram"_s,
                                   u"CREATE TABLE halvora_diagram.t (id INT PRIMARY KEY, grp INT, amt INT)"_s,
                                   // totals per group: 1 -> 60, 2 -> 55, 3 -> 5, 4 -> 30
                                   u"INSERT INTO halvora_diagram.t VALUES (1,1,10),(2,1,50),(3,2,25),(4,2,30),"
                                   "(5,3,5),(6,4,30)"_s,
                                   u"COMMIT"_s})
            QVERIFY2(m_session.exec(sql, &err), qPrintable(err.text + u" in "_s + sql));
    }

    void cleanupTestCase() { m_session.exec(u"DROP DATABASE IF EXISTS halvora_diagram"_s); }

    void rowsAsWrittenByHand_data()
    {
        QTest::addColumn<Column>("amt");
        QTest::addColumn<bool>("sortGroup");
        QTest::addColumn<QString>("byHand");

        const QString from = u" FROM halvora_diagram.t"_s;
        for (const bool shown : {true, false}) {
            for (const bool criterion : {true, false}) {
                for (const SortOrder sort : {SortOrder::None, SortOrder::Descending}) {
                    if (!shown && !criterion && sort == SortOrder::None)
                        continue;  // the aggregate is then nowhere in the statement
                    const QString select = u"SELECT grp"_s + (shown ? u", SUM(amt)"_s : QString());
                    QString sql = select + from + u" GROUP BY grp"_s;
                    // Group 3 with its total of 5 drops out. With the sum shown, a criterion
                    // wrongly put into WHERE would be caught: group 1 would show 50, not 60,
                    // because its row of 10 is filtered out before the sum.
                    if (criterion)
                        sql += u" HAVING SUM(amt) > 20"_s;
                    if (sort != SortOrder::None)
                        sql += u" ORDER BY SUM(amt) DESC"_s;
                    QTest::addRow("SUM %s, %s, %s", shown ? "shown" : "not shown", criterion ? "> 20" : "no criterion",
                                  sort == SortOrder::None ? "no sort" : "sorted")
                        << Column{shown, Aggregate::Sum, sort, criterion ? u"> 20"_s : QString()} << false << sql;
                }
            }
        }
        // Groups 1 and 2 have two rows and stay; 3 and 4 have one row and go.
        QTest::newRow("COUNT not shown, criterion, group column sorted")
            << Column{false, Aggregate::Count, SortOrder::None, u">= 2"_s} << true
            << u"SELECT grp"_s + from + u" GROUP BY grp HAVING COUNT(amt) >= 2 ORDER BY grp ASC"_s;
        // The rows with 50, 25, 30 and 30 match, so group 2 is listed twice, which a GROUP BY
        // would fold into one.
        QTest::newRow("no aggregate: a plain criterion stays a WHERE")
            << Column{false, Aggregate::None, SortOrder::None, u"> 20"_s} << false
            << u"SELECT grp"_s + from + u" WHERE amt > 20"_s;
    }

    void rowsAsWrittenByHand()
    {
        QFETCH(Column, amt);
        QFETCH(bool, sortGroup);
        QFETCH(QString, byHand);
        QueryDiagramModel m;
        // The later calls go by position: table 0, with id as column 0, grp as 1 and amt as 2.
        m.addTable({m_db, u"t"_s}, {u"id"_s, u"grp"_s, u"amt"_s});
        m.setTicked(0, 1, true);
        if (sortGroup)
            m.setOptions(0, 1, {Aggregate::None, SortOrder::Ascending, 1, {}});
        m.setTicked(0, 2, amt.shown);
        m.setOptions(0, 2, {amt.aggregate, amt.sort, 2, amt.criteria});
        const QString built = diagramSql(m, true);
        const bool ordered = sortGroup || amt.sort != SortOrder::None;
        const QStringList expected = rows(byHand, ordered);
        // More than one row is demanded of the hand-written query. That rules out the one-line
        // error list from rows() and a result folded into a single row, which two equal but
        // useless answers would otherwise let pass.
        QVERIFY2(expected.size() > 1, qPrintable(expected.join(u'\n')));
        QCOMPARE(rows(built, ordered), expected);
    }
};

QTEST_GUILESS_MAIN(TestQueryDiagramServer)
#include "tst_querydiagram_server.moc"
