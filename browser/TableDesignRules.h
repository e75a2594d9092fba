#pragma once
// Rules of the table designer and its field and index dialog that need no display: the type
// list and what each type locks, the reading of a table's columns and keys from the catalog,
// the literal lists of ENUM and SET, the default cell, and the statements the two windows
// send (the CREATE TABLE text, column and index changes).

#include "browser/ObjectBrowserRules.h"
#include "browser/TableCommandRules.h"
#include "platform/mysql/SqlQuoting.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace halvora {

class ResultSet;

// The designer grid's fixed columns, whatever order the user has dragged them into.
namespace DesignColumn {
enum : int {
    Name, DataType, Size, Precision, PrimaryKey, NotNull, Unique, AutoIncrement,
    Unsigned, ZeroFill, Binary, DefaultValue, Values, State, Count
};
} // namespace DesignColumn

// The types offered in the type lists, in their order.
const QStringList &designTypes();

// What a type does to the attribute cells: the cells it clears and locks (DesignColumn
// numbers), and whether the default is chosen from the ENUM/SET values only.
struct TypeRule {
    QList<int> locked;
    bool defaultFromValues = false;  // ENUM, SET: the default list holds the values
    bool known = false;              // the type is in the table (else everything stays open)
};
// `type` compared exactly (upper case as the lists hold it); empty: every attribute locked.
TypeRule typeRule(const QString &type);
bool isLocked(const TypeRule &rule, int column);

// One column definition as the designer and the dialog hold it.
struct ColumnDef {
    QString name;
    QString type;       // upper case, the first word of the server's type
    QString size, precision;
    bool primaryKey = false, notNull = false, unique = false, autoIncrement = false;
    bool isUnsigned = false, zeroFill = false, binary = false;
    QString defaultValue;      // the cell: an unquoted literal, or an expression as read
    QStringList values;        // ENUM and SET values, one per entry
    bool loaded = false;       // read from the server

    // What the server said, carried unchanged through a column change.
    enum class DefaultKind { None, Literal, Expression };
    DefaultKind loadedDefaultKind = DefaultKind::None;
    QString loadedDefault;     // the literal unquoted, or the expression
    QString collation, comment, onUpdate, generation;
    bool generated = false, generatedStored = false;
    bool compressed = false, invisible = false, withoutVersioning = false;
    QString check;             // the column's own CHECK clause (JSON validity too), as the server
                               // writes it; empty when it has none
};

// The server's column type ("int(8) unsigned zerofill", "enum('a','it''s')", "float
// unsigned") taken apart. Attributes count only after the closing parenthesis.
struct ParsedType {
    QString type, size, precision;
    QStringList values;
    bool isUnsigned = false, zeroFill = false, binary = false, compressed = false;
};
ParsedType parseColumnType(const QString &columnType);

// The values of a list of SQL string literals ('a','it''s','a\\b'); nothing when the text is
// not such a list.
std::optional<QStringList> parseLiteralList(const QString &text);

// COLUMN_DEFAULT of the catalog: SQL NULL or the word NULL is no default; a quoted literal
// its value; any other text an expression.
struct DefaultCell {
    ColumnDef::DefaultKind kind = ColumnDef::DefaultKind::None;
    QString text;
};
DefaultCell readDefault(const QString &columnDefault, bool isNull);

// The columns of a table from information_schema, in their order (each with the clause of its
// column-level CHECK constraint, which is how the server keeps a JSON column's validity
// check), and their reading.
QString tableColumnsSql(const TableRef &table, const QuoteString &quoteString);
QList<ColumnDef> readColumnDefs(const ResultSet &rows);

// The type with its size ("INT(11)", "DECIMAL(10,2)", "DATETIME(6)", "INT" when the size is
// empty) or the quoted values of ENUM and SET.
QString typeText(const ColumnDef &column, const QuoteString &quoteString);

// The column's definition after its name, for CHANGE and ADD: type, COMPRESSED, the
// attributes, the collation, the generation clause or NULL/NOT NULL, AUTO_INCREMENT, DEFAULT,
// ON UPDATE, INVISIBLE, WITHOUT SYSTEM VERSIONING, COMMENT and the column's CHECK: a
// definition read from the server and left unedited says all that the server showed. An expression default is written bare while the cell still holds it as read; any
// other default is a literal.
// Server-written texts (the generation, an expression default, ON UPDATE, the CHECK) go through
// serverTextFor: their literals are written for `quoting`, the mode of the session the
// statement goes to.
QString columnDefinition(const ColumnDef &column, const QString &quote, const QuoteString &quoteString,
                         SqlQuoting quoting = {});

// A column's CHECK clause with the column's own name, as the server quotes it for a session
// in `quoting`, renamed.
QString renamedInCheck(const QString &check, const QString &oldName, const QString &newName, SqlQuoting quoting = {});
QString changeColumnSql(const TableRef &table, const QString &oldName, const ColumnDef &column, const QString &quote,
                        const QuoteString &quoteString, SqlQuoting quoting = {});
struct ColumnPosition {
    enum Kind { End, First, After } kind = End;
    QString column;
};
QString addColumnSql(const TableRef &table, const ColumnDef &column, const ColumnPosition &position,
                     const QString &quote, const QuoteString &quoteString, SqlQuoting quoting = {});
QString dropColumnSql(const TableRef &table, const QString &column, const QString &quote);

// The position box's text: its first two items (end, beginning), "FIRST", or "AFTER " and a
// column of the table (letter case ignored). Anything else is refused.
std::optional<ColumnPosition> readPosition(const QString &text, const QString &endItem, const QString &firstItem,
                                           const QStringList &columns);

// --- the CREATE TABLE text of a new table ----------------------------------------------------
struct TableOptions {
    QString engine;           // empty: no ENGINE clause
    QString minRows = QStringLiteral("0"), maxRows = QStringLiteral("0");
    bool packKeys = false, checksum = false, delayKeyWrite = false;
};
// The text the SQL tab shows and Create runs, lines separated by "\n": the comment header,
// the padded column lines, the key clauses and the options. `database`: where the table goes
// (the whole typed name is one identifier inside it).
QString createTableText(const QString &name, const QString &database, const QString &login, const QString &title,
                        const QList<ColumnDef> &rows, const TableOptions &options, const QString &quote,
                        const QuoteString &quoteString);
// A text shorter than `width` with blanks added up to width + 1 characters; longer ones as
// they are.
QString padRight(const QString &text, int width);

// --- indexes ------------------------------------------------------------------------------
struct IndexColumn {
    QString name;
    QString subPart;  // prefix length, empty for the whole column
    bool descending = false;
    friend bool operator==(const IndexColumn &, const IndexColumn &) = default;
};
// What the server says of an index beyond its name, kind and columns; a change of the index
// in the dialog keeps it.
struct IndexExtras {
    bool spatial = false;
    bool ignored = false;
    QString comment;
};
struct IndexInfo {
    QString name;
    bool unique = false, fulltext = false;
    QList<IndexColumn> columns;  // in key order
    IndexExtras extras;
};
QString showKeysSql(const TableRef &table, const QString &quote);
// The indexes of SHOW KEYS in the server's order, their columns in key order.
QList<IndexInfo> readIndexes(const ResultSet &rows);
bool isPrimaryName(const QString &name);

// An index as the dialog is about to apply it. `existing`: the server has it; a name typed
// into the box that is neither in the list nor added there has no statement.
struct IndexChange {
    QString name;
    bool existing = false;
    bool known = true;
    bool unique = false, fulltext = false;
    QList<IndexColumn> columns;
    IndexExtras extras;  // of the index as the server has it (`existing`)
};
// The ALTER TABLE that applies it; empty when there is nothing to apply. An existing index is
// dropped and added again with its columns' prefixes and directions, its comment, its being
// ignored and SPATIAL kept.
QString indexChangeSql(const TableRef &table, const IndexChange &change, const QString &quote,
                       const QuoteString &quoteString);
QString dropIndexSql(const TableRef &table, const QString &name, const QString &quote);

enum class NewIndexName { Accepted, Primary, Exists, Empty };
NewIndexName checkNewIndexName(const QString &name, const QStringList &existing);

// Moving the selected items of one list to the end of the other: the rows in the order they
// arrive (the last selected first), and the row to select afterwards in the list moved from
// (-1 when it is empty).
QList<int> moveOrder(QList<int> selectedRows);
int selectionAfterMove(const QList<int> &selectedRows, int remaining);

} // namespace halvora
