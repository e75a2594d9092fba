/*
 * Rewrites the string literals inside SQL text the server produced, so that they keep their values
 * under a session's quoting. The text functions share rewriteLiterals, which cuts the text into
 * tokens, reads closed strings with readServerLiteral and puts a callback's answer in their place.
 * Names, comments and unterminated strings pass through unchanged.
 */
#include "sql/ServerText.h"

#include "platform/mysql/SqlLexer.h"

namespace halvora {

std::optional<QString> readServerLiteral(QStringView s, qsizetype &i)
{
    const QChar open = s.at(i);
    QString value;
    for (++i; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == open) {
            // A doubled quote has to be tested before the closing one, or 'it''s' would end after
            // "it".
            if (i + 1 < s.size() && s.at(i + 1) == open) {
                value += open;
                ++i;
                continue;
            }
            ++i;
            return value;
        }
        // A backslash as the very last character has nothing to escape; it is taken as itself and
        // the loop then ends without a value.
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
        // The value a\b' becomes 'a\\b''' with escapes and 'a\b''' without; doubling the quote
        // works in both modes.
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

namespace {

// `text` as the server wrote it for names quoted as in `ansiQuotes`, each string literal
// handed to `write` with its value; the other tokens as they stand.
template <typename Write>
QString rewriteLiterals(const QString &text, bool ansiQuotes, Write write)
{
    // Escapes are on here whatever the target session reads, because this describes how the text
    // was written, not how it will be sent.
    const SqlQuoting written{true, ansiQuotes};
    QString out;
    out.reserve(text.size());
    for (const SqlToken &t : TokenizeSql(text, written)) {
        if (t.kind == SqlTokenKind::String && !t.unterminated) {
            qsizetype i = t.start;
            // The reader must stop exactly where the token ends; if the two disagree, the token is
            // copied as it stands.
            if (const auto value = readServerLiteral(text, i); value && i == t.end()) {
                out += write(*value);
                continue;
            }
        }
        out += t.text(text);
    }
    return out;
}

} // namespace

QString serverTextFor(const QString &text, SqlQuoting session)
{
    if (session.backslashEscapes)
        return text;
    return rewriteLiterals(text, session.ansiQuotes, [session](const QString &v) { return stringLiteralFor(v, session); });
}

bool serverTextFits(const QString &text, SqlQuoting session)
{
    if (session.backslashEscapes)
        return true;
    bool fits = true;
    // Run only to visit the values: the rewritten text is dropped, and one NUL keeps the answer
    // false.
    rewriteLiterals(text, session.ansiQuotes, [&fits](const QString &v) {
        fits = fits && !v.contains(QChar(0));
        return QString();
    });
    return fits;
}

QString serverTextCutAlike(const QString &text, bool ansiQuotes)
{
    const SqlQuoting escapes{true, ansiQuotes};
    // Unlike serverTextFor, this rewrites even when escapes are read: 'it\'s' becomes 'it''s'.
    return rewriteLiterals(text, ansiQuotes, [escapes](const QString &v) { return stringLiteralFor(v, escapes); });
}

} // namespace halvora
