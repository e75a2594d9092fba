#pragma once
// Editor commands that the SQL and script windows share: case change, replacing the whole
// text as one undo step, the Tab key's indent and tab stops, selecting a line from the gutter,
// and printing under the main window's header and footer.

#include <QString>

class QKeyEvent;
class QPrinter;
class QWidget;
class QsciScintilla;

namespace halvora {

// Case change of the ASCII letters only: accented and Korean letters keep their form.
QString asciiCase(QString s, bool upper);

// `format` with the editor's caret line and column (both counted from 1, a tab counting as
// its width) put into %1 and %2: the caret panel of the SQL and script windows.
QString caretPanelText(QsciScintilla *editor, const QString &format);
// The selection, or the whole text without one, in upper or lower case (ASCII letters only),
// as one undo step; the caret and the view stay where they were.
void changeEditorCase(QsciScintilla *editor, bool upper);

// Puts `text` in place of the editor's text. Changed text is replaced as one step that Undo
// takes back; an unchanged one is simply replaced. The caret goes to the start.
void replaceEditorText(QsciScintilla *editor, const QString &text);

// Tab and Shift+Tab: with a selection they indent or unindent its lines, otherwise they move
// to the next or previous tab stop (blanks). True when the key was one of them and handled.
bool handleTabKey(QsciScintilla *editor, const QKeyEvent *event);
void moveToTabStop(QsciScintilla *editor, bool forward);

// Selects the line's text, without its line break.
void selectEditorLine(QsciScintilla *editor, int line);

// The caption of a window holding a file: the login of the window's own session while that
// connection lasts (else the active session's), "@ / " and the file's name without folder.
QString fileCaption(const QWidget *window, const QString &path);
// Gives a child window a new caption and its tab on the window tab bar the same text; the
// windows-list entry too when `listEntry` is set.
void setChildCaption(QWidget *window, const QString &caption, bool listEntry);

// Prints the editor's text with the main window's header and footer, the document name as
// the title ($TITLE$): on `printer` as chosen, or into a PDF file.
bool printEditor(QsciScintilla *editor, const QPrinter &choice, const QString &documentName);
bool printEditorToFile(QsciScintilla *editor, const QString &pdfPath, const QString &documentName);
// The print dialog on the main window's printer, then printing; false when cancelled.
bool printEditorWithDialog(QWidget *parent, QsciScintilla *editor, const QString &documentName);

} // namespace halvora
