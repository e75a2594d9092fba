/*
 * Gives the converter name of an encoding, with UTF-8 for an unlisted value too.
 */
#include "platform/TextEncoding.h"

namespace halvora {

QByteArray encodingName(TextEncoding e)
{
    switch (e) {
    case TextEncoding::Cp949: return "windows-949";
    case TextEncoding::Latin1: return "ISO-8859-1";
    case TextEncoding::Utf8: break;
    }
    return "UTF-8";
}

} // namespace halvora
