#pragma once
// Grid lines between the cells of a list (a tree view shows none of its own).

class QAbstractItemView;

namespace halvora {

// Draws a thin line at the right and the bottom of every cell of `view` (its item delegate
// is replaced by one that does so).
void showGridLines(QAbstractItemView *view);

} // namespace halvora
