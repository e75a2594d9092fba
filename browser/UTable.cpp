/*
 * Shows one table in a child window: its rows in an editable grid with a pane for BLOB fields, its
 * columns, its indexes and its creation script. The constructor builds the widgets, the first show
 * applies the options and loads the rows, and the other pages are read when they are chosen.
 * Loading pairs a shared result with an EditableResult; grid, navigator and BLOB pane all work on
 * that pair, and the pane finds its record through the model's source row. An unposted row is
 * posted before a reload or a sort. Queries go to the session the window was opened on, which can
 * be gone by then and is looked up at each use.
 */
#include "browser/UTable.h"

#include "app/Umain.h"
#include "browser/SchemaScript.h"
#include "browser/TableWindowRules.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "platform/FileFailure.h"
#include "platform/Icons.h"
#include "platform/IniFile.h"
#include "platform/LanguageSource.h"
#include "platform/Localizer.h"
#include "sql/DataNavigator.h"
#include "sql/EditableResult.h"
#include "sql/GridCommands.h"
#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"
#include "sql/TextSplice.h"
#include "sql/UFieldSorting.h"
#include "sql/UFieldsList.h"
#include "sql/UText.h"
#include "sql/USQL.h"
#include "sql/dxGridBlockSelection.h"
#include "sql/writers/DataWriters.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

namespace halvora {

namespace {

// One name serves both as the language section of the window and as the section handed to the XML,
// HTML and Excel save commands.
const QString kTableSection = QStringLiteral("FTable");
// setKeyImage() stores the image number under this role even when the cell gets no icon.
constexpr int kKeyImageRole = Qt::UserRole + 1;
const char kBlobFilter[] = "Text Files (*.txt);;Data Files (*.dat);;Bitmap Images (*.bmp);;GIF Images (*.gif);;"
                           "Jpeg Images (*.jpg);;All Files (*)";

QTreeWidget *newList(QWidget *parent, const char *name, const QStringList &headers)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setAlternatingRowColors(true);
    return list;
}

QPushButton *newButton(QWidget *parent, QBoxLayout *row, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

void setKeyImage(QTreeWidgetItem *row, int column, int image)
{
    row->setData(column, kKeyImageRole, image);
    // Any other image number leaves the cell without an icon. The flag passed to keyIcon() is true
    // for the primary key and false for other keys.
    if (image == KeyImage::Primary || image == KeyImage::Other)
        row->setIcon(column, keyIcon(image == KeyImage::Primary));
}

// A list filling its page under its band, the title above its columns.
void addListWithBand(QWidget *page, QTreeWidget *list, const QString &title)
{
    auto *band = new QLabel(title, page);
    // The name is derived from the list's: Object_List gets a band called Object_ListBand.
    band->setObjectName(list->objectName() + QStringLiteral("Band"));
    band->setAlignment(Qt::AlignCenter);
    band->setFrameShape(QFrame::StyledPanel);
    setBands(list, {band});
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addWidget(list, 1);
}

// A tab page whose caption the language file sets (its window title) shows on its tab.
void addPage(QTabWidget *tabs, QWidget *page, const QString &caption)
{
    // The title of a page inside a tab widget is not drawn anywhere; it only carries the caption.
    // The tab is looked up at each change, so no stored index can go out of date.
    page->setWindowTitle(caption);
    tabs->addTab(page, caption);
    QObject::connect(page, &QWidget::windowTitleChanged, tabs,
                     [tabs, page](const QString &title) { tabs->setTabText(tabs->indexOf(page), title); });
}

void fitColumns(QTreeWidget *list)
{
    // Stops one short of the end: of eight columns, 0 to 6 are fitted and the last is left to fill
    // the remaining width.
    for (int c = 0; c + 1 < list->columnCount(); ++c)
        list->resizeColumnToContents(c);
}

} // namespace

// Sends no query; that waits for FormShow(). The order of the build calls fixes the page indexes
// Data 0, Column 1, Indexes 2 and Script 3, which Table_PageControlChange() compares with its page
// constants.
TFTable::TFTable(const SessionRef &session, const TableRef &table, QWidget *parent) : ChildWindow(parent), m_table(table)
{
    SessionTab = session;
    if (Fmain)
        setFont(Fmain->font());
    Table_PageControl = new QTabWidget(this);
    Table_PageControl->setObjectName(QStringLiteral("Table_PageControl"));
    buildDataPage();
    buildListPages();
    buildScriptPage();
    buildGridMenu();

    SQL_StatusBar = new QStatusBar(this);
    SQL_StatusBar->setObjectName(QStringLiteral("SQL_StatusBar"));
    SQL_StatusBar->setSizeGripEnabled(false);
    const int widths[4] = {80, 200, 80, 50};
    // The panels are indexed from 0 but named from StatusPanel1. The first three are centred and
    // keep their size; the fourth, for messages, has the stretch and takes the rest of the bar.
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(SQL_StatusBar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        m_panels[i]->setMinimumWidth(widths[i]);
        if (i < 3)
            m_panels[i]->setAlignment(Qt::AlignCenter);
        SQL_StatusBar->addWidget(m_panels[i], i == 3 ? 1 : 0);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Table_PageControl, 1);
    layout->addWidget(SQL_StatusBar);
    resize(760, 520);

    // Connected after the pages are built: adding the first tab already emits currentChanged, and
    // the handler would then touch Drop_CheckBox before it exists.
    connect(Table_PageControl, &QTabWidget::currentChanged, this, &TFTable::Table_PageControlChange);
    // Remembers the last widget of this window that had the focus. gridForCommand() needs it,
    // because by the time a menu command runs the focus may be elsewhere.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && isAncestorOf(now))
            m_lastFocus = now;
    });
}

TFTable::~TFTable()
{
    // The child widgets are destroyed after this body, when the members of TFTable are already
    // gone. Focus changes and filtered events of that phase must no longer reach this object, so
    // the connection and the filters are removed first.
    disconnect(qApp, nullptr, this, nullptr);
    for (QObject *watched : {static_cast<QObject *>(Graphic), static_cast<QObject *>(All_DBGrid), static_cast<QObject *>(Object_List)})
        watched->removeEventFilter(this);
    // The navigator lets go of the grid while both still exist.
    SQL_DBNavigator->setGrid(nullptr);
}

void TFTable::buildDataPage()
{
    Data_TabSheet = new QWidget;
    Data_TabSheet->setObjectName(QStringLiteral("Data_TabSheet"));
    addPage(Table_PageControl, Data_TabSheet, QStringLiteral("&Data"));

    ToolBar1 = new QToolBar(Data_TabSheet);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    SQL_DBNavigator = new DataNavigator(ToolBar1);
    SQL_DBNavigator->setObjectName(QStringLiteral("SQL_DBNavigator"));
    ToolBar1->addWidget(SQL_DBNavigator);
    ToolBar1->addSeparator();
    FieldList_Btn = ToolBar1->addAction(QStringLiteral("FieldList Box"));
    FieldList_Btn->setObjectName(QStringLiteral("FieldList_Btn"));
    Size_Btn = ToolBar1->addAction(QStringLiteral("Autosize"));
    Size_Btn->setObjectName(QStringLiteral("Size_Btn"));
    Close_Btn = ToolBar1->addAction(QStringLiteral("Close table data"));
    Close_Btn->setObjectName(QStringLiteral("Close_Btn"));
    TableName_Panel = new QLabel(ToolBar1);
    TableName_Panel->setObjectName(QStringLiteral("TableName_Panel"));
    TableName_Panel->setStyleSheet(QStringLiteral("color: blue; padding-left: 8px;"));
    ToolBar1->addWidget(TableName_Panel);

    All_DBGrid = new THalvDBGrid;
    All_DBGrid->setObjectName(QStringLiteral("All_DBGrid"));

    SQLBlob_Panel = new QWidget;
    SQLBlob_Panel->setObjectName(QStringLiteral("SQLBlob_Panel"));
    auto *blobButtons = new QVBoxLayout;
    OpenImage_Btn = newButton(SQLBlob_Panel, blobButtons, "OpenImage_Btn", QStringLiteral("Open"));
    SaveImage_Btn = newButton(SQLBlob_Panel, blobButtons, "SaveImage_Btn", QStringLiteral("Save"));
    ClearImage_Btn = newButton(SQLBlob_Panel, blobButtons, "ClearImage_Btn", QStringLiteral("Clear"));
    blobButtons->addStretch(1);
    Blob_PageControl = new QTabWidget(SQLBlob_Panel);
    Blob_PageControl->setObjectName(QStringLiteral("Blob_PageControl"));
    Image_TabSheet = new QWidget;
    Image_TabSheet->setObjectName(QStringLiteral("Image_TabSheet"));
    Graphic = new QLabel(Image_TabSheet);
    Graphic->setObjectName(QStringLiteral("Graphic"));
    Graphic->setAlignment(Qt::AlignCenter);
    // A label normally asks for the size of its pixmap. With this minimum and the ignored policy a
    // large picture cannot push the pane wider, and fitPicture() scales to the room the layout
    // really gives.
    Graphic->setMinimumSize(1, 1);
    Graphic->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The filter watches for resizing, on which the picture is scaled anew.
    Graphic->installEventFilter(this);
    auto *imageLayout = new QVBoxLayout(Image_TabSheet);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->addWidget(Graphic);
    Text_TabSheet = new QWidget;
    Text_TabSheet->setObjectName(QStringLiteral("Text_TabSheet"));
    SQLBlob_DBMemo = new QPlainTextEdit(Text_TabSheet);
    SQLBlob_DBMemo->setObjectName(QStringLiteral("SQLBlob_DBMemo"));
    auto *textLayout = new QVBoxLayout(Text_TabSheet);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->addWidget(SQLBlob_DBMemo);
    addPage(Blob_PageControl, Image_TabSheet, QStringLiteral("Image"));
    addPage(Blob_PageControl, Text_TabSheet, QStringLiteral("Text"));
    auto *blobLayout = new QHBoxLayout(SQLBlob_Panel);
    blobLayout->setContentsMargins(2, 2, 2, 2);
    blobLayout->addLayout(blobButtons);
    blobLayout->addWidget(Blob_PageControl, 1);

    SQL_Splitter = new QSplitter(Qt::Vertical, Data_TabSheet);
    SQL_Splitter->setObjectName(QStringLiteral("SQL_Splitter"));
    SQL_Splitter->setChildrenCollapsible(false);
    SQL_Splitter->addWidget(All_DBGrid);
    SQL_Splitter->addWidget(SQLBlob_Panel);
    SQL_Splitter->setStretchFactor(0, 3);
    SQL_Splitter->setStretchFactor(1, 1);
    // Stays hidden until the focus reaches a column that All_DBGridChangeColumn() recognises as a
    // BLOB.
    SQLBlob_Panel->hide();

    auto *layout = new QVBoxLayout(Data_TabSheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(SQL_Splitter, 1);

    // A function is passed and not a pointer, so the navigator asks for the session when it needs
    // one and gets null once the connection is gone.
    SQL_DBNavigator->setSession([this] { return session(); });
    // loadRows() posts an unposted row itself before it reads again.
    SQL_DBNavigator->setRefresh([this] { loadRows(); });
    connect(SQL_DBNavigator, &DataNavigator::statusMessage, this, [this](const QString &t) { setStatus(MessagePanel, t); });
    // An action of the navigator can change the record in focus or its contents, so the pane is
    // filled again.
    connect(SQL_DBNavigator, &DataNavigator::acted, this, &TFTable::showBlob);
    connect(FieldList_Btn, &QAction::triggered, this, &TFTable::Fieldlisbox_BtnClick);
    connect(Size_Btn, &QAction::triggered, this, &TFTable::AutoSize_BtnClick);
    connect(Close_Btn, &QAction::triggered, this, &TFTable::Close_BtnClick);
    connect(All_DBGrid, &THalvDBGrid::currentRecordChanged, this, [this](int n, int count) {
        setStatus(RecordPanel, QStringLiteral("%1 / %2").arg(n).arg(count));
    });
    connect(All_DBGrid, &THalvDBGrid::columnHeaderClicked, this, &TFTable::All_DBGridColumnClick);
    connect(All_DBGrid, &THalvDBGrid::copied, this, [this] { setStatus(MessagePanel, message(103)); });
    connect(All_DBGrid->resultModel(), &ResultModel::editStateChanged, this, &TFTable::showState);
    connect(OpenImage_Btn, &QPushButton::clicked, this, [this] { OpenImage_BtnClick(); });
    connect(SaveImage_Btn, &QPushButton::clicked, this, [this] { SaveImage_BtnClick(); });
    connect(ClearImage_Btn, &QPushButton::clicked, this, &TFTable::ClearImage_BtnClick);
    // Fires for changes made by code as well; m_loadingBlob lets blobTextEdited() tell those from
    // typing.
    connect(SQLBlob_DBMemo, &QPlainTextEdit::textChanged, this, &TFTable::blobTextEdited);
    // Only the tab in front is filled: the other one when it is chosen.
    connect(Blob_PageControl, &QTabWidget::currentChanged, this, &TFTable::showBlob);
    // Needed for the copy key, which eventFilter() handles for the grid.
    All_DBGrid->installEventFilter(this);
}

void TFTable::buildListPages()
{
    Column_TabSheet = new QWidget;
    Column_TabSheet->setObjectName(QStringLiteral("Column_TabSheet"));
    addPage(Table_PageControl, Column_TabSheet, QStringLiteral("&Column"));
    // Column 0 holds the number and the unnamed column 1 the key icon, so the texts start at
    // column 2. LoadColumnList() and Object_ListCopy() depend on these positions.
    Object_List = newList(Column_TabSheet, "Object_List",
                          {QStringLiteral("#"), QString(), QStringLiteral("Field"), QStringLiteral("Type"),
                           QStringLiteral("Null"), QStringLiteral("Key"), QStringLiteral("Default"), QStringLiteral("Extra")});
    Object_List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Object_List->installEventFilter(this);
    addListWithBand(Column_TabSheet, Object_List, QStringLiteral("Column list"));

    Indexes_TabSheet = new QWidget;
    Indexes_TabSheet->setObjectName(QStringLiteral("Indexes_TabSheet"));
    addPage(Table_PageControl, Indexes_TabSheet, QStringLiteral("Indexes"));
    Index_TreeList = newList(Indexes_TabSheet, "Index_TreeList",
                             {QStringLiteral("#"), QString(), QStringLiteral("Key Name"), QStringLiteral("Column Name"),
                              QStringLiteral("Unique"), QStringLiteral("Collation"), QStringLiteral("Cardinality"),
                              QStringLiteral("Sub Part"), QStringLiteral("Packed"), QStringLiteral("Comment")});
    addListWithBand(Indexes_TabSheet, Index_TreeList, QStringLiteral("Indexes List"));
}

void TFTable::buildScriptPage()
{
    Script_TabSheet = new QWidget;
    Script_TabSheet->setObjectName(QStringLiteral("Script_TabSheet"));
    addPage(Table_PageControl, Script_TabSheet, QStringLiteral("S&cript"));
    auto *top = new QHBoxLayout;
    refresh_Btn = newButton(Script_TabSheet, top, "refresh_Btn", QStringLiteral("Refresh Script"));
    New_Btn = newButton(Script_TabSheet, top, "New_Btn", QStringLiteral("Copy to SQL Editor"));
    Copy_Btn = newButton(Script_TabSheet, top, "Copy_Btn", QStringLiteral("Copy to Clipboard - Control+C"));
    SelectAll_Btn = newButton(Script_TabSheet, top, "SelectAll_Btn", QStringLiteral("Select All"));
    Drop_CheckBox = new QCheckBox(QStringLiteral("Drop"), Script_TabSheet);
    Drop_CheckBox->setObjectName(QStringLiteral("Drop_CheckBox"));
    // A starting value only: FormShow() replaces it with the saved setting. The box is hidden
    // because Table_PageControlChange() shows it on the Script page alone.
    Drop_CheckBox->setChecked(true);
    Drop_CheckBox->hide();
    top->addWidget(Drop_CheckBox);
    top->addStretch(1);
    SQL_RichEdit = createSqlEditor(Script_TabSheet, EditorRole::Viewer);
    SQL_RichEdit->setObjectName(QStringLiteral("SQL_RichEdit"));
    auto *layout = new QVBoxLayout(Script_TabSheet);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->addLayout(top);
    layout->addWidget(SQL_RichEdit, 1);
    connect(refresh_Btn, &QPushButton::clicked, this, &TFTable::refresh_BtnClick);
    connect(New_Btn, &QPushButton::clicked, this, &TFTable::New_BtnClick);
    connect(Copy_Btn, &QPushButton::clicked, this, &TFTable::Copy_BtnClick);
    connect(SelectAll_Btn, &QPushButton::clicked, this, &TFTable::SelectAll_BtnClick);
}

void TFTable::buildGridMenu()
{
    Grid_PopupMenu = new QMenu(this);
    Grid_PopupMenu->setObjectName(QStringLiteral("Grid_PopupMenu"));
    // Each entry gets its name, caption and handler in one call, and the order of the calls is the
    // order in the menu.
    const auto item = [this](const char *name, const QString &caption, void (TFTable::*slot)()) {
        QAction *a = Grid_PopupMenu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
    };
    item("PreviewDetail1", QStringLiteral("Preview Detail"), &TFTable::PreviewDetail1Click);
    Grid_PopupMenu->addSeparator();
    item("ppmCopy", QStringLiteral("Copy Cell"), &TFTable::ppmCopyClick);
    item("CopyRow_Btn", QStringLiteral("Copy Select Row"), &TFTable::CopyRow_BtnClick);
    item("CopyAll_Btn", QStringLiteral("Copy &All record"), &TFTable::CopyAll_BtnClick);
    Grid_PopupMenu->addSeparator();
    // NULL apart from an empty value: the focused cell, also by Ctrl+0 in the grid or its editor.
    item("SetNull_Btn", DataNavigator::text("SetNull.Caption", QStringLiteral("Set &NULL (Ctrl+0)")), &TFTable::SetNullClick);
    Grid_PopupMenu->addSeparator();
    item("SaveXML_Btn", QStringLiteral("Save to &XML"), &TFTable::SaveXML_BtnClick);
    item("SaveHTML_Btn", QStringLiteral("Save to &HTML"), &TFTable::SaveHTML_BtnClick);
    item("SaveExcel_Btn", QStringLiteral("Save to &Excel"), &TFTable::SaveExcel_BtnClick);
    Grid_PopupMenu->addSeparator();
    item("gridexport_btn", QStringLiteral("Export grid &data"), &TFTable::gridexport_btnClick);
    Grid_PopupMenu->addSeparator();
    item("AutoSize_Btn", QStringLiteral("Auto &field size width"), &TFTable::AutoSize_BtnClick);
    Grid_PopupMenu->addSeparator();
    item("Fieldlisbox_Btn", QStringLiteral("&View Field list box"), &TFTable::Fieldlisbox_BtnClick);
}

void TFTable::SetNullClick()
{
    All_DBGrid->setCurrentCellNull();
}

// Without a main window the number itself stands in for the text.
QString TFTable::message(int n) const { return Fmain ? Fmain->message(n) : QString::number(n); }

// Can be null, as the connection may have ended while the window stayed open. The loading
// functions test for it and show message 13.
Session *TFTable::session() { return SessionTab.session(); }

void TFTable::setStatus(int panel, const QString &text) { m_panels[panel]->setText(text); }

QString TFTable::statusText(int panel) const { return m_panels[panel]->text(); }

void TFTable::setHeader(const QString &tableName, const QString &login)
{
    TableName_Panel->setText(tableName);
    setStatus(TablePanel, tableName);
    setStatus(LoginPanel, login);
}

// Null until loadRows() has set a result, so the callers test it before use.
std::shared_ptr<EditableResult> TFTable::editable() const { return All_DBGrid->resultModel()->editable(); }

// ------------------------------------------------------------------------------------------
// Opening, activation, closing

void TFTable::showEvent(QShowEvent *event)
{
    ChildWindow::showEvent(event);
    // Show events repeat, for instance after a minimised window is restored. FormShow() makes
    // connections and a selection block that must exist once, so it runs for the first event only.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

// The order matters at the end: loadRows() comes after the options, because it passes m_editing on
// to the model and fits the columns to the font chosen here.
void TFTable::FormShow()
{
    if (Fmain && Fmain->LangSource)
        localize(this, *Fmain->LangSource, kTableSection);
    auto *block = new TSelectionBlock(All_DBGrid);
    block->setObjectName(QStringLiteral("BlockAll_DBGrid"));
    const MainOptions o = Fmain ? Fmain->options : MainOptions{};
    // Editing is decided once, here: a grid of several selected rows does not edit in place.
    m_editing = !o.MultiSelectRows;
    All_DBGrid->setupOptions(GridMode::RunEdit, o.MultiSelectRows);
    All_DBGrid->setGridFont(resolveFixedFont(o.GridFontName, o.GridFontSize));
    SQL_RichEdit->setFont(resolveFixedFont(o.EditFontName, o.EditFontSize));
    SQL_RichEdit->setMarginLineNumbers(0, o.LineNumbersOn);
    // The margin is as wide as five digits in the editor's font, so the font has to be set before
    // it.
    SQL_RichEdit->setMarginWidth(0, o.LineNumbersOn ? QStringLiteral("00000") : QString());
    // The overload for pixels closes the margin completely, with no text measured.
    if (!o.LineNumbersOn)
        SQL_RichEdit->setMarginWidth(0, 0);
    // The state last stored by refresh_BtnClick(), or ticked when there is none. It is read before
    // the Script page can be opened, so the first script already follows it.
    Drop_CheckBox->setChecked(IniFile(AppPaths::settingsFile()).readBool(QStringLiteral("system"), QStringLiteral("drop_flag"), true));
    if (Fmain)
        connect(Fmain->MDIArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
            // The signal comes for whichever child window is activated, and with null when none
            // is, so the window picks out its own activation.
            if (sub && sub->widget() == this)
                FormActivate();
        });
    // The edit state in the status bar is a message: it follows a change of language.
    if (Fmain && Fmain->LangSource)
        connect(Fmain->LangSource, &LanguageSource::languageChanged, this, &TFTable::showState);
    // Reads the rows with the options already in force.
    loadRows();
    // The rows are what the window is opened for: the keys go to the grid from the start.
    All_DBGrid->setFocus(Qt::OtherFocusReason);
}

void TFTable::applyOptions(const MainOptions &options)
{
    // Only the selection of several rows follows the options; editing stays as it was set.
    All_DBGrid->setupOptions(GridMode::RunEdit, options.MultiSelectRows);
}

void TFTable::FormActivate()
{
    // The field list box is shared between windows. On activation it is filled again for this
    // window's grid, but only while it is visible and there is a result to list.
    if (FFieldList && FFieldList->isVisible() && All_DBGrid->hasResult())
        FFieldList->fill(All_DBGrid);
}

void TFTable::contextMenuEvent(QContextMenuEvent *event)
{
    // The grid has no menu of its own: a right click on it reaches the window.
    for (QWidget *w = childAt(event->pos()); w && w != this; w = w->parentWidget()) {
        // childAt() gives the innermost widget, such as the grid's viewport or an open cell
        // editor, so the loop climbs the parents until it meets the grid or this window.
        if (w == All_DBGrid) {
            Grid_PopupMenu->popup(event->globalPos());
            event->accept();
            return;
        }
    }
    ChildWindow::contextMenuEvent(event);
}

bool TFTable::queryClose()
{
    // An unposted row is saved (Yes) or dropped (No); a failing save keeps the window open.
    return SQL_DBNavigator->settlePending();
}

void TFTable::Close_BtnClick()
{
    // In an MDI area the parent is the frame around this window, and closing that takes both away.
    // Without such a frame the window closes itself.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

// ------------------------------------------------------------------------------------------
// Rows

bool TFTable::loadRows()
{
    // A reload replaces the result and would lose an unposted row, so that row is posted first. If
    // it cannot be, the old rows stay and false is returned.
    if (!SQL_DBNavigator->post())
        return false;
    Session *s = session();
    if (!s) {
        Dialogs::showMessage(this, message(13));
        return false;
    }
    const QString quote = Fmain ? Fmain->IdentQuote : QStringLiteral("`");
    SqlError err;
    // An empty quote setting is replaced by the backtick here, and in the same way for prepare()
    // below, so both get the same statement.
    auto rows = s->open(tableRowsSql(m_table, quote.isEmpty() ? QStringLiteral("`") : quote), &err);
    if (!rows) {
        Dialogs::showMessage(this, message(7) + err.text, Dialogs::Kind::Error);
        return false;
    }
    // The grid and the EditableResult hold the same result through shared pointers, so the rows
    // exist once however many they are.
    auto result = std::make_shared<const ResultSet>(std::move(*rows));
    auto edit = std::make_shared<EditableResult>(result);
    // A failure here does not stop the load: the rows are still shown, and err.text goes into the
    // read-only message further down.
    edit->prepare(*s, &err, tableRowsSql(m_table, quote.isEmpty() ? QStringLiteral("`") : quote));
    // The old column number belongs to the old result. Reset before setResult(), so that a
    // showBlob() triggered in between just empties the pane.
    m_blobColumn = -1;
    All_DBGrid->setResult(result);
    All_DBGrid->resultModel()->setEditable(edit);
    All_DBGrid->resultModel()->setEditingAllowed(m_editing);
    // The navigator gets the grid after the result and its EditableResult are in place.
    SQL_DBNavigator->setGrid(All_DBGrid);
    All_DBGrid->clearSortMarks();
    All_DBGrid->fitColumns();
    // An empty table has no cell to make current.
    if (All_DBGrid->recordCount() > 0)
        All_DBGrid->setCurrentIndex(All_DBGrid->model()->index(0, 0));
    setStatus(RecordPanel, QStringLiteral("%1 / %2").arg(All_DBGrid->recordNumber()).arg(All_DBGrid->recordCount()));
    // This runs at each load. If the grid keeps its selection model, the unique connection
    // prevents the handler from being called twice for one move; if it has a new one, the
    // connection is made afresh.
    connect(All_DBGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, &TFTable::All_DBGridChangeColumn,
            Qt::UniqueConnection);
    // Comes before the read-only message, which uses the same panel and has to be the one that
    // remains.
    showState();
    // Rows that cannot be written say why (a view, a table whose key cannot be read).
    if (!edit->isEditable())
        setStatus(MessagePanel, DataNavigator::readOnlyText(*edit, err.text));
    // Called directly, because on the first load the current cell was set before the signal was
    // connected, and an empty table gives no signal at all.
    All_DBGridChangeColumn();
    return true;
}

void TFTable::showState()
{
    const auto e = editable();
    // With no EditableResult the window counts as browsing, which shows message 109.
    const EditableResult::State state = e ? e->state() : EditableResult::State::Browse;
    setStatus(MessagePanel, message(state == EditableResult::State::Insert ? 105
                                    : state == EditableResult::State::Edit ? 106
                                                                           : 109));
}

// ------------------------------------------------------------------------------------------
// Column, index and script tabs

void TFTable::Table_PageControlChange()
{
    // Hidden for whichever page comes to the front; the Script case shows it again.
    Drop_CheckBox->hide();
    switch (Table_PageControl->currentIndex()) {
    case ColumnPage:
        // Read once and then kept. After a failed read the list is still empty, so choosing the
        // page again repeats the attempt.
        if (Object_List->topLevelItemCount() == 0)
            LoadColumnList();
        break;
    case IndexesPage:
        // Read anew at each visit, unlike the columns and the script.
        LoadIndexList();
        break;
    case ScriptPage:
        Drop_CheckBox->show();
        // A script already loaded stays until Refresh Script is clicked.
        if (SQL_RichEdit->text().isEmpty())
            LoadScript();
        break;
    default:
        break;
    }
}

// The old list is cleared only after a successful read, so an error leaves the columns shown
// before in place.
void TFTable::LoadColumnList()
{
    Session *s = session();
    if (!s) {
        Dialogs::showMessage(this, message(13));
        return;
    }
    SqlError err;
    const auto rows = s->open(fieldListSql(m_table, Fmain ? Fmain->IdentQuote : QStringLiteral("`")), &err);
    if (!rows) {
        Dialogs::showMessage(this, message(7) + err.text, Dialogs::Kind::Error);
        return;
    }
    const QList<ColumnRow> columns = readColumnRows(*rows);
    if (columns.isEmpty())
        return;
    Object_List->clear();
    for (const ColumnRow &c : columns) {
        auto *row = new QTreeWidgetItem(Object_List);
        row->setData(0, Qt::DisplayRole, c.number);
        row->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        row->setBackground(0, QColor(0xC0, 0xC0, 0xC0));
        setKeyImage(row, 1, c.image);
        const QStringList cells{c.field, c.type, c.null, c.key, c.defaultValue, c.extra};
        // The texts start after number and icon: c.field (i = 0) goes to column 2 and c.extra (i =
        // 5) to column 7.
        for (int i = 0; i < cells.size(); ++i)
            row->setText(i + 2, cells.at(i));
    }
    fitColumns(Object_List);
}

void TFTable::LoadIndexList()
{
    Session *s = session();
    if (!s) {
        Dialogs::showMessage(this, message(13));
        return;
    }
    SqlError err;
    const auto rows = s->open(tableKeysSql(m_table, Fmain ? Fmain->IdentQuote : QStringLiteral("`")), &err);
    if (!rows) {
        Dialogs::showMessage(this, message(7) + err.text, Dialogs::Kind::Error);
        return;
    }
    // Without a slot the flag is false.
    const bool packed = SessionTab.slot && SessionTab.slot->Tag == 1;
    const QList<IndexRow> keys = foldIndexRows(*rows, packed);
    if (keys.isEmpty())
        return;
    Index_TreeList->clear();
    for (const IndexRow &k : keys) {
        auto *row = new QTreeWidgetItem(Index_TreeList);
        row->setData(0, Qt::DisplayRole, k.number);
        setKeyImage(row, 1, k.image);
        const QStringList cells{k.keyName, k.columns, k.unique, k.collation, k.cardinality, k.subPart, k.packed, k.comment};
        // The same offset as in the column list: k.keyName goes to column 2 and k.comment (i = 7)
        // to column 9.
        for (int i = 0; i < cells.size(); ++i)
            row->setText(i + 2, cells.at(i));
    }
    fitColumns(Index_TreeList);
}

void TFTable::LoadScript()
{
    Session *s = session();
    // The script is built by the main window, so a missing main window ends the call just as a
    // missing session does.
    if (!s || !Fmain) {
        Dialogs::showMessage(this, message(13));
        return;
    }
    // On this window's own session, whatever session is active now.
    SqlError err;
    // The tick of Drop_CheckBox is read at this moment, so changing it takes effect with the next
    // load. Without a slot the login is passed as an empty string.
    const auto script = Fmain->BuildTableScript(
        *s, m_table, scriptNames(m_table, false, Fmain->IdentQuote, SessionTab.slot ? SessionTab.slot->login() : QString()),
        Drop_CheckBox->isChecked(), &err);
    if (!script) {
        Dialogs::showMessage(this, message(7) + err.text, Dialogs::Kind::Error);
        return;
    }
    // The server writes names in its session's quotes ("…" under ANSI_QUOTES): coloured so.
    followSessionQuoting(SQL_RichEdit, s);
    // Reached only on success; after an error the editor keeps the script it had.
    SQL_RichEdit->setText(*script);
}

void TFTable::refresh_BtnClick()
{
    // Saved before the reload, so the next table window starts with the same tick even if this
    // reload fails.
    IniFile(AppPaths::settingsFile()).writeBool(QStringLiteral("system"), QStringLiteral("drop_flag"), Drop_CheckBox->isChecked());
    if (Table_PageControl->currentIndex() == ColumnPage)
        LoadColumnList();
    else if (Table_PageControl->currentIndex() == ScriptPage)
        LoadScript();
}

void TFTable::New_BtnClick()
{
    if (!Fmain)
        return;
    const QString text = SQL_RichEdit->text();
    // New_BtnClick() returns nothing, so a changed number is the sign that a new editor was
    // opened. Without this test a refused or cancelled opening would let the script overwrite the
    // text of the editor active at the time.
    const int before = Fmain->NextSQLNumber;
    Fmain->New_BtnClick();
    if (Fmain->NextSQLNumber != before && Fmain->ActiveEditor)
        Fmain->ActiveEditor->setText(text);
}

void TFTable::Copy_BtnClick()
{
    // With nothing selected the clipboard is left alone and no copied message appears.
    if (!hasSelection(SQL_RichEdit))
        return;
    SQL_RichEdit->copy();
    setStatus(MessagePanel, message(103));
}

void TFTable::SelectAll_BtnClick() { SQL_RichEdit->selectAll(true); }

void TFTable::Print_BtnClick()
{
    if (!Fmain)
        return;
    QPrinter &shared = Fmain->printer();
    // False means that no printer was chosen, and nothing is printed.
    if (!Dialogs::choosePrinter(this, shared, false))
        return;
    // The editor prints through QsciPrinter, so the choice made on the main window's shared
    // printer is copied to one made for this job.
    QsciPrinter printer(QPrinter::HighResolution);
    Dialogs::copyPrinterChoice(shared, printer);
    printer.setDocName(windowTitle());
    printer.printRange(SQL_RichEdit);
}

void TFTable::Object_ListCopy()
{
    QStringList names;
    // Walks the rows from top to bottom, so the names are copied in table order and not in the
    // order in which they were clicked.
    for (int i = 0; i < Object_List->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *row = Object_List->topLevelItem(i); row->isSelected())
            names << row->text(2);
    QGuiApplication::clipboard()->setText(joinedFieldNames(names, Fmain && Fmain->options.LowerCaseSQL == 1));
    setStatus(MessagePanel, message(103));
}

bool TFTable::eventFilter(QObject *watched, QEvent *event)
{
    // The resize event is not consumed; the label still handles it itself.
    if (watched == Graphic && event->type() == QEvent::Resize)
        fitPicture();
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy)) {
            // True ends the handling here, so the list does not also run its own copy and
            // overwrite the clipboard.
            if (watched == Object_List) {
                Object_ListCopy();
                return true;
            }
            // indexWidget() returns the editor open on the current cell. While there is one,
            // copying is left to it, so that the user gets the selected text and not the cell.
            if (watched == All_DBGrid && !All_DBGrid->indexWidget(All_DBGrid->currentIndex())) {
                ppmCopyClick();
                return true;
            }
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------------------
// BLOB pane

void TFTable::All_DBGridChangeColumn()
{
    const QModelIndex focus = All_DBGrid->currentIndex();
    // Without a result or a current cell the column is -1, which hides the pane.
    const int column = focus.isValid() && All_DBGrid->hasResult() ? focus.column() : -1;
    const bool blob = column >= 0 && opensBlobPane(All_DBGrid->result()->field(column));
    // Tells the other functions of the pane which column they work on; -1 makes them do nothing or
    // empty the views.
    m_blobColumn = blob ? column : -1;
    // Has to come before showBlob(), which treats a hidden pane as having nothing to show.
    SQLBlob_Panel->setVisible(blob);
    showBlob();
}

bool TFTable::showsPicture() const { return !m_picture.isNull(); }

void TFTable::fitPicture()
{
    // Scaled down to the pane (never up), again whenever the pane changes size.
    if (m_picture.isNull()) {
        Graphic->clear();
        return;
    }
    // m_picture keeps the full size, so each resize scales from the original and quality is not
    // lost step by step.
    const QSize room = Graphic->size();
    if (room.width() < 2 || room.height() < 2)
        return;  // not laid out yet: the resize will show it
    // A picture of 800 by 600 in a pane of 400 by 400 becomes 400 by 300; one of 100 by 50 is
    // shown as it is.
    Graphic->setPixmap(m_picture.width() > room.width() || m_picture.height() > room.height()
                           ? m_picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : m_picture);
}

void TFTable::clearBlobViews()
{
    m_picture = QPixmap();
    Graphic->clear();
    // Clearing the memo emits textChanged. Without the flag blobTextEdited() would take it for
    // typing and write an empty text into the field.
    m_loadingBlob = true;
    SQLBlob_DBMemo->clear();
    SQLBlob_DBMemo->setToolTip(QString());
    m_loadingBlob = false;
    // These two belong together, the field's text and the form the memo shows, and they have to
    // change together because the next edit is worked out from both.
    m_blobValue.clear();
    m_blobShown.clear();
}

void TFTable::showBlob()
{
    const auto e = editable();
    const QModelIndex focus = All_DBGrid->currentIndex();
    // isVisibleTo() asks whether the pane is hidden within this window, so it can be filled before
    // the window itself is on screen.
    if (m_blobColumn < 0 || !e || !focus.isValid() || !SQLBlob_Panel->isVisibleTo(this)) {
        clearBlobViews();
        return;
    }
    // The focused row is a position in the view. After a sort it differs from the record number
    // that the EditableResult expects, so it is mapped first.
    const int record = All_DBGrid->resultModel()->sourceRow(focus.row());
    // Read in place: a BLOB of many megabytes is neither copied nor decoded for a tab that is
    // not in front.
    const bool null = e->isNull(record, m_blobColumn);
    const QByteArrayView bytes = null ? QByteArrayView() : e->raw(record, m_blobColumn);
    if (Blob_PageControl->currentWidget() == Image_TabSheet) {
        // The memo behind the picture is emptied along with its two texts, so it keeps nothing of
        // the cell shown before.
        m_loadingBlob = true;
        SQLBlob_DBMemo->clear();
        m_loadingBlob = false;
        m_blobValue.clear();
        m_blobShown.clear();
        QImage picture;
        const char *format = pictureFormat(pictureKind(bytes));
        // The conditions are tested from left to right: the field is not NULL, its bytes are of a
        // known picture kind, and they decode. If one fails, the picture is empty and fitPicture()
        // clears the label.
        m_picture = !null && format && picture.loadFromData(bytes, format) ? QPixmap::fromImage(picture) : QPixmap();
        fitPicture();
        return;
    }
    m_picture = QPixmap();
    Graphic->clear();
    // Text that is not UTF-8, or too long for the memo, shows read-only: only Open, Clear or a
    // real edit writes the field.
    const bool whole = fitsMemo(bytes);
    const bool text = whole && (null || isUtf8Text(bytes));
    // Three cases: valid UTF-8 is decoded, other bytes become one Latin-1 character each, and a
    // value too long gives only its beginning. The bytes C3 A9 show as é and can be edited; a lone
    // E9 also shows as é but stays read-only, because writing it back with toUtf8() would store C3
    // A9.
    m_blobValue = text ? QString::fromUtf8(bytes) : whole ? QString::fromLatin1(bytes) : memoHead(bytes);
    m_blobShown = memoText(m_blobValue);
    m_loadingBlob = true;
    SQLBlob_DBMemo->setPlainText(m_blobShown);
    // Besides the text itself, the result, the record and the window's edit mode must all allow
    // editing. A NULL counts as text, so typing into the empty memo can give it a value.
    SQLBlob_DBMemo->setReadOnly(!text || !e->isEditable() || e->isStale(record) || !m_editing);
    SQLBlob_DBMemo->setToolTip(text ? QString()
                                    : !whole ? DataNavigator::text("BlobTooLarge", QStringLiteral("%1 bytes; the first %2 are shown."))
                                                   .arg(bytes.size())
                                                   .arg(kMemoHeadBytes)
                                             : message(146));
    m_loadingBlob = false;
}

void TFTable::blobTextEdited()
{
    // Leaves out the changes made by showBlob() and clearBlobViews(), which raise m_loadingBlob
    // around them.
    if (m_loadingBlob || SQLBlob_DBMemo->isReadOnly() || m_blobColumn < 0)
        return;
    // Only the stretch the user changed is new: every other character keeps its code.
    const QString now = TFText::memoContent(SQLBlob_DBMemo);
    // m_blobShown still holds the memo's content before this change, so it must be replaced only
    // after the splice.
    m_blobValue = spliceMemoEdit(m_blobValue, m_blobShown, now);
    m_blobShown = now;
    // Does not go through showBlob(), which would set the whole text again and throw the cursor
    // back to the start at each key.
    setBlob(m_blobValue.toUtf8());
}

// Puts new contents into the focused BLOB field without posting the row. An empty optional stands
// for NULL, while an array of zero bytes is a value that happens to be empty.
void TFTable::setBlob(const std::optional<QByteArray> &bytes)
{
    const auto e = editable();
    const QModelIndex focus = All_DBGrid->currentIndex();
    if (!e || !focus.isValid() || m_blobColumn < 0)
        return;
    const int record = All_DBGrid->resultModel()->sourceRow(focus.row());
    CellValue v;
    if (bytes) {
        v.null = false;
        v.bytes = *bytes;
    }
    // A refused change ends here, before the grid, the buttons or the status are touched.
    if (!e->setBytes(record, m_blobColumn, v))
        return;
    All_DBGrid->resultModel()->recordChanged(record);
    SQL_DBNavigator->updateButtons();
    showState();
}

bool TFTable::OpenImage_BtnClick()
{
    const auto path = Dialogs::getOpenFileName(this, QString(), QString(), QString::fromLatin1(kBlobFilter));
    // No path, or an empty one, means there is nothing to load and the field keeps its value.
    if (!path || path->isEmpty())
        return false;
    return loadBlobFile(*path);
}

bool TFTable::loadBlobFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Dialogs::showMessage(this, message(147).arg(path, fileFailureText(path, false, file)), Dialogs::Kind::Error);
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The tab follows from the path, not from the contents. Switching it may already fill the pane
    // with the old value, which is why showBlob() is called again after setBlob().
    Blob_PageControl->setCurrentWidget(showsOnImageTab(path) ? Image_TabSheet : Text_TabSheet);
    setBlob(bytes);  // the row is not posted
    showBlob();
    return true;
}

bool TFTable::SaveImage_BtnClick()
{
    const auto e = editable();
    const QModelIndex focus = All_DBGrid->currentIndex();
    if (!e || !focus.isValid() || m_blobColumn < 0)
        return false;
    const auto path = Dialogs::getSaveFileName(this, QString(), QString(), QString::fromLatin1(kBlobFilter));
    if (!path || path->isEmpty())
        return false;
    // Taken from the record and not from the memo, so a value of which the memo shows only the
    // beginning is still saved whole, and edits not yet posted are included.
    const CellValue v = e->value(All_DBGrid->resultModel()->sourceRow(focus.row()), m_blobColumn);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an existing file as it was. A short write counts as a failure too.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(v.bytes) != v.bytes.size() || !commitSaveFile(file)) {
        Dialogs::showMessage(this, message(7) + fileFailureText(*path, true, file), Dialogs::Kind::Error);
        return false;
    }
    return true;
}

void TFTable::ClearImage_BtnClick()
{
    setBlob(std::nullopt);
    // setBlob() does not redraw the pane, so the old picture or text would remain without this
    // call.
    showBlob();
}

// ------------------------------------------------------------------------------------------
// Grid commands

THalvDBGrid *TFTable::gridForCommand()
{
    // The focus usually sits on a child of the grid, such as a cell editor, so the parents are
    // searched. A grid without a result gives null silently; message 34 appears when the grid was
    // not the last place used.
    for (QWidget *w = m_lastFocus; w && w != this; w = w->parentWidget())
        if (w == All_DBGrid)
            return All_DBGrid->hasResult() ? All_DBGrid : nullptr;
    Dialogs::showMessage(this, message(34));
    return nullptr;
}

void TFTable::ppmCopyClick()
{
    // Works whatever had the focus last, unlike the row commands below, which go through
    // gridForCommand().
    if (!All_DBGrid->hasResult())
        return;
    All_DBGrid->copyDefault();
    setStatus(MessagePanel, message(103));
}

void TFTable::CopyRow_BtnClick()
{
    // A null grid has already been dealt with in gridForCommand(), so there is nothing more to
    // report here.
    if (THalvDBGrid *grid = gridForCommand()) {
        grid->copySelectedRows();
        setStatus(MessagePanel, message(103));
    }
}

void TFTable::CopyAll_BtnClick()
{
    if (THalvDBGrid *grid = gridForCommand()) {
        grid->copyAllRows();
        setStatus(MessagePanel, message(103));
    }
}

void TFTable::SaveXML_BtnClick()
{
    // This export is also given the window's session, which the HTML and Excel ones do not get.
    if (THalvDBGrid *grid = gridForCommand())
        GridCommands::saveXml(this, kTableSection, grid, session());
}

void TFTable::SaveHTML_BtnClick()
{
    if (THalvDBGrid *grid = gridForCommand())
        GridCommands::saveAs(this, kTableSection, grid, ExportFormat::Html);
}

void TFTable::SaveExcel_BtnClick()
{
    if (THalvDBGrid *grid = gridForCommand())
        GridCommands::saveAs(this, kTableSection, grid, ExportFormat::Excel);
}

void TFTable::gridexport_btnClick()
{
    if (THalvDBGrid *grid = gridForCommand())
        GridCommands::exportDialog(this, grid);
}

void TFTable::AutoSize_BtnClick()
{
    if (All_DBGrid->hasResult())
        All_DBGrid->fitColumns();
}

void TFTable::Fieldlisbox_BtnClick() { TFFieldList::open(All_DBGrid); }

void TFTable::PreviewDetail1Click()
{
    // The navigator goes along with the grid, so the detail window can work on the same rows.
    if (All_DBGrid->hasResult())
        TFText::showFor(All_DBGrid, this, SQL_DBNavigator);
}

void TFTable::All_DBGridColumnClick(int column)
{
    if (!All_DBGrid->hasResult())
        return;
    // An unposted row is settled before the order of the rows can change; if it cannot be posted,
    // the sorting dialog does not open.
    if (!SQL_DBNavigator->post())
        return;
    // The rows are sorted; the table window marks no column.
    if (TFFieldSorting *dialog = TFFieldSorting::showFor(All_DBGrid, column, this))
        connect(dialog, &QDialog::accepted, All_DBGrid, &THalvDBGrid::clearSortMarks);
}

} // namespace halvora
