/*
 * Builds a ResultSet in memory. Columns come first, as names or with a declared type, because a
 * row takes its width from the columns present when it is added. Text rows are turned into UTF-8
 * and join raw cells in one append step, and the finished set is then moved out.
 */
#include "support/ResultSetBuilder.h"

#include <vector>

namespace halvora {

ResultSetBuilder::ResultSetBuilder(const QStringList &columns)
{
    for (const QString &name : columns) {
        Field f;
        f.name = f.orgName = name;
        m_set.m_fields.push_back(f);
    }
}

ResultSetBuilder &ResultSetBuilder::column(const QString &name, int type, unsigned long length, bool binary)
{
    Field f;
    f.name = f.orgName = name;
    f.type = type;
    f.length = length;
    f.isBinary = binary || type == MYSQL_TYPE_BIT;
    f.isNumeric = IS_NUM(type);
    f.charsetNumber = f.isBinary || f.isNumeric ? 63 : 45;
    m_set.m_fields.push_back(f);
    return *this;
}

void ResultSetBuilder::appendRow(const QList<std::optional<QByteArray>> &values)
{
    std::vector<const char *> cells;
    std::vector<unsigned long> lengths;
    for (qsizetype c = 0; c < qsizetype(m_set.m_fields.size()); ++c) {
        // A row shorter than the column list is filled up with NULL, and surplus values are
        // dropped. An empty value still yields a non-null pointer with length 0, which keeps it
        // apart from NULL.
        const QByteArray *v = c < values.size() && values[c] ? &*values[c] : nullptr;
        cells.push_back(v ? v->constData() : nullptr);
        lengths.push_back(v ? (unsigned long)v->size() : 0);
    }
    m_set.appendRow(cells.data(), lengths.data());
}

ResultSetBuilder &ResultSetBuilder::row(const QList<std::optional<QString>> &values)
{
    QList<std::optional<QByteArray>> bytes;
    for (const std::optional<QString> &v : values)
        bytes << (v ? std::optional<QByteArray>(v->toUtf8()) : std::nullopt);
    appendRow(bytes);
    return *this;
}

ResultSetBuilder &ResultSetBuilder::cells(std::initializer_list<std::optional<QByteArray>> values)
{
    appendRow(QList<std::optional<QByteArray>>(values));
    return *this;
}

ResultSetBuilder &ResultSetBuilder::cells(const QList<std::optional<QByteArray>> &values)
{
    appendRow(values);
    return *this;
}

ResultSetBuilder &ResultSetBuilder::narrowStartsUpTo(quint64 bytes)
{
    m_set.m_narrowLimit = bytes;
    return *this;
}

// Moves the set out, so a further result set needs a new builder.
ResultSet ResultSetBuilder::take() { return std::move(m_set); }

} // namespace halvora
