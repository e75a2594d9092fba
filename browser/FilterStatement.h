#pragma once
// The statement of the filter window: a SELECT on one table, {database, table}, with the
// ticked columns, the row conditions of the condition editor and the sort choices.
//
// Nothing the user typed goes into the text as it stands: names are quoted with the quote
// doubled inside them, operators come from a fixed list and every value becomes a string
// literal through the caller's quoting (the session's, which escapes through the connection).

#include "browser/ObjectBrowserRules.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace halvora {

// A column row of the filter window: shown or not, and its sort choice (the numbers the
// column list shows: 0 none, 1 descending, 2 ascending).
struct FilterColumn {
    QString name;
    bool ticked = true;
    int sort = 0;
};

// The operators of the condition editor, in the order its list shows them.
enum class FilterOperator { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual, Like, NotLike, IsNull, IsNotNull };

// The operator's SQL text ("=", "LIKE", "IS NOT NULL", ...).
QString filterOperatorText(FilterOperator op);
// Every operator in list order.
const QList<FilterOperator> &filterOperators();
// IS NULL and IS NOT NULL take no value.
bool filterOperatorTakesValue(FilterOperator op);

// One row of the condition editor. `orWithPrevious` joins it to the row before with OR
// instead of AND; the first row's connector is not used.
struct FilterCondition {
    QString field;
    FilterOperator op = FilterOperator::Equal;
    QString value;
    bool orWithPrevious = false;
};

// A value as a complete SQL string literal, quotes included (Session::quoteString).
using QuoteValue = std::function<QString(const QString &)>;

// The column text of the window: the ticked names in list order joined by "," (no blank,
// no quotes).
QString filterColumnText(const QList<FilterColumn> &columns);
// The conditions as one SQL condition; empty with no conditions. Each is `field` operator
// literal, joined by " AND " or " OR "; the field always in backquotes (whatever quote the
// statement's other names get). A row without a field is left out.
QString filterConditionText(const QList<FilterCondition> &conditions, const QuoteValue &quoteValue);
// The ORDER BY list: every row sorted down or up, ticked or not, in list order, as
// `name` DESC / `name` ASC joined by ","; empty when none is sorted.
QString filterOrderList(const QList<FilterColumn> &columns, const QString &quote);
// The whole statement, its parts joined by "\n", with no ";" at the end:
// SELECT `a`,`b` / FROM `db`.`t` / [WHERE condition] / [ORDER BY list].
QString filterStatement(const TableRef &table, const QList<FilterColumn> &columns, const QString &condition,
                        const QString &quote);

} // namespace halvora
