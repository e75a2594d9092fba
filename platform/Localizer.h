#pragma once
// Sets the texts of a window from a section of the active language file: each key names an
// object of the window (by object name, letter case ignored) and a property ("Caption",
// "Hint"); a key with no object part ("Caption") is the window's own. Objects the section
// does not name keep their design texts.

#include <QString>

class QObject;
class QWidget;

namespace halvora {

class LanguageSource;

void localize(QWidget *window, const LanguageSource &source, const QString &section);

// Sets one property of one object; false when the object has no such text.
bool setLocalizedProperty(QObject *object, const QString &property, const QString &value);

} // namespace halvora
