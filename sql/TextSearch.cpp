/*
 * Searches and replaces text in a QScintilla editor and builds the dialogs that gather what to
 * search for. findInEditor and replaceInEditor both begin with startSearch, which picks the
 * starting point and selects the first match, and both call missed when there is none; replacing
 * then goes on with the editor's own findNext. The editor's selection is the shared state: it
 * marks the current match and sets where the next search begins. The search and replace dialogs
 * move a SearchState in and out of their controls, while TextFindDialog calls the two functions on
 * its editor directly.
 */
#include "sql/TextSearch.h"

#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "platform/LanguageSource.h"
#include "platform/Localizer.h"
#include "platform/DialogFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

namespace halvora {

namespace {

int g_beeps = 0;

// Puts the dialog into the user's language and font. The dialog's object name is handed to
// localize, so constructors call this after naming the dialog and making its controls; without
// Fmain the built-in English captions and the default font remain.
void translate(QWidget *dialog)
{
    if (Fmain && Fmain->LangSource)
        localize(dialog, *Fmain->LangSource, dialog->objectName());
    if (Fmain)
        dialog->setFont(Fmain->font());
}

long selectionStart(QsciScintilla *e) { return e->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART); }
long selectionEnd(QsciScintilla *e) { return e->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND); }

// Starts a search in the editor: the first match is selected.
bool startSearch(QsciScintilla *e, const QString &text, const SearchOptions &o)
{
    const bool forward = !o.backward;
    if (o.selectedOnly && hasSelection(e))
        return e->findFirstInSelection(text, false, o.matchCase, o.wholeWords, forward, true);
    // A forward search begins at the end of the selection and a backward one at its start, so
    // repeating it moves past the match just selected: with positions 10 to 15 selected, forwards
    // starts at 15 and backwards at 10. selectedOnly without a selection also ends up here.
    long pos = 0;
    if (o.entireScope)
        pos = forward ? 0 : e->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    else
        pos = forward ? selectionEnd(e) : selectionStart(e);
    int line = 0, index = 0;
    // Scintilla counts positions in bytes, while findFirst wants a line and a character index; the
    // two differ as soon as a line holds multi-byte characters.
    e->lineIndexFromPosition(int(pos), &line, &index);
    return e->findFirst(text, false, o.matchCase, o.wholeWords, false, forward, line, index, true);
}

// No match: a beep; the selection collapses towards the search's direction and the caret
// goes to where it then stands.
void missed(QsciScintilla *e, const SearchOptions &o)
{
    searchBeep();
    const long start = selectionStart(e), end = selectionEnd(e);
    const long at = o.backward ? start : end;
    Q_UNUSED(start);
    Q_UNUSED(end);
    e->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, at);
}

} // namespace

void searchBeep()
{
    ++g_beeps;
    QApplication::beep();
}

int searchBeepCount() { return g_beeps; }

bool findInEditor(QsciScintilla *editor, const QString &text, const SearchOptions &options)
{
    if (!editor || text.isEmpty()) {
        searchBeep();
        return false;
    }
    if (startSearch(editor, text, options))
        return true;
    missed(editor, options);
    return false;
}

int replaceInEditor(QsciScintilla *editor, const QString &text, const QString &replacement,
                    const SearchOptions &options, bool all, const ReplaceConfirm &confirm)
{
    if (!editor || text.isEmpty()) {
        searchBeep();
        return 0;
    }
    // These cases return without a beep and before any search, so the selection and the caret stay
    // where they were.
    if (text == replacement || editor->isReadOnly())
        return 0;
    if (!startSearch(editor, text, options)) {
        missed(editor, options);
        return 0;
    }
    int count = 0;
    bool ask = bool(confirm);
    // Opened only once a match exists and closed after the loop, which both breaks reach, so the
    // replacements undo together. `confirm` runs while the action is open, so an edit made there
    // would join the same step.
    editor->beginUndoAction();
    // startSearch has already selected the first match, so the loop begins with it and findNext
    // fetches the rest under the same search settings. With `all` set and the answers Skip, then
    // ReplaceAll on three matches, the first stays, the second and third are replaced without a
    // further question, and 2 is returned.
    for (bool found = true; found; found = editor->findNext()) {
        ReplaceAction action = ReplaceAction::Replace;
        if (ask)
            action = confirm(editor, editor->selectedText());
        // Cancel stops here but keeps the replacements made so far; they are still counted and
        // undone as one.
        if (action == ReplaceAction::Cancel)
            break;
        // This answer only turns the questions off; whether the loop goes on past this match is
        // decided by `all`.
        if (action == ReplaceAction::ReplaceAll) {
            ask = false;
            action = ReplaceAction::Replace;
        }
        if (action == ReplaceAction::Replace) {
            // QScintilla continues after the replacement, so a replacement that holds the
            // search text ("a" by "aa") is not matched again.
            editor->replace(replacement);
            ++count;
        }
        if (!all)
            break;
    }
    editor->endUndoAction();
    return count;
}

// ------------------------------------------------------------------------------------------
// Search and replace dialogs

TFTextSearchDialog::TFTextSearchDialog(QWidget *parent) : TFTextSearchDialog(parent, false) {}

// Builds the controls for both dialogs; `withReplace` adds the row for the replacement text and
// picks the object name and title. The object name is settled first because translate passes it on
// at the end.
TFTextSearchDialog::TFTextSearchDialog(QWidget *parent, bool withReplace) : QDialog(parent)
{
    setObjectName(withReplace ? QStringLiteral("FTextReplaceDialog") : QStringLiteral("FTextSearchDialog"));
    setWindowTitle(withReplace ? QStringLiteral("Replace text") : QStringLiteral("Search Text"));
    makeFixedDialog(this);
    auto *grid = new QGridLayout(this);
    m_searchLabel = new QLabel(QStringLiteral("&Search for:"), this);
    m_searchLabel->setObjectName(QStringLiteral("Label1"));
    cbSearchText = new QComboBox(this);
    cbSearchText->setObjectName(QStringLiteral("cbSearchText"));
    cbSearchText->setEditable(true);
    // The combo box must not add entries by itself: keepInHistory maintains the list when the
    // dialog is accepted.
    cbSearchText->setInsertPolicy(QComboBox::NoInsert);
    // The completion offers history entries but keeps the letter case the user typed.
    cbSearchText->completer()->setCaseSensitivity(Qt::CaseSensitive);
    cbSearchText->setMinimumWidth(220);
    m_searchLabel->setBuddy(cbSearchText);
    grid->addWidget(m_searchLabel, 0, 0);
    grid->addWidget(cbSearchText, 0, 1, 1, 2);
    // Grid row of the next block: the options land in row 1, or in row 2 below the replacement
    // text, and the buttons one row further down.
    int row = 1;
    if (withReplace) {
        m_replaceLabel = new QLabel(QStringLiteral("&Replace with:"), this);
        m_replaceLabel->setObjectName(QStringLiteral("Label2"));
        m_replaceBox = new QComboBox(this);
        m_replaceBox->setObjectName(QStringLiteral("cbReplaceText"));
        m_replaceBox->setEditable(true);
        m_replaceBox->setInsertPolicy(QComboBox::NoInsert);
        m_replaceBox->completer()->setCaseSensitivity(Qt::CaseSensitive);
        m_replaceLabel->setBuddy(m_replaceBox);
        grid->addWidget(m_replaceLabel, row, 0);
        grid->addWidget(m_replaceBox, row, 1, 1, 2);
        ++row;
    }
    auto *options = new QGroupBox(QStringLiteral("Options"), this);
    options->setObjectName(QStringLiteral("gbSearchOptions"));
    auto *ob = new QVBoxLayout(options);
    const auto check = [this, ob](const char *name, const char *caption) {
        auto *c = new QCheckBox(QString::fromUtf8(caption), this);
        c->setObjectName(QString::fromLatin1(name));
        ob->addWidget(c);
        return c;
    };
    cbSearchCaseSensitive = check("cbSearchCaseSensitive", "C&ase sensitivity");
    cbSearchWholeWords = check("cbSearchWholeWords", "&Whole words only");
    cbSearchFromCursor = check("cbSearchFromCursor", "Search from &caret");
    cbSearchSelectedOnly = check("cbSearchSelectedOnly", "&Selected text only");
    rgSearchDirection = new QGroupBox(QStringLiteral("Direction"), this);
    rgSearchDirection->setObjectName(QStringLiteral("rgSearchDirection"));
    auto *db = new QVBoxLayout(rgSearchDirection);
    rbForward = new QRadioButton(QStringLiteral("&Forward"), rgSearchDirection);
    rbForward->setObjectName(QStringLiteral("rbForward"));
    rbBackward = new QRadioButton(QStringLiteral("&Backward"), rgSearchDirection);
    rbBackward->setObjectName(QStringLiteral("rbBackward"));
    rbForward->setChecked(true);
    db->addWidget(rbForward);
    db->addWidget(rbBackward);
    db->addStretch(1);
    grid->addWidget(options, row, 0, 1, 2);
    grid->addWidget(rgSearchDirection, row, 2);
    ++row;
    auto *buttons = new QHBoxLayout;
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("btnOK"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, row, 0, 1, 3);
    // QDialog::accept is virtual, so this reaches TFTextSearchDialog::accept and the histories are
    // updated before the dialog closes.
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    setSizeGripEnabled(false);
    translate(this);
}

void TFTextSearchDialog::setState(const SearchState &s)
{
    // Both radio buttons are set because Qt ignores unchecking the checked button of an exclusive
    // pair: going from backward to forward, the first call does nothing and checking rbForward is
    // what switches rbBackward off.
    rbBackward->setChecked(s.SearchBackward);
    rbForward->setChecked(!s.SearchBackward);
    cbSearchCaseSensitive->setChecked(s.SearchMatchCase);
    cbSearchFromCursor->setChecked(s.SearchFromCaret);
    cbSearchSelectedOnly->setChecked(s.SearchSelectedOnly);
    cbSearchWholeWords->setChecked(s.SearchWholeWords);
    cbSearchText->clear();
    cbSearchText->addItems(s.SearchHistory);
    // Set after the items are added, since the first item added to an empty combo box becomes its
    // current text.
    cbSearchText->setEditText(s.SearchText);
    // Typing replaces the text offered.
    cbSearchText->lineEdit()->selectAll();
}

// The history comes from the items of the list, not from the edit field, so it is sure to hold a
// newly typed text only when accept has run before; after a cancel the list is still the one
// setState filled.
void TFTextSearchDialog::storeState(SearchState &s) const
{
    s.SearchBackward = rbBackward->isChecked();
    s.SearchMatchCase = cbSearchCaseSensitive->isChecked();
    s.SearchFromCaret = cbSearchFromCursor->isChecked();
    s.SearchSelectedOnly = cbSearchSelectedOnly->isChecked();
    s.SearchWholeWords = cbSearchWholeWords->isChecked();
    s.SearchText = cbSearchText->currentText();
    QStringList items;
    for (int i = 0; i < cbSearchText->count(); ++i)
        items << cbSearchText->itemText(i);
    s.SearchHistory = StoredHistory(items);
}

namespace {
// The history upkeep of one box on OK: its text first in its list.
void keepInHistory(QComboBox *box)
{
    // Taken first because clear() also empties the edit field; it is put back at the end.
    const QString text = box->currentText();
    if (text.isEmpty())
        return;
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    items = AddToHistory(items, text);
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}
} // namespace

void TFTextSearchDialog::accept()
{
    keepInHistory(cbSearchText);
    if (m_replaceBox)
        keepInHistory(m_replaceBox);
    QDialog::accept();
}

TFTextReplaceDialog::TFTextReplaceDialog(QWidget *parent) : TFTextSearchDialog(parent, true)
{
    // The base constructor has already made the box; this is a second pointer to the same widget,
    // so keepInHistory and the state methods work on one list.
    cbReplaceText = m_replaceBox;
}

void TFTextReplaceDialog::setState(const SearchState &s)
{
    TFTextSearchDialog::setState(s);
    cbReplaceText->clear();
    cbReplaceText->addItems(s.ReplaceHistory);
    cbReplaceText->setEditText(s.ReplaceText);
}

void TFTextReplaceDialog::storeState(SearchState &s) const
{
    TFTextSearchDialog::storeState(s);
    s.ReplaceText = cbReplaceText->currentText();
    QStringList items;
    for (int i = 0; i < cbReplaceText->count(); ++i)
        items << cbReplaceText->itemText(i);
    s.ReplaceHistory = StoredHistory(items);
}

// ------------------------------------------------------------------------------------------
// Confirmation

TFConfirmReplaceDialog::TFConfirmReplaceDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FConfirmReplaceDialog"));
    setWindowTitle(QStringLiteral("Confirm replace"));
    // Message text with a "%s" where PrepareShow puts the match; without the main window it comes
    // from a default LanguageSource.
    m_template = Fmain ? Fmain->message(97) : LanguageSource().message(97);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    lblConfirmation = new QLabel(this);
    lblConfirmation->setObjectName(QStringLiteral("lblConfirmation"));
    lblConfirmation->setWordWrap(true);
    top->addWidget(icon);
    top->addWidget(lblConfirmation, 1);
    layout->addLayout(top);
    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char *name, const char *caption, int result) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    button("btnReplace", "&Yes", kYes)->setDefault(true);
    button("btnSkip", "&No", kNo);
    button("btnCancel", "Cancel", QDialog::Rejected);
    button("btnReplaceAll", "Yes to &all", kYesToAll);
    layout->addLayout(buttons);
    translate(this);
    // Measured after translate, so that longer captions in another language widen the box; 328 by
    // 98 is the least size.
    resize(qMax(328, sizeHint().width()), qMax(98, sizeHint().height()));
    makeFixedDialog(this);
}

void TFConfirmReplaceDialog::PrepareShow(const QRect &area, int x, int y1, int y2, const QString &matched)
{
    // The "%s" is changed to "%1" before the match goes in, so a "%s" within the matched text
    // stays as it is. With the template "Replace %s?" and the match "id" the label reads "Replace
    // id?". The template is copied, since replace() alters its string and the next match needs it
    // again.
    lblConfirmation->setText(QString(m_template).replace(QStringLiteral("%s"), QStringLiteral("%1")).arg(matched));
    move(ConfirmBoxPosition(area, x, y1, y2, size()));
}

// PrepareShow must come first: both the scripted path and exec() put the question held by
// lblConfirmation.
ReplaceAction TFConfirmReplaceDialog::ask()
{
    // A test answers through the dialog layer, which records the question.
    if (Dialogs::isScripted()) {
        switch (Dialogs::ask(parentWidget(), lblConfirmation->text(), Dialogs::Buttons::YesNoCancel)) {
        case Dialogs::Answer::Yes: return ReplaceAction::Replace;
        case Dialogs::Answer::No: return ReplaceAction::Skip;
        case Dialogs::Answer::YesToAll: return ReplaceAction::ReplaceAll;
        default: return ReplaceAction::Cancel;
        }
    }
    switch (exec()) {
    case kYes: return ReplaceAction::Replace;
    case kNo: return ReplaceAction::Skip;
    case kYesToAll: return ReplaceAction::ReplaceAll;
    // Also reached by Escape or the window's close button, as both give Rejected, so dismissing
    // the box ends the replacing.
    default: return ReplaceAction::Cancel;
    }
}

// ------------------------------------------------------------------------------------------
// Goto line

TFgoto::TFgoto(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fgoto"));
    setWindowTitle(QStringLiteral("Goto"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Line Number"), this);
    label->setObjectName(QStringLiteral("gotoline_Label"));
    gotoline_Edit = new QLineEdit(this);
    gotoline_Edit->setObjectName(QStringLiteral("gotoline_Edit"));
    gotoline_Edit->setMaxLength(4);
    label->setBuddy(gotoline_Edit);
    row->addWidget(label);
    row->addWidget(gotoline_Edit, 1);
    layout->addLayout(row);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK_Btn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel_Btn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    makeFixedDialog(this);
    translate(this);
}

// Runs the dialog modally and returns the text unchecked. OK on an empty field gives an empty
// string, which differs from the nullopt of a cancel; nothing here makes sure that the text is a
// number, so that is left to the caller.
std::optional<QString> TFgoto::askLine(QWidget *parent, const QPoint &at)
{
    TFgoto dialog(parent);
    dialog.move(at);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.gotoline_Edit->text();
}

// ------------------------------------------------------------------------------------------
// The script window's find and replace box

TextFindDialog::TextFindDialog(QsciScintilla *editor, bool replace, QWidget *parent)
    : QDialog(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("FindDialog1"));
    // Not modal, so the user can go on editing while the box is open; `m_editor` is not owned and
    // must outlive the searches made from here.
    setModal(false);
    auto *grid = new QGridLayout(this);
    auto *findLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
    findLabel->setObjectName(QStringLiteral("FindLabel"));
    FindText = new QLineEdit(this);
    FindText->setObjectName(QStringLiteral("FindText"));
    findLabel->setBuddy(FindText);
    m_replaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
    m_replaceLabel->setObjectName(QStringLiteral("ReplaceLabel"));
    ReplaceWith = new QLineEdit(this);
    ReplaceWith->setObjectName(QStringLiteral("ReplaceWith"));
    m_replaceLabel->setBuddy(ReplaceWith);
    MatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    MatchCase->setObjectName(QStringLiteral("MatchCase"));
    WholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    WholeWord->setObjectName(QStringLiteral("WholeWord"));
    auto *direction = new QGroupBox(QStringLiteral("Direction"), this);
    direction->setObjectName(QStringLiteral("Direction"));
    auto *dl = new QHBoxLayout(direction);
    Up = new QRadioButton(QStringLiteral("&Up"), direction);
    Up->setObjectName(QStringLiteral("Up"));
    Down = new QRadioButton(QStringLiteral("&Down"), direction);
    Down->setObjectName(QStringLiteral("Down"));
    Down->setChecked(true);
    dl->addWidget(Up);
    dl->addWidget(Down);
    FindNextBtn = new QPushButton(QStringLiteral("&Find Next"), this);
    FindNextBtn->setObjectName(QStringLiteral("FindNextBtn"));
    FindNextBtn->setDefault(true);
    ReplaceBtn = new QPushButton(QStringLiteral("&Replace"), this);
    ReplaceBtn->setObjectName(QStringLiteral("ReplaceBtn"));
    ReplaceAllBtn = new QPushButton(QStringLiteral("Replace &All"), this);
    ReplaceAllBtn->setObjectName(QStringLiteral("ReplaceAllBtn"));
    auto *close = new QPushButton(QStringLiteral("Cancel"), this);
    close->setObjectName(QStringLiteral("CancelBtn"));
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(FindText, 0, 1);
    grid->addWidget(FindNextBtn, 0, 2);
    grid->addWidget(m_replaceLabel, 1, 0);
    grid->addWidget(ReplaceWith, 1, 1);
    grid->addWidget(ReplaceBtn, 1, 2);
    grid->addWidget(ReplaceAllBtn, 2, 2);
    grid->addWidget(MatchCase, 2, 0, 1, 2);
    grid->addWidget(WholeWord, 3, 0, 1, 2);
    grid->addWidget(direction, 4, 0, 1, 2);
    grid->addWidget(close, 3, 2);
    connect(FindNextBtn, &QPushButton::clicked, this, &TextFindDialog::findNext);
    connect(ReplaceBtn, &QPushButton::clicked, this, &TextFindDialog::replaceOne);
    connect(ReplaceAllBtn, &QPushButton::clicked, this, &TextFindDialog::replaceAll);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    translate(this);
    // Comes after translate, because the window title depends on the mode and has to replace
    // whatever title was set before.
    setReplaceMode(replace);
}

// Can be called again to turn an open box from Find into Replace or back; the typed texts and
// options stay, as the widgets are only hidden.
void TextFindDialog::setReplaceMode(bool replace)
{
    m_replaceLabel->setVisible(replace);
    ReplaceWith->setVisible(replace);
    ReplaceBtn->setVisible(replace);
    ReplaceAllBtn->setVisible(replace);
    const QString caption = replace ? QStringLiteral("Replace") : QStringLiteral("Find");
    const QString translated =
        Fmain && Fmain->LangSource
            ? Fmain->LangSource->text(QStringLiteral("FindDialog1"), replace ? QStringLiteral("ReplaceCaption")
                                                                             : QStringLiteral("FindCaption"))
            : QString();
    setWindowTitle(translated.isEmpty() ? caption : translated);
}

SearchOptions TextFindDialog::options() const
{
    // entireScope and selectedOnly keep their false defaults, so searches from this box start at
    // the caret or at the edge of the selection.
    SearchOptions o;
    o.matchCase = MatchCase->isChecked();
    o.wholeWords = WholeWord->isChecked();
    o.backward = !Down->isChecked();
    return o;
}

void TextFindDialog::findNext()
{
    if (m_editor)
        findInEditor(m_editor, FindText->text(), options());
}

void TextFindDialog::replaceOne()
{
    // Replacing goes forwards from the caret, whatever the direction.
    SearchOptions o = options();
    o.backward = false;
    if (m_editor)
        replaceInEditor(m_editor, FindText->text(), ReplaceWith->text(), o, false);
}

// Works from the caret, or the end of a selection, to the end of the text: there is no wrapping,
// so matches before that point stay unchanged. No confirm function is passed, so nothing is asked.
void TextFindDialog::replaceAll()
{
    SearchOptions o = options();
    o.backward = false;
    if (m_editor)
        replaceInEditor(m_editor, FindText->text(), ReplaceWith->text(), o, true);
}

} // namespace halvora
