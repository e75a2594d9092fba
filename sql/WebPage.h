#pragma once
// Server pages made from a result: an ASP, JSP or PHP page that connects to the server, runs
// the result's statement and lists its rows as an HTML table. The page is a template (the
// data folder's webscript/<kind>.hvl) whose placeholders are replaced by texts built here
// from the result's columns, its statement and the session's connection settings.
//
// The built texts are safe in the page they land in: values read at page run time are
// HTML-escaped when printed, names and the statement go into string literals escaped for the
// page's language, and a name used as a variable keeps only characters a variable may hold.

#include "platform/mysql/ResultSet.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace halvora {

enum class PageKind { Asp, Jsp, Php };

// "asp", "jsp" or "php": the template's base name and the page's extension.
QString pageKindName(PageKind kind);

// What the page connects with. The password is never filled in: the placeholder stays.
struct PageConnection {
    QString host;
    QString database;
    int port = 3306;
    QString login;
};

// A text as the contents of a string literal of the page's language (without the quotes):
// VBScript doubles '"'; Java escapes '\' and '"'; PHP '\', '"' and '$'. In ASP and JSP a "%>"
// is split into two literals joined by the language's concatenation, so that it cannot end
// the script block.
QString pageLiteralText(PageKind kind, const QString &text);

// HTML escaping of a text written into the page's markup.
QString pageHtmlText(const QString &text);

// The variable names of the columns, one per column: letters, digits and "_" only (others
// become "_"); a name that does not start with a letter, or is a keyword of the language,
// gets the prefix "f"; a name already taken gets "_2", "_3", ... (compared without letter
// case for ASP).
QStringList pageVariableNames(PageKind kind, const std::vector<Field> &fields);

// JSP reads a column as int only when every value fits a Java int: TINYINT, SMALLINT,
// MEDIUMINT and INT signed, and the unsigned TINYINT, SMALLINT and MEDIUMINT.
bool pageFieldIsJavaInt(const Field &field);
// Floating-point and decimal columns print right-aligned.
bool pageFieldIsRightAligned(const Field &field);

// The placeholder texts of a page of `kind` ("$ColumnTitleStr" -> ..., "$QueryStr" -> ...):
// only the placeholders the kind uses. `widths` holds each column's display width.
QHash<QString, QString> pageReplacements(PageKind kind, const std::vector<Field> &fields, const std::vector<int> &widths,
                                         const QString &statement, const PageConnection &connection);

// The template with every placeholder of the map replaced in one pass over the template:
// text that a replacement inserts is never searched again. Placeholders match with their
// letter case; where two start at the same place the longer wins.
QString fillPageTemplate(const QString &templateText, const QHash<QString, QString> &replacements);

} // namespace halvora
