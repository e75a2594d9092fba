#pragma once
// The program's one MySQL lexer. The statement splitter, the comment stripper, the ":name"
// parameter scanner and the ORDER BY reader all walk its tokens, so that they agree on where
// strings, quoted names and comments begin and end.
//
// Tokens are positions into the source text (start and length), never copies. Every
// character of the text belongs to exactly one token, so the tokens laid end to end give the
// text back. Characters are UTF-16 code units (QChar); a character from U+0080 up is a word
// character, so Korean names and surrogate pairs stay inside one word.
//
// The rules are MySQL's, in the quoting mode of the session the text is for (SqlQuoting):
// - strings in '…' end at an unescaped quote: a backslash escapes the next character unless
//   the mode has NO_BACKSLASH_ESCAPES; a doubled quote stays inside the string;
// - "…" is a string like '…', or under ANSI_QUOTES a name like `…`;
// - names in `…` (and "…" under ANSI_QUOTES) know no backslash escape; a doubled quote stays
//   inside the name;
// - "#" starts a comment that runs to the next line feed (a lone carriage return does not
//   end it: the server reads so); so does "--" when a blank, a control character or the end
//   of the text follows the two dashes (5--1 is 5, -, -, 1);
// - "/*" starts a comment that ends at the next "*/";
// - "/*!" and "/*M!", each with an optional version of five or six digits, open an executable
//   comment when this server runs it (SqlQuoting::runsVersionedComment; always without a
//   version or with the version unknown): its content is read as code, token by token
//   (strings, names, parameters, ";"), up to the "*/" that closes it (a "*/" inside a string
//   there closes nothing). Inside it a further "/*" is a plain comment and a further marker
//   opens nothing new. A version the server does not run makes the whole a comment, which
//   may hold one "/* … */" of its own;
// - "/*+" starts an optimizer hint, one token up to the next "*/", kept like code;
// - "//" is two "/" operators, not a comment.
// A string, quoted name or block comment without its end runs to the end of the text and is
// flagged unterminated.
//
// Every token knows the line and column it starts at. Lines are counted from 0 and end at
// "\r\n", "\n" or a lone "\r" (as the editor shows them), wherever these stand: in a
// line-break token or inside a string, a quoted name or a comment that spans lines. Columns count UTF-16 code units
// from the start of the line, from 0.

#include "platform/mysql/SqlQuoting.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <vector>

namespace halvora {

enum class SqlTokenKind : quint8 {
    Blank,             // a run of spaces and tabs
    LineBreak,         // one line end: "\r\n", "\n" or a lone "\r"
    Word,              // keyword or unquoted name; "@" and ":" before a name are operators
    QuotedName,        // `name` (or "name" under ANSI_QUOTES), with its quotes
    String,            // 'text' or "text" (not under ANSI_QUOTES), with its quotes
    Number,            // 12, 1.5, .5, 1e-3, 0x1F, 0b101
    LineComment,       // "-- " to the next line feed, "\r\n" or "\n" not included
    HashComment,       // "#" the same
    BlockComment,      // "/* … */", also a versioned comment the server skips
    ExecutableOpen,    // "/*!" or "/*M!" with its version digits: code follows
    ExecutableClose,   // the "*/" that ends an executable comment
    Hint,              // "/*+ … */": an optimizer hint, kept with the code
    Semicolon,         // ";"
    Operator,          // punctuation or operator: one character, or one of
                       // <=> <= >= <> != << >> && || := -> ->>
    Invalid,           // a control character (other than tab, line feed, carriage return) or
                       // DEL outside strings, names and comments
};

struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::Invalid;
    bool unterminated = false; // string, quoted name or block comment cut by the end of text
    qsizetype start = 0;
    qsizetype length = 0;
    int line = 0;   // where the token starts
    int column = 0;

    qsizetype end() const { return start + length; }
    QStringView text(QStringView source) const { return source.sliced(start, length); }

    // Blanks, line breaks and comments: what the server skips. The markers of an executable
    // comment and hints are not trivia.
    bool isTrivia() const { return isSpace() || isComment(); }
    bool isSpace() const { return kind == SqlTokenKind::Blank || kind == SqlTokenKind::LineBreak; }
    // A comment the server ignores (executable comments are not among them).
    bool isComment() const
    {
        return kind == SqlTokenKind::LineComment || kind == SqlTokenKind::HashComment
            || kind == SqlTokenKind::BlockComment;
    }
    // The "/*!…" or "*/" around the code of an executable comment.
    bool isExecutableMarker() const
    {
        return kind == SqlTokenKind::ExecutableOpen || kind == SqlTokenKind::ExecutableClose;
    }
    // An operator token that is exactly `c` (for "(", ",", ".", "/", ":" …).
    bool isOperator(QStringView source, char16_t c) const
    {
        return kind == SqlTokenKind::Operator && length == 1 && source[start].unicode() == c;
    }
    // A word equal to `upperKeyword` (given in upper case), ignoring the case of A to Z only.
    bool isWord(QStringView source, QLatin1StringView upperKeyword) const;
};

// `word` equals `upperKeyword` (upper case ASCII), ignoring the case of the letters A to Z.
inline bool SqlWordEquals(QStringView word, QLatin1StringView upperKeyword)
{
    if (word.size() != upperKeyword.size())
        return false;
    const char16_t *w = word.utf16();
    const char *k = upperKeyword.data();
    for (qsizetype i = 0; i < word.size(); ++i) {
        char16_t c = w[i];
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
        if (c != char16_t(static_cast<unsigned char>(k[i])))
            return false;
    }
    return true;
}

inline bool SqlToken::isWord(QStringView source, QLatin1StringView upperKeyword) const
{
    return kind == SqlTokenKind::Word && length == upperKeyword.size() && SqlWordEquals(text(source), upperKeyword);
}

class SqlLexer
{
public:
    explicit SqlLexer(QStringView text, SqlQuoting quoting = {}) : m_text(text), m_quoting(quoting) {}

    // Reads the next token into `token`; false when the text is used up.
    bool next(SqlToken &token);
    // The same, skipping blanks, line breaks and comments (executable comments are code).
    bool nextCode(SqlToken &token);
    // The same, also skipping the markers of executable comments: the code the server runs.
    bool nextRunCode(SqlToken &token);

    // Reads on over plain code as next() would, without handing out its tokens: words,
    // numbers, strings, quoted names, blanks and operators other than those beginning with "-"
    // or "/". Stops before the first token of another kind (a comment, a line break, ";", an
    // operator beginning with "-" or "/", an invalid character) or the end of the text; with
    // `singleBlanks` also before a run of blanks other than one " ". It may stop earlier, before
    // the word characters of a number whose exponent takes a "-" (1e-3), which next() reads; it
    // never stops inside a token. Of the tokens read that are not blanks, `codeStart` receives
    // where the first starts and `codeEnd` where the last ends (-1 each when there were none).
    // Reads nothing inside an executable comment.
    void skipPlainCode(qsizetype &codeStart, qsizetype &codeEnd, bool singleBlanks);

    // The quoting mode; a change applies from the next token on (a SET sql_mode read before
    // it changes how the statements after it read).
    SqlQuoting quoting() const { return m_quoting; }
    void setQuoting(SqlQuoting quoting) { m_quoting = quoting; }
    // Whether the next token is read inside an executable comment; a reader that starts in
    // the middle of a text may say so.
    bool inExecutableComment() const { return m_inExecutable; }
    void setInExecutableComment(bool inside) { m_inExecutable = inside; }

    // Offset of the next token to read, and its line and column.
    qsizetype position() const { return m_pos; }
    int line() const { return m_line; }
    int column() const { return int(m_pos - m_lineStart); }
    QStringView source() const { return m_text; }

private:
    qsizetype lexWord(qsizetype pos) const;
    qsizetype lexQuoted(qsizetype pos, char16_t quote, bool backslashEscapes, bool *closed, bool *lineEnds) const;
    qsizetype lexToLineEnd(qsizetype pos) const;
    void countLines(qsizetype from, qsizetype to);

    qsizetype lexBlockComment(qsizetype pos, bool *closed) const;
    qsizetype lexSkippedVersionComment(qsizetype pos, bool *closed) const;

    QStringView m_text;
    SqlQuoting m_quoting;
    bool m_inExecutable = false;
    qsizetype m_pos = 0;
    int m_line = 0;
    qsizetype m_lineStart = 0; // offset of the first character of line m_line
};

// All tokens of `text`, in order.
std::vector<SqlToken> TokenizeSql(QStringView text, SqlQuoting quoting = {});


// A character of an unquoted name. MySQL allows every character from U+0080 up in names.
constexpr bool isSqlWordChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$'
        || c >= 0x80;
}

} // namespace halvora
