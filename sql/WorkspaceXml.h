#pragma once
// Workspace files: the open SQL and script windows (caption, kind, document name, number,
// result-area height and editor text) as an XML document, and back.
//
// Layout: <WORKSPACE> holds one <WORK SEQ="n"> per window, front window first, each with
// TABNAME, TYPESQL ("FSQL" or "FScript"), HINT, TAG (the window number), GRIDHEIGHT (written,
// never read) and SQL. The SQL text is pre-escaped ("&", "<", ">" as entities) before the
// writer escapes it again; files written by older versions rely on that, so reading undoes
// both layers.
//
// Files are written UTF-8 with a UTF-8 declaration. Files of older versions, declared
// "euc-kr", are read as CP949. A DTD is refused, so no entity from outside is ever expanded.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace halvora {

struct WorkspaceWindow {
    QString caption;
    QString kind;          // "FSQL", "FScript"; read files may hold anything else
    QString documentName;
    int number = 0;
    int gridHeight = 0;
    QString text;
    friend bool operator==(const WorkspaceWindow &, const WorkspaceWindow &) = default;
};

namespace WorkspaceXml {

// The first text of the window that XML 1.0 cannot hold (a control character other than tab,
// line feed and carriage return, a lone surrogate, U+FFFE or U+FFFF): false when there is
// none. Such a text would make a file that cannot be opened again.
bool holdsUnwritableCharacter(const WorkspaceWindow &window);

// Whether a restored window's text is also in the file its document name gives: an absolute
// path of a regular file that reads (as an SQL window reads files) to the same text, line
// ends aside. Only then can the window be closed without losing its text. A path of anything
// but a small enough regular file is not read.
bool textIsInFile(const QString &documentName, const QString &text);

// The document for these windows.
QByteArray write(const QList<WorkspaceWindow> &windows);

// The windows to restore, in document order: elements of the kinds "FSQL" and "FScript"
// (others are skipped). Nothing when the bytes are not a workspace: not well-formed XML, a
// DTD, a root other than WORKSPACE, or a TAG of a window to restore that is not a whole
// number from 1 to 999999. The whole file is checked before anything is given back. Where the
// XML itself is at fault, `xmlFault` gets what and where, in the user's language.
std::optional<QList<WorkspaceWindow>> read(const QByteArray &bytes, QString *xmlFault = nullptr);

// Gives every window a number no other window of its kind has: the first window with a
// number keeps it, a later one with the same number (or a number already in use by an open
// window, `usedSql`/`usedScript`) gets the smallest number from 1 up that is neither in use
// nor held by another window of the file. The number of
// windows renumbered.
int renumber(QList<WorkspaceWindow> &windows, QSet<int> usedSql, QSet<int> usedScript);

} // namespace WorkspaceXml

} // namespace halvora
