#pragma once
// The four quoting modes a session can be in, for tables of cases that read one text in each.

#include "platform/mysql/Session.h"
#include "platform/mysql/SqlQuoting.h"

#include <QtTest/QTest>

#include <array>

namespace halvora::test {

struct NamedQuoting {
    const char *name;
    SqlQuoting quoting;
    const char *sqlModeFlags;  // added to the server's default sql_mode, they put a session in it
};

inline constexpr std::array<NamedQuoting, 4> kQuotingModes{{
    {"default", {true, false}, ""},
    {"ANSI_QUOTES", {true, true}, ",ANSI_QUOTES"},
    {"NO_BACKSLASH_ESCAPES", {false, false}, ",NO_BACKSLASH_ESCAPES"},
    {"both", {false, true}, ",NO_BACKSLASH_ESCAPES,ANSI_QUOTES"},
}};

// The statement that puts a session into one of them.
inline QString sqlModeStatement(const NamedQuoting &mode)
{
    return QStringLiteral("SET SESSION sql_mode = CONCAT(@@GLOBAL.sql_mode, '%1')").arg(QLatin1String(mode.sqlModeFlags));
}

// The session's sql_mode as the server reports it now.
inline QString sessionSqlMode(Session &session)
{
    const auto rs = session.open(QStringLiteral("SELECT @@SESSION.sql_mode"));
    return rs && rs->rowCount() ? rs->text(0, 0) : QString();
}

// Rows "<name>, <mode>" of the columns (QString text, int mode, T expected), one per mode, with
// the expectation of each mode in the order of kQuotingModes.
template <typename T>
void addModeRows(const char *name, const QString &text, const std::array<T, 4> &expected)
{
    for (int m = 0; m < 4; ++m)
        QTest::addRow("%s, %s", name, kQuotingModes[size_t(m)].name) << text << m << expected[size_t(m)];
}

} // namespace halvora::test
