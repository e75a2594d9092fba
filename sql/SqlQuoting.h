#pragma once
// How the server reads quotes in a session: the two parts of its sql_mode that change where a
// string or a name ends. Every reader of statement text (the lexer and all that walk its
// tokens) takes one; a text with no session behind it is read in the default mode.

#include <QtCore/QStringView>

namespace halvora {

struct SqlQuoting {
    // Off under NO_BACKSLASH_ESCAPES: a backslash inside a string is an ordinary character.
    bool backslashEscapes = true;
    // Under ANSI_QUOTES "…" is a name (like `…`), not a string.
    bool ansiQuotes = false;

    bool operator==(const SqlQuoting &) const = default;

    // The quoting an sql_mode value ("STRICT_TRANS_TABLES,ANSI_QUOTES", as the server reports
    // it) calls for. The combination modes that hold ANSI_QUOTES count too, in case a value
    // names them without their parts.
    static SqlQuoting fromSqlMode(QStringView sqlMode);
};

} // namespace halvora
