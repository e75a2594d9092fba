#pragma once
// The texts that report statements: the elapsed time of a run, the error report of a failed
// statement (the run's error list and the statement helpers' error window), the run log's
// entry of a successful one and the caption of a result panel.
//
// Every text that holds a statement holds it with its password values masked
// (maskPasswordLiterals), and an error text about it likewise (maskPasswordsInError): these
// texts are shown, copied and kept, the statement sent is not. Each takes the quoting mode
// the statement was read in (the session's mode when it was sent).

#include "platform/mysql/SqlQuoting.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace halvora {

// The line between an error and its statement, and between a logged statement and its outcome.
inline constexpr int kReportSeparatorLength = 65;
QString reportSeparator();

// The largest number of statements one run of an SQL window takes.
inline constexpr int kMaxRunStatements = 1000;

// "<seconds with thousands separators>.<milliseconds as three digits> Secs.", hours counted:
// 1 s 5 ms is "1.005 Secs.", 75 ms "0.075 Secs.", 1 h 0 min 3 s "3,603.000 Secs.".
QString elapsedText(qint64 milliseconds);

// message 7 + the error text, "\n", the separator and, when there is a statement, "\n" and the
// statement as given. `sent`, when given, is the text the server received (parameters bound),
// whose password values are masked in the error text as well.
QString errorReport(const QString &message7, const QString &error, const std::optional<QString> &statement,
                    const QString &sent = QString(), SqlQuoting quoting = {});

// A run's error-list entry: errorReport with the statement trimmed of blanks and control
// characters, then "\n".
QString errorListEntry(const QString &message7, const QString &error, const QString &statement,
                       const QString &sent = QString(), SqlQuoting quoting = {});

// The error-list entry of the statements a lost connection left unsent: the note once, at the
// head, then each statement (trimmed, passwords masked) after a separator line of its own, so
// that no note stands between one statement and the next.
QString notSentEntry(const QString &note, const QStringList &statements, SqlQuoting quoting = {});

// The log of a successful statement: the statement, the separator, then
// "SELECT " + rows + message 104, or "EXECUTE " (no statement number), each line ended by "\n".
QString rowsLogEntry(const QString &statement, qint64 rows, const QString &message104, SqlQuoting quoting = {});
QString executeLogEntry(const QString &statement, SqlQuoting quoting = {});

// The caption (tooltip) of a statement's result panel: the statement without its CR LF pairs.
QString resultPanelCaption(const QString &statement, SqlQuoting quoting = {});

} // namespace halvora
