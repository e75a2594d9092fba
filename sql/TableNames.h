#pragma once
// A table as the user chose it, how statements name it, and the statement that lists its
// columns with the reader of that statement's rows. The object browser, its table commands
// and the query builder all name tables through these.

#include <QList>
#include <QString>

namespace halvora {

class ResultSet;

// A table as the user chose it: the database of the node it came from and its name. Commands
// name it qualified, so that a later change of the current database cannot make them act on
// another table.
struct TableRef {
    QString database;
    QString table;
    bool isNull() const { return table.isEmpty(); }
    friend bool operator==(const TableRef &, const TableRef &) = default;
};

// A name between quote characters, each quote character inside it written twice; with an empty
// quote, the name as it stands. Every generated statement quotes its names through this.
QString quotedName(const QString &name, const QString &quote);

// `db`.`table` with each quote character inside a name written twice; with an empty quote,
// db.table; without a database, the table alone.
QString qualifiedTableName(const TableRef &ref, const QString &quote);

// The columns of a table, named with its database.
QString fieldListSql(const TableRef &table, const QString &quote);

struct FieldEntry {
    QString name, type, key;
};
// The rows of fieldListSql(): "Field", "Type", "Key" by name (empty when a column is missing).
QList<FieldEntry> readFieldEntries(const ResultSet &rows);

// The text of a cell, or empty when `column` is not a column of `rows` (-1: not found).
QString cellOrEmpty(const ResultSet &rows, int row, int column);

} // namespace halvora
