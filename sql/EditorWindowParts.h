#pragma once
// The parts the SQL and script windows build alike: the vertical splitter with the editor's
// holder above the pages, the editor in its holder and its signals, the pages' tab widget
// whose tabs follow their pages' captions, the status bar's gauge and the window's layout.

#include "platform/EditorFactory.h"

#include <functional>

class QEvent;
class QObject;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QWidget;
class QsciScintilla;

namespace halvora {

// The splitter "SQL_Splitter" of `window`, children not collapsible.
QSplitter *newEditorSplitter(QWidget *window);
// The widget "SQL_Toolbar" on top of `splitter`, laid out without margins, holding the
// editor "SQL_RichEdit" of `role`: a line's height a pixel more above and below, the left
// margin selecting lines, a context menu of the window's own.
QsciScintilla *newEditorIn(QSplitter *splitter, EditorRole role);

struct EditorSignals {
    std::function<void()> caretMoved;
    std::function<void()> modificationChanged;
    std::function<void()> contextMenu;
};
// Connects the editor's caret, modification, margin-click and context-menu signals; the
// handlers live as long as `context`.
void connectEditor(QsciScintilla *editor, QObject *context, const EditorSignals &handlers);

// The pages' tab widget "SQL_PageControl" under the editor: tabs at the bottom, document mode.
QTabWidget *newEditorPages(QSplitter *splitter);
// A page's caption changed (as a translation does): its tab shows it. For the window's event
// filter, which the pages are installed on; never consumes the event.
void followPageCaption(QTabWidget *pages, QObject *watched, const QEvent *event);

// The status bar's gauge named `name`, `width` wide, disabled: a range of 0 to `maximum`
// (0: an indeterminate gauge).
QProgressBar *newStatusGauge(QStatusBar *bar, const QString &name, int width, int maximum);

// The window's layout: the splitter over the status bar, no margins.
void layOutEditorWindow(QWidget *window, QSplitter *splitter, QStatusBar *bar);

} // namespace halvora
