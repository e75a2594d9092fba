// The filter window's statement: columns, conditions with quoted values, sorting, and the
// table named with its database.

#include "browser/FilterStatement.h"
#include "platform/mysql/Session.h"

#include <QTest>

using namespace halvora;

// Pins the exact SQL text that the filter functions build from lists of columns and conditions,
// with no server involved. Each data slot fills a table of rows, and the slot of the same name
// without the suffix runs once per row. The full statement is made in two steps: the conditions
// become one text first, and that text is then passed on with the columns, the table and the quote
// character. Values are escaped through a callback, so the tests supply their own.
Q_DECLARE_METATYPE(QList<halvora::FilterColumn>)
Q_DECLARE_METATYPE(QList<halvora::FilterCondition>)

namespace {
// The server's default escaping, as an unconnected session does it.
QString quoteValue(const QString &v)
{
    // Built on the first call and shared by all later ones, since escaping here needs no
    // connection.
    static const Session offline;
    return offline.quoteString(v);
}
// In the expected texts a sort of 0 gives no ORDER BY entry, 1 gives DESC and 2 gives ASC.
FilterColumn col(const char *name, bool ticked = true, int sort = 0) { return {QString::fromUtf8(name), ticked, sort}; }
// The last flag joins a row to the one before it, with OR when true and AND when false.
FilterCondition cond(const char *field, FilterOperator op, const char *value, bool orWithPrevious = false)
{
    return {QString::fromUtf8(field), op, QString::fromUtf8(value), orWithPrevious};
}
} // namespace

class TestFilterStatement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statement_data()
    {
        // The values streamed into a row must follow this column order and these exact types, and
        // QFETCH looks them up by the same names.
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QList<FilterColumn>>("columns");
        QTest::addColumn<QList<FilterCondition>>("conditions");
        QTest::addColumn<QString>("expected");

        const QList<FilterColumn> hostUser = {col("Host"), col("User", true, 2)};
        QTest::newRow("user table, no quote") << "" << "user" << hostUser << QList<FilterCondition>{}
                                              << "SELECT Host,User\nFROM mysql.user\nORDER BY User ASC";
        QTest::newRow("user table, backquotes") << "`" << "user" << hostUser << QList<FilterCondition>{}
                                                << "SELECT `Host`,`User`\nFROM `mysql`.`user`\nORDER BY `User` ASC";
        QTest::newRow("unticked row still sorts")
            << "`" << "user" << QList<FilterColumn>{col("Host", true, 0), col("User", false, 1)} << QList<FilterCondition>{}
            << "SELECT `Host`\nFROM `mysql`.`user`\nORDER BY `User` DESC";
        // Sort priority follows list position, not the sort number: a (1) comes before c (2), and
        // b (0) is skipped.
        QTest::newRow("several sorts in list order")
            << "`" << "user" << QList<FilterColumn>{col("a", true, 1), col("b", true, 0), col("c", true, 2)}
            << QList<FilterCondition>{} << "SELECT `a`,`b`,`c`\nFROM `mysql`.`user`\nORDER BY `a` DESC,`c` ASC";
        QTest::newRow("condition and sort")
            << "`" << "user" << hostUser << QList<FilterCondition>{cond("Host", FilterOperator::Equal, "localhost")}
            << "SELECT `Host`,`User`\nFROM `mysql`.`user`\nWHERE `Host` = 'localhost'\nORDER BY `User` ASC";
        // A backquote inside a name is doubled, so c`d becomes `c``d` and the name can't end
        // early.
        QTest::newRow("names with a backquote")
            << "`" << "we`ird" << QList<FilterColumn>{col("c`d")} << QList<FilterCondition>{cond("c`d", FilterOperator::IsNull, "")}
            << "SELECT `c``d`\nFROM `mysql`.`we``ird`\nWHERE `c``d` IS NULL";
        QTest::newRow("Korean names")
            << "`" << "사원" << QList<FilterColumn>{col("이름", true, 2)} << QList<FilterCondition>{cond("이름", FilterOperator::Like, "김%")}
            << QString::fromUtf8("SELECT `이름`\nFROM `mysql`.`사원`\nWHERE `이름` LIKE '김%'\nORDER BY `이름` ASC");
    }
    void statement()
    {
        QFETCH(QString, quote);
        QFETCH(QString, table);
        QFETCH(QList<FilterColumn>, columns);
        QFETCH(QList<FilterCondition>, conditions);
        QFETCH(QString, expected);
        // No quote character is passed here and the names still come out in backquotes, so the row
        // with an empty quote has no conditions.
        const QString condition = filterConditionText(conditions, quoteValue);
        QCOMPARE(filterStatement(TableRef{QStringLiteral("mysql"), table}, columns, condition, quote), expected);
    }

    void conditions_data()
    {
        QTest::addColumn<QList<FilterCondition>>("conditions");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QList<FilterCondition>{} << "";
        const struct { FilterOperator op; const char *text; } ops[] = {
            {FilterOperator::Equal, "`n` = '5'"},        {FilterOperator::NotEqual, "`n` <> '5'"},
            {FilterOperator::Less, "`n` < '5'"},          {FilterOperator::Greater, "`n` > '5'"},
            {FilterOperator::LessOrEqual, "`n` <= '5'"},  {FilterOperator::GreaterOrEqual, "`n` >= '5'"},
            {FilterOperator::Like, "`n` LIKE '5'"},       {FilterOperator::NotLike, "`n` NOT LIKE '5'"},
            {FilterOperator::IsNull, "`n` IS NULL"},      {FilterOperator::IsNotNull, "`n` IS NOT NULL"},
        };
        // The value 5 is given to IS NULL and IS NOT NULL too, which shows that they drop it.
        for (const auto &o : ops)
            QTest::newRow(qPrintable(filterOperatorText(o.op))) << QList<FilterCondition>{cond("n", o.op, "5")} << o.text;
        QTest::newRow("quote in value") << QList<FilterCondition>{cond("n", FilterOperator::Equal, "x' OR '1'='1")}
                                        << "`n` = 'x\\' OR \\'1\\'=\\'1'";
        // The backslash must be escaped as well as the quote. With only the quote escaped, a\\'
        // would end the string and OR 1 would run as SQL.
        QTest::newRow("backslash in value") << QList<FilterCondition>{cond("n", FilterOperator::Equal, "a\\' OR 1 -- ")}
                                            << "`n` = 'a\\\\\\' OR 1 -- '";
        // Doubling the backslash survives the server's string parsing, so LIKE again sees a%_\%
        // with its last percent sign literal.
        QTest::newRow("LIKE keeps the user's wildcards")
            << QList<FilterCondition>{cond("n", FilterOperator::Like, "a%_\\%")} << "`n` LIKE 'a%_\\\\%'";
        // No parentheses are added, so SQL's precedence applies: a OR (b AND c).
        QTest::newRow("AND and OR") << QList<FilterCondition>{cond("a", FilterOperator::Equal, "1"),
                                                                cond("b", FilterOperator::Equal, "2", true),
                                                                cond("c", FilterOperator::IsNull, "")}
                                    << "`a` = '1' OR `b` = '2' AND `c` IS NULL";
        QTest::newRow("first row's connector unused")
            << QList<FilterCondition>{cond("a", FilterOperator::Equal, "1", true)} << "`a` = '1'";
        // The skipped row leaves no stray AND in front of the next one.
        QTest::newRow("row without a field left out")
            << QList<FilterCondition>{cond("", FilterOperator::Equal, "1"), cond("a", FilterOperator::Equal, "2")}
            << "`a` = '2'";
    }
    void conditions()
    {
        QFETCH(QList<FilterCondition>, conditions);
        QFETCH(QString, expected);
        QCOMPARE(filterConditionText(conditions, quoteValue), expected);
    }

    void columnText()
    {
        // This text is for reading, not SQL: names are joined by commas without quoting, even with
        // a blank inside.
        QCOMPARE(filterColumnText({col("a"), col("b", false), col("c d")}), QStringLiteral("a,c d"));
        QCOMPARE(filterColumnText({col("a", false)}), QString());
    }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestFilterStatement)
#include "tst_filterstatement.moc"
