#pragma once
// Result sets made in a test, without a server, for the readers of catalog rows.

#include "platform/mysql/ResultSet.h"

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace halvora {

class ResultSetBuilder {
public:
    // Text columns of these names.
    explicit ResultSetBuilder(const QStringList &columns);
    // One row; a missing value (std::nullopt) is NULL.
    ResultSetBuilder &row(const QList<std::optional<QString>> &values);
    ResultSet take();

private:
    ResultSet m_set;
};

} // namespace halvora
