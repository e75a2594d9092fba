#pragma once
// The query builder's diagram as data: the tables placed on it (each {database, table} with
// an alias, its columns and which of them are ticked) and the joins drawn between columns;
// and the SELECT statement it stands for.
//
// Also the drag format of a table row of the object browser: {database, table}.

#include "browser/ObjectBrowserRules.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace halvora {

struct DiagramTable {
    TableRef table;
    QString alias;
    QStringList columns;
    QList<bool> ticked;  // one per column
};

// An equality of two columns of two different tables on the diagram (by position).
struct DiagramJoin {
    int left = -1;
    QString leftColumn;
    int right = -1;
    QString rightColumn;
    friend bool operator==(const DiagramJoin &, const DiagramJoin &) = default;
};

class QueryDiagramModel {
public:
    // Adds a table with its columns, none ticked. Its alias is the table's name, or for a
    // further copy of a name already on the diagram the name, "_" and the smallest number
    // from 1 that no alias holds (aliases compared without letter case). Returns its position.
    int addTable(const TableRef &table, const QStringList &columns);
    // Removes a table and every join that touches it; later tables move up one place.
    void removeTable(int index);
    // Adds a join between columns of two different tables; false (nothing added) for a
    // column that does not exist, a table joined to itself, or a join already there (also
    // drawn the other way round).
    bool addJoin(const DiagramJoin &join);
    void removeJoin(int index);
    void setTicked(int table, int column, bool on);

    const QList<DiagramTable> &tables() const { return m_tables; }
    const QList<DiagramJoin> &joins() const { return m_joins; }
    bool isEmpty() const { return m_tables.isEmpty(); }

private:
    QList<DiagramTable> m_tables;
    QList<DiagramJoin> m_joins;
};

// The statement of the diagram, empty for an empty diagram:
//   SELECT `a`.`c`
//   , `b`.`d`
//   FROM `db`.`t` AS `a`
//   INNER JOIN `db`.`u` AS `b` ON `a`.`x` = `b`.`y`
//   , `db`.`v` AS `v`
// Tables joined to each other form one chain, ordered so that every ON names only tables
// already in it (a table that joins several of them gets all those equalities, with AND);
// the chains and the lone tables follow each other after commas, in diagram order. With no
// column ticked the list is "*".
// quoteAll: every name in backquotes (a server that takes them). Otherwise (the generic
// form) a plain name (letters, digits, "_", "$", not starting with a digit) stays bare and any other
// is still backquoted, so no name can change the statement. A backquote inside a name is
// always doubled.
QString diagramSql(const QueryDiagramModel &model, bool quoteAll);

// The drag format of a table row: its MIME type and the data.
inline constexpr char kTableMimeType[] = "application/x-halvora-table";
QByteArray encodeTableDrag(const TableRef &table);
std::optional<TableRef> decodeTableDrag(const QByteArray &data);

} // namespace halvora
