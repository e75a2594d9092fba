#pragma once
// Rules of the session pool that need no display: the identifier quote a server version
// calls for, what the monitor panes show of a statement, and the name of a login's cached
// object tree.

#include "platform/mysql/SqlQuoting.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace halvora {

// True when the server quotes names with backquotes: every version but 3.22. The first two
// parts of the version are read as a number with "." as the decimal point, whatever the
// locale; a version that does not read as a number counts as "not 3.22".
bool serverUsesBackquotes(const QString &version);

// Where a mask stands in a masked text (UTF-16 positions).
struct MaskedPart {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const MaskedPart &) const = default;
};

// The text a monitor pane shows for a statement: a trailing CR LF becomes ";", and password
// literals are masked (maskPasswordLiterals). The statement sent to the server is not
// changed by this.
QString monitorText(const QString &statement, SqlQuoting quoting = {}, QList<MaskedPart> *masked = nullptr);

// The statement as every place that shows or keeps its text has it (monitor panes, the run
// log, the error window, the error list, tooltips): the values of the password forms become
// '****' (a string) or **** (anything else). The forms, read with the SQL lexer (comments
// may stand between their words, an executable comment's code is read too):
//   IDENTIFIED [WITH|VIA plugin] BY|AS|USING value [OR plugin USING value …]
//   PASSWORD(…), OLD_PASSWORD(…)            everything inside the parentheses
//   SET PASSWORD [FOR user] = value         the user may hold "=" in quotes
//   MASTER_PASSWORD = value, SOURCE_PASSWORD = value, PASSWORD = value (replication)
//   PASSWORD value                          a server's OPTIONS (PASSWORD '…')
//   REPLACE 'value'                         ALTER USER's current password
// A value is a string, with its introducer kept (N'…', _utf8mb4'…', x'…') and the strings
// that follow it (the server joins 'pa' 'ss'), or a number, or an unquoted word, or a quoted
// name (under ANSI_QUOTES "…" is one). The text is read in the quoting mode of the session it
// was sent on (where a string ends depends on it).
// Dynamic SQL is read as the statements it holds: the strings after EXECUTE IMMEDIATE,
// PREPARE name FROM and "@name =" or "@name :=" (one string, strings written one after the
// other, or the strings of CONCAT( … )), with their doubled quotes and escapes read as the
// server reads them. The characters of a value found there are masked where they stand in the
// strings (… BY ''****'').
// `masked`, when given, gets where each mask stands in the result.
QString maskPasswordLiterals(const QString &statement, SqlQuoting quoting = {}, QList<MaskedPart> *masked = nullptr);

// A server's error text about `statement` with that statement's password values masked: in
// the quotation of a syntax error ("near '…' at line n"; all of it when it cannot be placed
// in the statement) and wherever the value's text appears in the message.
QString maskPasswordsInError(const QString &error, const QString &statement, SqlQuoting quoting = {});

// The file name of the cached object tree of login@host inside the session folder. Characters
// that could leave the folder or confuse the file system ("/", "\", NUL, control characters,
// "%", a leading ".") are written as %XX, so the name is always one plain file in the folder.
QString treeCacheFileName(const QString &login, const QString &host);

// What tells one connected session from another: a login on a server (host and port) with a
// database.
struct ConnectionIdentity {
    QString login;
    QString host;
    int port = 0;
    QString database;
};
// The login dialog's "already connected" test: login, host and database equal without regard
// to letter case, and the same port (two servers on one host are two servers).
bool sameConnection(const ConnectionIdentity &a, const ConnectionIdentity &b);
// The port the login dialog's PORT field names; 0 when it is not a number from 1 to 65535.
int typedPort(const QString &text);

// The captions of the session tabs, in tab order: "login@host", and "login@host:port" for a
// session that shares its host with another tab on another port, so that the two can be told
// apart.
QStringList sessionTabCaptions(const QList<ConnectionIdentity> &tabs);

// "login@host    -Title": the main window's caption while a session is active.
QString sessionCaption(const QString &login, const QString &host, const QString &title);

} // namespace halvora
