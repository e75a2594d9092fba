#include "support/ResultSetBuilder.h"

namespace halvora {

ResultSetBuilder::ResultSetBuilder(const QStringList &columns)
{
    for (const QString &name : columns) {
        Field f;
        f.name = f.orgName = name;
        m_set.m_fields.push_back(f);
    }
}

ResultSetBuilder &ResultSetBuilder::row(const QList<std::optional<QString>> &values)
{
    for (qsizetype c = 0; c < qsizetype(m_set.m_fields.size()); ++c) {
        const std::optional<QString> v = c < values.size() ? values[c] : std::nullopt;
        const QByteArray bytes = v ? v->toUtf8() : QByteArray();
        m_set.appendCell(v ? bytes.constData() : nullptr, size_t(bytes.size()));
    }
    ++m_set.m_rows;
    return *this;
}

ResultSet ResultSetBuilder::take() { return std::move(m_set); }

} // namespace halvora
