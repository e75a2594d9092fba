#pragma once
// Where the tabs of a tab bar go when they are laid out in rows instead of scrolling: left to
// right, a tab that does not fit into the rest of its row starting the next row.

#include <QList>

namespace halvora {

struct TabPlace {
    int row = 0;    // 0 for the first row
    int x = 0;      // left edge within the row
    int width = 0;  // the tab's width, cut to the row's width for a tab wider than a row
    friend bool operator==(const TabPlace &, const TabPlace &) = default;
};

// The places of tabs of the given widths in rows `available` pixels wide. A tab wider than a
// row gets a row of its own. Without room (available <= 0) everything goes into one row.
QList<TabPlace> layoutTabRows(const QList<int> &widths, int available);

// The number of rows the places use (1 for no tabs).
int tabRowCount(const QList<TabPlace> &places);

} // namespace halvora
