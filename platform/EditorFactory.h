#pragma once
// One factory for every SQL editor of the program (SQL and script windows, monitor panes,
// template and text panes): QScintilla with the SQL lexer, the program's shared highlighting,
// font and line-number settings. The main window's own shortcuts win over the editor's
// built-in keys, so those keys are unbound in the editor.

#include "platform/HighlightStyle.h"

#include <QFont>
#include <QString>

class QWidget;
class QsciScintilla;

namespace halvora {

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
void applyEditorLook(QsciScintilla *editor);

// The font a setting names: the default Korean fixed-pitch name and names this system lacks
// stand for the system's fixed-pitch font, at the given size.
QFont resolveFixedFont(const QString &family, int pointSize);

// Whether the editor has a selection now. QsciScintilla::hasSelectedText() answers from a
// flag that is updated with the editor's next paint, so right after text was typed over a
// selection it still says yes while the selection is gone; this asks the editor itself.
bool hasSelection(const QsciScintilla *editor);

} // namespace halvora
