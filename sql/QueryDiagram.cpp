#include "sql/QueryDiagram.h"

#include "platform/mysql/Session.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtCore/QRegularExpression>

namespace halvora {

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
    DiagramTable t{table, alias, columns, QList<bool>(columns.size(), false)};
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
    if (join.left == join.right || !valid(join.left, join.leftColumn) || !valid(join.right, join.rightColumn))
        return false;
    const DiagramJoin reversed{join.right, join.rightColumn, join.left, join.leftColumn};
    if (m_joins.contains(join) || m_joins.contains(reversed))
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

namespace {

QString name(const QString &n, bool quoteAll)
{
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
    const auto column = [&](int t, const QString &c) { return name(tables.at(t).alias, quoteAll) + QLatin1Char('.') + name(c, quoteAll); };
    const auto source = [&](int t) {
        const TableRef &ref = tables.at(t).table;
        QString s = ref.database.isEmpty() ? name(ref.table, quoteAll)
                                           : name(ref.database, quoteAll) + QLatin1Char('.') + name(ref.table, quoteAll);
        return s + QStringLiteral(" AS ") + name(tables.at(t).alias, quoteAll);
    };

    QStringList items;
    for (int t = 0; t < tables.size(); ++t)
        for (int c = 0; c < tables.at(t).columns.size(); ++c)
            if (tables.at(t).ticked.value(c))
                items << column(t, tables.at(t).columns.at(c));
    QString sql = QStringLiteral("SELECT ") + (items.isEmpty() ? QStringLiteral("*") : items.join(QStringLiteral("\n, ")));

    QList<bool> placed(tables.size(), false);
    QStringList groups;
    for (int start = 0; start < tables.size(); ++start) {
        if (placed[start])
            continue;
        placed[start] = true;
        QString group = source(start);
        // Grow the chain: the first table (in diagram order) that joins one already in it.
        for (bool grew = true; grew;) {
            grew = false;
            for (int t = 0; t < tables.size() && !grew; ++t) {
                if (placed[t])
                    continue;
                QStringList on;
                for (const DiagramJoin &j : joins) {
                    if (j.left == t && placed[j.right])
                        on << column(j.left, j.leftColumn) + QStringLiteral(" = ") + column(j.right, j.rightColumn);
                    else if (j.right == t && placed[j.left])
                        on << column(j.left, j.leftColumn) + QStringLiteral(" = ") + column(j.right, j.rightColumn);
                }
                if (on.isEmpty())
                    continue;
                placed[t] = true;
                group += QStringLiteral("\nINNER JOIN ") + source(t) + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
                grew = true;
            }
        }
        groups << group;
    }
    return sql + QStringLiteral("\nFROM ") + groups.join(QStringLiteral("\n, "));
}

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
    if (in.status() != QDataStream::Ok || t.table.isEmpty())
        return std::nullopt;
    return t;
}

} // namespace halvora
