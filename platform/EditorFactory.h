#pragma once
// One factory for every SQL editor of the program (SQL and script windows, monitor panes,
// template and text panes): QScintilla with the SQL lexer, the program's shared highlighting,
// font and line-number settings, and the editing keys of the SQL and script editors. The
// main window's own shortcuts win over the editor's built-in keys, so those keys are unbound
// in the editor.
//
// Keys of the SQL and script editors besides caret movement and selection:
//   Ctrl+Z, Alt+Backspace undo; Shift+Ctrl+Z, Shift+Alt+Backspace redo;
//   Ctrl+C, Ctrl+Insert copy; Ctrl+X, Shift+Delete cut; Ctrl+V, Shift+Insert paste;
//   Ctrl+A select all; Ctrl+T delete the word at the caret; Shift+Ctrl+Y delete to the line
//   end; Ctrl+Backspace delete the previous word; Insert toggles overwrite;
//   Shift+Ctrl+I, Shift+Ctrl+U indent, unindent the selected lines (the caret's line without
//   a selection);
//   Ctrl+0..9 go to bookmark 0..9, Shift+Ctrl+0..9 set it (again on its line: clear it);
//   Shift+Ctrl+C column selection (Shift and the caret keys then span a block of columns),
//   Shift+Ctrl+L line selection (the caret keys then extend whole lines), Shift+Ctrl+N
//   normal selection;
//   Shift+Ctrl+B to the matching bracket.
// Ctrl+N, Ctrl+M, Ctrl+L and Ctrl+Y are the main window's (new windows, connect, delete the
// line). Trailing blanks of a line the user edited are removed when the caret leaves it.

#include "platform/HighlightStyle.h"
#include "platform/mysql/SqlQuoting.h"

#include <QFont>
#include <QString>

#include <utility>
#include <vector>

class QWidget;
class QsciScintilla;

namespace halvora {

class Session;

enum class EditorRole { Sql, Script, Monitor, Template, Viewer };

struct EditorLook {
    QFont editorFont;
    bool lineNumbers = true;
    HighlighterSettings highlight{};
};

// The program-wide look; editors created later take it, applyEditorLook() updates one that
// exists.
void setEditorLook(const EditorLook &look);
const EditorLook &editorLook();

QsciScintilla *createSqlEditor(QWidget *parent, EditorRole role);
// Whether editors get a plain accessible object while accessibility is inactive (on from the
// first editor on); QScintilla's own object makes editing a large text slow. For measuring.
void setPlainEditorAccessibility(bool on);
// Whether editors created from now on hear only the coming insertions and deletions and match
// braces within a bounded range (on by default), rather than take QScintilla's own change
// notifications and brace matching, which scan from the start of the text. For measuring.
void setLeanEditorChanges(bool on);
void applyEditorLook(QsciScintilla *editor);
// Widens the line-number gutter (when it shows) to the number of the editor's last line; the
// editors of createSqlEditor call it whenever their line count changes.
void fitLineNumberGutter(QsciScintilla *editor);
// The look's font and highlighting on an editor that is open; whether it shows line numbers
// stays as it is (the option takes effect in editors opened later).
void restyleEditor(QsciScintilla *editor);
// restyleEditor() on every editor the factory made that exists now.
void restyleAllEditors();
// The look's font with other highlighting, on this editor only (a preview).
void previewHighlight(QsciScintilla *editor, const HighlighterSettings &highlight);

// The highlighting colours the text with the program's SQL lexer (the splitter's), read in a
// quoting mode: the default mode until the editor is told its session's mode. Setting another
// mode colours the whole text again.
void setEditorQuoting(QsciScintilla *editor, SqlQuoting quoting);
SqlQuoting editorQuoting(const QsciScintilla *editor);
// The mode of the session an editor's text runs on (none: the default mode).
void followSessionQuoting(QsciScintilla *editor, const Session *session);
// An SQL or script editor colours each statement in the mode it will run in: from the
// editor's mode on, a SET of sql_mode in the text changes the mode of the statements after
// it (QuotingPlan). Done on every change of mode and once typing pauses; other editors keep
// one mode (or the segments a monitor pane sets).
void planEditorQuoting(QsciScintilla *editor);
// A monitor pane: for each start (in line order), the text from line `first` + its line on
// was sent in its mode and is read apart from the text before it (a segment before the
// first start's line ends there; later ones are dropped).
void startEditorSegments(QsciScintilla *editor, int first, const std::vector<std::pair<int, SqlQuoting>> &starts);

// What a highlighting style shows a character as.
enum class HighlightClass { Plain, Word, Keyword, Name, String, Number, Operator, Comment, CodeMarker, Invalid };
HighlightClass highlightClass(int style);

// Indents (or unindents) by one step every line the selection touches (a selection that ends
// at the start of a line leaves that line out), or the caret's line without a selection, as
// one undo step; the lines stay selected.
void blockIndent(QsciScintilla *editor, bool indent);

// Bookmarks 0 to 9. Setting one puts it on the caret's line and column; setting it again on
// the line that holds it clears it. A bookmark moves with its line as text changes above it.
constexpr int kBookmarks = 10;
void toggleBookmark(QsciScintilla *editor, int number);
// Moves the caret to the bookmark; false when it is not set.
bool gotoBookmark(QsciScintilla *editor, int number);
// The bookmark's line, or -1 when it is not set.
int bookmarkLine(const QsciScintilla *editor, int number);

enum class SelectionMode { Normal, Column, Line };
// Column mode: Shift and the caret keys span a block of columns (a selection there becomes its
// block); line mode: the caret keys extend whole lines from the selection's line; normal mode
// keeps the selection's ends as a plain selection.
void setSelectionMode(QsciScintilla *editor, SelectionMode mode);
SelectionMode selectionMode(const QsciScintilla *editor);

// Removes blanks and tabs at the end of a line; false when there were none (or the editor is
// read-only).
bool trimTrailingBlanks(QsciScintilla *editor, int line);

// The font a setting names: the default Korean fixed-pitch name and names this system lacks
// stand for the system's fixed-pitch font, at the given size.
QFont resolveFixedFont(const QString &family, int pointSize);

// The position of the brace that matches the one at `position` (in the same style where the
// text is styled), looking at most `maxScan` bytes from it; -1 when there is none within that
// range or `position` holds no brace.
bool isBrace(char c);
// Room for typing after a text was put into the editor: the buffer grows once now rather than
// at the first keystroke into a large text.
void reserveEditingRoom(QsciScintilla *editor);
long boundedBraceMatch(const QsciScintilla *editor, long position, long maxScan);

// Whether the editor has a selection now. QsciScintilla::hasSelectedText() answers from a
// flag that is updated with the editor's next paint, so right after text was typed over a
// selection it still says yes while the selection is gone; this asks the editor itself.
bool hasSelection(const QsciScintilla *editor);

} // namespace halvora
