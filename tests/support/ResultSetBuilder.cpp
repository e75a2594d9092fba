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
    for (qsizetype c = 0; c < qsizetype(m_set.m_fields.size()); ++c, ++m_cell) {
        if ((m_cell & 63) == 0)
            m_set.m_nulls.push_back(0);
        const std::optional<QString> v = c < values.size() ? values[c] : std::nullopt;
        if (v) {
            const QByteArray bytes = v->toUtf8();
            m_set.appendCell(bytes.constData(), (unsigned long)bytes.size());
        } else {
            m_set.m_nulls.back() |= quint64(1) << (m_cell & 63);
        }
        m_set.m_offsets.push_back(m_set.m_size);
    }
    ++m_set.m_rows;
    return *this;
}

ResultSet ResultSetBuilder::take() { return std::move(m_set); }

} // namespace halvora
