/*
 * Builds and runs one SQL editor window: an editor on top, a tabbed result area below it and a
 * status bar. The constructor creates the parts in a fixed order, since later steps use the
 * widgets and the command table that earlier ones filled. User input arrives through menu items,
 * the event filter and page changes; some items act on the editor directly, while others trigger
 * the matching command of the main window. The running mark is the state that ties this together:
 * it picks the icon of the "Data" tab, says whether a run is in progress and decides whether
 * opening the plan page starts an explain. Opening and saving go through the document object,
 * which calls back to refresh the mark and to announce a loaded file.
 */
#include "sql/USQL.h"

#include "app/AppTexts.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "platform/Icons.h"
#include "platform/LanguageSource.h"
#include "platform/Localizer.h"
#include "sql/EditorCommands.h"
#include "sql/EditorDocument.h"
#include "sql/EditorWindowParts.h"
#include "sql/HalvDBGrid.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

namespace halvora {

namespace {

// Section name used both for the window's own texts in text() and for the setup of the document
// object.
const QString kSqlSection = QStringLiteral("FSQL");
// Both page numbers must match the order of the addTab calls in buildResultArea, because tabs are
// addressed by index from here on.
constexpr int kDataPage = 0;
constexpr int kPlanPage = 1;

QIcon markIcon(int mark)
{
    // A mark is itself the image number, so the three known values go straight to imageIcon. Any
    // other value gives an empty icon, which leaves the tab without a picture.
    switch (mark) {
    case TFSQL::kMarkIdle:
    case TFSQL::kMarkRunning:
    case TFSQL::kMarkSaved: return imageIcon(mark);
    default: return {};
    }
}

// The white area of the "Data" page: shows its caption while no result panel covers it.
class GridPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, windowTitle());
    }
    bool event(QEvent *e) override
    {
        // A child widget is not repainted when its window title changes, so without this a new
        // caption would show only at the next unrelated repaint.
        if (e->type() == QEvent::WindowTitleChange)
            update();
        return QWidget::event(e);
    }
};

} // namespace

// ------------------------------------------------------------------------------------------
// Building

TFSQL::TFSQL(QWidget *parent) : ChildWindow(parent)
{
    setObjectName(QStringLiteral("FSQL"));
    // The order matters: the result area is added to the splitter that buildEditor creates, and
    // buildMenus looks up items that buildCommands has registered.
    buildEditor();
    buildResultArea();
    buildStatusBar();
    buildCommands();
    buildMenus();
    buildGridCommands();

    // Needs the finished splitter and status bar; before the build steps both pointers are still
    // null.
    layOutEditorWindow(this, SQL_Splitter, SQL_StatusBar);

    // F12 anywhere in the window: to the object browser's column list (the main window's F12
    // leads back to the editor).
    auto *f12 = new QShortcut(QKeySequence(Qt::Key_F12), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f12, &QShortcut::activated, this, &TFSQL::focusObjectList);

    // Sets the tab icon through SQL_PageControl, so it can run only after buildResultArea.
    setRunningMark(kMarkIdle);
    updateCaretPanel();
    setStatusText(MessagePanel, [this] { return message(99); });
    resize(600, 573);
}

// Defined here rather than in the header because the unique_ptr member must see the complete
// EditorDocument type when it deletes it, and the header only forward-declares that type.
TFSQL::~TFSQL() = default;

void TFSQL::buildEditor()
{
    SQL_Splitter = newEditorSplitter(this);
    SQL_Splitter->setHandleWidth(8);
    SQL_RichEdit = newEditorIn(SQL_Splitter, EditorRole::Sql);
    // The editor sits inside a panel of its own. That panel, not the editor, is what
    // buildResultArea puts into the splitter.
    SQL_Toolbar = SQL_RichEdit->parentWidget();
    setDocumentHolder(SQL_Toolbar);  // its tool tip is the document name
    // Zero lets the view scroll past the last line instead of stopping with that line at the
    // bottom edge.
    SQL_RichEdit->SendScintilla(QsciScintillaBase::SCI_SETENDATLASTLINE, 0L);
    // Two filters are needed because the editor is a scroll area: key events go to the editor
    // itself, while drag, drop and tool tip events go to its viewport. eventFilter tells the two
    // apart by the watched object.
    SQL_RichEdit->installEventFilter(this);
    SQL_RichEdit->viewport()->installEventFilter(this);

    m_document = std::make_unique<EditorDocument>(this, SQL_RichEdit, FileName, EditorDocument::Setup{kSqlSection});
    // A change of the save state only refreshes the mark; updateSaveMark works out the new value
    // from FileName and the editor's modified flag.
    m_document->saveStateChanged = [this] { updateSaveMark(); };
    m_document->loaded = [this](const QString &path) { Q_EMIT fileOpened(path); };

    connectEditor(SQL_RichEdit, this,
                  {[this] { updateCaretPanel(); }, [this] { updateSaveMark(); }, [this] { Rich_PopupMenu->popup(QCursor::pos()); }});
}

void TFSQL::buildResultArea()
{
    SQL_PageControl = newEditorPages(SQL_Splitter);

    // A page's caption is its window title (what the language files set); the tab follows it.
    const auto page = [this](const char *name, const QString &caption) {
        // Created without a parent; addTab below takes the page over.
        auto *w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        w->setWindowTitle(caption);
        // Lets eventFilter see title changes of the page, which is how the tab caption is kept in
        // step with it.
        w->installEventFilter(this);
        return w;
    };
    Data_TabSheet = page("Data_TabSheet", QStringLiteral("Data"));
    Plan_TabSheet = page("Plan_TabSheet", QStringLiteral("Explain"));
    Message_TabSheet = page("Message_TabSheet", QStringLiteral("Message"));

    // Data: the navigator bar of Run & Edit (hidden) above the result panels.
    auto *data = new QVBoxLayout(Data_TabSheet);
    data->setContentsMargins(0, 0, 0, 0);
    data->setSpacing(0);
    SQL_CenterPanel = new QToolBar(Data_TabSheet);
    SQL_CenterPanel->setObjectName(QStringLiteral("SQL_CenterPanel"));
    SQL_CenterPanel->setFixedHeight(29);
    SQL_CenterPanel->hide();
    data->addWidget(SQL_CenterPanel);
    SQL_GridPanel = new GridPanel(Data_TabSheet);
    SQL_GridPanel->setObjectName(QStringLiteral("SQL_GridPanel"));
    SQL_GridPanel->setWindowTitle(QStringLiteral("Halvora for MySQL"));
    // Starts empty: the panels of a run are put into this layout and then cover the caption that
    // GridPanel paints.
    auto *grids = new QVBoxLayout(SQL_GridPanel);
    grids->setContentsMargins(0, 0, 0, 0);
    grids->setSpacing(0);
    data->addWidget(SQL_GridPanel, 1);

    // Explain: the plan list.
    auto *plan = new QVBoxLayout(Plan_TabSheet);
    plan->setContentsMargins(0, 0, 0, 0);
    plan->setSpacing(0);
    // One band, "Explain", over the plan's columns.
    auto *band = new QLabel(QStringLiteral("Explain"), Plan_TabSheet);
    band->setObjectName(QStringLiteral("Plan_TreeListBand"));
    band->setTextFormat(Qt::PlainText);
    band->setAlignment(Qt::AlignCenter);
    band->setFrameShape(QFrame::StyledPanel);
    band->setContentsMargins(4, 2, 4, 2);
    plan->addWidget(band);
    Plan_TreeList = new QTreeWidget(Plan_TabSheet);
    Plan_TreeList->setObjectName(QStringLiteral("Plan_TreeList"));
    setBands(Plan_TreeList, {band});
    Plan_TreeList->setRootIsDecorated(false);
    Plan_TreeList->setUniformRowHeights(true);
    // A width of 0 means that no width is set, so "extra" keeps the header's default handling, in
    // which the last column stretches over the remaining space.
    const struct { const char *caption; int width; } columns[] = {
        {"table", 84}, {"type", 82}, {"possible_keys", 101}, {"key", 65},
        {"key_len", 68}, {"ref", 70}, {"rows", 63}, {"extra", 0},
    };
    QStringList captions;
    for (const auto &c : columns)
        captions << QString::fromLatin1(c.caption);
    Plan_TreeList->setHeaderLabels(captions);
    for (int i = 0; i < int(std::size(columns)); ++i)
        if (columns[i].width > 0)
            Plan_TreeList->setColumnWidth(i, columns[i].width);
    plan->addWidget(Plan_TreeList);

    // Message: the run log.
    auto *log = new QVBoxLayout(Message_TabSheet);
    log->setContentsMargins(0, 0, 0, 0);
    Message_Memo = new QPlainTextEdit(Message_TabSheet);
    Message_Memo->setObjectName(QStringLiteral("Message_Memo"));
    Message_Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Message_Memo->setReadOnly(true);
    Message_Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Message_Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Sets the background explicitly, so the log stays white even where the style or colour scheme
    // would give a read-only field another colour.
    QPalette white = Message_Memo->palette();
    white.setColor(QPalette::Base, Qt::white);
    Message_Memo->setPalette(white);
    log->addWidget(Message_Memo);

    // The order of these three calls defines the page indexes: "Data" becomes 0 and "Explain" 1,
    // as kDataPage and kPlanPage expect.
    SQL_PageControl->addTab(Data_TabSheet, markIcon(kMarkIdle), Data_TabSheet->windowTitle());
    SQL_PageControl->addTab(Plan_TabSheet, imageIcon(56),
                            Plan_TabSheet->windowTitle());
    SQL_PageControl->addTab(Message_TabSheet, imageIcon(71),
                            Message_TabSheet->windowTitle());
    SQL_PageControl->setCurrentIndex(kDataPage);
    // Connected only after the tabs exist and the first page is chosen, because adding the first
    // tab already emits currentChanged and pageChanged must not react while the window is being
    // built.
    connect(SQL_PageControl, &QTabWidget::currentChanged, this, &TFSQL::pageChanged);

    // The panel with the editor goes in first and the result area second. showEvent passes its two
    // sizes in this order, so swapping the calls would swap the heights.
    SQL_Splitter->addWidget(SQL_Toolbar);
    SQL_Splitter->addWidget(SQL_PageControl);
}

void TFSQL::buildStatusBar()
{
    SQL_StatusBar = new QStatusBar(this);
    SQL_StatusBar->setObjectName(QStringLiteral("SQL_StatusBar"));
    SQL_StatusBar->setSizeGripEnabled(false);
    // Indexed by StatusPanel, so the rows must stay in the order of that enum. The alignment in
    // the row of GaugePanel is not used, since that panel is a progress bar and not a label.
    const struct { int width; Qt::Alignment alignment; } panels[kStatusPanels] = {
        {60, Qt::AlignCenter}, {80, Qt::AlignCenter}, {80, Qt::AlignRight | Qt::AlignVCenter},
        {60, Qt::AlignCenter}, {80, Qt::AlignCenter}, {50, Qt::AlignLeft | Qt::AlignVCenter},
    };
    // The entry of GaugePanel stays null. The list keeps its full length so that the other labels
    // can still be found by their panel number.
    QList<QLabel *> labels(kStatusPanels, nullptr);
    for (int i = 0; i < kStatusPanels; ++i) {
        const QString name = QStringLiteral("SQL_StatusBar_Panel%1").arg(i);
        if (i == GaugePanel) {
            m_gauge = newStatusGauge(SQL_StatusBar, name, panels[i].width, 1);
            continue;
        }
        auto *label = new QLabel(SQL_StatusBar);
        label->setObjectName(name);
        label->setAlignment(panels[i].alignment);
        // The widths are minimums: a long text (a line number of a big file) widens its panel.
        label->setMinimumWidth(panels[i].width);
        // Only the message panel has a stretch factor, so it takes up the width that the other
        // panels leave free.
        SQL_StatusBar->addWidget(label, i == MessagePanel ? 1 : 0);
        labels[i] = label;
    }
    setStatusPanels(labels);
}

QAction *TFSQL::addCommand(const char *name, const QString &caption, const QString &shortcut)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    // The key is shown in the menus; the main window's commands own the keys themselves.
    if (!shortcut.isEmpty())
        a->setShortcut(QKeySequence(shortcut));
    a->setShortcutContext(Qt::WidgetShortcut);
    // Stored under the lower-case name, the same form that command() looks up. Names that differ
    // only in letter case would share one entry, and the later one would replace the earlier.
    m_commands.insert(a->objectName().toLower(), a);
    return a;
}

// Makes a window item stand in for a main window command: it copies the enabled state and passes
// the click on. When there is no main window or no command of that name, the item is disabled and
// nothing is connected, so it stays that way.
void TFSQL::routeToMain(QAction *item, const char *mainCommand)
{
    QAction *target = Fmain ? Fmain->action(QString::fromLatin1(mainCommand)) : nullptr;
    if (!target) {
        item->setEnabled(false);
        return;
    }
    // Copies the present state first, because the changed signal reports only later changes.
    item->setEnabled(target->isEnabled());
    // The item is the context object, so the connection ends when this window and its items are
    // destroyed, while the main window's command lives on.
    connect(target, &QAction::changed, item, [item, target] { item->setEnabled(target->isEnabled()); });
    connect(item, &QAction::triggered, target, [target] { target->trigger(); });
}

void TFSQL::buildCommands()
{
    // Both helpers register the item through addCommand. A local item runs a handler of this
    // window; a routed one gets its enabled state and its action from the main window.
    const auto local = [this](const char *name, const char *caption, const char *shortcut, auto handler) {
        QAction *a = addCommand(name, QString::fromUtf8(caption), QString::fromLatin1(shortcut));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    const auto routed = [this](const char *name, const char *caption, const char *shortcut, const char *main) {
        QAction *a = addCommand(name, QString::fromUtf8(caption), QString::fromLatin1(shortcut));
        routeToMain(a, main);
        return a;
    };

    // The last argument is the name in the main window, which can differ from the name here:
    // Run_Btn triggers Excute_Btn.
    routed("Run_Btn", "Run", "F5", "Excute_Btn");
    routed("RunEdit_Btn", "Run Edit", "F6", "RunEdit_Btn");
    local("GridView_Btn", "Grid View", "F4", [this] { GridView_BtnClick(); });
    local("Clear_Btn", "Clear", "", [this] { Clear_BtnClick(); });
    local("Open_Btn", "Open", "", [this] { Open_BtnClick(); });
    local("Save_Btn", "Save", "", [this] { Save_BtnClick(); });
    local("SaveAs_Btn", "Save As", "", [this] { SaveAs_BtnClick(); });
    local("Print_Btn", "Print", "", [this] { Print_BtnClick(); });
    local("Cut_Btn", "Cut", "Ctrl+X", [this] { SQL_RichEdit->cut(); });
    local("Copy_Btn", "Copy", "Ctrl+C", [this] { SQL_RichEdit->copy(); });
    local("Paste_Btn", "Paste", "Ctrl+V", [this] { SQL_RichEdit->paste(); });
    local("undo_Btn", "Undo", "Ctrl+Z", [this] { SQL_RichEdit->undo(); });
    local("redo_Btn", "Redo", "Ctrl+Y", [this] { redo_BtnClick(); });
    routed("Find_Btn", "Find", "Ctrl+F", "Find_Btn");
    routed("Replace_Btn", "Replace", "Ctrl+R", "Replace_Btn");
    routed("GotoLine_BTn", "Goto Line", "Ctrl+G", "GotoLine_BTn");
    local("SelectAll_Btn", "Select All", "Ctrl+A", [this] { SQL_RichEdit->selectAll(); });
    // A second item for the same handler as Clear_Btn, so that the context menu can disable it
    // without touching the other one.
    local("ClearAll_Btn", "Clear All", "", [this] { Clear_BtnClick(); });
    // Deletes the whole line that holds the caret, not just the selected part of it.
    local("DeleteSelectedline_Btn", "Delete Select Line", "Ctrl+Y", [this] {
        if (!SQL_RichEdit->isReadOnly())
            SQL_RichEdit->SendScintilla(QsciScintillaBase::SCI_LINEDELETE);
    });
    local("Upper_Btn", "Uppercase", "Alt+F5", [this] { Upper_BtnClick(); });
    local("Lower_Btn", "Lowercase", "Ctrl+F5", [this] { Lower_BtnClick(); });
    // Has no handler: buildMenus hangs a submenu on it, as it does with sub_btn below.
    addCommand("CodeConvert_Btn", QStringLiteral("Code Conve&rt"));
    routed("Delphi_Btn", "Delphi", "", "Delphi_Btn");
    routed("basic_btn", "Visual Basic", "", "basic_btn");
    // The name differs from the main window's asp_btn on purpose of the lookup: asp_btn in this
    // window's table is the grid command registered further down, and items are found by name
    // alone.
    routed("aspc_btn", "ASP (Active Server Page)", "", "asp_btn");
    routed("phpc_btn", "PHP (Hypertext Preprocessor)", "", "php_btn");
    routed("jspc_btn", "JSP (Java Server Page)", "", "jsp_btn");
    local("Close_Btn", "Close", "", [this] { Close_BtnClick(); });

    local("PreviewDetail1", "Preview Detail", "", [this] { PreviewDetail1Click(); });
    local("ppmCopy", "Copy Cell", "Ctrl+C", [this] { ppmCopyClick(); });
    local("CopyField", "Copy Column Name", "", [this] { CopyFieldClick(); });
    local("CopyRow_Btn", "Copy Select Row", "", [this] { CopyRow_BtnClick(); });
    local("CopyAll_Btn", "Copy &All record", "", [this] { N35Click(); });
    local("SaveXML_Btn", "Save to &XML", "", [this] { SaveXML_BtnClick(); });
    local("SaveHTML_Btn", "Save to &HTML", "", [this] { SaveHTML_BtnClick(); });
    local("SaveExcel_Btn", "Save to &Excel", "", [this] { SaveExcel_BtnClick(); });
    local("gridexport_btn", "Export grid &data", "", [this] { gridexport_btnClick(); });
    addCommand("sub_btn", QStringLiteral("Code Generator"));
    local("asp_btn", "Active Server Page(ASP)", "", [this] { asp_btnClick(); });
    local("jsp_btn", "Java Server Page(JSP)", "", [this] { jsp_btnClick(); });
    local("php_btn", "Hypertext Preprocessor(PHP)", "", [this] { php_btnClick(); });
    local("AutoSize_Btn", "Auto &field size width", "", [this] { AutoSize_BtnClick(); });
    local("Size_Btn", "Autosize", "", [this] { AutoSize_BtnClick(); });
    local("Fieldlisbox_Btn", "&View Field list box", "", [this] { Fieldlisbox_BtnClick(); });
    local("FieldList_Btn", "FieldList Box", "Ctrl+F5", [this] { Fieldlisbox_BtnClick(); });
}

void TFSQL::buildMenus()
{
    // Appends one group of items and puts a separator before it unless the menu is still empty.
    // The editor menu is built from seven groups, counting the submenu, and so gets six
    // separators. Each name must already be registered, since command() returns null for an
    // unknown one.
    const auto add = [this](QMenu *menu, std::initializer_list<const char *> names) {
        if (!menu->isEmpty())
            menu->addSeparator();
        for (const char *n : names)
            menu->addAction(command(QString::fromLatin1(n)));
    };
    const auto submenu = [this](QMenu *menu, const char *name, std::initializer_list<const char *> names) {
        if (!menu->isEmpty())
            menu->addSeparator();
        QAction *item = command(QString::fromLatin1(name));
        auto *sub = new QMenu(menu);
        sub->setObjectName(QString::fromLatin1(name) + QStringLiteral("_Menu"));
        for (const char *n : names)
            sub->addAction(command(QString::fromLatin1(n)));
        // Attaching the menu turns the plain item into one that opens a submenu.
        item->setMenu(sub);
        menu->addAction(item);
    };

    Rich_PopupMenu = new QMenu(this);
    Rich_PopupMenu->setObjectName(QStringLiteral("Rich_PopupMenu"));
    add(Rich_PopupMenu, {"Run_Btn"});
    add(Rich_PopupMenu, {"Cut_Btn", "Copy_Btn", "Paste_Btn"});
    add(Rich_PopupMenu, {"Find_Btn", "Replace_Btn", "GotoLine_BTn"});
    add(Rich_PopupMenu, {"SelectAll_Btn", "ClearAll_Btn", "DeleteSelectedline_Btn"});
    add(Rich_PopupMenu, {"Upper_Btn", "Lower_Btn"});
    submenu(Rich_PopupMenu, "CodeConvert_Btn", {"Delphi_Btn", "basic_btn", "aspc_btn", "phpc_btn", "jspc_btn"});
    add(Rich_PopupMenu, {"GridView_Btn"});
    // The states are worked out each time the menu opens, because both the selection and the
    // read-only state change in between. Routed items such as Run_Btn are left out, as routeToMain
    // already keeps them in step. The case commands stay enabled and report a run themselves in
    // changeCase.
    connect(Rich_PopupMenu, &QMenu::aboutToShow, this, [this] {
        const bool writable = !SQL_RichEdit->isReadOnly();
        const bool selection = hasSelection(SQL_RichEdit);
        command(QStringLiteral("Cut_Btn"))->setEnabled(writable && selection);
        command(QStringLiteral("Copy_Btn"))->setEnabled(selection);
        command(QStringLiteral("Paste_Btn"))->setEnabled(writable);
        command(QStringLiteral("ClearAll_Btn"))->setEnabled(writable);
        command(QStringLiteral("DeleteSelectedline_Btn"))->setEnabled(writable);
    });

    Grid_PopupMenu = new QMenu(this);
    Grid_PopupMenu->setObjectName(QStringLiteral("Grid_PopupMenu"));
    add(Grid_PopupMenu, {"PreviewDetail1"});
    add(Grid_PopupMenu, {"ppmCopy", "CopyField", "CopyRow_Btn", "CopyAll_Btn"});
    add(Grid_PopupMenu, {"SaveXML_Btn", "SaveHTML_Btn", "SaveExcel_Btn"});
    add(Grid_PopupMenu, {"gridexport_btn"});
    submenu(Grid_PopupMenu, "sub_btn", {"asp_btn", "jsp_btn", "php_btn"});
    add(Grid_PopupMenu, {"AutoSize_Btn"});
    add(Grid_PopupMenu, {"Fieldlisbox_Btn"});
}

// ------------------------------------------------------------------------------------------
// Texts and state

QString TFSQL::text(const char *key, const QString &fallback) const
{
    return windowText(kSqlSection, QString::fromLatin1(key), fallback);
}

QString TFSQL::message(int n) const { return catalogMessage(n); }

void TFSQL::setWindowNumber(int number)
{
    m_windowNumber = number;
    // The number is also kept as a dynamic property, so the two must be changed together through
    // this method.
    setProperty("Tag", number);
}

QString TFSQL::editorHint() const
{
    return isUntitled() ? text("Untitled", QStringLiteral("Untitled")) : FileName;
}

void TFSQL::setRunningMark(int mark)
{
    // The stored mark and the icon are set together, because isRunning() reads the one and the
    // user sees the other.
    m_runningMark = mark;
    SQL_PageControl->setTabIcon(kDataPage, markIcon(mark));
}

// Making the editor read-only also stops updateSaveMark from replacing the running mark, since it
// returns early for a read-only editor. returnToIdle undoes all three steps.
void TFSQL::enterRunningState()
{
    setRunningMark(kMarkRunning);
    SQL_RichEdit->setReadOnly(true);
    setGaugeEnabled(true);
}

void TFSQL::returnToIdle()
{
    SQL_RichEdit->setReadOnly(false);
    setGaugeEnabled(false);
    setRunningMark(kMarkIdle);
}

bool TFSQL::gaugeEnabled() const { return m_gauge->isEnabled(); }

void TFSQL::setGaugeEnabled(bool on) { m_gauge->setEnabled(on); }

// Gives null for a name that was never registered, so callers with an uncertain name must test the
// result.
QAction *TFSQL::command(const QString &name) const { return m_commands.value(name.toLower()); }

// Asks whether the area was hidden explicitly. Using isVisible() instead would also answer no
// while the window itself is not on screen, for example before its first show.
bool TFSQL::resultAreaVisible() const { return !SQL_PageControl->isHidden(); }

void TFSQL::updateCaretPanel()
{
    // The text is passed as a function that reads the caret and message 98 when it is called, not
    // as a finished string.
    setStatusText(CaretPanel, [this] { return caretPanelText(SQL_RichEdit, message(98)); });
}

void TFSQL::updateSaveMark()
{
    // While a run is in progress the editor is read-only and the mark is the run's.
    if (SQL_RichEdit->isReadOnly())
        return;
    // The saved mark needs both a file name and an unmodified text. An untitled window therefore
    // stays at 6 even when its editor is empty and unmodified.
    setRunningMark(isUntitled() || SQL_RichEdit->isModified() ? kMarkIdle : kMarkSaved);
}

// ------------------------------------------------------------------------------------------
// Showing, options, layout

void TFSQL::showEvent(QShowEvent *event)
{
    ChildWindow::showEvent(event);
    // The split is set only at the first show, so heights the user has chosen since then survive
    // hiding and showing the window again.
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    const MainOptions options = Fmain ? Fmain->options : MainOptions();
    // The editor keeps the share of the height that the option names.
    if (QLayout *l = layout())
        l->activate();
    // Read after the layout has been activated, because the splitter may have no real height
    // before that. If the sum is still 0, the total is estimated from the window's height, less
    // the status bar and the splitter handle.
    const QList<int> sizes = SQL_Splitter->sizes();
    int total = 0;
    for (int s : sizes)
        total += s;
    if (total <= 0)
        total = qMax(0, height() - SQL_StatusBar->sizeHint().height() - SQL_Splitter->handleWidth());
    // The result area takes its share of the window's height H: H - trunc(H * percent / 100);
    // the editor the rest of the space above the status bar.
    const int percent = qBound(0, options.EditorHeightPercent, 100);
    // With a height of 573 and 60 percent, 573 * 60 / 100 is cut to 343, which leaves 230 for the
    // result area; of a total of 540 the editor then gets 310. The limit to the total is needed
    // because the height includes the status bar and the handle, so at 0 percent the result would
    // exceed the space. The product is formed in 64 bits so that it cannot overflow.
    const int result = qMin(total, height() - int(qint64(height()) * percent / 100));
    // Set before the area may be hidden below, so that a later Grid View brings it back at this
    // height.
    SQL_Splitter->setSizes({total - result, result});
    if (!options.ShowResultGrid)
        GridView_BtnClick();
}

void TFSQL::applyOptions(const MainOptions &options)
{
    // The main window has restyled every editor; the gutter fits the new font. The result
    // grids take the grid font and the selection of several rows, each keeping its mode.
    fitLineNumberGutter(SQL_RichEdit);
    const QFont gridFont = resolveFixedFont(options.GridFontName, options.GridFontSize);
    // Searches all levels below the window, so grids nested inside result panels are found too.
    const auto grids = findChildren<THalvDBGrid *>();
    for (THalvDBGrid *grid : grids) {
        grid->setupOptions(grid->mode(), options.MultiSelectRows);
        grid->setGridFont(gridFont);
    }
}

void TFSQL::GridView_BtnClick()
{
    if (resultAreaVisible()) {
        SQL_PageControl->hide();
        return;
    }
    // The splitter gives the area back its previous height.
    SQL_PageControl->show();
}

void TFSQL::showPlanPage()
{
    // setCurrentIndex emits currentChanged before it returns. The flag makes pageChanged ignore
    // that signal, otherwise showing the plan page from code would trigger the explain command.
    m_switchingPage = true;
    SQL_PageControl->setCurrentIndex(kPlanPage);
    m_switchingPage = false;
}

void TFSQL::pageChanged(int index)
{
    // Choosing the "Explain" page for a text that is not saved explains it.
    if (m_switchingPage || index != kPlanPage || m_runningMark != kMarkIdle || !Fmain)
        return;
    // Goes through the main window's command, so nothing starts while that command is disabled.
    // The check above looks at the mark and not at the text: after returnToIdle the mark is 6 even
    // for a saved file, and the page then explains that text too.
    if (QAction *plan = Fmain->action(QStringLiteral("ExcutePlan_Btn")); plan && plan->isEnabled())
        plan->trigger();
}

void TFSQL::showGridMenu(const QPoint &globalPos) { Grid_PopupMenu->popup(globalPos); }

void TFSQL::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click on a result grid (or the menu key in it) reaches the window, since the
    // grid has no menu of its own: the grid menu opens where it was asked for.
    for (QWidget *w = childAt(event->pos()); w && w != this; w = w->parentWidget()) {
        if (qobject_cast<THalvDBGrid *>(w)) {
            showGridMenu(event->globalPos());
            event->accept();
            return;
        }
    }
    ChildWindow::contextMenuEvent(event);
}

void TFSQL::focusObjectList()
{
    // The column list of the object browser, when the browser shows its object tree.
    if (!Fmain || !Fmain->Object_List || !Fmain->Object_Panel || !Fmain->Object_Panel->isVisible())
        return;
    if (Fmain->Property_PageControl && Fmain->Colum_TabSheet)
        Fmain->Property_PageControl->setCurrentWidget(Fmain->Colum_TabSheet);
    // Tested after the page switch above, because the switch can change whether the list is
    // visible.
    if (Fmain->Object_List->isVisible())
        Fmain->Object_List->setFocus(Qt::ShortcutFocusReason);
}

// ------------------------------------------------------------------------------------------
// Editor keys and mouse

bool TFSQL::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes an event, and false lets the editor handle it. Key events of the
    // editor are decided by handleEditorKey alone and do not reach the base class filter.
    if (watched == SQL_RichEdit) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            return handleEditorKey(static_cast<QKeyEvent *>(event));
    } else if (watched == SQL_RichEdit->viewport()) {
        switch (event->type()) {
        case QEvent::ToolTip:
            return true;  // the document name is the panel's tip, not the editor's
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Something other than the editor's own text is accepted, and dropping it does nothing.
            auto *drag = static_cast<QDragMoveEvent *>(event);
            // A drag that began in this editor is left to the editor, so moving text within it
            // still works. The enter event class derives from the move event class, which is why
            // one cast serves both cases.
            if (drag->source() == SQL_RichEdit || drag->source() == SQL_RichEdit->viewport())
                break;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->source() == SQL_RichEdit || drop->source() == SQL_RichEdit->viewport())
                break;
            // Ignoring the drop tells the source that nothing was taken, and returning true keeps
            // the event from the editor, which would otherwise insert the data.
            drop->ignore();
            return true;
        }
        default:
            break;
        }
    } else {
        // The remaining watched objects are the three pages. The event is not consumed here and
        // goes on to the base class.
        followPageCaption(SQL_PageControl, watched, event);
    }
    return ChildWindow::eventFilter(watched, event);
}

bool TFSQL::handleEditorKey(QKeyEvent *event)
{
    // Keeps only the four real modifiers. The Enter key of the numeric keypad also carries a
    // keypad flag, and without the mask Ctrl with that key would not compare equal to Ctrl alone.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;

    if (event->type() == QEvent::KeyRelease) {
        // Ctrl+Enter runs the text (or the selection); with other modifiers it does nothing.
        if (enter && mods == Qt::ControlModifier && !event->isAutoRepeat()) {
            // Holding the keys down runs the text once: the repeated releases are skipped as
            // auto-repeat and only the final one gets here. If Ctrl is let go before Enter, the
            // modifiers no longer match and nothing runs.
            if (QAction *run = command(QStringLiteral("Run_Btn")); run && run->isEnabled())
                run->trigger();
            return true;
        }
        return false;
    }

    if (enter && mods == Qt::ControlModifier)
        return true;  // runs on release; no line break
    return handleTabKey(SQL_RichEdit, event);
}

// ------------------------------------------------------------------------------------------
// Text commands

void TFSQL::changeCase(bool upper)
{
    // Says why nothing happens during a run, unlike Clear_BtnClick, which returns silently for a
    // read-only editor.
    if (isRunning()) {
        Dialogs::showMessage(this, message(24));
        return;
    }
    changeEditorCase(SQL_RichEdit, upper);
}

void TFSQL::Upper_BtnClick() { changeCase(true); }

void TFSQL::Lower_BtnClick() { changeCase(false); }

void TFSQL::Clear_BtnClick()
{
    if (SQL_RichEdit->isReadOnly())
        return;
    // Groups the removal into one undo step, so a single undo brings the whole text back.
    SQL_RichEdit->beginUndoAction();
    SQL_RichEdit->selectAll();
    SQL_RichEdit->removeSelectedText();
    SQL_RichEdit->endUndoAction();
}

void TFSQL::redo_BtnClick() { SQL_RichEdit->redo(); }

// ------------------------------------------------------------------------------------------
// Files

bool TFSQL::Open_BtnClick() { return m_document->open(); }

bool TFSQL::openFile(const QString &path) { return m_document->load(path); }

bool TFSQL::Save_BtnClick() { return m_document->save(); }

bool TFSQL::SaveAs_BtnClick() { return m_document->saveAs(); }

// ------------------------------------------------------------------------------------------
// Printing

bool TFSQL::printToFile(const QString &pdfPath)
{
    return printEditorToFile(SQL_RichEdit, pdfPath, documentName());
}

void TFSQL::Print_BtnClick() { printEditorWithDialog(this, SQL_RichEdit, documentName()); }

// ------------------------------------------------------------------------------------------
// Closing

void TFSQL::Close_BtnClick()
{
    // Inside the main window's MDI area the frame around this widget has to be closed, or it would
    // be left behind; without such a frame the window closes itself.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

// Decides whether the window may close. An unposted grid row is settled first, and if saving it
// fails the window stays open and the question about the text is not asked.
bool TFSQL::queryClose()
{
    if (!settlePendingEdits())
        return false;
    // The same question whether or not the window's session is still connected: saving the
    // text needs no server, and Cancel must keep the text in every case.
    return askToSaveOnClose(m_document->isModified(), message(36) + documentName() + message(37),
                            [this] { return Save_BtnClick(); });
}

} // namespace halvora
