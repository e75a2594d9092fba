#include "sql/HostSource.h"

#include "app/UFunction.h"
#include "platform/mysql/SqlLexer.h"

#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace halvora {

namespace {

enum class LineEnd { Plain, Comment, InString };

// The editor's lines as a list: an empty text has none, and a final line break starts no
// further line.
QStringList editorLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.isEmpty())
        return {};
    QStringList lines = t.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// What the lexer tells of the joined lines: how each line ends (in a line comment, inside a
// quoted string or name that spans the line break, inside an executable comment, or
// plainly), and which characters of the text stand inside a string or a quoted name, where
// a tab is part of the value.
struct LineFacts {
    std::vector<LineEnd> ends;
    std::vector<char> quoted;  // per character of the joined text: inside a string or name
};

LineFacts lineFacts(const QStringList &lines)
{
    LineFacts facts;
    facts.ends.assign(size_t(lines.size()), LineEnd::Plain);
    const QString joined = lines.join(QLatin1Char('\n'));
    facts.quoted.assign(size_t(joined.size()), false);
    const auto markLineEnds = [&](const SqlToken &t, LineEnd end) {
        int line = t.line;
        for (QChar c : t.text(joined)) {
            if (c == QLatin1Char('\n')) {
                facts.ends[size_t(line)] = end;
                ++line;
            }
        }
    };
    std::optional<SqlToken> executable;  // the opening of the executable comment we are in
    for (const SqlToken &t : TokenizeSql(joined)) {
        switch (t.kind) {
        case SqlTokenKind::LineComment:
        case SqlTokenKind::HashComment:
            if (size_t(t.line) < facts.ends.size())
                facts.ends[size_t(t.line)] = LineEnd::Comment;
            break;
        case SqlTokenKind::String:
        case SqlTokenKind::QuotedName:
            markLineEnds(t, LineEnd::InString);
            std::fill(facts.quoted.begin() + t.start, facts.quoted.begin() + t.end(), true);
            break;
        case SqlTokenKind::ExecutableOpen:
            executable = t;
            break;
        case SqlTokenKind::ExecutableClose:
            // Code to the server: its lines keep their breaks (a "-- " inside would swallow
            // the rest); its strings were marked as strings on the way.
            if (executable) {
                SqlToken span = *executable;
                span.length = t.end() - span.start;
                markLineEnds(span, LineEnd::Comment);
                executable.reset();
            }
            break;
        default:
            break;
        }
    }
    return facts;
}

// A tab inside a string or a quoted name, written as the language writes a tab in a literal.
QString tabInLiteral(HostLanguage language)
{
    switch (language) {
    case HostLanguage::Delphi: return QStringLiteral("'#9'");
    case HostLanguage::VisualBasic:
    case HostLanguage::Asp: return QStringLiteral("\" & vbTab & \"");
    case HostLanguage::Php:
    case HostLanguage::Jsp: return QStringLiteral("\\t");
    }
    return QStringLiteral("\t");
}

// Text inside the language's string literal.
QString escapedText(HostLanguage language, QString s)
{
    switch (language) {
    case HostLanguage::Delphi:
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        break;
    case HostLanguage::VisualBasic:
        s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        break;
    case HostLanguage::Asp:
        s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        // "%>" would end the page's script block.
        s.replace(QStringLiteral("%>"), QStringLiteral("%\" & \">"));
        break;
    case HostLanguage::Php:
        s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        s.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        s.replace(QLatin1Char('$'), QStringLiteral("\\$"));
        break;
    case HostLanguage::Jsp:
        s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        s.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        s.replace(QStringLiteral("%>"), QStringLiteral("%\" + \">"));
        break;
    }
    return s;
}

// The line as it stands inside the language's string literal. `quoted` tells, from the
// line's first character, which characters stand inside an SQL string or quoted name: a tab
// there keeps its value, any other tab becomes four blanks.
QString escapedLine(HostLanguage language, const QString &line, const char *quoted)
{
    QString s;
    s.reserve(line.size());
    QStringList pieces;  // split at kept tabs, each piece escaped alone
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c != QLatin1Char('\t')) {
            s += c;
        } else if (quoted[i]) {
            pieces << s;
            s.clear();
        } else {
            s += QStringLiteral("    ");
        }
    }
    pieces << s;
    for (QString &piece : pieces)
        piece = escapedText(language, piece);
    return pieces.join(tabInLiteral(language));
}

struct Form {
    QString first, next;  // what comes before the line's text
    QString close;        // what ends the generated line
    QString breakInside;  // a line break written inside the literal, before it closes
    QString breakAfter;   // a line break added after the literal
};

Form formOf(HostLanguage language)
{
    switch (language) {
    case HostLanguage::Delphi:
        return {QStringLiteral("SQL.Add(' "), QStringLiteral("SQL.Add(' "), QStringLiteral("');"), {}, {}};
    case HostLanguage::VisualBasic:
        return {QStringLiteral("SQL =       \""), QStringLiteral("SQL = SQL + \""), QStringLiteral("\""), {},
                QStringLiteral(" & vbLf")};
    case HostLanguage::Asp:
        return {QStringLiteral("SQL =       \""), QStringLiteral("SQL = SQL & \""), QStringLiteral("\""), {},
                QStringLiteral(" & vbLf")};
    case HostLanguage::Php:
        return {QStringLiteral("$SQL  = \""), QStringLiteral("$SQL .= \""), QStringLiteral("\";"),
                QStringLiteral("\\n"), {}};
    case HostLanguage::Jsp:
        return {QStringLiteral("SQL =       \""), QStringLiteral("SQL = SQL + \""), QStringLiteral("\";"),
                QStringLiteral("\\n"), {}};
    }
    return {};
}

} // namespace

QString hostSource(HostLanguage language, const QString &sqlText)
{
    const QStringList lines = editorLines(sqlText);
    const LineFacts facts = lineFacts(lines);
    const std::vector<LineEnd> &ends = facts.ends;
    QStringList written;
    qsizetype n = 0;
    qsizetype offset = 0;
    for (const QString &line : lines) {
        written << escapedLine(language, line, facts.quoted.data() + offset);
        n = qMax(n, written.last().size());
        offset += line.size() + 1;
    }

    const Form form = formOf(language);
    const bool delphi = language == HostLanguage::Delphi;
    QString out;
    if (delphi)
        out += QStringLiteral("\tClose;\n\tSQL.Clear;\n");
    for (qsizetype i = 0; i < written.size(); ++i) {
        const LineEnd end = ends[size_t(i)];
        const bool last = i + 1 == written.size();
        out += QLatin1Char('\t');
        // A Delphi line that goes on inside a string starts right after the quote: the blank
        // of the prefix would become part of the string's value.
        if (delphi && i > 0 && ends[size_t(i - 1)] == LineEnd::InString)
            out += QStringLiteral("SQL.Add('");
        else
            out += i == 0 ? form.first : form.next;
        out += end == LineEnd::InString ? written[i] : PadRight(written[i], n + 4);
        // Delphi adds each line to a list of lines, which keeps the breaks by itself.
        const bool needsBreak = !delphi && !last && end != LineEnd::Plain;
        if (needsBreak)
            out += form.breakInside;
        out += form.close;
        if (needsBreak)
            out += form.breakAfter;
        out += QLatin1Char('\n');
    }
    return out;
}

} // namespace halvora
