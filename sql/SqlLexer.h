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
// The rules are MySQL's:
// - strings in '…' or "…" end at an unescaped quote: a backslash escapes the next character,
//   a doubled quote stays inside the string (sql_mode NO_BACKSLASH_ESCAPES is not followed);
// - names in `…`; a doubled backquote stays inside the name;
// - "#" starts a comment to the end of the line; so does "--" when a blank, a control
//   character or the end of the text follows the two dashes (5--1 is 5, -, -, 1);
// - "/*" starts a comment that ends at the next "*/"; "/*!", "/*M!" and "/*+" start an
//   executable comment (version-guarded code or optimizer hints), which is code to the server;
// - "//" is two "/" operators, not a comment.
// A string, quoted name or block comment without its end runs to the end of the text and is
// flagged unterminated.
//
// Every token knows the line and column it starts at. Lines are counted from 0 and end at
// "\r\n", "\n" or a lone "\r", wherever these stand: in a line-break token or inside a
// string, a quoted name or a block comment that spans lines. Columns count UTF-16 code units
// from the start of the line, from 0.

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <vector>

namespace halvora {

enum class SqlTokenKind : quint8 {
    Blank,             // a run of spaces and tabs
    LineBreak,         // one line end: "\r\n", "\n" or a lone "\r"
    Word,              // keyword or unquoted name; "@" and ":" before a name are operators
    QuotedName,        // `name`, with its backquotes
    String,            // 'text' or "text", with its quotes
    Number,            // 12, 1.5, .5, 1e-3, 0x1F, 0b101
    LineComment,       // "-- " to the end of the line, line end not included
    HashComment,       // "#" to the end of the line, line end not included
    BlockComment,      // "/* … */"
    ExecutableComment, // "/*! … */", "/*M! … */", "/*+ … */": code, not a comment, to the server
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

    // Blanks, line breaks and comments that are not executable: what the server skips.
    bool isTrivia() const;
    bool isSpace() const { return kind == SqlTokenKind::Blank || kind == SqlTokenKind::LineBreak; }
    // A comment the server ignores (executable comments are not among them).
    bool isComment() const;
    // An operator token that is exactly `c` (for "(", ",", ".", "/", ":" …).
    bool isOperator(QStringView source, char16_t c) const;
    // A word equal to `upperKeyword` (given in upper case), ignoring the case of A to Z only.
    bool isWord(QStringView source, QLatin1StringView upperKeyword) const;
};

class SqlLexer
{
public:
    explicit SqlLexer(QStringView text) : m_text(text) {}

    // Reads the next token into `token`; false when the text is used up.
    bool next(SqlToken &token);
    // The same, skipping blanks, line breaks and comments (executable comments are code).
    bool nextCode(SqlToken &token);

    // Offset of the next token to read, and its line and column.
    qsizetype position() const { return m_pos; }
    int line() const { return m_line; }
    int column() const { return int(m_pos - m_lineStart); }
    QStringView source() const { return m_text; }

private:
    qsizetype lexWord(qsizetype pos) const;
    qsizetype lexQuoted(qsizetype pos, char16_t quote, bool backslashEscapes, bool *closed) const;
    qsizetype lexToLineEnd(qsizetype pos) const;
    void countLines(qsizetype from, qsizetype to);

    QStringView m_text;
    qsizetype m_pos = 0;
    int m_line = 0;
    qsizetype m_lineStart = 0; // offset of the first character of line m_line
};

// All tokens of `text`, in order.
std::vector<SqlToken> TokenizeSql(QStringView text);

// `word` equals `upperKeyword` (upper case ASCII), ignoring the case of the letters A to Z.
bool SqlWordEquals(QStringView word, QLatin1StringView upperKeyword);

// A character of an unquoted name. MySQL allows every character from U+0080 up in names.
constexpr bool isSqlWordChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$'
        || c >= 0x80;
}

} // namespace halvora
