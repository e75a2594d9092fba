#include "sql/HostSource.h"

#include "app/UFunction.h"
#include "sql/SqlLexer.h"

#include <QStringList>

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

// How each line ends, found with the lexer on the joined lines: in a line comment, inside a
// quoted string or name (the token spans the line break), or plainly.
std::vector<LineEnd> lineEnds(const QStringList &lines)
{
    std::vector<LineEnd> ends(size_t(lines.size()), LineEnd::Plain);
    const QString joined = lines.join(QLatin1Char('\n'));
    for (const SqlToken &t : TokenizeSql(joined)) {
        switch (t.kind) {
        case SqlTokenKind::LineComment:
        case SqlTokenKind::HashComment:
            if (size_t(t.line) < ends.size())
                ends[size_t(t.line)] = LineEnd::Comment;
            break;
        case SqlTokenKind::String:
        case SqlTokenKind::QuotedName: {
            int line = t.line;
            for (QChar c : t.text(joined)) {
                if (c == QLatin1Char('\n')) {
                    ends[size_t(line)] = LineEnd::InString;
                    ++line;
                }
            }
            break;
        }
        default:
            break;
        }
    }
    return ends;
}

QString expandTabs(const QString &line)
{
    QString out = line;
    out.replace(QLatin1Char('\t'), QStringLiteral("    "));
    return out;
}

// The line as it stands inside the language's string literal.
QString escapedLine(HostLanguage language, const QString &line)
{
    QString s = expandTabs(line);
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
                QStringLiteral(" & vbCrLf")};
    case HostLanguage::Asp:
        return {QStringLiteral("SQL =       \""), QStringLiteral("SQL = SQL & \""), QStringLiteral("\""), {},
                QStringLiteral(" & vbCrLf")};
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
    const std::vector<LineEnd> ends = lineEnds(lines);
    QStringList written;
    qsizetype n = 0;
    for (const QString &line : lines) {
        written << escapedLine(language, line);
        n = qMax(n, written.last().size());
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
