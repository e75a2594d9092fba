/*
 * Builds and drives a window in which a script is edited, run on one session and saved. File
 * commands go through m_document, which is tied to the editor and reports back when the save state
 * changes. A run hands the whole editor text to RunScript(); failures come back through a hook
 * that moves the caret and shows a report, while compile errors fill a list whose rows lead back
 * into the text. Menu actions are kept by name in m_commands, so that their state can be set when
 * the menu opens.
 */
#include "sql/UScript.h"

#include "app/AppTexts.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "platform/Icons.h"
#include "platform/LanguageSource.h"
#include "sql/EditorCommands.h"
#include "sql/EditorDocument.h"
#include "sql/EditorWindowParts.h"
#include "sql/ScriptRun.h"
#include "sql/TextSearch.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

namespace halvora {

namespace {

const QString kScriptSection = QStringLiteral("FScript");
const QString kTextFilter = QStringLiteral("Text Files (*.txt);;All Files (*)");
// Index of the tab that carries the save mark. It holds only as long as buildLowerArea() adds the
// error page first.
constexpr int kErrorPage = 0;

QIcon saveMarkIcon(int mark)
{
    return imageIcon(mark);
}

} // namespace

// The order of the build steps matters: buildLowerArea() puts its pages into the splitter made by
// buildEditor(), and the two update calls need the tabs and the status panels to exist.
TFScript::TFScript(QWidget *parent) : ChildWindow(parent)
{
    setObjectName(QStringLiteral("FScript"));
    buildEditor();
    buildLowerArea();
    buildStatusBar();
    buildCommands();

    layOutEditorWindow(this, SQL_Splitter, SQL_StatusBar);

    // Later updates come from callbacks on the editor and the document, so the first state of mark
    // and caret panel is set by hand.
    updateSaveMark();
    updateCaretPanel();
    resize(600, 500);
}

// Defaulted in this file, where EditorDocument is a complete type, as deleting the owned document
// requires.
TFScript::~TFScript() = default;

void TFScript::buildEditor()
{
    SQL_Splitter = newEditorSplitter(this);
    SQL_RichEdit = newEditorIn(SQL_Splitter, EditorRole::Script);
    // No separate tool bar is made: this is the widget that newEditorIn() placed around the
    // editor.
    SQL_Toolbar = SQL_RichEdit->parentWidget();
    setDocumentHolder(SQL_Toolbar);  // its tool tip is the document name
    // Lets eventFilter() see key presses before the editor does.
    SQL_RichEdit->installEventFilter(this);

    // An opened file leaves the windows-list entry with the text it had.
    m_document = std::make_unique<EditorDocument>(
        this, SQL_RichEdit, FileName,
        EditorDocument::Setup{kScriptSection, /*openRenamesListEntry=*/false, /*untitledSaveAsOffersName=*/true});
    m_document->saveStateChanged = [this] { updateSaveMark(); };

    // Rich_PopupMenu doesn't exist yet at this point. The lambda captures the window and reads the
    // member only when the menu is asked for, by which time buildCommands() has created it.
    connectEditor(SQL_RichEdit, this,
                  {[this] { updateCaretPanel(); }, [this] { updateSaveMark(); }, [this] { Rich_PopupMenu->popup(QCursor::pos()); }});
}

void TFScript::buildLowerArea()
{
    SQL_PageControl = newEditorPages(SQL_Splitter);

    // Made without a parent; addTab() below hands the page over to the tab widget.
    Data_TabSheet = new QWidget;
    Data_TabSheet->setObjectName(QStringLiteral("Data_TabSheet"));
    auto *errors = new QVBoxLayout(Data_TabSheet);
    errors->setContentsMargins(0, 0, 0, 0);
    SQL_TreeList = new QTreeWidget(Data_TabSheet);
    SQL_TreeList->setObjectName(QStringLiteral("SQL_TreeList"));
    // The rows have no children, so the space for expand marks is dropped.
    SQL_TreeList->setRootIsDecorated(false);
    SQL_TreeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    SQL_TreeList->setHeaderLabels({QStringLiteral("Line"), QStringLiteral("Column"), QStringLiteral("Message")});
    SQL_TreeList->setColumnWidth(0, 51);
    SQL_TreeList->setColumnWidth(1, 56);
    SQL_TreeList->header()->setStretchLastSection(true);
    errors->addWidget(SQL_TreeList);
    connect(SQL_TreeList, &QTreeWidget::itemDoubleClicked, this, [this] { SQL_TreeListDblClick(); });
    // The page's window title is the source of the tab caption. The event filter passes the page's
    // later events to followPageCaption(), so a new title can reach the tab.
    Data_TabSheet->setWindowTitle(QStringLiteral("Error"));
    Data_TabSheet->installEventFilter(this);
    SQL_PageControl->addTab(Data_TabSheet, Data_TabSheet->windowTitle());

    Dbmsoutput_TabSheet = new QWidget;
    Dbmsoutput_TabSheet->setObjectName(QStringLiteral("Dbmsoutput_TabSheet"));
    auto *output = new QVBoxLayout(Dbmsoutput_TabSheet);
    output->setContentsMargins(0, 0, 0, 0);
    output->setSpacing(0);
    auto *buttons = new QHBoxLayout;
    New_Btn1 = new QToolButton(Dbmsoutput_TabSheet);
    New_Btn1->setObjectName(QStringLiteral("New_Btn1"));
    New_Btn1->setText(QStringLiteral("New"));
    Save_Btn1 = new QToolButton(Dbmsoutput_TabSheet);
    Save_Btn1->setObjectName(QStringLiteral("Save_Btn1"));
    Save_Btn1->setText(QStringLiteral("Save"));
    buttons->addWidget(New_Btn1);
    buttons->addWidget(Save_Btn1);
    buttons->addStretch(1);
    output->addLayout(buttons);
    Output_Memo = new QPlainTextEdit(Dbmsoutput_TabSheet);
    Output_Memo->setObjectName(QStringLiteral("Output_Memo"));
    output->addWidget(Output_Memo, 1);
    connect(New_Btn1, &QToolButton::clicked, this, [this] { New_Btn1Click(); });
    connect(Save_Btn1, &QToolButton::clicked, this, [this] { Save_Btn1Click(); });
    Dbmsoutput_TabSheet->setWindowTitle(QStringLiteral("DBMS OUTPUT"));
    Dbmsoutput_TabSheet->installEventFilter(this);
    SQL_PageControl->addTab(Dbmsoutput_TabSheet, Dbmsoutput_TabSheet->windowTitle());

    // Extra space goes to the editor, while the lower area keeps its size. The sizes act as a
    // proportion if the splitter's real length isn't 500: at 1000 they start as 600 and 400.
    SQL_Splitter->setStretchFactor(0, 1);
    SQL_Splitter->setStretchFactor(1, 0);
    SQL_Splitter->setSizes({300, 200});
}

void TFScript::buildStatusBar()
{
    SQL_StatusBar = new QStatusBar(this);
    SQL_StatusBar->setObjectName(QStringLiteral("SQL_StatusBar"));
    SQL_StatusBar->setSizeGripEnabled(false);
    // One minimum width per panel, in panel order. A panel added without a width here would
    // silently get 0.
    const int widths[kStatusPanels] = {125, 100, 120, 80, 60, 40};
    QList<QLabel *> labels(kStatusPanels, nullptr);
    for (int i = 0; i < kStatusPanels; ++i) {
        const QString name = QStringLiteral("SQL_StatusBar_Panel%1").arg(i);
        if (i == GaugePanel) {
            // An indeterminate gauge that stays disabled.
            m_gauge = newStatusGauge(SQL_StatusBar, name, widths[i], 0);
            // The gauge isn't a label, so its entry in labels stays null; the other entries keep
            // their panel number as index.
            continue;
        }
        auto *label = new QLabel(SQL_StatusBar);
        label->setObjectName(name);
        label->setMinimumWidth(widths[i]);
        label->setAlignment(i == RunningPanel ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        // Shown disabled while idle; Run_BtnClick() enables it for the length of a run.
        if (i == RunningPanel)
            label->setEnabled(false);
        // Only the last panel stretches, so the others stay at their widths when the window grows.
        SQL_StatusBar->addWidget(label, i == kStatusPanels - 1 ? 1 : 0);
        labels[i] = label;
    }
    setStatusPanels(labels);
}

void TFScript::buildCommands()
{
    // Makes an action, connects it and files it under its lower-case name, which is how command()
    // looks it up. The caller still has to add it to a menu or widget.
    const auto add = [this](const char *name, const char *caption, const char *shortcut, auto handler) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        if (*shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        // The keys are shown in the menu; the main window owns F5, F4 and the case keys, the
        // editor its editing keys, the window's own find and replace keys are below.
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, handler);
        m_commands.insert(a->objectName().toLower(), a);
        return a;
    };
    Rich_PopupMenu = new QMenu(this);
    Rich_PopupMenu->setObjectName(QStringLiteral("Rich_PopupMenu"));
    Rich_PopupMenu->addAction(add("Run_Btn", "Run", "F5", [this] { Run_BtnClick(); }));
    Rich_PopupMenu->addAction(add("GridView_Btn", "Grid View", "F4", [this] { GridView_BtnClick(); }));
    Rich_PopupMenu->addSeparator();
    Rich_PopupMenu->addAction(add("undo_Btn", "Undo", "Ctrl+Z", [this] { SQL_RichEdit->undo(); }));
    Rich_PopupMenu->addAction(add("redo_Btn", "Redo", "Ctrl+Y", [this] { redo_BtnClick(); }));
    Rich_PopupMenu->addSeparator();
    Rich_PopupMenu->addAction(add("Cut_Btn", "Cut", "Ctrl+X", [this] { SQL_RichEdit->cut(); }));
    Rich_PopupMenu->addAction(add("Copy_Btn", "Copy", "Ctrl+C", [this] { SQL_RichEdit->copy(); }));
    Rich_PopupMenu->addAction(add("Paste_Btn", "Paste", "Ctrl+V", [this] { SQL_RichEdit->paste(); }));
    Rich_PopupMenu->addSeparator();
    QAction *find = add("Find_Btn", "Find", "Ctrl+F", [this] { Find_BtnClick(); });
    QAction *replace = add("Replace_Btn", "Replace", "Ctrl+H", [this] { Replace_BtnClick(); });
    Rich_PopupMenu->addAction(find);
    Rich_PopupMenu->addAction(replace);
    Rich_PopupMenu->addSeparator();
    Rich_PopupMenu->addAction(add("Upper_Btn", "Uppercase", "Alt+F5", [this] { Upper_BtnClick(); }));
    Rich_PopupMenu->addAction(add("Lower_Btn", "Lowercase", "Ctrl+F5", [this] { Lower_BtnClick(); }));
    // The state is worked out each time the menu opens, so selection and undo changes needn't be
    // tracked in between. The names must match those given to add(), because command() returns
    // null for an unknown one and the result is used unchecked.
    connect(Rich_PopupMenu, &QMenu::aboutToShow, this, [this] {
        const bool selection = hasSelection(SQL_RichEdit);
        command(QStringLiteral("Cut_Btn"))->setEnabled(selection);
        command(QStringLiteral("Copy_Btn"))->setEnabled(selection);
        command(QStringLiteral("undo_Btn"))->setEnabled(SQL_RichEdit->isUndoAvailable());
        command(QStringLiteral("redo_Btn"))->setEnabled(SQL_RichEdit->isRedoAvailable());
    });
    // Ctrl+F is the main window's Find, which opens this window's own box; Ctrl+H is the
    // window's own key.
    replace->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Qt matches a shortcut against the widgets its action was added to. Being in the popup menu
    // alone wouldn't make Ctrl+H work from the editor, so the action is added to the window too.
    addAction(replace);
}

// ------------------------------------------------------------------------------------------
// Texts and state

QString TFScript::text(const char *key, const QString &fallback) const
{
    return windowText(kScriptSection, QString::fromLatin1(key), fallback);
}

QString TFScript::message(int n) const { return catalogMessage(n); }

void TFScript::setWindowNumber(int number)
{
    m_windowNumber = number;
    setProperty("Tag", number);
}

QAction *TFScript::command(const QString &name) const { return m_commands.value(name.toLower()); }

// isHidden() tells whether the area itself was hidden. isVisible() would also be false while the
// whole window isn't shown yet.
bool TFScript::resultAreaVisible() const { return !SQL_PageControl->isHidden(); }

void TFScript::updateCaretPanel()
{
    setStatusText(CaretPanel, [this] {
        return caretPanelText(SQL_RichEdit, text("CaretPosition", QStringLiteral("%1 Line, %2 Column")));
    });
}

void TFScript::updateSaveMark()
{
    // The condition reads as (untitled or modified) ? changed : saved, so a new window without a
    // file name shows the changed mark even before anything is typed.
    m_saveMark = isUntitled() || SQL_RichEdit->isModified() ? kMarkChanged : kMarkSaved;
    SQL_PageControl->setTabIcon(kErrorPage, saveMarkIcon(m_saveMark));
}

void TFScript::showEvent(QShowEvent *event)
{
    ChildWindow::showEvent(event);
    // Showing the window again must not undo a size the user has chosen since.
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    // The first size: half the screen's width and 0.6 of its height, inside the area that
    // holds the window.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && !sub->isMaximized() && screen()) {
        const QRect screenArea = screen()->geometry();
        QSize size(qRound(screenArea.width() * 0.5), qRound(screenArea.height() * 0.6));
        // The room left is the area's size less the window's position, but at least its minimum
        // size hint. On a 1920 x 1080 screen the wish is 960 x 648; in an area of 1000 x 600 with
        // the window at (50, 40) the room is 950 x 560, and that becomes the size.
        if (QWidget *area = sub->parentWidget())
            size = size.boundedTo((area->size() - QSize(sub->x(), sub->y())).expandedTo(sub->minimumSizeHint()));
        sub->resize(size);
    }
    SQL_RichEdit->setFocus();
}

bool TFScript::eventFilter(QObject *watched, QEvent *event)
{
    // A true result swallows the key. Key presses in the editor end here and don't reach the base
    // class filter.
    if (watched == SQL_RichEdit && event->type() == QEvent::KeyPress)
        return handleTabKey(SQL_RichEdit, static_cast<QKeyEvent *>(event));
    // Its outcome doesn't stop the event, which goes on to the base class.
    followPageCaption(SQL_PageControl, watched, event);
    return ChildWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------------------
// Run

void TFScript::showFailure(const QString &text, int line, int column)
{
    // The caret goes where the error lies, then the error window shows it (lines and columns
    // are shown from 1, as the caret panel counts them).
    SQL_RichEdit->setCursorPosition(line, column);
    SQL_RichEdit->ensureLineVisible(line);
    const QString position = this->text("ErrorPositionFormat", QStringLiteral("%1 Line , %2 Column"))
                                 .arg(line + 1)
                                 .arg(column + 1);
    const QString report = this->text("ErrorPrefix", QStringLiteral("Error : ")) + text + QLatin1Char(' ') +
                           this->text("ErrorPositionPrefix", QStringLiteral("Error position : ")) + position;
    if (Fmain)
        Fmain->showErrorWindow({report});
    else
        Dialogs::showMessage(this, report, Dialogs::Kind::Error);
}

// Runs the editor's text from start to end within this call. m_running turns away a second call
// made while the first is still at work, for instance if events are handled during the run.
void TFScript::Run_BtnClick()
{
    if (m_running)
        return;
    // The window runs on the connection it was opened on, never on one that took its slot.
    Session *session = SessionTab.session();
    if (!session) {
        Dialogs::showMessage(this, message(13), Dialogs::Kind::Error);
        return;
    }
    CreatedObjectName.clear();
    m_running = true;
    statusPanel(RunningPanel)->setEnabled(true);
    if (Fmain)
        if (QAction *stop = Fmain->action(QStringLiteral("Stop_Btn")))
            stop->setEnabled(true);

    // A copy of the text is run, so edits made meanwhile don't alter the script in progress.
    const QString script = SQL_RichEdit->text();
    ScriptRunHooks hooks;
    // The position is passed on as it comes, so it has to count from 0 as showFailure() expects.
    hooks.failed = [this, session](const ScriptFailure &f) {
        // A lost connection took what its transaction held: the failure says so.
        const QString lost = lostChangesText(session);
        showFailure(lost.isEmpty() ? f.text : f.text + QStringLiteral("\n\n") + lost, f.position.line,
                    f.position.column);
    };
    // Declared outside the try block so that the steps after it, which also end the running state,
    // are carried out after an exception too.
    ScriptRunResult result;
    try {
        result = RunScript(*session, script, hooks);
    } catch (const std::exception &e) {
        showFailure(QString::fromLocal8Bit(e.what()), 0, 0);
    }
    followSessionQuoting(SQL_RichEdit, SessionTab.session());
    CreatedObjectType = result.program.type;
    CreatedObjectName = result.program.name;
    // No list at all leaves the earlier errors on view; a list that is present but empty clears
    // them. Each new item is given the tree as parent, which both adds the row and makes the tree
    // its owner.
    if (result.compileErrors) {
        SQL_TreeList->clear();
        for (const CompileError &e : *result.compileErrors)
            new QTreeWidgetItem(SQL_TreeList, {e.line, e.column, e.message});
    }
    // Only a script that couldn't be split holds this text back; a failure reported through the
    // hook doesn't do so by itself.
    if (!result.splitFailed)
        setStatusText(RunStatusPanel, [this] { return text("CompleteExecute", QStringLiteral(" Complete execute")); });
    statusPanel(RunningPanel)->setEnabled(false);
    if (Fmain)
        if (QAction *stop = Fmain->action(QStringLiteral("Stop_Btn")))
            stop->setEnabled(false);
    // Cleared last, after the panel and the Stop action are back in their idle state.
    m_running = false;
}

void TFScript::SQL_TreeListDblClick()
{
    // The signal's own item isn't passed on, so the row is taken from the tree's current item,
    // which can be null.
    QTreeWidgetItem *row = SQL_TreeList->currentItem();
    if (!row)
        return;
    // Lines and columns as listed, from 1; the editor limits both to its text.
    const int line = qBound(0, row->text(0).toInt() - 1, qMax(0, SQL_RichEdit->lines() - 1));
    const int column = qBound(0, row->text(1).toInt() - 1, qMax(0, SQL_RichEdit->lineLength(line)));
    SQL_RichEdit->setCursorPosition(line, column);
    SQL_RichEdit->ensureLineVisible(line);
    SQL_RichEdit->setFocus();
}

// ------------------------------------------------------------------------------------------
// Text commands

void TFScript::Upper_BtnClick() { changeEditorCase(SQL_RichEdit, true); }

void TFScript::Lower_BtnClick() { changeEditorCase(SQL_RichEdit, false); }

void TFScript::redo_BtnClick() { SQL_RichEdit->redo(); }

void TFScript::GridView_BtnClick()
{
    SQL_PageControl->setVisible(SQL_PageControl->isHidden());
}

void TFScript::Print_BtnClick() { printEditorWithDialog(this, SQL_RichEdit, documentName()); }

namespace {
// Shows the window's find box in the mode asked for, created once and kept.
void showFindBox(QPointer<TextFindDialog> &box, QsciScintilla *editor, bool replace, QWidget *owner)
{
    // The pointer is a QPointer and turns null if the box is destroyed, in which case a new one is
    // made.
    if (!box)
        box = new TextFindDialog(editor, replace, owner);
    // Needed for a box that is reused, since it may still be in the other mode.
    box->setReplaceMode(replace);
    // A selection within one line becomes the search text; one that spans lines leaves the
    // previous search text in place.
    if (hasSelection(editor) && !editor->selectedText().contains(QLatin1Char('\n')))
        box->FindText->setText(editor->selectedText());
    box->show();
    box->raise();
    box->activateWindow();
    box->FindText->setFocus();
    // With everything selected, typing replaces the offered text at once.
    box->FindText->selectAll();
}
} // namespace

void TFScript::Find_BtnClick() { showFindBox(m_findDialog, SQL_RichEdit, false, this); }

// Shares m_findDialog with Find, so the command switches an open box to replace mode instead of
// opening a second one.
void TFScript::Replace_BtnClick() { showFindBox(m_findDialog, SQL_RichEdit, true, this); }

void TFScript::New_Btn1Click()
{
    // The text is cut: the memo is emptied and its text goes to the clipboard.
    Output_Memo->selectAll();
    // In an empty memo nothing is selected, and cut() then leaves the clipboard alone.
    Output_Memo->cut();
}

bool TFScript::Save_Btn1Click()
{
    const std::optional<QString> path = Dialogs::getSaveFileName(
        this, text("SaveDialog.Title", QStringLiteral("Save As")), QString(), kTextFilter, QStringLiteral("txt"));
    if (!path || path->isEmpty())
        return false;
    // The document object only does the writing here: the text is the memo's, not the editor's. A
    // cancelled dialog has already returned false above.
    return m_document->write(*path, Output_Memo->toPlainText());
}

// ------------------------------------------------------------------------------------------
// Files

bool TFScript::Open_BtnClick() { return m_document->open(); }

bool TFScript::openFile(const QString &path) { return m_document->load(path); }

bool TFScript::Save_BtnClick() { return m_document->save(); }

bool TFScript::SaveAs_BtnClick() { return m_document->saveAs(); }

// ------------------------------------------------------------------------------------------
// Closing

bool TFScript::queryClose()
{
    // Saving needs no server: the same three answers with or without a session, and the
    // window closes only when the text is saved or the user chose not to save it.
    return askToSaveOnClose(m_document->isModified(),
                            text("CloseQuestion", QStringLiteral("Save change to %1 ?")).arg(documentName()),
                            [this] { return Save_BtnClick(); });
}

} // namespace halvora
