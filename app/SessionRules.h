#pragma once
// Rules of the session pool that need no display: the identifier quote a server version
// calls for, what the monitor panes show of a statement, and the name of a login's cached
// object tree.

#include <QString>

namespace halvora {

// True when the server quotes names with backquotes: every version but 3.22. The first two
// parts of the version are read as a number with "." as the decimal point, whatever the
// locale; a version that does not read as a number counts as "not 3.22".
bool serverUsesBackquotes(const QString &version);

// The text a monitor pane shows for a statement: a trailing CR LF becomes ";", and password
// literals (IDENTIFIED BY '...', PASSWORD('...'), SET PASSWORD ... = '...') are masked. The
// statement sent to the server is not changed by this.
QString monitorText(const QString &statement);
QString maskPasswordLiterals(const QString &statement);

// The file name of the cached object tree of login@host inside the session folder. Characters
// that could leave the folder or confuse the file system ("/", "\", NUL, control characters,
// "%", a leading ".") are written as %XX, so the name is always one plain file in the folder.
QString treeCacheFileName(const QString &login, const QString &host);

// "login@host    -Title": the main window's caption while a session is active.
QString sessionCaption(const QString &login, const QString &host, const QString &title);

} // namespace halvora
