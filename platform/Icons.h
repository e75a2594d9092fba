#pragma once
// Icons come from the desktop icon theme, with a drawn fallback so that a command never
// shows an empty button when the theme lacks an icon.

#include <QIcon>
#include <QString>

namespace halvora {

// The theme's icon `name`; without one, a small square lettered with the first letter of
// `caption` (or of `name`).
QIcon themeIcon(const QString &name, const QString &caption = {});

// A key, drawn (the icon themes have none): gold for a primary key, grey for another index.
QIcon keyIcon(bool primary);

} // namespace halvora
