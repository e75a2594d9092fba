#pragma once
// Gives a widget or action its object name as it is created: windows find their controls, and
// tests reach them, by these names.

#include <QString>

namespace halvora {

template <typename W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace halvora
