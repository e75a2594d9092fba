#pragma once
// The look of SQL highlighting that every editor of the program shares: a style and a colour
// for each of six kinds of words, as the settings store them.

#include <QtGlobal>
#include <array>

namespace halvora {

// Windows colour values as the settings store them: 0x00BBGGRR.
constexpr quint32 kMaroon = 128, kGreen = 32768, kBlue = 16711680;
constexpr quint32 settingsColorToRgb(quint32 bgr)
{
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

enum class HighlightKind { Keyword, Comment, String, Function, Package, Plsql };
constexpr int kHighlightKinds = 6;

enum HighlightStyleValue { StylePlain = 0, StyleBold = 1, StyleItalic = 2, StyleBoldItalic = 3 };

struct HighlightAttr {
    int style = -1;  // 0 plain, 1 bold, 2 italic, 3 bold italic; any other value: as designed
    quint32 color = 0;
};
using HighlighterSettings = std::array<HighlightAttr, kHighlightKinds>;

} // namespace halvora
