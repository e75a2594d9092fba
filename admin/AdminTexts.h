#pragma once
// Texts of the administration windows from the language file: the window's own texts by
// object name, and those the generic localizer leaves to their owners (page titles, list
// column captions), each with its English design text when the file has none.

#include <QString>

class QTabWidget;
class QTreeWidget;
class QWidget;

namespace halvora::admin {

// A text of `section`; `english` when the language file has none.
QString windowText(const QString &section, const QString &key, const QString &english);

// The window's texts by object name, then its page titles ("<page>.Caption") and the column
// captions of the given lists ("<list>.Columns[n].Caption").
void translateAdminWindow(QWidget *window, const QList<QTabWidget *> &pages, const QList<QTreeWidget *> &lists);

} // namespace halvora::admin
