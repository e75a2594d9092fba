#pragma once
// The query builder's diagram as data: the tables placed on it (each {database, table} with
// an alias, its columns and which of them are ticked) and the joins drawn between columns;
// and the SELECT statement it stands for.
//
// Also the drag format of a table row of the object browser: {database, table}.

#include "sql/TableNames.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace halvora {

// What the statement does with one column besides showing it (a ticked column is shown).
enum class Aggregate { None, Count, Sum, Avg, Min, Max };
enum class SortOrder { None, Ascending, Descending };
struct ColumnOptions {
    Aggregate aggregate = Aggregate::None;
    SortOrder sort = SortOrder::None;
    int sortPriority = 0;  // ORDER BY goes by priority, then by diagram order
    QString criteria;      // a condition on the column as the user writes it: "> 5", "LIKE 'a%'"
    friend bool operator==(const ColumnOptions &, const ColumnOptions &) = default;
};

struct DiagramTable {
    TableRef table;
    QString alias;
    QStringList columns;
    QList<bool> ticked;            // one per column
    QList<ColumnOptions> options;  // one per column
};

// Inner, or outer keeping every row of the join's left or right table.
enum class JoinKind { Inner, LeftOuter, RightOuter };

// An equality of two columns of two different tables on the diagram (by position).
struct DiagramJoin {
    int left = -1;
    QString leftColumn;
    int right = -1;
    QString rightColumn;
    JoinKind kind = JoinKind::Inner;
    // The same two columns, whatever the kind.
    bool sameColumns(const DiagramJoin &o) const
    {
        return left == o.left && leftColumn == o.leftColumn && right == o.right && rightColumn == o.rightColumn;
    }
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
    void setOptions(int table, int column, const ColumnOptions &options);
    void setJoinKind(int join, JoinKind kind);
    void setDistinct(bool on) { m_distinct = on; }
    bool distinct() const { return m_distinct; }

    const QList<DiagramTable> &tables() const { return m_tables; }
    const QList<DiagramJoin> &joins() const { return m_joins; }
    bool isEmpty() const { return m_tables.isEmpty(); }

private:
    QList<DiagramTable> m_tables;
    QList<DiagramJoin> m_joins;
    bool m_distinct = false;
};

// A column's condition as it goes into WHERE or HAVING after the column: as written when it
// starts with a comparison (=, <, >, !, LIKE, NOT, IN, BETWEEN, IS, REGEXP, RLIKE), else
// "= " and the text. Empty for an empty text.
QString criteriaCondition(const QString &criteria);

// The statement of the diagram, empty for an empty diagram:
//   SELECT [DISTINCT] `a`.`c`
//   , SUM(`b`.`d`)
//   FROM `db`.`t` AS `a`
//   LEFT OUTER JOIN `db`.`u` AS `b` ON `a`.`x` = `b`.`y`
//   , `db`.`v` AS `v`
//   WHERE (`a`.`c` > 5)
//   GROUP BY `a`.`c`
//   HAVING (SUM(`b`.`d`) > 10)
//   ORDER BY `a`.`c` DESC
// Tables joined to each other form one chain, ordered so that every ON names only tables
// already in it (a table that joins several of them gets all those equalities, with AND);
// the chains and the lone tables follow each other after commas, in diagram order. The first
// equality that brings a table into the chain gives the join's kind, turned to face the
// chain (a left outer join drawn from the new table becomes a right outer join). With no
// column ticked the list is "*". Each column's criteria is one condition in parentheses:
// in WHERE, or in HAVING for a column with an aggregate. When a shown column has an
// aggregate, the shown columns without one are the GROUP BY list. ORDER BY takes the sorted
// columns (with their aggregate) by priority.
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
