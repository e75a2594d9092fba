#include "sql/ServerText.h"

#include "sql/SqlLexer.h"

namespace halvora {

std::optional<QString> readServerLiteral(QStringView s, qsizetype &i)
{
    const QChar open = s.at(i);
    QString value;
    for (++i; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == open) {
            if (i + 1 < s.size() && s.at(i + 1) == open) {
                value += open;
                ++i;
                continue;
            }
            ++i;
            return value;
        }
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar n = s.at(++i);
            switch (n.unicode()) {
            case '0': value += QChar(0); break;
            case 'n': value += QLatin1Char('\n'); break;
            case 'r': value += QLatin1Char('\r'); break;
            case 't': value += QLatin1Char('\t'); break;
            case 'b': value += QLatin1Char('\b'); break;
            case 'Z': value += QChar(26); break;
            case '%': case '_': value += QLatin1Char('\\'); value += n; break;
            default: value += n; break;
            }
            continue;
        }
        value += c;
    }
    return std::nullopt;  // no closing quote
}

QString stringLiteralFor(const QString &value, SqlQuoting quoting)
{
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : value) {
        if (c == QLatin1Char('\''))
            out += QLatin1String("''");
        else if (quoting.backslashEscapes && c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (quoting.backslashEscapes && c == QChar(0))
            out += QLatin1String("\\0");
        else
            out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString serverTextFor(const QString &text, SqlQuoting session)
{
    if (session.backslashEscapes)
        return text;
    // Read as the server wrote it: backslash escapes, names in the session's quotes.
    const SqlQuoting written{true, session.ansiQuotes};
    QString out;
    out.reserve(text.size());
    for (const SqlToken &t : TokenizeSql(text, written)) {
        if (t.kind == SqlTokenKind::String && !t.unterminated) {
            qsizetype i = t.start;
            if (const auto value = readServerLiteral(text, i); value && i == t.end()) {
                out += stringLiteralFor(*value, session);
                continue;
            }
        }
        out += t.text(text);
    }
    return out;
}

} // namespace halvora
