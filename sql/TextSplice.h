#pragma once
// Editing a value in a plain-text memo without touching the characters the user did not edit.
//
// A memo holds lines, not line ends: a value's "\r\n", lone "\r" and paragraph separators all
// come back from it as one kind of break, and its plain text turns U+00A0 into a blank. So the
// value is never taken back from the memo whole: the stretch the user changed (between the
// longest common start and end of the memo's text before and after) is spliced into the value
// as it was, and every character outside it keeps its own code (CR LF stays CR LF).

#include <QByteArrayView>
#include <QString>

namespace halvora {

// The text a memo is given for `value`: "\r\n", a lone "\r" and U+2029 as "\n".
QString memoText(const QString &value);

// `value` after the memo's text went from `before` (memoText(value)) to `after` (the memo's raw
// text, with its block breaks as "\n").
QString spliceMemoEdit(const QString &value, const QString &before, const QString &after);

// How much of a value a memo is given. A value of up to kMemoEditBytes is loaded whole and can
// be edited; a longer one shows its first kMemoHeadBytes (more than a window holds), read-only:
// a memo of many megabytes would hold the window for seconds at every row move, and a memo that
// held only part of a value could not say what the rest of it is.
constexpr qsizetype kMemoEditBytes = 64 * 1024;
constexpr qsizetype kMemoHeadBytes = 16 * 1024;
inline bool fitsMemo(QByteArrayView bytes) { return bytes.size() <= kMemoEditBytes; }

// Whether `bytes` are valid UTF-8.
bool isUtf8Text(QByteArrayView bytes);

// The first kMemoHeadBytes of `bytes` as text: UTF-8 when they are (a character the cut splits is
// left out), otherwise one character a byte.
QString memoHead(QByteArrayView bytes);

} // namespace halvora
