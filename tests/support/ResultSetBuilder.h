#pragma once
// A stored result built in memory, for tests of code that reads results without a server.

#include "platform/mysql/ResultSet.h"

#include <mysql.h>

#include <QByteArray>
#include <initializer_list>
#include <optional>

namespace halvora {

class ResultSetBuilder {
public:
    // A column of the given type (MYSQL_TYPE_...); binary: bytes rather than text.
    ResultSetBuilder &column(const QString &name, int type = MYSQL_TYPE_VAR_STRING, unsigned long length = 80,
                             bool binary = false)
    {
        Field f;
        f.name = name;
        f.orgName = name;
        f.type = type;
        f.length = length;
        f.isBinary = binary || type == MYSQL_TYPE_BIT;
        f.isNumeric = IS_NUM(type);
        f.charsetNumber = f.isBinary || f.isNumeric ? 63 : 45;
        m_rs.m_fields.push_back(f);
        return *this;
    }
    Field &lastField() { return m_rs.m_fields.back(); }
    // One row; nullopt is NULL.
    ResultSetBuilder &row(std::initializer_list<std::optional<QByteArray>> cells)
    {
        for (const auto &c : cells) {
            const size_t index = size_t(m_rs.m_rows) * m_rs.m_fields.size() + size_t(m_cellInRow++);
            if ((index & 63) == 0)
                m_rs.m_nulls.push_back(0);
            if (c)
                m_rs.appendCell(c->constData(), (unsigned long)c->size());
            else
                m_rs.m_nulls.back() |= quint64(1) << (index & 63);
            m_rs.m_offsets.push_back(m_rs.m_size);
        }
        m_cellInRow = 0;
        ++m_rs.m_rows;
        return *this;
    }
    ResultSet take() { return std::move(m_rs); }

private:
    ResultSet m_rs;
    int m_cellInRow = 0;
};

} // namespace halvora
