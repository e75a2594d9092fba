/*
 * Turns the filter window's choices into SQL text. The condition text is built separately by
 * filterConditionText and passed to filterStatement, which adds the column list, the table and the
 * sort list around it. Names are quoted here, while values go through the quoting function the
 * caller supplies.
 */
#include "browser/FilterStatement.h"
#include "browser/ObjectBrowserRules.h"

#include "platform/mysql/Session.h"

namespace halvora {

const QList<FilterOperator> &filterOperators()
{
    // This order is the one the operator list is filled in, so reordering it changes what the user
    // sees.
    static const QList<FilterOperator> all = {
        FilterOperator::Equal,       FilterOperator::NotEqual, FilterOperator::Less,    FilterOperator::Greater,
        FilterOperator::LessOrEqual, FilterOperator::GreaterOrEqual, FilterOperator::Like, FilterOperator::NotLike,
        FilterOperator::IsNull,      FilterOperator::IsNotNull};
    return all;
}

QString filterOperatorText(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Equal: return QStringLiteral("=");
    case FilterOperator::NotEqual: return QStringLiteral("<>");
    case FilterOperator::Less: return QStringLiteral("<");
    case FilterOperator::Greater: return QStringLiteral(">");
    case FilterOperator::LessOrEqual: return QStringLiteral("<=");
    case FilterOperator::GreaterOrEqual: return QStringLiteral(">=");
    case FilterOperator::Like: return QStringLiteral("LIKE");
    case FilterOperator::NotLike: return QStringLiteral("NOT LIKE");
    case FilterOperator::IsNull: return QStringLiteral("IS NULL");
    case FilterOperator::IsNotNull: return QStringLiteral("IS NOT NULL");
    }
    // Reached only by a value outside the enumeration, which is then treated as equality.
    return QStringLiteral("=");
}

bool filterOperatorTakesValue(FilterOperator op)
{
    return op != FilterOperator::IsNull && op != FilterOperator::IsNotNull;
}

QString filterColumnText(const QList<FilterColumn> &columns)
{
    QStringList names;
    for (const FilterColumn &c : columns)
        if (c.ticked)
            names << c.name;
    return names.join(QLatin1Char(','));
}

QString filterConditionText(const QList<FilterCondition> &conditions, const QuoteValue &quoteValue)
{
    QString out;
    for (const FilterCondition &c : conditions) {
        if (c.field.isEmpty())
            continue;
        // Testing the output instead of the row index keeps a connector from leading the text when
        // earlier rows were skipped for having no field.
        if (!out.isEmpty())
            out += c.orWithPrevious ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        // No brackets are added, so AND binds tighter than OR in the result: a OR b AND c is read
        // as a OR (b AND c).
        out += Session::quoteIdentifier(c.field) + QLatin1Char(' ') + filterOperatorText(c.op);
        if (filterOperatorTakesValue(c.op))
            out += QLatin1Char(' ') + quoteValue(c.value);
    }
    return out;
}

QString filterOrderList(const QList<FilterColumn> &columns, const QString &quote)
{
    QStringList items;
    // Ticks are ignored here, so a hidden column can still sort. Sort values other than 1 and 2
    // add nothing.
    for (const FilterColumn &c : columns) {
        if (c.sort == 1)
            items << quotedName(c.name, quote) + QStringLiteral(" DESC");
        else if (c.sort == 2)
            items << quotedName(c.name, quote) + QStringLiteral(" ASC");
    }
    return items.join(QLatin1Char(','));
}

QString filterStatement(const TableRef &table, const QList<FilterColumn> &columns, const QString &condition,
                        const QString &quote)
{
    QStringList names;
    for (const FilterColumn &c : columns)
        if (c.ticked)
            names << quotedName(c.name, quote);
    QString sql = QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) + QStringLiteral("\nFROM ") +
                  qualifiedTableName(table, quote);
    // The condition is inserted exactly as given, so it must already be complete, quoted SQL.
    if (!condition.isEmpty())
        sql += QStringLiteral("\nWHERE ") + condition;
    const QString order = filterOrderList(columns, quote);
    if (!order.isEmpty())
        sql += QStringLiteral("\nORDER BY ") + order;
    return sql;
}

} // namespace halvora
