// The main window's search and replace: the search and replace dialogs (for the SQL window
// and the query builder's SQL editor), Find next and Find previous on ActiveEditor, the
// confirmation of each replacement in the SQL window, and the goto dialog.

#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "sql/TextSearch.h"
#include "sql/UQueryBuilder.h"
#include "sql/UScript.h"
#include "sql/USQL.h"

#include <QAction>
#include <QMdiSubWindow>

#include <Qsci/qsciscintilla.h>

#include <memory>

namespace halvora {

namespace {

// The window an editor belongs to (the child window around it), for the confirmation's area.
QWidget *windowOfEditor(QsciScintilla *editor)
{
    for (QWidget *w = editor; w; w = w->parentWidget())
        if (qobject_cast<ChildWindow *>(w))
            return w;
    return editor->window();
}

} // namespace

void TFmain::ShowSearchDialog(bool replace)
{
    std::unique_ptr<TFTextSearchDialog> dialog(replace ? new TFTextReplaceDialog(this) : new TFTextSearchDialog(this));
    // A selected text is the search text from now on, also when the dialog is cancelled.
    if (ActiveEditor && hasSelection(ActiveEditor))
        searchState.SearchText = ActiveEditor->selectedText();
    dialog->setState(searchState);
    if (dialog->exec() != QDialog::Accepted)
        return;
    dialog->storeState(searchState);
    searchState.SearchFromCaretState = searchState.SearchFromCaret;
    if (!searchState.SearchText.isEmpty()) {
        SearchReplaceText(replace, searchState.SearchBackward);
        searchState.SearchFromCaretState = true;
    }
    scheduleEnabling();
}

void TFmain::SearchReplaceText(bool replace, bool backward)
{
    QsciScintilla *editor = ActiveEditor;
    if (!editor || searchState.SearchText.isEmpty())
        return;
    SearchOptions o;
    o.backward = backward;
    o.matchCase = searchState.SearchMatchCase;
    o.entireScope = !searchState.SearchFromCaretState;
    o.selectedOnly = searchState.SearchSelectedOnly;
    o.wholeWords = searchState.SearchWholeWords;
    if (!replace) {
        findInEditor(editor, searchState.SearchText, o);
        return;
    }
    // The SQL window confirms each replacement next to its match; other editors (the query
    // builder's) replace every match without asking.
    ReplaceConfirm confirm;
    std::unique_ptr<TFConfirmReplaceDialog> box;
    if (qobject_cast<TFSQL *>(windowOfEditor(editor))) {
        confirm = [this, &box](QsciScintilla *e, const QString &match) {
            if (!box)
                box = std::make_unique<TFConfirmReplaceDialog>(this);
            QWidget *owner = windowOfEditor(e);
            const QRect area(owner->mapToGlobal(QPoint(0, 0)), owner->size());
            const long pos = e->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
            const int x = int(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos));
            const int y = int(e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos));
            const int height = int(e->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
            const QPoint at = e->viewport()->mapToGlobal(QPoint(x, y));
            box->PrepareShow(area, at.x(), at.y(), at.y() + height, match);
            return box->ask();
        };
    }
    replaceInEditor(editor, searchState.SearchText, searchState.ReplaceText, o, true, confirm);
}

void TFmain::Find_BtnClick()
{
    QWidget *child = activeChild();
    if (auto *script = qobject_cast<TFScript *>(child)) {
        script->Find_BtnClick();  // the script window's own box
        return;
    }
    if (qobject_cast<TFSQL *>(child))
        ShowSearchDialog(false);
    else if (auto *builder = qobject_cast<TFQueryBuilder *>(child))
        builder->ShowFindDialog();  // only while its SQL editor has the focus
}

void TFmain::Replace_BtnClick()
{
    QWidget *child = activeChild();
    if (auto *script = qobject_cast<TFScript *>(child)) {
        script->Replace_BtnClick();
        return;
    }
    if (qobject_cast<TFSQL *>(child))
        ShowSearchDialog(true);
    else if (auto *builder = qobject_cast<TFQueryBuilder *>(child))
        builder->ShowReplaceDialog();
}

// A repeated search goes on from the caret, also when the dialog's first search covered the
// whole text or the dialog was cancelled.
void TFmain::actSearchNextExecute()
{
    SearchReplaceText(false, false);
    searchState.SearchFromCaretState = true;
}

void TFmain::actSearchPrevExecute()
{
    SearchReplaceText(false, true);
    searchState.SearchFromCaretState = true;
}

void TFmain::updateSearchEnabling()
{
    // Find next and Find previous need a search text.
    for (const char *name : {"FindNext_Btn", "FindPrior_Btn"})
        if (QAction *a = action(QString::fromLatin1(name)); a && searchState.SearchText.isEmpty())
            a->setEnabled(false);
}

} // namespace halvora
