#pragma once
// Shared text routines: Base64 for the login history, the line normaliser that statement
// recognition uses, quoting of ENUM/SET value lists, right-padding of generated columns and
// a small tokenizer. All are plain functions without state; they work on Unicode text
// (QString), where a "character" is one UTF-16 code unit (QChar).

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace halvora {

// The Base64 text (standard alphabet, "=" padding) of `data`: four characters for every
// three bytes begun; the unused low bits of the last character are zero. Empty data gives an
// empty text. The result is plain ASCII, returned as QString because callers store it in
// text settings.
QString Base64Encode(const QByteArray &data);

// The message Base64Decode reports for a text whose length is not a multiple of four.
inline constexpr const char *kBase64FormatError = "Base64: Incorrect string format";

// The bytes that `text` encodes. Returns std::nullopt and sets *error (when given) to
// kBase64FormatError when the length of `text` is not a multiple of four; *error is left
// alone on success. Never throws.
//
// Decoding is lenient on purpose, so that stored values written by older versions still read:
// "A".."Z", "a".."z", "0".."9" and "+" have their usual values and every other character
// (including "/", "=" outside the last group, and any non-ASCII character) counts as 63.
// In the last group of four, a third character "=" gives one byte from the first two
// characters, else a fourth character "=" gives two bytes from the first three, else the
// group gives three bytes. Bits of the last decoded character that fall outside the bytes
// produced are ignored.
std::optional<QByteArray> Base64Decode(const QString &text, QString *error = nullptr);

// `line` trimmed of blanks and control characters (code points up to U+0020) at both ends,
// inner blank runs shortened (three blanks to one, twice, then two to one, twice: a run of up
// to 28 blanks becomes one, 29 become two), tabs deleted afterwards (so blank, tab, blank
// leaves two blanks) and the whole upper-cased.
QString CollapseBlanksUpper(const QString &line);

// The number of quote characters "'" in `text`.
qsizetype CountQuotes(const QString &text);

// n + 1 quote characters; empty when n is negative.
QString QuotesForLevel(qsizetype n);

// n quote characters; empty when n is zero or negative.
QString RepeatQuote(qsizetype n);

// Turns a plain comma-separated list into a list of SQL string literals: the list is split at
// every comma, each item (not trimmed: blanks stay inside the quotes) becomes "'" + item with
// every "'" doubled + "'", and the items are joined by ",". An empty list gives "''"; a
// trailing comma gives a last item "''". Examples: a, b -> 'a',' b'; O'Brien -> 'O''Brien';
// 'a' -> '''a'''.
QString QuoteListItems(const QString &list);

// The inverse of QuoteListItems: UnquoteListItems(QuoteListItems(l)) == l for every l.
// Splits `list` at commas outside quoted literals (so 'a,b','c' has two items); an item that
// starts and ends with a quote loses those two and has every doubled quote inside turned into
// one; any other item is kept as it stands (not trimmed). The items are joined by ",".
// Examples: 'a' -> a; '''a''' -> 'a'; 'O''Brien' -> O'Brien; an empty list gives "".
QString UnquoteListItems(const QString &list);

// `s` followed by blanks up to width + 1 characters when it is shorter than `width`;
// otherwise `s` unchanged. The extra blank is deliberate: generated listings rely on columns
// one blank wider than the width asked for.
QString PadRight(const QString &s, qsizetype width);

// `text` made safe to stand anywhere inside a "/* … */" comment (or after "--"), whatever it
// holds: a "*" and a "/" that meet get a blank between them, so that no "*/" can end the
// comment and no "/*" open another; a "/" at the start and a "*" at the end get a blank beside
// them, so that the text cannot form one with what is written next to it; every line break
// (CR, LF, VT, FF, NEL, U+2028, U+2029) becomes a blank, so that the text stays on its line.
// Everything else is kept. Every name or user text that generated SQL puts into a comment
// goes through here.
QString CommentText(const QString &text);

// Returns the next token of `s`, treating every character of `delimiters` as a separator:
// leading delimiters are skipped, the token runs up to (not including) the next delimiter or
// the end. `s` is cut so that it starts with the delimiter that ended the token (or becomes
// empty). A text made only of delimiters gives an empty token and becomes empty; an empty
// text gives an empty token and stays empty.
QString FetchToken(QString &s, const QString &delimiters);

} // namespace halvora
