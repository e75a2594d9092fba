#pragma once
// Icons come from the desktop icon theme, with a drawn fallback so that a command never
// shows an empty button when the theme lacks an icon.

#include <QIcon>
#include <QString>

namespace halvora {

QIcon themeIcon(const QString &name);

} // namespace halvora
