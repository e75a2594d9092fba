#pragma once
// The ORDER BY list of a statement and the direction it gives one column: what the result
// grids use to put sort marks on their column headers after a result opens.
//
// Both read the text with the program's SQL lexer, so strings, quoted names and comments
// never count as keywords, commas or blanks; each takes the quoting mode the statement was
// read in.

#include "platform/mysql/SqlQuoting.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

namespace halvora {

// The sort mark of a grid column. The values are the numbers the field-list box shows
// (0 none, 1 down, 2 up).
enum class SortMark : quint8 { None = 0, Descending = 1, Ascending = 2 };

// The ORDER BY list of a statement: everything after "ORDER BY" to the end of the statement
// (a later LIMIT or FOR UPDATE included), trimmed; empty when there is none.
//
// Nothing is found unless the word SELECT occurs. After the first SELECT, the first ORDER BY
// that stands outside all parentheses starts the list; parentheses are counted from the
// start of the statement, so the ORDER BY of a subquery, of a derived table, of a common
// table expression or of a window (OVER (ORDER BY ...)) is passed over. Comments between
// ORDER and BY are allowed. The list ends at a ";" outside strings.
QString ReadOrderByList(QStringView statement, SqlQuoting quoting = {});

// Sets `direction` to what the ORDER BY `list` says for `column`, and leaves it unchanged when
// the list does not name the column.
//
// The list's items are separated by commas outside parentheses and strings. In each item the
// name is the text before the first blank (outside quotes) and the direction the rest of the
// item, upper-cased (A to Z) with its blanks collapsed; an item without a blank sorts "ASC".
// A name in backquotes (or double quotes under ANSI_QUOTES) is compared without them. Names compare ignoring the case of A to Z;
// a qualified name (t.a) or an expression names no column. When several items name the
// column, the last one decides.
//
// So for the list "a DESC, b" column A gets "DESC" and column b "ASC"; for "a DESC LIMIT 10"
// column a gets "DESC LIMIT 10", which sortMarkFor() reads as no mark.
void GetOrderByDirection(QStringView list, QStringView column, QString &direction, SqlQuoting quoting = {});

// "DESC" marks a column descending, "ASC" ascending, anything else (an empty direction too)
// leaves it unmarked.
SortMark sortMarkFor(QStringView direction);

// The mark the ORDER BY list gives one column: GetOrderByDirection + sortMarkFor.
SortMark sortMarkFromOrderBy(QStringView list, QStringView column, SqlQuoting quoting = {});

} // namespace halvora
