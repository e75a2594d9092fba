// The table menu's snippets (a SELECT of the selected table pasted at the caret, replacing the
// text, or in a new SQL window) and its statement generators (INSERT, UPDATE, DELETE and DROP
// skeletons). The texts come from ObjectBrowserRules; this file picks the target editor.

#include "app/Umain.h"
#include "app/WindowNames.h"
#include "browser/ObjectBrowserRules.h"
#include "platform/Dialogs.h"
#include "platform/mysql/Session.h"

#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

namespace halvora {

namespace {

enum Mode { Paste, Replace, NewWindow };

bool isEditorWindow(const QWidget *w)
{
    return w && (isKind(w->objectName(), kSqlKind) || isKind(w->objectName(), kScriptKind));
}

QsciScintilla *editorOfWindow(QWidget *w)
{
    return w ? w->findChild<QsciScintilla *>(QStringLiteral("SQL_RichEdit")) : nullptr;
}

// Inserts `text` over the selection (at the caret without one) as one undo step. A run keeps
// its editor read-only; the lock is lifted for this one edit, which the run does not read.
void insertAsOneEdit(QsciScintilla *editor, const QString &text)
{
    const bool locked = editor->isReadOnly();
    editor->setReadOnly(false);
    editor->beginUndoAction();
    editor->replaceSelectedText(text);
    editor->endUndoAction();
    editor->setReadOnly(locked);
}

void emptyWithHistory(QsciScintilla *editor)
{
    const bool locked = editor->isReadOnly();
    editor->setReadOnly(false);
    editor->clear();
    editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    editor->setReadOnly(locked);
}

} // namespace

// The columns of the selected table, in the server's order; nothing (after message 7 and the
// server's text) when they cannot be read.
static std::optional<QStringList> selectedTableColumns(TFmain &main)
{
    Session *session = main.activeConnection();
    if (!session) {
        Dialogs::showMessage(&main, main.message(6), Dialogs::Kind::Error);
        return std::nullopt;
    }
    SqlError err;
    const auto rows = session->open(fieldListSql(main.SelectedTableRef, main.IdentQuote), &err);
    if (!rows) {
        Dialogs::showMessage(&main, main.message(7) + err.text, Dialogs::Kind::Error);
        return std::nullopt;
    }
    QStringList names;
    for (const FieldEntry &f : readFieldEntries(*rows))
        names << f.name;
    return names;
}

void TFmain::insertSnippet(int snippet, int mode)
{
    if (SelectedTableRef.isNull())
        return;
    if (mode != NewWindow && !isEditorWindow(activeChild()))
        mode = NewWindow;
    if (mode == NewWindow) {
        const qsizetype before = childWindows().size();
        New_BtnClick();
        if (childWindows().size() == before || !isEditorWindow(activeChild()))
            return;  // no window could be opened (the factory said why)
    }
    QsciScintilla *editor = editorOfWindow(activeChild());
    if (!editor)
        return;
    QStringList columns;
    if (Snippet(snippet) == Snippet::FieldList) {
        const auto read = selectedTableColumns(*this);
        if (!read)
            return;
        columns = *read;
    }
    const QString ref = snippetTableRef(SelectedTableRef, PopupTree == AllObject_Tree, IdentQuote);
    const QString text = snippetText(Snippet(snippet), ref, columns, IdentQuote, options.LowerCaseSQL == 1);
    // The old text goes only once the new one could be built.
    if (mode == Replace)
        emptyWithHistory(editor);
    insertAsOneEdit(editor, text);
    editor->setFocus();
}

void TFmain::pasteall_BtnClick() { insertSnippet(int(Snippet::AllRows), Paste); }
void TFmain::Paste100_BtnClick() { insertSnippet(int(Snippet::FirstRows), Paste); }
void TFmain::PasteField_BtnClick() { insertSnippet(int(Snippet::FieldList), Paste); }
void TFmain::ReplaceAll_BtnClick() { insertSnippet(int(Snippet::AllRows), Replace); }
void TFmain::Replace100_BtnClick() { insertSnippet(int(Snippet::FirstRows), Replace); }
void TFmain::ReplaceField_BtnClick() { insertSnippet(int(Snippet::FieldList), Replace); }
void TFmain::Newall_BtnClick() { insertSnippet(int(Snippet::AllRows), NewWindow); }
void TFmain::New100_BtnClick() { insertSnippet(int(Snippet::FirstRows), NewWindow); }
void TFmain::NewField_BtnClick() { insertSnippet(int(Snippet::FieldList), NewWindow); }

void TFmain::insertGenerated(int generator)
{
    if (SelectedTableRef.isNull())
        return;
    const Generator g = Generator(generator);
    QWidget *child = activeChild();
    QsciScintilla *editor = nullptr;
    switch (g) {
    case Generator::Insert:
        // With no window, a new one opens and the user chooses the command again there.
        if (!child) {
            New_BtnClick();
            return;
        }
        if (!isEditorWindow(child)) {
            New_BtnClick();
            if (!isEditorWindow(activeChild()))
                return;
        }
        editor = editorOfWindow(activeChild());
        break;
    case Generator::Update:
        if (!isEditorWindow(child)) {
            New_BtnClick();
            return;
        }
        editor = editorOfWindow(child);
        break;
    case Generator::Delete:
    case Generator::Drop:
        // Into the editor of the last SQL window used, whichever window is in front; a new
        // SQL window when there is none.
        if (!child || !ActiveEditor) {
            New_BtnClick();
            if (!isEditorWindow(activeChild()))
                return;
        }
        editor = isEditorWindow(activeChild()) ? editorOfWindow(activeChild()) : ActiveEditor.data();
        break;
    }
    if (!editor)
        return;
    QStringList columns;
    if (g == Generator::Insert || g == Generator::Update) {
        const auto read = selectedTableColumns(*this);
        if (!read)
            return;
        columns = *read;
    }
    const QString ref = snippetTableRef(SelectedTableRef, PopupTree == AllObject_Tree, IdentQuote);
    insertAsOneEdit(editor, generatorText(g, ref, columns, IdentQuote, message(114), options.LowerCaseSQL == 1));
    if (isEditorWindow(activeChild()))
        editor->setFocus();
}

void TFmain::InsertSQL_BtnClick() { insertGenerated(int(Generator::Insert)); }
void TFmain::UpdateSQL_BtnClick() { insertGenerated(int(Generator::Update)); }
void TFmain::DeleteSQL_BtnClick() { insertGenerated(int(Generator::Delete)); }
void TFmain::DropSQL_BtnClick() { insertGenerated(int(Generator::Drop)); }

} // namespace halvora
