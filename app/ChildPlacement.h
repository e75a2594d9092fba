#pragma once
// Where new and arranged child windows go inside the MDI area. Pure geometry, so that the
// rules are tested without a display.

#include <QList>
#include <QRect>
#include <QSize>

namespace halvora {

// The step between two cascaded windows (down and right), in pixels.
inline constexpr int kCascadeStep = 24;

// The size of a new normal window: three quarters of the area, at least minSize, never
// larger than the area.
QSize newChildSize(const QSize &area, const QSize &minSize = QSize(560, 380));

// The place of the n-th cascaded window (n from 0) of the given size: down and to the right
// from the top left, back to the top left whenever the next step would leave the area, so
// that the window always lies wholly inside it (when it fits at all).
QRect cascadeRect(int n, const QSize &area, const QSize &size);

// The windows side by side (vertical tiling) or one below the other (horizontal tiling): n
// strips that fill the area, the last taking what the division leaves.
QList<QRect> tileRects(int n, const QSize &area, bool sideBySide);

} // namespace halvora
