#pragma once
// The rules of searching and replacing that need no display: the main window's search state,
// the upkeep of the search and replacement histories, and where the replace confirmation
// box is placed next to a match.

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace halvora {

// What the last search dialog chose; kept for the program run only.
struct SearchState {
    bool SearchBackward = false;
    bool SearchMatchCase = false;
    bool SearchFromCaret = false;
    bool SearchSelectedOnly = false;
    bool SearchWholeWords = false;
    QString SearchText;
    QStringList SearchHistory;   // most recent first, at most kHistoryLength
    QString ReplaceText;
    QStringList ReplaceHistory;
    // Off: the next search covers the whole text; on: it starts at the caret.
    bool SearchFromCaretState = false;
};

constexpr int kHistoryLength = 10;

// The list of a history box after OK with `text` in its edit part: the text goes first, an
// entry equal to it without regard to letter case is taken out (the new spelling stays). An
// empty text changes nothing. The list may so hold one entry more than is stored.
QStringList AddToHistory(QStringList items, const QString &text);
// The entries a history keeps: the first kHistoryLength.
QStringList StoredHistory(const QStringList &items);

// Where the confirmation box of width and height `box` goes for a match at x between the
// lines y1 (top) and y2 (bottom), all in screen coordinates, in the window area `area`:
// centred over the area when the area is not wider than the box, else at the match's x kept
// inside the area's right edge; 4 pixels below the match line, or 4 above it when the line
// ends in the lowest third of the area.
QPoint ConfirmBoxPosition(const QRect &area, int x, int y1, int y2, const QSize &box);

} // namespace halvora
