#pragma once
// The text encodings of the data files the program writes and reads (export and import).

#include <QByteArray>

namespace halvora {

enum class TextEncoding { Utf8, Cp949, Latin1 };
// The decoder name of an encoding ("UTF-8", "windows-949" with the Hangul extensions,
// "ISO-8859-1").
QByteArray encodingName(TextEncoding e);

} // namespace halvora
