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
#include <QFontMetrics>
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

QString userInsite() { return AppPaths::userDir() + QStringLiteral("/insite"); }

// The word before the caret that the completion replaces: back to the line start or to one
// of "()[]. " (or a tab). Returned as bytes of the editor's UTF-8 text.
int typedWordBytes(QsciScintilla *e)
{
    const long caret = e->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long line = e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret);
    const long start = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const QByteArray lineBytes = e->text(int(line)).toUtf8().left(int(caret - start));
    int n = 0;
    for (qsizetype i = lineBytes.size() - 1; i >= 0; --i, ++n)
        if (QByteArrayView("()[]. \t").contains(lineBytes.at(i)))
            break;
    return n;
}

// A character that none of the texts holds, for the list's separators.
char unusedCharacter(const QStringList &texts, char avoid)
{
    for (char c : {'\x1e', '\x1f', '\x1d', '\x1c', '\x01', '\x02', '\x03', '\x04', '\x05', '\x06', '\x07'}) {
        if (c == avoid)
            continue;
        bool used = false;
        for (const QString &t : texts)
            if (t.contains(QLatin1Char(c))) {
                used = true;
                break;
            }
        if (!used)
            return c;
    }
    return 0;
}

// Ctrl+Space in a bound editor opens the completion list.
class CompletionKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Space || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
            return false;
        auto *editor = qobject_cast<QsciScintilla *>(watched);
        if (!editor)
            editor = qobject_cast<QsciScintilla *>(watched->parent());
        if (!editor || !Fmain || Fmain->completionEditor != editor)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        Fmain->showCompletion(editor);
        return true;
    }
};

} // namespace

void TFmain::buildTemplatePage()
{
    auto *layout = static_cast<QVBoxLayout *>(Keyword_Tabsheet->layout());
    auto *bar = new QToolBar(Keyword_Tabsheet);
    bar->setObjectName(QStringLiteral("ToolBar2"));
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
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
    split->addWidget(listBox);
    split->addWidget(Insight_SynEdit);
    split->setStretchFactor(0, 1);
    split->setSizes({300, 150});
    layout->addWidget(split, 1);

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
        const QSignalBlocker block(Insight_SynEdit);
        Insight_SynEdit->setText(row ? row->text(TextColumn) : QString());
    };
    connect(list, &QTreeWidget::currentItemChanged, this, showFocused);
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
    connect(list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { insight_PopupMenu->popup(Sight_TreeList->viewport()->mapToGlobal(pos)); });
    // A header click sorts by that column, the next click on it the other way. The order is
    // kept here: the header turns its shown indicator round by itself before it reports the
    // click, so the indicator cannot tell which way the list is sorted.
    connect(list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        QHeaderView *h = Sight_TreeList->header();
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

void TFmain::LoadCodeTemplates()
{
    const TemplateLists lists =
        CodeTemplateFiles::read(CodeTemplateFiles::choose(userInsite(), AppPaths::dataFile(QStringLiteral("insite"))));
    completionItems = lists.items;
    completionInserts = lists.inserts;
    if (!Sight_TreeList)
        return;
    const QSignalBlocker block(Sight_TreeList);
    Sight_TreeList->clear();
    Sight_TreeList->header()->setSortIndicatorShown(false);
    Sight_TreeList->header()->setProperty(kSortColumn, 0);  // in file order again
    for (const CodeTemplate &t : lists.templates())
        new QTreeWidgetItem(Sight_TreeList, {t.shortcut, t.description, t.text});
    const QSignalBlocker blockEditor(Insight_SynEdit);
    Insight_SynEdit->clear();
}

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
    delete row;
}

bool TFmain::SaveCode_BtnClick()
{
    // The editor reports its changes once per event-loop turn: take what it holds now.
    if (QTreeWidgetItem *row = Sight_TreeList->currentItem())
        row->setText(TextColumn, Insight_SynEdit->text());
    QList<CodeTemplate> rows;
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

void TFmain::CopyCode_BtnClick() { QApplication::clipboard()->setText(Insight_SynEdit->text()); }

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
    completionEditor = editor;
    if (editor->property("completionHooked").toBool())
        return;
    editor->setProperty("completionHooked", true);
    auto *keys = new CompletionKeys(editor);
    editor->installEventFilter(keys);
    editor->viewport()->installEventFilter(keys);
    // A typed "." opens the list a second later, when the caret still stands after it.
    connect(editor, &QsciScintillaBase::SCN_CHARADDED, this, [this, editor](int ch) {
        if (ch != '.' || completionEditor != editor)
            return;
        const long at = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        QTimer::singleShot(1000, editor, [this, editor, at] {
            if (completionEditor == editor && editor->hasFocus() &&
                editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS) == at)
                showCompletion(editor);
        });
    });
    // The chosen entry is found by its position in the list (two entries may read alike) and
    // inserted over the typed word as one undo step, instead of the entry's text.
    connect(editor, qOverload<const char *, int>(&QsciScintillaBase::SCN_AUTOCSELECTION), this,
            [this, editor](const char *, int wordStart) {
                if (!editor->property("templateListOpen").toBool())
                    return;
                editor->setProperty("templateListOpen", false);
                const long i = editor->SendScintilla(QsciScintillaBase::SCI_AUTOCGETCURRENT);
                editor->SendScintilla(QsciScintillaBase::SCI_AUTOCCANCEL);
                if (i < 0 || editor->isReadOnly())
                    return;
                const long caret = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
                editor->beginUndoAction();
                editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(wordStart), caret);
                editor->replaceSelectedText(completionInserts.value(i));
                editor->endUndoAction();
            });
    connect(editor, &QsciScintillaBase::SCN_AUTOCCANCELLED, this,
            [editor] { editor->setProperty("templateListOpen", false); });
}

void TFmain::showCompletion(QsciScintilla *editor)
{
    if (!editor || completionItems.isEmpty() || editor->isReadOnly())
        return;
    // Separators that no entry holds, so that every line stays one entry, whole.
    const char separator = unusedCharacter(completionItems, 0);
    const char typeSeparator = unusedCharacter(completionItems, separator);
    if (!separator || !typeSeparator)
        return;
    QStringList shown;
    for (const QString &item : completionItems)
        shown << QString(item).replace(QLatin1Char('\t'), QStringLiteral("  |  "));
    editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETSEPARATOR, long(separator));
    editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETTYPESEPARATOR, long(typeSeparator));
    editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETORDER, long(QsciScintillaBase::SC_ORDER_CUSTOM));
    editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETMAXHEIGHT, 8L);
    editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETIGNORECASE, 1L);
    editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETAUTOHIDE, 0L);
    editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETCHOOSESINGLE, 0L);
    editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETDROPRESTOFWORD, 0L);
    editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSTOPS, 0UL, "");
    // As wide as the list the templates were made for (262 pixels), in characters of the
    // editor's font; a longer entry is cut at the right.
    const int average = qMax(1, QFontMetrics(editor->font()).averageCharWidth());
    editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETMAXWIDTH, long(qMax(20, 262 / average)));
    const QByteArray list = shown.join(QLatin1Char(separator)).toUtf8();
    const int typed = typedWordBytes(editor);
    editor->setProperty("templateListOpen", true);
    editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSHOW, static_cast<unsigned long>(typed), list.constData());
    // The list matches the typed word against the start of its entries (the descriptions); a
    // typed shortcut finds its template too: the template of that exact shortcut, else, when
    // no description matched, the first whose shortcut starts with the word.
    const long caret = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const QString word = QString::fromUtf8(editor->text().toUtf8().mid(qsizetype(caret) - typed, typed));
    const int entry = CodeTemplateFiles::entryForShortcut(completionItems, word,
                                          editor->SendScintilla(QsciScintillaBase::SCI_AUTOCGETCURRENT) >= 0);
    if (entry >= 0)
        editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSELECT, 0UL, shown.at(entry).toUtf8().constData());
}

} // namespace halvora
