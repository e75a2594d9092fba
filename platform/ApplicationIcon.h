#pragma once
// The program's own icon (a database cylinder with a prompt), compiled in from the drawing that
// is also installed into the hicolor icon theme for the menu entry.

#include <QIcon>
#include <QString>

namespace halvora {

inline QIcon applicationIcon() { return QIcon(QStringLiteral(":/halvora/halvora.svg")); }

} // namespace halvora
