#pragma once
// The text of an SQL script that copies tables: the statements and the row lines, built as
// bytes so that a million rows go to a file without a detour through QString per value.
//
// Script layout (CR LF line ends, as the script files of the program have always had):
//   the head (scriptHead): session settings for the script's own run
//   USE `db`;                      when asked for
//   per table: CR LF CR LF, the drop line, the create text + ";" + 3 x CR LF, the row lines,
//   and after rows the COMMIT of the table (kTableCommit)
//   views after the tables, each after the views it reads
//   the tail (scriptTail): the settings given back
//
// Row values: NULL stays NULL; text is the server's text in double quotes with the backslash
// escapes \\ \" \0 \r \n \Z; bytes of a binary column are 0x + hex ('' when empty), so that
// the file stays text in the connection's character set and the program's own script window
// can run it. A row whose INSERT would then be too long for the server to take in one
// statement is written with its bytes as binary strings instead, _binary'...' with the
// escapes \\ \' \0 \r \n \Z and every other byte as it is, which keeps a large value about its
// own size (hex doubles it). The escapes read back as the same bytes because the script's
// head sets its own sql_mode, without NO_BACKSLASH_ESCAPES and ANSI_QUOTES.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace halvora::sqlscript {

inline constexpr QByteArrayView kLineEnd = "\r\n";
inline constexpr QByteArrayView kBlockHead = "\r\n\r\n";
inline constexpr QByteArrayView kStatementEnd = ";\r\n";
inline constexpr QByteArrayView kCreateEnd = ";\r\n\r\n\r\n";

// What a copy runs under, on the source (time zone) and on a target or in a script: TIMESTAMP
// values read and written in UTC, so that no zone or daylight-saving change moves them; and
// sql_mode NO_AUTO_VALUE_ON_ZERO alone, so that a 0 in an AUTO_INCREMENT column stays 0 and
// backslash escapes and backquoted names read as written, whatever mode the loading session
// had (NO_BACKSLASH_ESCAPES, ANSI_QUOTES).
inline constexpr QByteArrayView kCopyTimeZone = "+00:00";
inline constexpr QByteArrayView kCopySqlMode = "NO_AUTO_VALUE_ON_ZERO";

// The statements that open a script file and the ones that close it, as the server's own dump
// tool writes them: executable comments, which the server runs and other readers skip. The
// head keeps the loading session's character set, time zone, foreign-key checks, sql_mode and
// autocommit in user variables and sets them for the script: `charset` (the character set the
// file is written in), the copy's time zone and sql_mode above, foreign-key checks off (a
// child table may come before its parent) and autocommit off, so that a table's rows are
// committed together (kTableCommit after them) instead of one by one, each with its own flush
// of the server's log. The tail commits and sets each back, so that the session that ran the
// script is left as it was. Each statement is written followed by kStatementEnd.
QList<QByteArray> scriptHead(const QString &charset);
QList<QByteArray> scriptTail();
// After the rows of a table in a file.
inline constexpr QByteArrayView kTableCommit = "/*!40101 COMMIT */";

// A column of a copied table as SHOW FIELDS describes it.
struct Column {
    QString name;
    bool isFloat = false;      // FLOAT: read through CAST(... AS DOUBLE), its text is exact then
    bool isGenerated = false;  // VIRTUAL or STORED/PERSISTENT: the server computes it, never copied
    bool isInvisible = false;  // INVISIBLE: an INSERT without a column list does not count it
};

// A column from the "Type" and "Extra" values of its SHOW FIELDS row.
Column columnFromFields(const QString &name, const QString &type, const QString &extra);

QString useStatement(const QString &database);                 // USE `db`
QString dropStatement(const QString &table, bool isView);      // DROP TABLE|VIEW IF EXISTS `t`
QString showCreateStatement(const QString &database, const QString &table);
QString showFieldsStatement(const QString &database, const QString &table);
QString countStatement(const QString &database, const QString &table);
// The SELECT of the copied columns (generated ones left out, FLOAT cast to DOUBLE), in the
// table's column order.
QString selectStatement(const QString &database, const QString &table, const QList<Column> &columns);
// Whether the INSERT lines need a column list: asked for, some column is left out, or some
// column is invisible (a list-less INSERT gives values to the visible columns only).
bool needsColumnList(const QList<Column> &columns, bool completeInsert);
// "INSERT INTO `t`" + optional "(`a`,`b`)" + " VALUES(" over the copied columns.
QString insertHead(const QString &table, const QList<Column> &columns, bool withColumnList);

// The CREATE VIEW text of a view of `database` with that database's name taken off the
// names it qualifies (`db`.`t` becomes `t`, `db`.`t`.`c` becomes `t`.`c`), so that the view is
// created in, and reads from, the database the script is replayed into instead of the source.
// The text is read with the lexer: a name of two parts loses its first part only where it
// names a table (after FROM, JOIN or VIEW, or called as a routine), so that a column of a
// table named like its database (`db`.`c` in a select list) keeps its table.
QString unqualifiedView(const QString &createText, const QString &database);

// The tables and views of `database` a CREATE VIEW text reads: names in table position
// written without a database or with `database` (each once, in text order).
QStringList viewReferences(const QString &createText, const QString &database);

// The order to create views in: each after the views of the list it reads, otherwise in the
// order given. `references[i]` are the names view `names[i]` reads.
QList<int> viewOrder(const QStringList &names, const QList<QStringList> &references);

// How a value is written.
enum class ValueForm : quint8 {
    Text,     // "..." with backslash escapes
    Binary,   // _binary'...' with backslash escapes, the other bytes as they are
    Hex,      // 0x + hex digits
};
// Whether bytes can stand as they are inside a string literal of a text in `charset`: not in
// the multibyte character sets whose characters may end in the byte of a backslash or a quote
// (big5, cp932, gbk, sjis), where the server would read such a byte pair as one character.
bool keepsRawBytes(const QString &charset);
// The form of a column's values: text for text columns; Hex for bytes, or with `compact`
// Binary; BIT always Hex (a number, a few bytes long).
ValueForm valueForm(bool isBinary, bool isBit, bool compact);
// Appends one value: NULL for a null pointer, '' for empty bytes, else the value in `form`.
void appendValue(QByteArray &out, const char *bytes, qsizetype length, ValueForm form);
// Appends bytes with the backslash escapes of a double-quoted string (without the quotes).
void appendEscaped(QByteArray &out, QByteArrayView bytes);
// Value separator and row end.
inline constexpr QByteArrayView kValueSeparator = " ,";
inline constexpr QByteArrayView kRowEnd = ");\r\n";

} // namespace halvora::sqlscript
