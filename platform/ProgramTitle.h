#pragma once
// The program's title, for the main window's caption, the boxes, the splash and the about
// box. The application display name stays unset: the toolkit would append it to every window
// title, and the captions already carry the title once.

#include <QString>

namespace halvora {

inline QString programTitle() { return QStringLiteral("Halvora for MySQL"); }

// The title followed by a blank and the version, or the title alone when there is none.
inline QString programTitleWithVersion(const QString &version)
{
    const QString v = version.trimmed();
    return v.isEmpty() ? programTitle() : programTitle() + QLatin1Char(' ') + v;
}

} // namespace halvora
