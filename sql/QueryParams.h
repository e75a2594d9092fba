#pragma once
// ":name" parameters of a statement: finding them, binding values to them, and which names and
// values may be remembered in the settings file. Used by the parameter dialog (sql/UParam.h),
// which the run pipeline calls through halvora::askAndBind().
//
// What a parameter is: a ":" operator token of the program's SQL lexer (so never inside a
// string, a quoted name or a comment) followed, with nothing between, by
//   - a word (letters, digits, "_", "$", any character from U+0080 up): ":id", ":이름";
//   - a number made of word characters only: "SELECT 10:30" has the parameter "30";
//   - a name in backquotes or double quotes, which counts without its quotes (a doubled quote
//     inside stands for one): :`my name`, :"my name".
// ":=" (assignment) is one token and never starts a parameter; a colon followed by a blank,
// another operator or a single-quoted string starts none either. In "x::a" the second colon
// starts the parameter "a". Names compare without regard to letter case: ":X" and ":x" are one
// parameter, shown with the spelling seen first.
//
// Binding never edits the text by searching and replacing: every occurrence is replaced, by the
// position the scan found, in one pass over the original text, with the quoted literal of its
// value (the caller's quoting, which escapes through the connection) or NULL. So a value that
// holds ":b", a quote or a backslash stays one value.

#include "platform/mysql/SqlQuoting.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <functional>
#include <optional>

namespace halvora {

struct ParamOccurrence {
    int index = -1;          // position of its name in QueryParams::names
    qsizetype offset = 0;    // of the colon
    qsizetype length = 0;    // colon and name, quotes included
};

struct QueryParams {
    QList<ParamOccurrence> occurrences;  // in text order
    QStringList names;                   // distinct names (letter case ignored), first seen first

    bool isEmpty() const { return names.isEmpty(); }
};

// The parameters of `sql` read in the quoting mode of the session it runs on; those inside an
// executable comment ("/*! :x */") count, since the server runs that code.
QueryParams ScanQueryParams(QStringView sql, SqlQuoting quoting = {});

// One value per name of QueryParams::names, by position; nothing means NULL.
using ParamValues = QList<std::optional<QString>>;
// The SQL literal of a text value, quotes included (Session::quoteString).
using QuoteFunction = std::function<QString(const QString &)>;

// The statement with every occurrence replaced by its value's literal, or NULL for a missing
// value (also when `values` is shorter than the names). A blank goes between the literal and a
// neighbouring word character, quote or "@", so that it cannot merge with them into another
// token (x'..' hexadecimal, @'..' a variable, adjacent strings into one, NULL into a name).
QString BindQueryParams(QStringView sql, const QueryParams &params, const ParamValues &values,
                        const QuoteFunction &quote);

// The preview the dialog shows: occurrences of names with a value that is not blank take that
// value as it stands (unquoted); the others stay as written.
QString PreviewQueryParams(QStringView sql, const QueryParams &params, const ParamValues &values);

// Whether a name or a value can be written to the settings file and read back the same: a
// name is not empty, at most 128 characters, has no control character, "=", "[" or "]", does
// not begin with ";" or "#" and has no blank at either end; a value is at most 4096
// characters, has no control character other than tab and no blank or tab at either end, and
// both are valid UTF-16.
bool IsRememberableParamName(const QString &name);
bool IsRememberableParamValue(const QString &value);

} // namespace halvora
