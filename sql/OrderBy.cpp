/*
 * Finds a statement's ORDER BY list and the direction it gives one column by walking lexer tokens
 * instead of characters. ReadOrderByList cuts the list out as text, GetOrderByDirection lexes that
 * text again and splits it into items, and sortMarkFor turns the resulting direction into a mark.
 * Both lexing steps need the same quoting mode, since it decides what counts as a quoted name.
 */
#include "sql/OrderBy.h"

#include "platform/mysql/SqlLexer.h"

#include <vector>

namespace halvora {

namespace {

// The index of the first token from `i` on that the server does not skip; tokens.size() when
// none is left.
size_t skipTrivia(const std::vector<SqlToken> &tokens, size_t i)
{
    while (i < tokens.size() && tokens[i].isTrivia())
        ++i;
    return i;
}

// Letters outside A to Z pass through unchanged, so two names that differ only in the case of an
// accented letter stay different.
char16_t upperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

bool equalsIgnoringAsciiCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (upperAscii(a[i].unicode()) != upperAscii(b[i].unicode()))
            return false;
    return true;
}

QString upperCasedAscii(QString s)
{
    for (QChar &c : s)
        c = QChar(upperAscii(c.unicode()));
    return s;
}

// `name` without its quotes (backquotes, or double quotes under ANSI_QUOTES), a doubled quote
// inside read as one; one pass, so a name of millions of quotes costs no more than its length.
QString unquoteName(QStringView quoted)
{
    // The text must hold at least the opening quote, because front() and sliced(1) need a
    // character. A missing closing quote is tolerated.
    const QChar q = quoted.front();
    QStringView inner = quoted.sliced(1);
    if (inner.endsWith(q))
        inner.chop(1);
    QString name;
    name.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        name += inner[i];
        // The first quote of a pair has just been added, so the second is stepped over: a``b
        // becomes a`b.
        if (inner[i] == q && i + 1 < inner.size() && inner[i + 1] == q)
            ++i;
    }
    return name;
}

} // namespace

QString ReadOrderByList(QStringView statement, SqlQuoting quoting)
{
    const std::vector<SqlToken> tokens = TokenizeSql(statement, quoting);
    bool selectSeen = false;
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken &t = tokens[i];
        if (t.isOperator(statement, u'(')) {
            ++depth;
            continue;
        }
        if (t.isOperator(statement, u')')) {
            --depth;
            continue;
        }
        // Parentheses are counted above even before SELECT is seen, so a SELECT inside a common
        // table expression is entered at depth 1 and its ORDER BY is passed over.
        if (!selectSeen) {
            selectSeen = t.isWord(statement, QLatin1StringView("SELECT"));
            continue;
        }
        if (depth > 0 || !t.isWord(statement, QLatin1StringView("ORDER")))
            continue;
        const size_t by = skipTrivia(tokens, i + 1);
        if (by >= tokens.size() || !tokens[by].isWord(statement, QLatin1StringView("BY")))
            continue;
        const size_t first = skipTrivia(tokens, by + 1);
        if (first >= tokens.size())
            return QString();
        qsizetype end = statement.size();
        for (size_t k = first; k < tokens.size(); ++k) {
            // The search starts at the first token itself: for "ORDER BY ;" that token is the
            // semicolon, and the slice below comes out empty.
            if (tokens[k].kind == SqlTokenKind::Semicolon) {
                end = tokens[k].start;
                break;
            }
        }
        return statement.sliced(tokens[first].start, end - tokens[first].start).trimmed().toString();
    }
    return QString();
}

void GetOrderByDirection(QStringView list, QStringView column, QString &direction, SqlQuoting quoting)
{
    const std::vector<SqlToken> tokens = TokenizeSql(list, quoting);

    // One item: tokens [begin, end).
    auto readItem = [&](size_t begin, size_t end) {
        begin = skipTrivia(tokens, begin);
        while (end > begin && tokens[end - 1].isTrivia())
            --end;
        if (begin >= end)
            return;
        // The name runs to the first blank or comment.
        size_t nameEnd = begin;
        while (nameEnd < end && !tokens[nameEnd].isTrivia())
            ++nameEnd;
        // The token at `begin` is not trivia, so the name has at least one token and nameEnd - 1
        // is a valid index.
        const qsizetype nameStart = tokens[begin].start;
        QStringView nameText = list.sliced(nameStart, tokens[nameEnd - 1].end() - nameStart);
        QString name;
        // Only a name that is one quoted token loses its quotes. A qualified name spans several
        // tokens and is compared as written.
        if (nameEnd == begin + 1 && tokens[begin].kind == SqlTokenKind::QuotedName)
            name = unquoteName(nameText);
        else
            name = nameText.toString();
        // Returning before any write keeps the direction an earlier item may have set.
        if (!equalsIgnoringAsciiCase(name, column))
            return;
        if (nameEnd == end) {
            direction = QStringLiteral("ASC");
            return;
        }
        // The rest of the item, each run of blanks and comments read as one blank.
        QString dir;
        bool gap = false;
        for (size_t k = skipTrivia(tokens, nameEnd); k < end; ++k) {
            if (tokens[k].isTrivia()) {
                gap = true;
                continue;
            }
            if (gap && !dir.isEmpty())
                dir += u' ';
            gap = false;
            dir += tokens[k].text(list);
        }
        direction = upperCasedAscii(dir);
    };

    int depth = 0;
    size_t itemStart = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken &t = tokens[i];
        if (t.isOperator(list, u'('))
            ++depth;
        else if (t.isOperator(list, u')'))
            --depth;
        else if (depth <= 0 && t.isOperator(list, u',')) {
            // A comma inside parentheses, as in f(a, b), does not get here. Testing for depth <= 0
            // keeps the splitting going after an unmatched closing parenthesis.
            readItem(itemStart, i);
            itemStart = i + 1;
        }
    }
    // No comma follows the last item, so it is read here; an empty list gives an empty range,
    // which readItem ignores.
    readItem(itemStart, tokens.size());
}

SortMark sortMarkFor(QStringView direction)
{
    // The comparison is exact, so it relies on the upper-casing done in GetOrderByDirection.
    if (direction == u"DESC")
        return SortMark::Descending;
    if (direction == u"ASC")
        return SortMark::Ascending;
    return SortMark::None;
}

SortMark sortMarkFromOrderBy(QStringView list, QStringView column, SqlQuoting quoting)
{
    // Starts empty, so a column the list does not name ends up with no mark.
    QString direction;
    GetOrderByDirection(list, column, direction, quoting);
    return sortMarkFor(direction);
}

} // namespace halvora
