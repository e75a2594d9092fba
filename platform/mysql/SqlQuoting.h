#pragma once
// How the server reads quotes in a session: the two parts of its sql_mode that change where a
// string or a name ends. Every reader of statement text (the lexer and all that walk its
// tokens) takes one; a text with no session behind it is read in the default mode.

#include <QtCore/QString>
#include <QtCore/QStringView>

namespace halvora {

struct SqlQuoting {
    // Off under NO_BACKSLASH_ESCAPES: a backslash inside a string is an ordinary character.
    bool backslashEscapes = true;
    // Under ANSI_QUOTES "…" is a name (like `…`), not a string.
    bool ansiQuotes = false;
    // Under ORACLE a statement that begins with BEGIN or DECLARE is an anonymous block, whose
    // inner ";" end nothing (the server reads BEGIN and BEGIN WORK alone as such a block too).
    bool oracle = false;
    // The server's version as its versioned comments number it (10.11.19 is 101119), which
    // decides whether "/*!NNNNN … */" and "/*M!NNNNNN … */" hold code or a comment; 0 when
    // unknown: every such comment is then read as code.
    unsigned long serverVersion = 0;
    // The server is MySQL, not MariaDB: "/*M!" is a plain comment there, and "/*!" from
    // 50700 to 99999 is code when the version allows it (MariaDB ignores that range).
    bool mysqlServer = false;

    bool operator==(const SqlQuoting &) const = default;

    // The quoting an sql_mode value ("STRICT_TRANS_TABLES,ANSI_QUOTES", as the server reports
    // it) calls for. The combination modes that hold ANSI_QUOTES count too, in case a value
    // names them without their parts.
    static SqlQuoting fromSqlMode(QStringView sqlMode);
    // The server reading of a VERSION() text ("10.11.19-MariaDB-0+deb12u1", "8.0.36"):
    // serverVersion and mysqlServer; the quoting parts stay as they are. An unreadable text
    // leaves the version unknown.
    void setServerVersion(QStringView versionText);
    // Whether a versioned comment "/*!" (or "/*M!" when `mariadbMarker`) with `version`
    // (five or six digits) holds code for this server.
    bool runsVersionedComment(unsigned long version, bool mariadbMarker) const;
};

// An sql_mode value without `flag` (letter case ignored), or with it added at its end when it
// is not there; its other flags in their order.
QString sqlModeWithout(QStringView sqlMode, QStringView flag);
QString sqlModeWith(QStringView sqlMode, QStringView flag);

} // namespace halvora
