#pragma once
// The texts a run of statements writes: the elapsed time, the error-list entry of a failed
// statement and the run log's entry of a successful one.

#include <QString>

namespace halvora {

inline constexpr int kRunHyphens = 65;
// The largest number of statements one run of an SQL window takes.
inline constexpr int kMaxRunStatements = 1000;

// "<seconds with thousands separators>.<milliseconds as three digits> Secs.", hours counted:
// 1 s 5 ms is "1.005 Secs.", 75 ms "0.075 Secs.", 1 h 0 min 3 s "3,603.000 Secs.".
QString elapsedText(qint64 milliseconds);

// message 7 + the error text, a line of hyphens, the statement trimmed, each line ended by "\n".
QString errorListEntry(const QString &message7, const QString &error, const QString &statement);

// The log of a successful statement: the statement, a line of hyphens, then
// "SELECT " + rows + message 104, or "EXECUTE ".
QString rowsLogEntry(const QString &statement, qint64 rows, const QString &message104);
QString executeLogEntry(const QString &statement);

} // namespace halvora
