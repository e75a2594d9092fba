/*
 * Keeps a drawn query as a list of tables and a list of joins, and writes it out as a SELECT.
 * Joins refer to tables by their index, so the editing methods keep the two lists in step and
 * ignore or refuse indexes out of range. diagramSql only reads the model: one pass over the
 * columns collects the terms of the clauses, then joined tables are chained into FROM, and the
 * clauses are put together in SQL's order. The two drag functions pack a table reference into
 * bytes and read it back.
 */
#include "sql/QueryDiagram.h"

#include "platform/mysql/Session.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <optional>

namespace halvora {

// Returns the new table's index, which joins and setters use. The alias must be unique because the
// generated SQL names columns by it: adding orders three times gives orders, orders_1 and
// orders_2. Case is ignored in that check.
int QueryDiagramModel::addTable(const TableRef &table, const QStringList &columns)
{
    const auto taken = [this](const QString &alias) {
        for (const DiagramTable &t : std::as_const(m_tables))
            if (t.alias.compare(alias, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QString alias = table.table;
    for (int n = 1; taken(alias); ++n)
        alias = table.table + QLatin1Char('_') + QString::number(n);
    // The ticks and options run parallel to the columns, one entry for each, starting unticked and
    // with default options.
    DiagramTable t{table, alias, columns, QList<bool>(columns.size(), false), QList<ColumnOptions>(columns.size())};
    m_tables.append(t);
    return int(m_tables.size()) - 1;
}

void QueryDiagramModel::removeTable(int index)
{
    if (index < 0 || index >= m_tables.size())
        return;
    m_tables.removeAt(index);
    QList<DiagramJoin> kept;
    for (DiagramJoin j : std::as_const(m_joins)) {
        if (j.left == index || j.right == index)
            continue;
        // Tables behind the removed one move down by one, and the join's indexes must follow: with
        // table 1 gone, a join of 2 and 3 becomes one of 1 and 2. Joins that touched the removed
        // table are dropped above.
        if (j.left > index)
            --j.left;
        if (j.right > index)
            --j.right;
        kept << j;
    }
    m_joins = kept;
}

bool QueryDiagramModel::addJoin(const DiagramJoin &join)
{
    const auto valid = [this](int t, const QString &c) {
        return t >= 0 && t < m_tables.size() && m_tables.at(t).columns.contains(c);
    };
    // A table entry cannot join itself, but the same database table added twice has two indexes
    // and can be joined. Column names must match exactly, including case.
    if (join.left == join.right || !valid(join.left, join.leftColumn) || !valid(join.right, join.rightColumn))
        return false;
    // a.x = b.y and b.y = a.x are the same condition, so a join drawn the other way round counts
    // as a duplicate.
    const DiagramJoin reversed{join.right, join.rightColumn, join.left, join.leftColumn};
    for (const DiagramJoin &j : std::as_const(m_joins))
        if (j.sameColumns(join) || j.sameColumns(reversed))
            return false;
    m_joins.append(join);
    return true;
}

void QueryDiagramModel::removeJoin(int index)
{
    if (index >= 0 && index < m_joins.size())
        m_joins.removeAt(index);
}

void QueryDiagramModel::setTicked(int table, int column, bool on)
{
    if (table >= 0 && table < m_tables.size() && column >= 0 && column < m_tables[table].ticked.size())
        m_tables[table].ticked[column] = on;
}

void QueryDiagramModel::setOptions(int table, int column, const ColumnOptions &options)
{
    if (table >= 0 && table < m_tables.size() && column >= 0 && column < m_tables[table].options.size())
        m_tables[table].options[column] = options;
}

void QueryDiagramModel::setJoinKind(int join, JoinKind kind)
{
    if (join >= 0 && join < m_joins.size())
        m_joins[join].kind = kind;
}

// Completes what was typed for a column so that it can stand after the column's name: "5" becomes
// "= 5", while "> 5" and "like 'a%'" stay as they are. Blank criteria give an empty string, which
// callers read as no condition.
QString criteriaCondition(const QString &criteria)
{
    const QString c = criteria.trimmed();
    if (c.isEmpty())
        return QString();
    // The word boundary keeps a value that merely begins with a keyword from passing as an
    // operator: "India" does not match IN and becomes "= India".
    static const QRegularExpression comparison(
        QStringLiteral("^(?:[=<>!]|(?:LIKE|NOT|IN|BETWEEN|IS|REGEXP|RLIKE|SOUNDS)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return comparison.match(c).hasMatch() ? c : QStringLiteral("= ") + c;
}

namespace {

QString aggregateName(Aggregate a)
{
    switch (a) {
    case Aggregate::Count: return QStringLiteral("COUNT");
    case Aggregate::Sum: return QStringLiteral("SUM");
    case Aggregate::Avg: return QStringLiteral("AVG");
    case Aggregate::Min: return QStringLiteral("MIN");
    case Aggregate::Max: return QStringLiteral("MAX");
    case Aggregate::None: break;
    }
    return QString();
}

QString name(const QString &n, bool quoteAll)
{
    // Without quoteAll, a name that starts with a digit or holds other characters, such as
    // 2024_sales or my-table, is still quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    if (!quoteAll && plain.match(n).hasMatch())
        return n;
    return Session::quoteIdentifier(n);
}

} // namespace

QString diagramSql(const QueryDiagramModel &model, bool quoteAll)
{
    const QList<DiagramTable> &tables = model.tables();
    const QList<DiagramJoin> &joins = model.joins();
    if (tables.isEmpty())
        return QString();
    // Columns are qualified by alias, not by table name, so two entries of the same table stay
    // apart.
    const auto column = [&](int t, const QString &c) { return name(tables.at(t).alias, quoteAll) + QLatin1Char('.') + name(c, quoteAll); };
    const auto source = [&](int t) {
        const TableRef &ref = tables.at(t).table;
        QString s = ref.database.isEmpty() ? name(ref.table, quoteAll)
                                           : name(ref.database, quoteAll) + QLatin1Char('.') + name(ref.table, quoteAll);
        return s + QStringLiteral(" AS ") + name(tables.at(t).alias, quoteAll);
    };

    // A column with its aggregate, as the lists name it.
    const auto expression = [&](int t, int c) {
        const QString plain = column(t, tables.at(t).columns.at(c));
        const Aggregate a = tables.at(t).options.value(c).aggregate;
        return a == Aggregate::None ? plain : aggregateName(a) + QLatin1Char('(') + plain + QLatin1Char(')');
    };
    QStringList items, plainItems, where, having;
    bool aggregated = false;
    struct Sorted {
        int priority, position;
        QString term;
    };
    QList<Sorted> sorted;
    // Numbers the columns across the whole diagram, including those without a sort, to settle
    // equal sort priorities later.
    int position = 0;
    for (int t = 0; t < tables.size(); ++t) {
        for (int c = 0; c < tables.at(t).columns.size(); ++c, ++position) {
            const ColumnOptions o = tables.at(t).options.value(c);
            const bool hasAggregate = o.aggregate != Aggregate::None;
            const bool shown = tables.at(t).ticked.value(c);
            if (shown) {
                items << expression(t, c);
                // Kept apart from `items` because GROUP BY may name only the columns without an
                // aggregate.
                if (!hasAggregate)
                    plainItems << expression(t, c);
            }
            const QString condition = criteriaCondition(o.criteria);
            // An aggregate anywhere in the statement (list, HAVING or ORDER BY) groups the rows
            // by the shown plain columns; without GROUP BY the server would fold the whole
            // table into one row.
            if (hasAggregate && (shown || !condition.isEmpty() || o.sort != SortOrder::None))
                aggregated = true;
            // WHERE is applied before the rows are grouped, so a condition on an aggregate has to
            // go to HAVING. The parentheses keep an OR typed in the criteria from mixing with the
            // ANDs that link the conditions.
            if (!condition.isEmpty())
                (hasAggregate ? having : where) << QLatin1Char('(') + expression(t, c) + QLatin1Char(' ') + condition + QLatin1Char(')');
            if (o.sort != SortOrder::None)
                sorted << Sorted{o.sortPriority, position,
                                 expression(t, c) + (o.sort == SortOrder::Descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"))};
        }
    }
    QString sql = QStringLiteral("SELECT ") + (model.distinct() ? QStringLiteral("DISTINCT ") : QString()) +
                  (items.isEmpty() ? QStringLiteral("*") : items.join(QStringLiteral("\n, ")));

    // Marks the tables already written to FROM, so that none appears twice even when the joins
    // form a circle.
    QList<bool> placed(tables.size(), false);
    QStringList groups;
    for (int start = 0; start < tables.size(); ++start) {
        if (placed[start])
            continue;
        placed[start] = true;
        QString group = source(start);
        // Grow the chain: the first table (in diagram order) that joins one already in it.
        for (bool grew = true; grew;) {
            // After each table added the scan starts again from the first, since the newcomer may
            // connect a table passed over before. With A, B, C and the joins A-C and C-B, B is
            // skipped at first, C is added, then B: the order is A, C, B.
            grew = false;
            for (int t = 0; t < tables.size() && !grew; ++t) {
                if (placed[t])
                    continue;
                QStringList on;
                std::optional<JoinKind> kind;
                for (const DiagramJoin &j : joins) {
                    const bool fromChain = j.right == t && placed[j.left];  // the new table on the right
                    if (!fromChain && !(j.left == t && placed[j.right]))
                        continue;
                    // All joins between the new table and the chain go into one ON clause; the
                    // first of them sets the join keyword.
                    on << column(j.left, j.leftColumn) + QStringLiteral(" = ") + column(j.right, j.rightColumn);
                    if (!kind) {
                        kind = j.kind;
                        // The new table is written to the right of the keyword. If a left outer
                        // join has it on its left, its rows are the ones to keep, so the keyword
                        // becomes RIGHT OUTER JOIN.
                        if (!fromChain && j.kind != JoinKind::Inner)  // seen from the chain, the sides swap
                            kind = j.kind == JoinKind::LeftOuter ? JoinKind::RightOuter : JoinKind::LeftOuter;
                    }
                }
                if (on.isEmpty())
                    continue;
                placed[t] = true;
                const QString keyword = *kind == JoinKind::LeftOuter    ? QStringLiteral("\nLEFT OUTER JOIN ")
                                        : *kind == JoinKind::RightOuter ? QStringLiteral("\nRIGHT OUTER JOIN ")
                                                                        : QStringLiteral("\nINNER JOIN ");
                group += keyword + source(t) + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
                grew = true;
            }
        }
        // Tables that no join connects end up in separate groups. An ON clause names only tables
        // of its own group, so the comma between groups, which binds more weakly than JOIN, does
        // not cut it off from a column.
        groups << group;
    }
    sql += QStringLiteral("\nFROM ") + groups.join(QStringLiteral("\n, "));
    if (!where.isEmpty())
        sql += QStringLiteral("\nWHERE ") + where.join(QStringLiteral("\nAND "));
    // When only aggregates are shown there is nothing to group by, and the single row over the
    // whole table is the intended result.
    if (aggregated && !plainItems.isEmpty())
        sql += QStringLiteral("\nGROUP BY ") + plainItems.join(QStringLiteral(", "));
    if (!having.isEmpty())
        sql += QStringLiteral("\nHAVING ") + having.join(QStringLiteral("\nAND "));
    if (!sorted.isEmpty()) {
        // The lower priority comes first and diagram order breaks ties: priority 1 at position 7
        // goes before priority 2 at position 3.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Sorted &a, const Sorted &b) {
            return a.priority != b.priority ? a.priority < b.priority : a.position < b.position;
        });
        QStringList terms;
        for (const Sorted &s : std::as_const(sorted))
            terms << s.term;
        sql += QStringLiteral("\nORDER BY ") + terms.join(QStringLiteral(", "));
    }
    return sql;
}

// decodeTableDrag reads the two strings in this order, so a change here has to be made there too.
QByteArray encodeTableDrag(const TableRef &table)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << table.database << table.table;
    return data;
}

std::optional<TableRef> decodeTableDrag(const QByteArray &data)
{
    QDataStream in(data);
    TableRef t;
    in >> t.database >> t.table;
    // Data that is cut short leaves the stream in an error state. An empty database name is
    // accepted, since diagramSql then writes the table name alone, but an empty table name is not.
    if (in.status() != QDataStream::Ok || t.table.isEmpty())
        return std::nullopt;
    return t;
}

} // namespace halvora
