#pragma once
// Result sets made in a test, without a server: for the readers of catalog rows (text
// columns) and for the writers (columns of any type, cells of any bytes).

#include "platform/mysql/ResultSet.h"

#include <mysql.h>

#include <QByteArray>
#include <QStringList>
#include <initializer_list>
#include <optional>

namespace halvora {

class ResultSetBuilder {
public:
    ResultSetBuilder() = default;
    // Text columns of these names.
    explicit ResultSetBuilder(const QStringList &columns);
    // A column of the given type (MYSQL_TYPE_...) and declared length; binary: bytes, not text.
    ResultSetBuilder &column(const QString &name, int type = MYSQL_TYPE_VAR_STRING, unsigned long length = 80,
                             bool binary = false);
    // One row; a missing value (std::nullopt) is NULL.
    ResultSetBuilder &row(const QList<std::optional<QString>> &values);
    // One row of raw cell bytes; std::nullopt is NULL.
    ResultSetBuilder &cells(std::initializer_list<std::optional<QByteArray>> values);
    ResultSetBuilder &cells(const QList<std::optional<QByteArray>> &values);
    // Rows' starts are kept in 2 bytes only up to this far from their group's start (instead
    // of 64 KiB), so that a test reaches the groups kept at full width with a few rows.
    ResultSetBuilder &narrowStartsUpTo(quint64 bytes);
    ResultSet take();

private:
    void appendRow(const QList<std::optional<QByteArray>> &values);
    ResultSet m_set;
};

} // namespace halvora
