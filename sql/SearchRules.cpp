#include "sql/SearchRules.h"

#include <cmath>

namespace halvora {

QStringList AddToHistory(QStringList items, const QString &text)
{
    if (text.isEmpty())
        return items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].compare(text, Qt::CaseInsensitive) == 0) {
            items.removeAt(i);
            break;
        }
    }
    items.prepend(text);
    return items;
}

QStringList StoredHistory(const QStringList &items) { return items.mid(0, kHistoryLength); }

QPoint ConfirmBoxPosition(const QRect &area, int x, int y1, int y2, const QSize &box)
{
    // The area's right and bottom edges as exclusive coordinates (left + width).
    const int left = area.left(), top = area.top();
    const int right = area.left() + area.width(), bottom = area.top() + area.height();
    const int w = right - left;
    if (w <= box.width())
        x = left - (box.width() - w) / 2;
    else if (x + box.width() > right)
        x = right - box.width();
    // The lowest third starts two thirds down, rounded to the nearest pixel.
    const int twoThirds = int(std::lround((bottom - top) * 2.0 / 3.0));
    const int y = y2 > top + twoThirds ? y1 - box.height() - 4 : y2 + 4;
    return {x, y};
}

} // namespace halvora
