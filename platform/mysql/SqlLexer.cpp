#include "platform/mysql/SqlLexer.h"

#include <QtCore/QStringList>

#include <array>

namespace halvora {

namespace {

inline bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool isHexDigit(char16_t c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
// isSqlWordChar by table, for the loops that read words.
constexpr std::array<bool, 128> makeWordChars()
{
    std::array<bool, 128> chars{};
    for (char16_t c = 0; c < 128; ++c)
        chars[c] = isSqlWordChar(c);
    return chars;
}
constexpr std::array<bool, 128> kWordChars = makeWordChars();
inline bool isWordChar(char16_t c) { return c >= 0x80 || kWordChars[c]; }

// A control character that no token outside strings, names and comments may hold.
inline bool isInvalidChar(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0x7f;
}

} // namespace

SqlQuoting SqlQuoting::fromSqlMode(QStringView sqlMode)
{
    SqlQuoting q;
    for (QStringView part : sqlMode.split(u',')) {
        part = part.trimmed();
        const auto is = [part](const char *name) {
            return part.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0;
        };
        if (is("NO_BACKSLASH_ESCAPES"))
            q.backslashEscapes = false;
        else if (is("ANSI_QUOTES") || is("ANSI") || is("ORACLE") || is("DB2") || is("MSSQL") || is("POSTGRESQL")
                 || is("MAXDB"))
            q.ansiQuotes = true;
        if (is("ORACLE"))
            q.oracle = true;
    }
    return q;
}

void SqlQuoting::setServerVersion(QStringView versionText)
{
    serverVersion = 0;
    mysqlServer = false;
    // major.minor.patch, each a number; the rest ("-MariaDB-…", "-log") names the kind.
    const QStringView numbers = versionText.left(versionText.indexOf(u'-') < 0 ? versionText.size() : versionText.indexOf(u'-'));
    const auto parts = numbers.split(u'.');
    if (parts.size() < 3)
        return;
    bool ok[3] = {};
    const unsigned long major = parts[0].toULong(&ok[0]);
    const unsigned long minor = parts[1].toULong(&ok[1]);
    const unsigned long patch = parts[2].toULong(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || minor > 99 || patch > 99)
        return;
    serverVersion = major * 10000 + minor * 100 + patch;
    mysqlServer = !versionText.contains(u"MariaDB", Qt::CaseInsensitive);
}

bool SqlQuoting::runsVersionedComment(unsigned long version, bool mariadbMarker) const
{
    if (serverVersion == 0)
        return true;
    if (mysqlServer)
        return !mariadbMarker && version <= serverVersion;
    // MariaDB leaves out MySQL 5.7 and later (50700 to 99999) unless the comment is its own.
    return version <= serverVersion && (mariadbMarker || version < 50700 || version > 99999);
}

QString sqlModeWithout(QStringView sqlMode, QStringView flag)
{
    QStringList kept;
    for (QStringView part : sqlMode.split(u',', Qt::SkipEmptyParts))
        if (part.trimmed().compare(flag, Qt::CaseInsensitive) != 0)
            kept << part.trimmed().toString();
    return kept.join(u',');
}

QString sqlModeWith(QStringView sqlMode, QStringView flag)
{
    const QString rest = sqlModeWithout(sqlMode, flag);
    return rest.isEmpty() ? flag.toString() : rest + u',' + flag.toString();
}

qsizetype SqlLexer::lexWord(qsizetype pos) const
{
    const char16_t *d = m_text.utf16();
    const qsizetype n = m_text.size();
    while (pos < n && isWordChar(d[pos]))
        ++pos;
    return pos;
}

// A token that begins with a digit: a number (12, 1.5, 1., 1e-3, 0x1F, 0b101), or a name
// when word characters follow the digits (MySQL allows names such as 1st_quarter). Returns
// the end; `word` tells which it was.
static qsizetype lexDigits(const char16_t *d, qsizetype n, qsizetype pos, bool *word)
{
    *word = false;
    const qsizetype start = pos;
    auto wordEnd = [&](qsizetype i) {
        while (i < n && isWordChar(d[i]))
            ++i;
        return i;
    };
    if (d[pos] == u'0' && pos + 1 < n && (d[pos + 1] == u'x' || d[pos + 1] == u'X'
                                          || d[pos + 1] == u'b' || d[pos + 1] == u'B')) {
        const bool hex = d[pos + 1] == u'x' || d[pos + 1] == u'X';
        qsizetype i = pos + 2;
        while (i < n && (hex ? isHexDigit(d[i]) : (d[i] == u'0' || d[i] == u'1')))
            ++i;
        if (i > pos + 2 && (i == n || !isSqlWordChar(d[i])))
            return i;
        *word = true;
        return wordEnd(start);
    }
    while (pos < n && isDigit(d[pos]))
        ++pos;
    bool fraction = false;
    if (pos < n && d[pos] == u'.') {
        fraction = true;
        ++pos;
        while (pos < n && isDigit(d[pos]))
            ++pos;
    }
    if (pos < n && (d[pos] == u'e' || d[pos] == u'E')) {
        qsizetype i = pos + 1;
        if (i < n && (d[i] == u'+' || d[i] == u'-'))
            ++i;
        if (i < n && isDigit(d[i])) {
            while (i < n && isDigit(d[i]))
                ++i;
            return i;
        }
    }
    if (!fraction && pos < n && isSqlWordChar(d[pos])) {
        *word = true;
        return wordEnd(pos);
    }
    return pos;
}

// `lineEnds`: whether the quoted text holds a line feed or a carriage return.
qsizetype SqlLexer::lexQuoted(qsizetype pos, char16_t quote, bool backslashEscapes, bool *closed,
                              bool *lineEnds) const
{
    const char16_t *d = m_text.utf16();
    const qsizetype n = m_text.size();
    bool breaks = false;
    qsizetype i = pos + 1;
    while (i < n) {
        const char16_t c = d[i];
        if (c == quote) {
            if (i + 1 < n && d[i + 1] == quote) {
                i += 2;
                continue;
            }
            *closed = true;
            *lineEnds = breaks;
            return i + 1;
        }
        if (c == u'\\' && backslashEscapes) {
            if (i + 1 < n)
                breaks |= d[i + 1] == u'\n' || d[i + 1] == u'\r';
            i += 2;
        } else {
            breaks |= c == u'\n' || c == u'\r';
            ++i;
        }
    }
    *closed = false;
    *lineEnds = breaks;
    return n;
}

// A "/*" comment from `pos`: it ends at the first "*/" after the "/*".
qsizetype SqlLexer::lexBlockComment(qsizetype pos, bool *closed) const
{
    const char16_t *d = m_text.utf16();
    const qsizetype n = m_text.size();
    qsizetype i = pos + 2;
    while (i + 1 < n && !(d[i] == u'*' && d[i + 1] == u'/'))
        ++i;
    *closed = i + 1 < n;
    return *closed ? i + 2 : n;
}

// The rest of a versioned comment the server skips, from `pos` after its marker: it ends at
// the first "*/" that no inner "/* … */" takes (one level of nesting, as the server reads it).
qsizetype SqlLexer::lexSkippedVersionComment(qsizetype pos, bool *closed) const
{
    const char16_t *d = m_text.utf16();
    const qsizetype n = m_text.size();
    qsizetype i = pos;
    while (i + 1 < n) {
        if (d[i] == u'/' && d[i + 1] == u'*') {
            bool innerClosed = false;
            i = lexBlockComment(i, &innerClosed);
            continue;
        }
        if (d[i] == u'*' && d[i + 1] == u'/') {
            *closed = true;
            return i + 2;
        }
        ++i;
    }
    *closed = false;
    return n;
}

qsizetype SqlLexer::lexToLineEnd(qsizetype pos) const
{
    const char16_t *d = m_text.utf16();
    const qsizetype n = m_text.size();
    // The server ends these comments at a line feed only: a lone carriage return is inside
    // the comment. Of "\r\n" the "\r" is left out, so that the line break stays one token.
    while (pos < n && d[pos] != u'\n')
        ++pos;
    if (pos < n && pos > 0 && d[pos - 1] == u'\r')
        --pos;
    return pos;
}

// Moves the line count over the line ends in [from, to). A "\r\n" is one line end; a token
// never ends between its "\r" and "\n" (line breaks, strings, names and comments all take
// both), so counting token by token gives the same lines as counting the whole text.
void SqlLexer::countLines(qsizetype from, qsizetype to)
{
    const char16_t *d = m_text.utf16();
    for (qsizetype i = from; i < to; ++i) {
        if (d[i] == u'\n' || (d[i] == u'\r' && (i + 1 >= to || d[i + 1] != u'\n'))) {
            ++m_line;
            m_lineStart = i + 1;
        }
    }
}

bool SqlLexer::next(SqlToken &token)
{
    const char16_t *d = m_text.utf16();
    const qsizetype n = m_text.size();
    const qsizetype start = m_pos;
    if (start >= n)
        return false;

    SqlTokenKind kind = SqlTokenKind::Operator;
    bool unterminated = false;
    qsizetype end = start + 1;
    bool lineEnds = true; // whether a string or a quoted name holds line ends
    const char16_t c = d[start];
    auto at = [&](qsizetype i) -> char16_t { return i < n ? d[i] : char16_t(0); };

    switch (c) {
    case u' ':
    case u'\t':
        kind = SqlTokenKind::Blank;
        while (end < n && (d[end] == u' ' || d[end] == u'\t'))
            ++end;
        break;
    case u'\n':
        kind = SqlTokenKind::LineBreak;
        break;
    case u'\r':
        kind = SqlTokenKind::LineBreak;
        if (at(end) == u'\n')
            ++end;
        break;
    case u'\'':
    case u'"':
    case u'`': {
        const bool name = c == u'`' || (c == u'"' && m_quoting.ansiQuotes);
        bool closed = false;
        end = lexQuoted(start, c, !name && m_quoting.backslashEscapes, &closed, &lineEnds);
        kind = name ? SqlTokenKind::QuotedName : SqlTokenKind::String;
        unterminated = !closed;
        break;
    }
    case u'#':
        kind = SqlTokenKind::HashComment;
        end = lexToLineEnd(start);
        break;
    case u'-':
        if (at(start + 1) == u'-' && (start + 2 == n || d[start + 2] <= 0x20)) {
            kind = SqlTokenKind::LineComment;
            end = lexToLineEnd(start);
        } else if (at(start + 1) == u'>') {
            end = at(start + 2) == u'>' ? start + 3 : start + 2;
        }
        break;
    case u'/':
        if (at(start + 1) == u'*') {
            const char16_t c2 = at(start + 2);
            const bool mariadbMarker = c2 == u'M' && at(start + 3) == u'!';
            const qsizetype bang = c2 == u'!' ? start + 2 : mariadbMarker ? start + 3 : -1;
            if (bang >= 0 && !(mariadbMarker && m_quoting.mysqlServer)) {
                // The marker and its version (five digits, or six). Fewer digits are no
                // version: the comment holds code, digits and all.
                qsizetype digits = 0;
                while (digits < 6 && isDigit(at(bang + 1 + digits)))
                    ++digits;
                if (digits < 5)
                    digits = 0;
                const unsigned long version = digits ? QStringView(d + bang + 1, digits).toULong() : 0;
                if (digits == 0 || m_quoting.runsVersionedComment(version, mariadbMarker)) {
                    // Inside an executable comment a second marker opens nothing new: the
                    // first "*/" ends them both.
                    kind = SqlTokenKind::ExecutableOpen;
                    end = bang + 1 + digits;
                    break;
                }
                // A version this server does not run: a comment, which may hold one
                // "/* … */" of its own.
                bool closed = false;
                end = lexSkippedVersionComment(bang + 1, &closed);
                unterminated = !closed;
                kind = SqlTokenKind::BlockComment;
                break;
            }
            bool closed = false;
            end = lexBlockComment(start, &closed);
            unterminated = !closed;
            kind = (c2 == u'+' && !m_inExecutable) ? SqlTokenKind::Hint : SqlTokenKind::BlockComment;
        }
        break;
    case u'*':
        if (m_inExecutable && at(start + 1) == u'/') {
            kind = SqlTokenKind::ExecutableClose;
            end = start + 2;
        }
        break;
    case u';':
        kind = SqlTokenKind::Semicolon;
        break;
    case u'.':
        // ".5" is a number, but not in t.5 or `t`.5, where the dot qualifies a name.
        if (isDigit(at(start + 1))) {
            const char16_t before = start > 0 ? d[start - 1] : char16_t(0);
            if (!isSqlWordChar(before) && before != u'`' && before != u'"' && before != u'\''
                && before != u')') {
                kind = SqlTokenKind::Number;
                end = start + 1;
                while (end < n && isDigit(d[end]))
                    ++end;
                if (end < n && (d[end] == u'e' || d[end] == u'E')) {
                    qsizetype i = end + 1;
                    if (i < n && (d[i] == u'+' || d[i] == u'-'))
                        ++i;
                    if (i < n && isDigit(d[i])) {
                        while (i < n && isDigit(d[i]))
                            ++i;
                        end = i;
                    }
                }
            }
        }
        break;
    case u'<':
        if (at(start + 1) == u'=')
            end = at(start + 2) == u'>' ? start + 3 : start + 2;
        else if (at(start + 1) == u'>' || at(start + 1) == u'<')
            end = start + 2;
        break;
    case u'>':
        if (at(start + 1) == u'=' || at(start + 1) == u'>')
            end = start + 2;
        break;
    case u'!':
        if (at(start + 1) == u'=')
            end = start + 2;
        break;
    case u'&':
    case u'|':
        if (at(start + 1) == c)
            end = start + 2;
        break;
    case u':':
        if (at(start + 1) == u'=')
            end = start + 2;
        break;
    default:
        if (isDigit(c)) {
            bool word = false;
            end = lexDigits(d, n, start, &word);
            kind = word ? SqlTokenKind::Word : SqlTokenKind::Number;
        } else if (isSqlWordChar(c)) {
            kind = SqlTokenKind::Word;
            end = lexWord(start + 1);
        } else if (isInvalidChar(c)) {
            kind = SqlTokenKind::Invalid;
        }
        break;
    }

    token.kind = kind;
    token.unterminated = unterminated;
    token.start = start;
    token.length = end - start;
    token.line = m_line;
    token.column = int(start - m_lineStart);
    switch (kind) {
    case SqlTokenKind::LineBreak:
        ++m_line;
        m_lineStart = end;
        break;
    case SqlTokenKind::String:
    case SqlTokenKind::QuotedName:
        if (lineEnds)
            countLines(start, end);
        break;
    case SqlTokenKind::BlockComment:
    case SqlTokenKind::Hint:
    case SqlTokenKind::LineComment: // a lone "\r" inside
    case SqlTokenKind::HashComment:
        countLines(start, end);
        break;
    case SqlTokenKind::ExecutableOpen:
        m_inExecutable = true;
        break;
    case SqlTokenKind::ExecutableClose:
        m_inExecutable = false;
        break;
    default: // no other token holds a line end
        break;
    }
    m_pos = end;
    return true;
}

namespace {

// How skipPlainCode treats a character below 128; every character from 128 up is a word
// character (PlainCode).
enum PlainClass : quint8 { PlainCode, PlainSpace, PlainTab, PlainQuote, PlainStop };

constexpr std::array<quint8, 128> makePlainClasses()
{
    std::array<quint8, 128> classes{};
    for (int c = 0; c < 0x20; ++c)
        classes[c] = PlainStop; // line breaks and invalid characters
    classes[u' '] = PlainSpace;
    classes[u'\t'] = PlainTab;
    classes[u'\''] = PlainQuote;
    classes[u'"'] = PlainQuote;
    classes[u'`'] = PlainQuote;
    // Comments, terminators, "->", and DEL.
    for (char16_t c : {u'#', u'-', u'/', u';', char16_t(0x7f)})
        classes[c] = PlainStop;
    return classes;
}

constexpr std::array<quint8, 128> kPlainClasses = makePlainClasses();

} // namespace

void SqlLexer::skipPlainCode(qsizetype &codeStart, qsizetype &codeEnd, bool singleBlanks)
{
    codeStart = -1;
    codeEnd = -1;
    if (m_inExecutable) // "*" may close it
        return;
    const char16_t *d = m_text.utf16();
    const qsizetype n = m_text.size();
    const qsizetype begin = m_pos;
    qsizetype i = begin;
    qsizetype last = -1; // the end of the last character read that is no blank
    while (i < n) {
        const char16_t c = d[i];
        const quint8 cls = c < 0x80 ? kPlainClasses[c] : quint8(PlainCode);
        if (cls <= PlainTab) {
            // A run of blanks is one token; with `singleBlanks` it must be one " ".
            if (singleBlanks && cls != PlainCode
                && (cls == PlainTab || (i + 1 < n && (d[i + 1] == u' ' || d[i + 1] == u'\t'))))
                break;
            ++i;
            last = cls == PlainCode ? i : last;
        } else if (cls == PlainQuote) {
            const bool name = c == u'`' || (c == u'"' && m_quoting.ansiQuotes);
            bool closed = false;
            bool lineEnds = false;
            const qsizetype end = lexQuoted(i, c, !name && m_quoting.backslashEscapes, &closed, &lineEnds);
            if (lineEnds)
                countLines(i, end);
            last = i = end;
        } else {
            break;
        }
    }
    // A number's exponent takes its sign (1e-3, .5E-2): then the token that holds the "-"
    // begins with the run of word characters and dots before it, which is left to next().
    if (i < n && d[i] == u'-' && i > begin && (d[i - 1] == u'e' || d[i - 1] == u'E')) {
        while (i > begin && (isSqlWordChar(d[i - 1]) || d[i - 1] == u'.'))
            --i;
        last = i;
        while (last > begin && (d[last - 1] == u' ' || d[last - 1] == u'\t'))
            --last;
        if (last == begin)
            last = -1;
    }
    m_pos = i;
    if (last < 0)
        return;
    codeEnd = last;
    codeStart = begin;
    while (d[codeStart] == u' ' || d[codeStart] == u'\t')
        ++codeStart;
}

bool SqlLexer::nextCode(SqlToken &token)
{
    while (next(token)) {
        if (!token.isTrivia())
            return true;
    }
    return false;
}

bool SqlLexer::nextRunCode(SqlToken &token)
{
    while (nextCode(token)) {
        if (!token.isExecutableMarker())
            return true;
    }
    return false;
}

std::vector<SqlToken> TokenizeSql(QStringView text, SqlQuoting quoting)
{
    std::vector<SqlToken> tokens;
    SqlLexer lexer(text, quoting);
    SqlToken t;
    while (lexer.next(t))
        tokens.push_back(t);
    return tokens;
}

} // namespace halvora
