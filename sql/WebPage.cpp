/*
 * Turns an SQL statement and the columns of its result into the parts of an ASP, JSP or PHP page
 * that shows the rows in an HTML table. pageReplacements builds the map from placeholder to page
 * text: it settles one variable name per column first, then uses that name in the declarations,
 * assignments and table cells, so the three agree. The statement is first made fit to stand on one
 * line, then cut into string literals of the page's language. fillPageTemplate puts the finished
 * map into the template text. The functions keep no state between calls; what one produces reaches
 * the next as arguments and return values.
 */
#include "sql/WebPage.h"

#include "app/UFunction.h"
#include "platform/mysql/SqlLexer.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <mysql.h>

namespace halvora {

namespace {

const QString kBlanks11 = QString(11, QLatin1Char(' '));

// Names that a column's variable must not take. The generated loop assigns to these variables, so
// a column called "conn" would otherwise overwrite the page's own connection variable. A template
// that gains a variable of its own needs it added here. Letter case matters for JSP and PHP; for
// ASP pageVariableNames lowers both sides before comparing.
QStringList keywords(PageKind kind)
{
    switch (kind) {
    case PageKind::Asp:
        // VBScript's reserved words, the objects of an ASP page and the template's own
        // variables.
        return {QStringLiteral("and"), QStringLiteral("as"), QStringLiteral("boolean"), QStringLiteral("byref"),
                QStringLiteral("byte"), QStringLiteral("byval"), QStringLiteral("call"), QStringLiteral("case"),
                QStringLiteral("class"), QStringLiteral("const"), QStringLiteral("currency"), QStringLiteral("debug"),
                QStringLiteral("dim"), QStringLiteral("do"), QStringLiteral("double"), QStringLiteral("each"),
                QStringLiteral("else"), QStringLiteral("elseif"), QStringLiteral("empty"), QStringLiteral("end"),
                QStringLiteral("endif"), QStringLiteral("enum"), QStringLiteral("eqv"), QStringLiteral("event"),
                QStringLiteral("exit"), QStringLiteral("false"), QStringLiteral("for"), QStringLiteral("function"),
                QStringLiteral("get"), QStringLiteral("goto"), QStringLiteral("if"), QStringLiteral("imp"),
                QStringLiteral("implements"), QStringLiteral("in"), QStringLiteral("integer"), QStringLiteral("is"),
                QStringLiteral("let"), QStringLiteral("like"), QStringLiteral("long"), QStringLiteral("loop"),
                QStringLiteral("lset"), QStringLiteral("me"), QStringLiteral("mod"), QStringLiteral("new"),
                QStringLiteral("next"), QStringLiteral("not"), QStringLiteral("nothing"), QStringLiteral("null"),
                QStringLiteral("on"), QStringLiteral("option"), QStringLiteral("optional"), QStringLiteral("or"),
                QStringLiteral("paramarray"), QStringLiteral("preserve"), QStringLiteral("private"),
                QStringLiteral("public"), QStringLiteral("raiseevent"), QStringLiteral("redim"), QStringLiteral("rem"),
                QStringLiteral("resume"), QStringLiteral("rset"), QStringLiteral("select"), QStringLiteral("set"),
                QStringLiteral("shared"), QStringLiteral("single"), QStringLiteral("static"), QStringLiteral("stop"),
                QStringLiteral("sub"), QStringLiteral("then"), QStringLiteral("to"), QStringLiteral("true"),
                QStringLiteral("type"), QStringLiteral("typeof"), QStringLiteral("until"), QStringLiteral("variant"),
                QStringLiteral("wend"), QStringLiteral("while"), QStringLiteral("with"), QStringLiteral("xor"),
                QStringLiteral("response"), QStringLiteral("request"), QStringLiteral("server"),
                QStringLiteral("session"), QStringLiteral("application"), QStringLiteral("conn"),
                QStringLiteral("rs"), QStringLiteral("sql")};
    case PageKind::Jsp:
        // Java's reserved words and literals, the implicit objects of a JSP page and the
        // template's own names.
        return {QStringLiteral("abstract"), QStringLiteral("assert"), QStringLiteral("boolean"), QStringLiteral("break"),
                QStringLiteral("byte"), QStringLiteral("case"), QStringLiteral("catch"), QStringLiteral("char"),
                QStringLiteral("class"), QStringLiteral("const"), QStringLiteral("continue"), QStringLiteral("default"),
                QStringLiteral("do"), QStringLiteral("double"), QStringLiteral("else"), QStringLiteral("enum"),
                QStringLiteral("extends"), QStringLiteral("final"), QStringLiteral("finally"), QStringLiteral("float"),
                QStringLiteral("for"), QStringLiteral("goto"), QStringLiteral("if"), QStringLiteral("implements"),
                QStringLiteral("import"), QStringLiteral("instanceof"), QStringLiteral("int"), QStringLiteral("interface"),
                QStringLiteral("long"), QStringLiteral("native"), QStringLiteral("new"), QStringLiteral("package"),
                QStringLiteral("private"), QStringLiteral("protected"), QStringLiteral("public"), QStringLiteral("return"),
                QStringLiteral("short"), QStringLiteral("static"), QStringLiteral("strictfp"), QStringLiteral("super"),
                QStringLiteral("switch"), QStringLiteral("synchronized"), QStringLiteral("this"), QStringLiteral("throw"),
                QStringLiteral("throws"), QStringLiteral("transient"), QStringLiteral("try"), QStringLiteral("void"),
                QStringLiteral("volatile"), QStringLiteral("while"), QStringLiteral("true"), QStringLiteral("false"),
                QStringLiteral("null"), QStringLiteral("var"), QStringLiteral("yield"), QStringLiteral("record"),
                QStringLiteral("out"), QStringLiteral("request"), QStringLiteral("response"), QStringLiteral("session"),
                QStringLiteral("application"), QStringLiteral("config"), QStringLiteral("page"),
                QStringLiteral("pageContext"), QStringLiteral("exception"), QStringLiteral("conn"),
                QStringLiteral("stmt"), QStringLiteral("rs"), QStringLiteral("sqlstr"), QStringLiteral("h"),
                QStringLiteral("String"), QStringLiteral("Object")};
    // PHP variables carry a "$", so the words of the language cannot clash with them and only
    // variable names are listed.
    case PageKind::Php:
        // $this and the template's own variables.
        return {QStringLiteral("this"), QStringLiteral("GLOBALS"), QStringLiteral("conn"), QStringLiteral("qry"),
                QStringLiteral("result"), QStringLiteral("row"), QStringLiteral("argv"), QStringLiteral("argc")};
    }
    // Reached only by a value that none of the cases names; nothing is reserved then.
    return {};
}

// Plain ASCII ranges instead of QChar::isLetter, which would also accept letters such as "ö" that
// the generated names are to avoid.
bool isAsciiLetter(QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')); }
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The page joins the statement's lines with blanks into one line, so what only a line end
// closes must not stay: a "--" or "#" comment becomes a block comment (it would otherwise
// swallow every later line), and a line end inside a quoted string becomes the string escape
// for it (the string keeps its value). Other line ends stay, for the lines of the page.
QString oneLineStatement(const QString &statement)
{
    QString out;
    out.reserve(statement.size() + 16);
    // The result is put together from token texts alone, so it relies on the lexer handing out
    // blanks and line ends as tokens too.
    for (const SqlToken &t : TokenizeSql(statement)) {
        const QStringView text = t.text(statement);
        switch (t.kind) {
        case SqlTokenKind::LineComment:
        // The marker to cut off is two characters for "--" and one for "#": "-- all rows" leaves
        // "all rows" as the body once it is trimmed.
        case SqlTokenKind::HashComment: {
            // "/* " with a blank, so that a comment starting with "!" or "+" stays a comment.
            const QString body = text.mid(t.kind == SqlTokenKind::LineComment ? 2 : 1).toString();
            out += QStringLiteral("/* ") + CommentText(body.trimmed()) + QStringLiteral(" */");
            break;
        }
        case SqlTokenKind::String:
            for (qsizetype i = 0; i < text.size(); ++i) {
                // A backslash escapes the next character, a line end too: that line end
                // becomes its escape letter.
                const bool escaped = text[i] == QLatin1Char('\\') && i + 1 < text.size();
                // Copies the backslash and moves on to the character it escapes, which the code
                // below then handles in the same round. A backslash before a line feed thus gives
                // backslash and "n", while a bare line feed gets both characters added. Without
                // the step, an escaped backslash would be taken for the start of a second escape.
                // The size test above keeps the index in range when a backslash ends the token.
                if (escaped)
                    out += text[i++];
                if (text[i] == QLatin1Char('\r'))
                    out += escaped ? QStringLiteral("r") : QStringLiteral("\\r");
                else if (text[i] == QLatin1Char('\n'))
                    out += escaped ? QStringLiteral("n") : QStringLiteral("\\n");
                else
                    out += text[i];
            }
            break;
        default:
            out += text;
            break;
        }
    }
    return out;
}

// The lines of a statement, split at any line end.
QStringList statementLines(const QString &statement)
{
    // The pair stands first in the pattern, so that a CR LF counts as one line end and does not
    // leave an empty line between its two halves.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    return oneLineStatement(statement).split(lineEnd);
}

// Writes the statement as page code: one line that empties the variable, then one line per
// statement line that appends to it. The first line has no indent, because it starts where the
// placeholder stands in the template; the later ones bring their own. The blank on each side of a
// piece keeps words apart when the pieces are joined: "SELECT a" and "FROM t" on two lines must
// not become "aFROM".
QString statementText(PageKind kind, const QString &statement)
{
    QStringList out;
    switch (kind) {
    case PageKind::Asp: out << QStringLiteral("SQL = \"\""); break;
    case PageKind::Jsp: out << QStringLiteral("sqlstr = \"\";"); break;
    case PageKind::Php: out << QStringLiteral("$qry = \"\";"); break;
    }
    for (const QString &line : statementLines(statement)) {
        // Padding comes before escaping, so the width of 40 counts the characters of the statement
        // and not the escape characters added for the page.
        const QString text = pageLiteralText(kind, PadRight(line, 40));
        switch (kind) {
        case PageKind::Asp: out << QStringLiteral("  SQL = SQL + \" ") + text + QStringLiteral(" \""); break;
        case PageKind::Jsp: out << QStringLiteral("       sqlstr = sqlstr + \" ") + text + QStringLiteral(" \";"); break;
        case PageKind::Php: out << QStringLiteral("  $qry .= \" ") + text + QStringLiteral(" \";"); break;
        }
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

QString pageKindName(PageKind kind)
{
    switch (kind) {
    case PageKind::Asp: return QStringLiteral("asp");
    case PageKind::Jsp: return QStringLiteral("jsp");
    case PageKind::Php: return QStringLiteral("php");
    }
    return QString();
}

// Escapes a text for the inside of a double-quoted literal in the page's language; the caller
// writes the quotes around it. Line ends are copied as they are, and a VBScript or Java literal
// cannot span lines, so the text has to come without them. That is why statementText splits the
// statement first.
QString pageLiteralText(PageKind kind, const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (kind) {
        case PageKind::Asp:
            // VBScript writes a quote inside a literal as two quotes. A "%>" ends the script block
            // even inside a literal, so it is spread over two joined literals: a%>b becomes a%" &
            // ">b. The ">" is not consumed here; the next round copies it. A "%" before anything
            // else, as in LIKE 'a%', stays as it is.
            if (c == QLatin1Char('"'))
                out += QStringLiteral("\"\"");
            else if (c == QLatin1Char('%') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('>'))
                out += QStringLiteral("%\" & \"");
            else
                out += c;
            break;
        case PageKind::Jsp:
            // Java needs the backslash escaped as well as the quote, or a "\n" in the SQL text
            // would turn into a real line feed. A "%>" is split as for ASP, but joined with "+".
            if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
                out += QLatin1Char('\\') + QString(c);
            else if (c == QLatin1Char('%') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('>'))
                out += QStringLiteral("%\" + \"");
            else
                out += c;
            break;
        case PageKind::Php:
            // A bare "$" in a double-quoted PHP string would start a variable. "?>" needs no
            // treatment, since PHP does not end its block inside a quoted string.
            if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('$'))
                out += QLatin1Char('\\') + QString(c);
            else
                out += c;
            break;
        }
    }
    return out;
}

// toHtmlEscaped leaves the apostrophe alone, so it is replaced here. This has to come second: done
// first, the "&" of "&#39;" would itself be escaped.
QString pageHtmlText(const QString &text) { return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;")); }

// Gives one variable name per field, in the order of the fields; pageReplacements finds a field's
// name by its position. The names are without the "$" that PHP needs.
QStringList pageVariableNames(PageKind kind, const std::vector<Field> &fields)
{
    // VBScript ignores letter case, so for ASP the columns "ID" and "id" would be one variable;
    // there the second becomes "id_2". Java and PHP keep them apart.
    const bool noCase = kind == PageKind::Asp;
    const auto key = [noCase](const QString &s) { return noCase ? s.toLower() : s; };
    QSet<QString> reserved;
    for (const QString &k : keywords(kind))
        reserved.insert(key(k));
    QSet<QString> used;
    QStringList names;
    for (const Field &f : fields) {
        QString name;
        for (QChar c : f.name)
            name += (isAsciiLetter(c) || isAsciiDigit(c) || c == QLatin1Char('_')) ? c : QLatin1Char('_');
        // A name has to start with a letter and must not be reserved: "2024" becomes "f2024", "_x"
        // becomes "f_x", an empty name becomes "f", and "class" on a JSP page becomes "fclass".
        if (name.isEmpty() || !isAsciiLetter(name.at(0)) || reserved.contains(key(name)))
            name.prepend(QLatin1Char('f'));
        QString unique = name;
        // Numbers are tried until the name is free, always added to the base name. Columns "a",
        // "a_2", "a" give "a", "a_2", "a_3", because "a_2" is already taken when the third one is
        // named. The reserved names are tested again, since the "f" or a number could lead to one
        // of them.
        for (int n = 2; used.contains(key(unique)) || reserved.contains(key(unique)); ++n)
            unique = name + QLatin1Char('_') + QString::number(n);
        used.insert(key(unique));
        names << unique;
    }
    return names;
}

// Tells whether each value of the column fits Java's 32-bit int; other columns are read as String.
// TINYINT, SMALLINT and MEDIUMINT fit even when unsigned (MEDIUMINT ends at 16777215), but an
// unsigned INT reaches 4294967295, beyond the int limit of 2147483647.
bool pageFieldIsJavaInt(const Field &field)
{
    const bool isUnsigned = field.flags & UNSIGNED_FLAG;
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
        return true;
    case MYSQL_TYPE_LONG:
        return !isUnsigned;
    default:
        return false;
    }
}

// Only floating-point and decimal columns count here; integer columns are not in the list and get
// left-aligned cells.
bool pageFieldIsRightAligned(const Field &field)
{
    return field.type == MYSQL_TYPE_FLOAT || field.type == MYSQL_TYPE_DOUBLE || field.type == MYSQL_TYPE_DECIMAL ||
           field.type == MYSQL_TYPE_NEWDECIMAL;
}

// Builds the text for each placeholder of the template. The fields have to be in the order of the
// statement's result columns, because the ASP and PHP code reads a row by column number.
QHash<QString, QString> pageReplacements(PageKind kind, const std::vector<Field> &fields, const std::vector<int> &widths,
                                         const QString &statement, const PageConnection &connection)
{
    const QStringList vars = pageVariableNames(kind, fields);
    QStringList titles, assignments, declarations, cells;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field &f = fields[i];
        const QString &var = vars.at(qsizetype(i));
        // The widths may be fewer than the fields; a column without one gets 0. A width of 12 is
        // written as WIDTH="48".
        const int width = i < widths.size() ? widths[i] : 0;
        titles << kBlanks11 + QStringLiteral("<TD WIDTH=\"") + QString::number(width * 4) + QStringLiteral("\">") +
                      pageHtmlText(f.name) + QStringLiteral("</TD>");
        const QString cellStart = kBlanks11 + QStringLiteral("<TD  NOWRAP=\"TRUE\" ALIGN=\"") +
                                  (pageFieldIsRightAligned(f) ? QStringLiteral("RIGHT") : QStringLiteral("LEFT")) +
                                  QStringLiteral("\" BGCOLOR=\"FFFFFF\" CLASS=\"GROUP\">");
        switch (kind) {
        case PageKind::Asp:
            // Read by position, so the third column gives "= RS(2)" whatever its name is.
            assignments << QString(13, QLatin1Char(' ')) + PadRight(var, 26) + QStringLiteral("= RS(") +
                               QString::number(i) + QLatin1Char(')');
            // Joining with "" turns a Null value into an empty string before HTMLEncode receives
            // it.
            cells << cellStart + QStringLiteral("<%= Server.HTMLEncode(\"\" & ") + var + QStringLiteral(")%></TD>");
            break;
        case PageKind::Jsp: {
            const bool isInt = pageFieldIsJavaInt(f);
            const QString literal = pageLiteralText(kind, f.name);
            // Each variable gets a starting value that matches its type. The padding to 26 covers
            // type and name together, which lines up the "=" signs of int and String declarations.
            declarations << QString(3, QLatin1Char(' ')) +
                                (isInt ? PadRight(QStringLiteral("int ") + var, 26) + QStringLiteral("= 0;")
                                       : PadRight(QStringLiteral("String ") + var, 26) + QStringLiteral("= \"\";"));
            // The getter has to match the type declared above, so both depend on isInt. The column
            // is asked for by its real name, escaped for the literal, and not by the variable
            // name, which may have been changed.
            assignments << QString(15, QLatin1Char(' ')) + PadRight(var, 26) +
                               (isInt ? QStringLiteral("= rs.getInt(\"") : QStringLiteral("= rs.getString(\"")) + literal +
                               QStringLiteral("\");");
            cells << cellStart + QStringLiteral("<%= h(") + var + QStringLiteral(")%></TD>");
            break;
        }
        case PageKind::Php:
            assignments << QString(13, QLatin1Char(' ')) + PadRight(QLatin1Char('$') + var, 26) +
                               QStringLiteral("= $row[") + QString::number(i) + QStringLiteral("];");
            // The cast turns a NULL value into an empty string and a number into text, as
            // htmlspecialchars works on strings.
            cells << cellStart + QStringLiteral("<?= htmlspecialchars((string)$") + var + QStringLiteral(") ?></TD>");
            break;
        }
    }
    QHash<QString, QString> r;
    r.insert(QStringLiteral("$ColumnTitleStr"), titles.join(QLatin1Char('\n')));
    r.insert(QStringLiteral("$YourHost"), pageLiteralText(kind, connection.host));
    r.insert(QStringLiteral("$YourDB"), pageLiteralText(kind, connection.database));
    r.insert(QStringLiteral("$YourUID"), pageLiteralText(kind, connection.login));
    r.insert(QStringLiteral("$QueryStr"), statementText(kind, statement));
    r.insert(QStringLiteral("$RsStr"), assignments.join(QLatin1Char('\n')));
    r.insert(QStringLiteral("$RecordLoofStr"), cells.join(QLatin1Char('\n')));
    // Placeholders that are not put into the map stay in the page as plain text, so "$YourPort"
    // belongs in a JSP template only, and "$VarStr" in a JSP or ASP one.
    if (kind == PageKind::Jsp) {
        r.insert(QStringLiteral("$YourPort"), QString::number(connection.port));
        r.insert(QStringLiteral("$VarStr"), declarations.join(QLatin1Char('\n')));
    }
    // The ASP page runs under Option Explicit: the variables its loop assigns are declared
    // beside the page's own (one Dim line; nothing for a result without columns).
    if (kind == PageKind::Asp)
        r.insert(QStringLiteral("$VarStr"), vars.isEmpty() ? QString() : QStringLiteral("  Dim ") + vars.join(QStringLiteral(", ")));
    return r;
}

// Replaces the placeholders in a single pass over the template. Inserted text is not searched
// again, so a statement that happens to contain "$YourDB" keeps it. The search stops only at "$",
// so each key has to begin with that character.
QString fillPageTemplate(const QString &templateText, const QHash<QString, QString> &replacements)
{
    QStringList keys = replacements.keys();
    // Longest first, so that of two placeholders starting at one place the longer wins.
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString out;
    out.reserve(templateText.size() * 2);
    qsizetype i = 0;
    while (i < templateText.size()) {
        const qsizetype next = templateText.indexOf(QLatin1Char('$'), i);
        if (next < 0) {
            // No "$" is left: the rest of the template is copied and the loop ends.
            out += QStringView(templateText).mid(i);
            break;
        }
        out += QStringView(templateText).mid(i, next - i);
        i = next;
        bool replaced = false;
        for (const QString &k : std::as_const(keys)) {
            if (QStringView(templateText).mid(i).startsWith(k)) {
                out += replacements.value(k);
                i += k.size();
                replaced = true;
                break;
            }
        }
        // A "$" that starts no placeholder, such as the one of "$conn" in a PHP template, is
        // copied as it is. Moving on by this one character also keeps the loop from finding the
        // same "$" forever.
        if (!replaced)
            out += templateText.at(i++);
    }
    return out;
}

} // namespace halvora
