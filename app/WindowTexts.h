#pragma once
// Texts and button rows of the dialog windows (accounts, host status, export and import):
// texts from the language file: the window's own texts by object name, and those the generic
// localizer leaves to their owners (page titles, list column captions), each with its English
// design text when the file has none.

#include "app/AppTexts.h"

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace halvora {

// The window's texts by object name, then its page titles ("<page>.Caption") and the column
// captions of the given lists ("<list>.Columns[n].Caption").
void translateWindowTexts(QWidget *window, const QList<QTabWidget *> &pages, const QList<QTreeWidget *> &lists);

// A push button of a window's button row, named for the language file; Enter does not press it.
QPushButton *rowButton(QWidget *window, QBoxLayout *row, const char *name, const char *caption);

// Shows a modal window of the main window and frees it when it closes. While dialogs are
// scripted (tests) it opens without a modal loop of its own and frees itself on close.
void showModalWindow(QDialog *window);

} // namespace halvora
