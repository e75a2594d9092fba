#pragma once
// Text the server wrote and the program sends back: SHOW CREATE statements and the expressions
// the server keeps for CHECK constraints, generated columns and DEFAULT (…). The server writes
// their string literals with backslash escapes (a backslash as \\, a quote as \' or '') in
// every sql_mode, and their names in the quotes of the session that reads them. Sent unchanged
// to a session under NO_BACKSLASH_ESCAPES, every \\ would turn into two backslashes (a CHECK
// would then refuse other values, a generated column compute other ones). So before such a
// text goes back, its literals are written again for the session's mode.

#include "platform/mysql/SqlQuoting.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace halvora {

// The value of the string literal that starts at `i` (its quote, ' or "), read as the server
// writes it: a doubled quote, and backslash escapes as the server reads them in its default
// mode (\0 \n \r \t \b \Z, \% and \_ keep their backslash, any other character stands for
// itself). `i` ends after the closing quote; none when there is no closing quote.
std::optional<QString> readServerLiteral(QStringView text, qsizetype &i);

// `value` as a string literal in '…' for a session that reads in `quoting`.
QString stringLiteralFor(const QString &value, SqlQuoting quoting);

// `text` as the server wrote it for a session whose names are quoted as in `session`, with
// every string literal written again for `session`; the text as it stands where the session
// reads backslash escapes (as the server wrote it). A literal without its closing quote is
// left as it stands.
QString serverTextFor(const QString &text, SqlQuoting session);

// Whether serverTextFor can write `text` for `session`: a NUL has no plain form under
// NO_BACKSLASH_ESCAPES (it is written \0 where the session reads escapes, and as itself it
// would cut the text wherever text ends at a NUL, as in an editor).
bool serverTextFits(const QString &text, SqlQuoting session);

// `text` for a session that reads backslash escapes, its literals written again with their
// quotes doubled (never \'): where a backslash stands it is paired (\\ or \0), so the text
// cuts into statements where it does in either mode. A script cut under NO_BACKSLASH_ESCAPES
// runs it after switching to a mode that reads escapes.
QString serverTextCutAlike(const QString &text, bool ansiQuotes);

} // namespace halvora
