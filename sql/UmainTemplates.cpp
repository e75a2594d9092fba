// Code templates in the main window: the list on the object browser's "Reserved Words" tab
// (view, add, edit, delete, copy, save, insert a shortcut) and the completion list of the SQL
// windows' editors, both filled from the template files (sql/CodeTemplates).

#include "app/AppTexts.h"
#include "app/Umain.h"
#include "app/WindowNames.h"
#include "browser/BrowserTree.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "sql/CodeTemplates.h"
#include "sql/CompletionPopup.h"
#include "sql/UCodeInsight.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

namespace halvora {

namespace {

// Columns of the template list; the text column is hidden.
enum Column { ShortcutColumn = 0, DescriptionColumn = 1, TextColumn = 2 };

// Properties of the list's header: the column the list is sorted by, plus one (0 when the
// rows stand in file order), and its order.
constexpr const char *kSortColumn = "templateSortColumn";
constexpr const char *kSortOrder = "templateSortOrder";

// Where SaveCode_BtnClick writes the templates. LoadCodeTemplates offers this path to
// CodeTemplateFiles::choose together with the one under the application's data files.
QString userInsite() { return AppPaths::userDir() + QStringLiteral("/insite"); }

// Ctrl+Space in a bound editor opens the completion list.
class CompletionKeys : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true consumes the event, so the editor never inserts the space. Any other key, or
    // any other editor, gets false and takes its normal course.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked out before the comparison, so Ctrl must be the one modifier
        // left: Ctrl+Shift+Space does not match.
        if (key->key() != Qt::Key_Space || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
            return false;
        // bindCompletion installs the filter on the editor and on its viewport. For the viewport
        // the first cast fails, and the editor is found as its parent.
        auto *editor = qobject_cast<QsciScintilla *>(watched);
        if (!editor)
            editor = qobject_cast<QsciScintilla *>(watched->parent());
        // Filters stay installed on editors bound earlier, so the key is handled only for the
        // editor bound last.
        if (!editor || !Fmain || Fmain->completionEditor != editor)
            return false;
        // Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it makes
        // the combination arrive as an ordinary KeyPress, and that second event opens the list;
        // opening it here too would do so twice for one stroke.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        Fmain->showCompletion(editor);
        return true;
    }
};

} // namespace

// Builds the template tab, the completion popup and the context menu, then connects them. A row's
// hidden text column holds the template's body, so the rows are the working copy that the editor
// below shows and changes; SaveCode_BtnClick is what writes them to disk.
void TFmain::buildTemplatePage()
{
    // The tab must already have a QVBoxLayout, as the cast is not checked at run time.
    auto *layout = static_cast<QVBoxLayout *>(Keyword_Tabsheet->layout());
    auto *bar = new QToolBar(Keyword_Tabsheet);
    bar->setObjectName(QStringLiteral("ToolBar2"));
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Creates an action, registers it in m_actions under its lower-case name and connects it to a
    // member function. Names must differ even for the same command, or the later action would
    // replace the earlier one in the map; hence the menu's AddCodeMenu_Btn beside the toolbar's
    // AddCode_Btn. The generic slot parameter also admits SaveCode_BtnClick, whose bool result is
    // dropped here.
    const auto command = [this](const char *name, const char *caption, auto slot) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        m_actions.insert(a->objectName().toLower(), a);
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    bar->addAction(command("AddCode_Btn", "Add", &TFmain::AddCode_BtnClick));
    bar->addAction(command("EditCode_Btn", "Edit", &TFmain::EditCode_BtnClick));
    bar->addAction(command("DeleteCode_Btn", "Delete", &TFmain::DeleteCode_BtnClick));
    bar->addAction(command("SaveCode_Btn", "Save", &TFmain::SaveCode_BtnClick));
    layout->addWidget(bar);

    auto *split = new QSplitter(Qt::Vertical, Keyword_Tabsheet);
    split->setObjectName(QStringLiteral("Splitter1"));
    split->setChildrenCollapsible(false);
    auto *listBox = new QWidget(split);
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listLayout->addWidget(addBand(listBox, QStringLiteral("Sight_TreeListBand"), QStringLiteral("Template list")));
    auto *list = new BrowserTree(listBox);
    Sight_TreeList = list;
    list->setObjectName(QStringLiteral("Sight_TreeList"));
    list->setDragEnabled(false);
    list->setRootIsDecorated(false);
    list->setColumnCount(3);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->header()->setSectionsClickable(true);
    list->header()->setSortIndicatorShown(false);
    list->setColumnWidth(ShortcutColumn, 77);
    list->setColumnWidth(DescriptionColumn, 149);
    list->setColumnHidden(TextColumn, true);
    addHeaderCaptions(list, {QStringLiteral("Shortcut"), QStringLiteral("Description"), QStringLiteral("Text")},
                      {QStringLiteral("Shortcut"), QStringLiteral("Description"), QStringLiteral("Text")});
    listLayout->addWidget(list);
    Insight_SynEdit = createSqlEditor(split, EditorRole::Template);
    Insight_SynEdit->setObjectName(QStringLiteral("Insight_SynEdit"));
    Insight_SynEdit->setMarginWidth(0, 0);
    Insight_SynEdit->setMarginWidth(1, 0);
    // Adding a widget the splitter already holds moves it to the end, so these two calls settle
    // the order: list above, editor below.
    split->addWidget(listBox);
    split->addWidget(Insight_SynEdit);
    split->setStretchFactor(0, 1);
    split->setSizes({300, 150});
    layout->addWidget(split, 1);

    scpHalv = new CompletionPopup(this);
    connect(scpHalv, &CompletionPopup::chosen, this, &TFmain::insertCompletion);

    insight_PopupMenu = new QMenu(this);
    insight_PopupMenu->setObjectName(QStringLiteral("insight_PopupMenu"));
    insight_PopupMenu->addAction(command("CopyCode_Btn", "Copy to Clipboard ", &TFmain::CopyCode_BtnClick));
    insight_PopupMenu->addSeparator();
    insight_PopupMenu->addAction(command("AddCodeMenu_Btn", "Add", &TFmain::AddCode_BtnClick));
    insight_PopupMenu->addAction(command("EditCodeMenu_Btn", "Edit", &TFmain::EditCode_BtnClick));
    insight_PopupMenu->addAction(command("DeleteCodemenu_Btn", "Delete", &TFmain::DeleteCode_BtnClick));

    // The focused row's text is shown and edited below the list; edits stay in memory.
    const auto showFocused = [this] {
        QTreeWidgetItem *row = Sight_TreeList->currentItem();
        // The editor's signals are held back while its text is replaced, so that a textChanged
        // emitted meanwhile is not written into the row as if the user had typed it.
        const QSignalBlocker block(Insight_SynEdit);
        Insight_SynEdit->setText(row ? row->text(TextColumn) : QString());
    };
    connect(list, &QTreeWidget::currentItemChanged, this, showFocused);
    // A click on the row that is already current does not raise currentItemChanged, so the click
    // is connected as well.
    connect(list, &QTreeWidget::itemClicked, this, showFocused);
    connect(Insight_SynEdit, &QsciScintilla::textChanged, this, [this] {
        if (QTreeWidgetItem *row = Sight_TreeList->currentItem())
            row->setText(TextColumn, Insight_SynEdit->text());
    });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { Sight_TreeListDblClick(); });
    connect(list, &BrowserTree::copyRequested, this, [this] {
        if (QTreeWidgetItem *row = Sight_TreeList->currentItem())
            QApplication::clipboard()->setText(row->text(TextColumn));
    });
    // The position comes in viewport coordinates, so it is the viewport that maps it to the
    // screen; the list's own origin would be off by the header's height.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { insight_PopupMenu->popup(Sight_TreeList->viewport()->mapToGlobal(pos)); });
    // A header click sorts by that column, the next click on it the other way. The order is
    // kept here: the header turns its shown indicator round by itself before it reports the
    // click, so the indicator cannot tell which way the list is sorted.
    connect(list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        QHeaderView *h = Sight_TreeList->header();
        // The stored column is one higher than the real one, so an unset property, read as 0,
        // matches no column. Example: the first click on Shortcut compares 0 with 1, sorts
        // ascending and stores 1; the second compares 1 with 1 and sorts descending; a click on
        // Description then compares 1 with 2 and starts ascending again.
        const bool again = h->property(kSortColumn).toInt() == column + 1;
        const Qt::SortOrder order = again && h->property(kSortOrder).toInt() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        h->setProperty(kSortColumn, column + 1);
        h->setProperty(kSortOrder, int(order));
        h->setSortIndicatorShown(true);
        h->setSortIndicator(column, order);
        Sight_TreeList->sortItems(column, order);
    });
}

// Reads the template files and refills both users of them, the completion lists and the template
// tab. The tab's rows are rebuilt from the files, so edits not yet saved are lost.
void TFmain::LoadCodeTemplates()
{
    const TemplateLists lists =
        CodeTemplateFiles::read(CodeTemplateFiles::choose(userInsite(), AppPaths::dataFile(QStringLiteral("insite"))));
    // The two lists run in parallel: the popup shows completionItems, and insertCompletion takes
    // the text at the same position from completionInserts. They must be replaced together.
    completionItems = lists.items;
    completionInserts = lists.inserts;
    // Completion works without the template tab, so its lists are filled before this exit.
    if (!Sight_TreeList)
        return;
    const QSignalBlocker block(Sight_TreeList);
    Sight_TreeList->clear();
    Sight_TreeList->header()->setSortIndicatorShown(false);
    // The stored order may stay as it is, because it is read only when the stored column matches
    // the clicked one.
    Sight_TreeList->header()->setProperty(kSortColumn, 0);  // in file order again
    for (const CodeTemplate &t : lists.templates())
        new QTreeWidgetItem(Sight_TreeList, {t.shortcut, t.description, t.text});
    // With the list's signals blocked, the handler that shows the focused row does not run, so the
    // editor is emptied by hand, again without reporting an edit.
    const QSignalBlocker blockEditor(Insight_SynEdit);
    Insight_SynEdit->clear();
}

// Adds a row with an empty text, in memory only. Making it current empties the editor through
// currentItemChanged, so what is typed next goes into the new row.
void TFmain::AddCode_BtnClick()
{
    TFCodeInsight dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    auto *row = new QTreeWidgetItem(Sight_TreeList, {dialog.Shot_Edit->text(), dialog.Desc_Edit->text(), QString()});
    Sight_TreeList->setCurrentItem(row);
    Sight_TreeList->scrollToItem(row);
    Insight_SynEdit->setFocus();
}

// Changes the shortcut and the description of the current row in memory; the text is edited in the
// editor below the list. Cancelling the dialog leaves the row as it was.
void TFmain::EditCode_BtnClick()
{
    QTreeWidgetItem *row = Sight_TreeList->currentItem();
    if (!row)
        return;
    TFCodeInsight dialog(this);
    dialog.Shot_Edit->setText(row->text(ShortcutColumn));
    dialog.Desc_Edit->setText(row->text(DescriptionColumn));
    if (dialog.exec() != QDialog::Accepted)
        return;
    row->setText(ShortcutColumn, dialog.Shot_Edit->text());
    row->setText(DescriptionColumn, dialog.Desc_Edit->text());
}

void TFmain::DeleteCode_BtnClick()
{
    QTreeWidgetItem *row = Sight_TreeList->currentItem();
    const QString name = row ? row->text(ShortcutColumn) : QString();
    if (Dialogs::ask(this, name + message(52)) != Dialogs::Answer::Yes || !row)
        return;
    // Destroying the item also takes it out of the tree. The saved templates keep it until the
    // next save.
    delete row;
}

// Writes all rows to the user's path and reloads them, which also brings the completion lists up
// to date. Returns false when writing fails.
bool TFmain::SaveCode_BtnClick()
{
    // The editor reports its changes once per event-loop turn: take what it holds now.
    if (QTreeWidgetItem *row = Sight_TreeList->currentItem())
        row->setText(TextColumn, Insight_SynEdit->text());
    QList<CodeTemplate> rows;
    // Rows are written in the order they stand in, so a list sorted by a header click is saved
    // sorted.
    for (int i = 0; i < Sight_TreeList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = Sight_TreeList->topLevelItem(i);
        rows.append({row->text(ShortcutColumn), row->text(DescriptionColumn), row->text(TextColumn)});
    }
    QString error;
    if (!CodeTemplateFiles::write(userInsite(), rows, &error)) {
        Dialogs::showMessage(this, message(kFileNotSavedMessage).arg(error), Dialogs::Kind::Error);
        return false;  // the list keeps its rows
    }
    LoadCodeTemplates();
    return true;
}

// Takes the text from the editor, not from the row, so typing not yet reported to the row is
// included.
void TFmain::CopyCode_BtnClick() { QApplication::clipboard()->setText(Insight_SynEdit->text()); }

// Puts the row's shortcut, not its text, into the active SQL or script window. In the editor bound
// for completion the list then opens, from which the full text can be chosen.
void TFmain::Sight_TreeListDblClick()
{
    QWidget *child = activeChild();
    QTreeWidgetItem *row = Sight_TreeList->currentItem();
    if (!child || !row || !(isKind(child->objectName(), kSqlKind) || isKind(child->objectName(), kScriptKind)))
        return;
    auto *editor = child->findChild<QsciScintilla *>(QStringLiteral("SQL_RichEdit"));
    if (!editor)
        return;
    if (editor->isReadOnly()) {
        Dialogs::showMessage(this, message(10));
        return;
    }
    editor->beginUndoAction();
    // Replaces the selection, or inserts at the caret when nothing is selected.
    editor->replaceSelectedText(row->text(ShortcutColumn));
    editor->endUndoAction();
    editor->setFocus();
    if (completionEditor == editor)
        showCompletion(editor);
}

// ------------------------------------------------------------------------------------------
// Completion

void TFmain::bindCompletion(QsciScintilla *editor)
{
    if (!editor)
        return;
    // Set on every call, while the hooks below are installed once per editor. They compare against
    // this field, so binding another editor silences the earlier one and binding it again revives
    // it.
    completionEditor = editor;
    if (editor->property("completionHooked").toBool())
        return;
    editor->setProperty("completionHooked", true);
    // The editor owns the filter, so both go together.
    auto *keys = new CompletionKeys(editor);
    editor->installEventFilter(keys);
    editor->viewport()->installEventFilter(keys);
    // A typed "." opens the list a second later, when the caret still stands after it.
    connect(editor, &QsciScintillaBase::SCN_CHARADDED, this, [this, editor](int ch) {
        if (ch != '.' || completionEditor != editor)
            return;
        const long at = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        // The editor is the timer's context, so closing it within the second cancels the call.
        // Example: "t." typed into an empty editor leaves the caret at 2; if "id" follows in time,
        // the caret is at 4 and no list opens.
        QTimer::singleShot(1000, editor, [this, editor, at] {
            if (completionEditor == editor && editor->hasFocus() &&
                editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS) == at)
                showCompletion(editor);
        });
    });
}

void TFmain::showCompletion(QsciScintilla *editor)
{
    if (!editor || completionItems.isEmpty() || editor->isReadOnly())
        return;
    scpHalv->open(editor, completionItems);
}

// The chosen entry is found by its position in the list (two entries may read alike) and
// inserted over the typed word as one undo step.
void TFmain::insertCompletion(int entry)
{
    QsciScintilla *editor = scpHalv->editor();
    if (!editor || editor->isReadOnly())
        return;
    // Read before the selection is set. With a word starting at 10 and the caret at 13, positions
    // 10 to 13 are selected and replaced; text after the caret stays.
    const long caret = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    editor->beginUndoAction();
    editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(scpHalv->wordStart()), caret);
    editor->replaceSelectedText(completionInserts.value(entry));
    editor->endUndoAction();
}

} // namespace halvora
