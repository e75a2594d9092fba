#pragma once
// The text of an SQL script that copies tables: the statements and the row lines, built as
// bytes so that a million rows go to a file without a detour through QString per value.
//
// Script layout (CR LF line ends, as the script files of the program have always had):
//   USE `db`;                      when asked for, the first line
//   SET FOREIGN_KEY_CHECKS=0;      a child table may come before its parent
//   per table: CR LF CR LF, the drop line, the create text + ";" + 3 x CR LF, the row lines
//
// Row values: NULL stays NULL; bytes of a binary column are written as 0x + hex ('' when
// empty), so that the file stays text in the connection's character set; everything else is
// the server's text in double quotes with the backslash escapes \\ \" \0 \r \n \Z, which the
// server reads back as the same bytes unless the reading session has NO_BACKSLASH_ESCAPES.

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
inline constexpr QByteArrayView kForeignKeysOff = "SET FOREIGN_KEY_CHECKS=0";

// A column of a copied table as SHOW FIELDS describes it.
struct Column {
    QString name;
    bool isFloat = false;      // FLOAT: read through CAST(... AS DOUBLE), its text is exact then
    bool isGenerated = false;  // VIRTUAL or STORED/PERSISTENT: the server computes it, never copied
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
// Whether the INSERT lines need a column list: asked for, or some column is left out.
bool needsColumnList(const QList<Column> &columns, bool completeInsert);
// "INSERT INTO `t`" + optional "(`a`,`b`)" + " VALUES(" over the copied columns.
QString insertHead(const QString &table, const QList<Column> &columns, bool withColumnList);

// The CREATE VIEW text of a view of `database` with that database's name taken off the
// names it qualifies (`db`.`t` becomes `t`), so that the view is created in, and reads from,
// the database the script is replayed into instead of the source.
QString unqualifiedView(const QString &createText, const QString &database);

// Appends one value: NULL for a null pointer, 0x-hex (or '') for binary, else the quoted text.
void appendValue(QByteArray &out, const char *bytes, qsizetype length, bool isBinary);
// Appends bytes with the backslash escapes of a double-quoted string (without the quotes).
void appendEscaped(QByteArray &out, QByteArrayView bytes);
// Value separator and row end.
inline constexpr QByteArrayView kValueSeparator = " ,";
inline constexpr QByteArrayView kRowEnd = ");\r\n";

} // namespace halvora::sqlscript
