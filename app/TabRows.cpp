/*
 * Fills rows greedily in one pass over the widths; rows only grow, so the row count is read from
 * the last place.
 */
#include "app/TabRows.h"

#include <algorithm>

namespace halvora {

QList<TabPlace> layoutTabRows(const QList<int> &widths, int available)
{
    QList<TabPlace> places;
    places.reserve(widths.size());
    int row = 0;
    int x = 0;
    for (int w : widths) {
        w = std::max(0, w);
        if (available > 0) {
            // With 100 available, widths 200 and 30 land in rows 0 and 1: x > 0 prevents an empty
            // first row.
            if (x > 0 && x + w > available) {
                ++row;
                x = 0;
            }
            w = std::min(w, available);
        }
        places.append({row, x, w});
        x += w;
    }
    return places;
}

int tabRowCount(const QList<TabPlace> &places)
{
    return places.isEmpty() ? 1 : places.constLast().row + 1;
}

} // namespace halvora
