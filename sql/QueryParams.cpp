/*
 * Finds the parameters of a statement, a colon followed by a name, and puts values in their place.
 * ScanQueryParams() gives each distinct name an index and records where it occurs;
 * BindQueryParams() and PreviewQueryParams() then replace those spots through
 * replaceOccurrences(), the first with literals, the second with the plain values. Both need the
 * very text that was scanned, since occurrences are offsets into it, and values in the order of
 * the names. The last two functions set the limits for names and values that can be remembered.
 */
#include "sql/QueryParams.h"

#include "platform/mysql/SqlLexer.h"

#include <QtCore/QHash>

namespace halvora {

namespace {

bool allWordChars(QStringView s)
{
    for (QChar c : s) {
        if (!isSqlWordChar(c.unicode()))
            return false;
    }
    return !s.isEmpty();
}

// The name a token right after a colon gives, or a null string when it gives none.
QString nameOf(const SqlToken &t, QStringView sql)
{
    const QStringView text = t.text(sql);
    switch (t.kind) {
    case SqlTokenKind::Word:
        return text.toString();
    case SqlTokenKind::Number:
        return allWordChars(text) ? text.toString() : QString();
    case SqlTokenKind::QuotedName:
    case SqlTokenKind::String: {
        const QChar quote = text.front();
        // Single quotes give no name, nor does an empty pair of quotes (size 2). Otherwise a
        // doubled quote stands for one: "a""b" gives a"b.
        if (t.unterminated || quote == u'\'' || text.size() < 3)
            return {};
        QString name = text.sliced(1, text.size() - 2).toString();
        name.replace(QString(2, quote), QString(quote));
        return name;
    }
    default:
        return {};
    }
}

// A literal put next to this character could merge with it into another token.
inline bool needsGap(QChar c)
{
    const char16_t u = c.unicode();
    return isSqlWordChar(u) || u == u'\'' || u == u'"' || u == u'`' || u == u'@';
}

// Copies the text between occurrences and asks textFor for each replacement; no result keeps the
// placeholder as written. Occurrences must be in ascending order without overlap, as pos only
// moves forward. In a=:x the occurrence is at 2 with length 2, so a= is copied, then the
// replacement, then the rest from 4.
template <typename Text>
QString replaceOccurrences(QStringView sql, const QueryParams &params, Text textFor)
{
    QString out;
    out.reserve(sql.size() + 16 * params.occurrences.size());
    qsizetype pos = 0;
    for (const ParamOccurrence &o : params.occurrences) {
        out += sql.sliced(pos, o.offset - pos);
        pos = o.offset + o.length;
        const std::optional<QString> text = textFor(o);
        if (!text) {
            out += sql.sliced(o.offset, o.length);
            continue;
        }
        out += *text;
    }
    out += sql.sliced(pos);
    return out;
}

} // namespace

QueryParams ScanQueryParams(QStringView sql, SqlQuoting quoting)
{
    QueryParams result;
    QHash<QString, int> indexByName;  // case-folded name -> position in names
    SqlLexer lexer(sql, quoting);
    SqlToken colon;
    SqlToken t;
    bool haveColon = false;
    while (lexer.next(t)) {
        if (haveColon) {
            haveColon = false;
            const QString name = nameOf(t, sql);
            if (!name.isEmpty()) {
                const QString key = name.toCaseFolded();
                // Names that differ only in case are one parameter: :Id and then :id share one
                // index, listed as Id.
                auto it = indexByName.constFind(key);
                if (it == indexByName.cend()) {
                    it = indexByName.insert(key, int(result.names.size()));
                    result.names << name;
                }
                result.occurrences.append({*it, colon.start, t.end() - colon.start});
                continue;
            }
        }
        // Also reached when the token after a colon gave no name, so a second colon in a row can
        // still begin a parameter.
        if (t.isOperator(sql, u':')) {
            colon = t;
            haveColon = true;
        }
    }
    return result;
}

QString BindQueryParams(QStringView sql, const QueryParams &params, const ParamValues &values,
                        const QuoteFunction &quote)
{
    return replaceOccurrences(sql, params, [&](const ParamOccurrence &o) -> std::optional<QString> {
        const std::optional<QString> &value =
            o.index >= 0 && o.index < values.size() ? values.at(o.index) : std::nullopt;
        QString literal = value ? quote(*value) : QStringLiteral("NULL");
        // IN:a with no value becomes IN NULL, not INNULL. The neighbours are read from the source
        // text, not from the output.
        if (o.offset > 0 && needsGap(sql.at(o.offset - 1)))
            literal.prepend(QLatin1Char(' '));
        const qsizetype after = o.offset + o.length;
        if (after < sql.size() && needsGap(sql.at(after)))
            literal.append(QLatin1Char(' '));
        return literal;
    });
}

QString PreviewQueryParams(QStringView sql, const QueryParams &params, const ParamValues &values)
{
    return replaceOccurrences(sql, params, [&](const ParamOccurrence &o) -> std::optional<QString> {
        if (o.index < 0 || o.index >= values.size())
            return std::nullopt;
        const std::optional<QString> &value = values.at(o.index);
        // A missing or blank value leaves the placeholder standing, while BindQueryParams() writes
        // NULL for a missing one and passes a blank one to quote.
        if (!value || value->trimmed().isEmpty())
            return std::nullopt;
        return *value;
    });
}

bool IsRememberableParamName(const QString &name)
{
    if (name.isEmpty() || name.size() > 128 || !name.isValidUtf16())
        return false;
    if (name.front().isSpace() || name.back().isSpace() || name.front() == u';' || name.front() == u'#')
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == u'=' || u == u'[' || u == u']')
            return false;
    }
    return true;
}

bool IsRememberableParamValue(const QString &value)
{
    if (value.size() > 4096 || !value.isValidUtf16())
        return false;
    // An empty value is accepted, unlike an empty name. A tab passes only inside the text, as it
    // counts as space at the ends.
    if (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()))
        return false;
    for (QChar c : value) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || u == 0x7f)
            return false;
    }
    return true;
}

} // namespace halvora
