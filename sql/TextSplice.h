#pragma once
// Editing a value in a plain-text memo without touching the characters the user did not edit.
//
// A memo holds lines, not line ends: a value's "\r\n", lone "\r" and paragraph separators all
// come back from it as one kind of break, and its plain text turns U+00A0 into a blank. So the
// value is never taken back from the memo whole: the stretch the user changed (between the
// longest common start and end of the memo's text before and after) is spliced into the value
// as it was, and every character outside it keeps its own code (CR LF stays CR LF).

#include <QString>

namespace halvora {

// The text a memo is given for `value`: "\r\n", a lone "\r" and U+2029 as "\n".
QString memoText(const QString &value);

// `value` after the memo's text went from `before` (memoText(value)) to `after` (the memo's raw
// text, with its block breaks as "\n").
QString spliceMemoEdit(const QString &value, const QString &before, const QString &after);

} // namespace halvora
