#pragma once
// Sets the texts of a window from a section of the active language file: each key names an
// object of the window (by object name; the exact spelling first, else letter case ignored)
// and a property; objects inside another window (a dialog, an MDI sub-window) are not the
// window's own and are never touched; a key with no object part ("Caption") is the window's
// own. The properties:
//   Caption, Hint           the text and the tool tip of a control, action, menu or window
//   Items                   all items of a list (combo box, list, radio group), one value in
//                           comma-separated form; Items[N] one item
//   Lines                   the text of a text box, label or editor, one line per item
//   Columns[N].Caption      the header of column N of a list or grid
//   Bands[N].Caption        the text of band N, a title above a list's columns (the labels
//                           registered with setBands)
// The built-in English texts come first, so that a text the active file lacks shows in
// English, never in the language shown before. Objects no file names keep their design texts.

#include <QList>
#include <QString>

class QLabel;
class QObject;
class QWidget;

namespace halvora {

class LanguageSource;

void localize(QWidget *window, const LanguageSource &source, const QString &section);

// Sets one property of one object ("Caption", "Items[2]", "Columns[1].Caption", ...); false
// when the object has no such text.
bool setLocalizedProperty(QObject *object, const QString &property, const QString &value);

// The bands of a list: the labels that Bands[N].Caption sets, in order.
void setBands(QWidget *list, const QList<QLabel *> &bands);

} // namespace halvora
