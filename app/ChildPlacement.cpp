/*
 * Computes sizes and rectangles for child windows in whole pixels, measured from the area's top
 * left corner.
 */
#include "app/ChildPlacement.h"

#include <algorithm>

namespace halvora {

QSize newChildSize(const QSize &area, const QSize &minSize)
{
    // The area's limit is applied last and wins over the minimum: with a minimum of 560, a width
    // of 600 gives 560 and a width of 500 gives 500.
    const int w = std::min(area.width(), std::max(minSize.width(), area.width() * 3 / 4));
    const int h = std::min(area.height(), std::max(minSize.height(), area.height() * 3 / 4));
    return {std::max(w, 1), std::max(h, 1)};
}

QRect cascadeRect(int n, const QSize &area, const QSize &size)
{
    const int w = std::min(size.width(), area.width());
    const int h = std::min(size.height(), area.height());
    // How many steps fit before the window would leave the area on the right or at the bottom.
    const int room = std::min(area.width() - w, area.height() - h);
    // The + 1 counts the place at the corner and keeps the divisor above zero. A room of 150 gives
    // 7 steps, so n = 7 starts at the corner again.
    const int steps = room / kCascadeStep + 1;
    const int k = n < 0 ? 0 : n % steps;
    return {k * kCascadeStep, k * kCascadeStep, w, h};
}

QList<QRect> tileRects(int n, const QSize &area, bool sideBySide)
{
    QList<QRect> out;
    if (n <= 0)
        return out;
    const int total = sideBySide ? area.width() : area.height();
    const int part = std::max(1, total / n);
    for (int i = 0; i < n; ++i) {
        const int from = i * part;
        // 1000 pixels in 3 strips give 333, 333 and 334.
        const int length = i == n - 1 ? std::max(1, total - from) : part;
        out << (sideBySide ? QRect(from, 0, length, area.height()) : QRect(0, from, area.width(), length));
    }
    return out;
}

} // namespace halvora
