/*
 * Lets the user build a SELECT on a diagram, reads it on a SQL page and runs it into a read-only
 * grid. The diagram's model is the source of the statement: the column list below it writes
 * changes into the model through setColumnFromGrid, and fillCriteriaGrid rebuilds that list when
 * the diagram itself changes. Two flags, m_fillingGrid and m_editingGrid, stop these two
 * directions from triggering each other. The diagram in use is chosen from the session's Tag at
 * each call of builder(), and FormActivate brings the visible page in line with it. RunQuery takes
 * the statement from the model, so text typed on the SQL page is not run.
 */
#include "sql/UQueryBuilder.h"

#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/DataNavigator.h"
#include "platform/EditorFactory.h"
#include "platform/LanguageSource.h"
#include "sql/EditorCommands.h"
#include "sql/GridCommands.h"
#include "sql/HalvDBGrid.h"
#include "sql/QueryDiagramView.h"
#include "sql/UText.h"
#include "sql/dxGridBlockSelection.h"

#include <QAction>
#include <QTableWidget>
#include <QSplitter>
#include <QSpinBox>
#include <QHeaderView>
#include <QComboBox>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

namespace halvora {

namespace {
// Section of the language source in which text() looks up keys such as "Remove_Btn.Caption".
const QString kBuilderSection = QStringLiteral("FQueryBuilder");
}

// Builds the widgets first and connects their signals last, so that filling the pages calls no
// handler on a half-built window. Fonts, options and the first column list wait for showEvent.
TFQueryBuilder::TFQueryBuilder(QWidget *parent) : ChildWindow(parent)
{
    // The main window may be absent, here and in the other methods that use it; the window can
    // still be constructed then.
    if (Fmain)
        setFont(Fmain->font());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Builder_PageControl = new QTabWidget(this);
    Builder_PageControl->setObjectName(QStringLiteral("Builder_PageControl"));
    layout->addWidget(Builder_PageControl, 1);

    Builder_TabSheet = new QWidget;
    Builder_TabSheet->setObjectName(QStringLiteral("Builder_TabSheet"));
    auto *builderLayout = new QVBoxLayout(Builder_TabSheet);
    builderLayout->setContentsMargins(0, 0, 0, 0);
    emsQueryBuilder2 = new QueryDiagramView(Builder_TabSheet);
    emsQueryBuilder2->setObjectName(QStringLiteral("emsQueryBuilder2"));
    emsQueryBuilder1 = new QueryDiagramView(Builder_TabSheet);
    emsQueryBuilder1->setObjectName(QStringLiteral("emsQueryBuilder1"));
    emsQueryBuilder1->hide();
    // The diagram above, the column list with what the statement does with each column below.
    auto *builderSplit = new QSplitter(Qt::Vertical, Builder_TabSheet);
    auto *diagrams = new QWidget(builderSplit);
    auto *diagramLayout = new QVBoxLayout(diagrams);
    diagramLayout->setContentsMargins(0, 0, 0, 0);
    // Both diagrams share the splitter's upper pane. They take turns there: FormActivate shows one
    // and hides the other.
    emsQueryBuilder2->setParent(diagrams);
    emsQueryBuilder1->setParent(diagrams);
    diagramLayout->addWidget(emsQueryBuilder2);
    diagramLayout->addWidget(emsQueryBuilder1);
    auto *columnsPanel = new QWidget(builderSplit);
    auto *columnsLayout = new QVBoxLayout(columnsPanel);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    Distinct_Check = new QCheckBox(QStringLiteral("Distinct"), columnsPanel);
    Distinct_Check->setObjectName(QStringLiteral("Distinct_Check"));
    columnsLayout->addWidget(Distinct_Check);
    Criteria_Grid = new QTableWidget(0, CriteriaColumnCount, columnsPanel);
    Criteria_Grid->setObjectName(QStringLiteral("Criteria_Grid"));
    Criteria_Grid->verticalHeader()->hide();
    Criteria_Grid->horizontalHeader()->setStretchLastSection(true);
    // Any click or key starts editing, but this only reaches the Criteria cells: fillCriteriaGrid
    // creates the name and Show items without the editable flag, and the remaining columns hold
    // widgets.
    Criteria_Grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    columnsLayout->addWidget(Criteria_Grid);
    // Extra height is shared 3 to 1 between the diagram and the column list.
    builderSplit->setStretchFactor(0, 3);
    builderSplit->setStretchFactor(1, 1);
    builderLayout->addWidget(builderSplit);

    SQL_TabSheet = new QWidget;
    SQL_TabSheet->setObjectName(QStringLiteral("SQL_TabSheet"));
    auto *sqlLayout = new QVBoxLayout(SQL_TabSheet);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    SQL_RichEdit = createSqlEditor(SQL_TabSheet, EditorRole::Sql);
    SQL_RichEdit->setObjectName(QStringLiteral("SQL_RichEdit"));
    SQL_RichEdit->installEventFilter(this);
    sqlLayout->addWidget(SQL_RichEdit);

    Data_TabSheet = new QWidget;
    Data_TabSheet->setObjectName(QStringLiteral("Data_TabSheet"));
    auto *dataLayout = new QVBoxLayout(Data_TabSheet);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    SQL_CenterPanel = new QToolBar(Data_TabSheet);
    SQL_CenterPanel->setObjectName(QStringLiteral("SQL_CenterPanel"));
    SQL_DBNavigator = new DataNavigator(SQL_CenterPanel, {DataNavigator::First, DataNavigator::Prior, DataNavigator::Next,
                                                          DataNavigator::Last, DataNavigator::Refresh});
    SQL_DBNavigator->setObjectName(QStringLiteral("SQL_DBNavigator"));
    SQL_CenterPanel->addWidget(SQL_DBNavigator);
    dataLayout->addWidget(SQL_CenterPanel);
    All_DBGrid = new THalvDBGrid(Data_TabSheet);
    All_DBGrid->setObjectName(QStringLiteral("All_DBGrid"));
    All_DBGrid->installEventFilter(this);
    All_DBGrid->setNumberEmptyResult(false);  // a read-only result: no line for a new row
    dataLayout->addWidget(All_DBGrid);
    SQL_DBNavigator->setGrid(All_DBGrid);
    // The session is looked up at each call instead of being stored, so the navigator follows a
    // later change of the window's session.
    SQL_DBNavigator->setSession([this]() -> Session * { return SessionTab.session(); });
    // Refresh builds the statement again from the diagram, so changes made there since the last
    // run take effect.
    SQL_DBNavigator->setRefresh([this] { RunQuery(); });

    // A page's caption is its window title (what the language files set); the tab follows it.
    const QString captions[] = {QStringLiteral("Builder"), QStringLiteral("SQL"), QStringLiteral("Data")};
    // n walks the captions in step with the pages. The order must also match the Page enum,
    // because its values are used as tab indexes, for example in setDataPageVisible.
    int n = 0;
    for (QWidget *page : {Builder_TabSheet, SQL_TabSheet, Data_TabSheet}) {
        page->setWindowTitle(captions[n++]);
        Builder_PageControl->addTab(page, page->windowTitle());
        // Later title changes reach eventFilter, which copies them to the tab.
        page->installEventFilter(this);
    }
    setDataPageVisible(false);

    SQL_StatusBar = new QStatusBar(this);
    SQL_StatusBar->setObjectName(QStringLiteral("SQL_StatusBar"));
    SQL_StatusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        m_status[i] = new QLabel(SQL_StatusBar);
        m_status[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        m_status[i]->setFrameShape(QFrame::Panel);
        m_status[i]->setFrameShadow(QFrame::Sunken);
        m_status[i]->setMinimumWidth(i == 0 ? 80 : 50);
        if (i == 0)
            m_status[i]->setAlignment(Qt::AlignCenter);
        // The index doubles as the stretch factor: the record panel (0) keeps its own width and
        // the message panel (1) takes the rest.
        SQL_StatusBar->addWidget(m_status[i], i);
    }
    layout->addWidget(SQL_StatusBar);
    buildCommands();

    // Connected after the tabs were added, since adding the first tab to a QTabWidget already
    // emits currentChanged.
    connect(Builder_PageControl, &QTabWidget::currentChanged, this, &TFQueryBuilder::Builder_PageControlChange);
    for (QueryDiagramView *view : {emsQueryBuilder1, emsQueryBuilder2}) {
        connect(view, &QueryDiagramView::tableDropped, this, [this](const TableRef &t) { AddSelectedTable(t); });
        // Changes in the diagram not in use are ignored; FormActivate fills the list when that
        // diagram's turn comes. Changes that came from the list itself are skipped too, because a
        // refill would replace the very combo box or spin box whose signal is still being handled.
        connect(view, &QueryDiagramView::changed, this, [this, view] {
            if (view == builder() && !m_editingGrid)
                fillCriteriaGrid();
        });
    }
    // fillCriteriaGrid sets the box from the model, which also emits toggled; the first test keeps
    // that from being written back as an edit.
    connect(Distinct_Check, &QCheckBox::toggled, this, [this](bool on) {
        if (m_fillingGrid)
            return;
        m_editingGrid = true;
        builder()->setDistinct(on);
        m_editingGrid = false;
    });
    // Only the Show tick and the Criteria text are table items that can change by editing.
    // Aggregate, sort and sort order are cell widgets and have their own connections, made in
    // fillCriteriaGrid.
    connect(Criteria_Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_fillingGrid)
            return;
        if (item->column() == ShowColumn)
            setColumnFromGrid(item->row(), [item](bool &ticked, ColumnOptions &) { ticked = item->checkState() == Qt::Checked; });
        else if (item->column() == CriteriaColumn)
            setColumnFromGrid(item->row(), [item](bool &, ColumnOptions &o) { o.criteria = item->text(); });
    });
    connect(All_DBGrid, &THalvDBGrid::currentRecordChanged, this, [this](int record, int total) {
        m_status[RecordPanel]->setText(QStringLiteral("%1 / %2").arg(record).arg(total));
    });
    connect(All_DBGrid, &THalvDBGrid::copied, this, [this] { m_status[MessagePanel]->setText(message(103)); });
    // Activation comes after the main window's own handling (the session switch).
    if (Fmain && Fmain->MDIArea)
        connect(Fmain->MDIArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
            // The signal arrives for every window of the area, and with null when none is active,
            // so only this window's own activation is taken.
            if (sub && sub->widget() == this)
                FormActivate();
        });
}

TFQueryBuilder::~TFQueryBuilder() = default;

// Gives the fallback when there is no main window, no language source or no text for the key, so a
// caption is not blanked by an incomplete language file.
QString TFQueryBuilder::text(const char *key, const QString &fallback) const
{
    if (Fmain && Fmain->LangSource) {
        const QString t = Fmain->LangSource->text(kBuilderSection, QString::fromLatin1(key));
        if (!t.isEmpty())
            return t;
    }
    return fallback;
}

QString TFQueryBuilder::message(int n) const { return Fmain ? Fmain->message(n) : QString(); }

QString TFQueryBuilder::statusText(int panel) const { return panel >= 0 && panel < 2 ? m_status[panel]->text() : QString(); }

// The name is lowercased before the lookup, so callers may use any case; an unknown name gives
// null.
QAction *TFQueryBuilder::command(const QString &name) const { return m_commands.value(name.toLower()); }

// Each inner list is one group of menu entries, and each entry is a name, a default caption and
// its handler. The m_commands map passed along is the one command() searches.
void TFQueryBuilder::buildCommands()
{
    Grid_PopupMenu = GridCommands::buildMenu(
        this,
        {{{"PreviewDetail1", "Preview Detail", [this] { PreviewDetail1Click(); }}},
         {{"ppmCopy", "Copy Cell", [this] { ppmCopyClick(); }},
          {"CopyRow_Btn", "Copy Select Row", [this] { CopyRow_BtnClick(); }},
          {"CopyAll_Btn", "Copy &All record", [this] { CopyAll_BtnClick(); }}},
         {{"gridexport_btn", "Export grid &data", [this] { gridexport_btnClick(); }}},
         {{"AutoSize_Btn", "Auto &field size width", [this] { AutoSize_BtnClick(); }}}},
        m_commands);
}

void TFQueryBuilder::languageChanged()
{
    ChildWindow::languageChanged();
    // The diagrams' own menu items are made when a menu opens, with these captions.
    for (QueryDiagramView *view : {emsQueryBuilder1, emsQueryBuilder2}) {
        view->removeCaption = text("Remove_Btn.Caption", QStringLiteral("Remove"));
        view->joinCaptions = {text("InnerJoin_Btn.Caption", QStringLiteral("Inner Join")),
                              text("LeftJoin_Btn.Caption", QStringLiteral("Left Outer Join")),
                              text("RightJoin_Btn.Caption", QStringLiteral("Right Outer Join"))};
    }
    Distinct_Check->setText(text("Distinct_Check.Caption", QStringLiteral("Distinct")));
}

// The one-time setup runs at the first show with a main window present. Without one the flag stays
// false, so a later show can still do it. Running it twice would put a second TSelectionBlock on
// the grid.
void TFQueryBuilder::showEvent(QShowEvent *event)
{
    ChildWindow::showEvent(event);
    if (m_firstShowDone || !Fmain)
        return;
    m_firstShowDone = true;
    languageChanged();
    const MainOptions &options = Fmain->options;
    All_DBGrid->setupOptions(GridMode::Run, options.MultiSelectRows);
    All_DBGrid->setGridFont(resolveFixedFont(options.GridFontName, options.GridFontSize));
    auto *block = new TSelectionBlock(All_DBGrid);
    block->setObjectName(QStringLiteral("BlockAll_DBGrid"));
    FormActivate();
}

void TFQueryBuilder::applyOptions(const MainOptions &options)
{
    All_DBGrid->setupOptions(GridMode::Run, options.MultiSelectRows);
}

// Without any session slot the answer is true. Tag 1 gives true and so emsQueryBuilder2; Tag 0,
// like any other value, gives false and emsQueryBuilder1.
bool TFQueryBuilder::quotesNames() const
{
    // The window's session decides; without one, the active session.
    SessionSlot *slot = SessionTab.slot ? SessionTab.slot.data() : (Fmain ? Fmain->ActiveSession.data() : nullptr);
    return !slot || slot->Tag == 1;
}

// Decided anew at each call and not cached. Code that needs the same diagram over several steps
// should keep the pointer, as setColumnFromGrid does.
QueryDiagramView *TFQueryBuilder::builder() const { return quotesNames() ? emsQueryBuilder2 : emsQueryBuilder1; }

QString TFQueryBuilder::builderSql() const { return diagramSql(builder()->model(), quotesNames()); }

// The list is refilled as well, because the session's Tag may now select the other diagram, with
// different tables.
void TFQueryBuilder::FormActivate()
{
    if (Fmain)
        Fmain->ActiveEditor = SQL_RichEdit;
    const bool mysqlForm = quotesNames();
    emsQueryBuilder2->setVisible(mysqlForm);
    emsQueryBuilder1->setVisible(!mysqlForm);
    fillCriteriaGrid();
}

// Rebuilds the whole list, one row per column of each table in the diagram. m_fillingGrid must
// stay set from before the first widget is touched until the end, so a return added in between
// would have to clear it, or later edits would be ignored.
void TFQueryBuilder::fillCriteriaGrid()
{
    const QueryDiagramModel &model = builder()->model();
    m_fillingGrid = true;
    Distinct_Check->setChecked(model.distinct());
    Criteria_Grid->setHorizontalHeaderLabels(
        {text("Criteria_Grid.Columns[0].Caption", QStringLiteral("Column")),
         text("Criteria_Grid.Columns[1].Caption", QStringLiteral("Show")),
         text("Criteria_Grid.Columns[2].Caption", QStringLiteral("Aggregate")),
         text("Criteria_Grid.Columns[3].Caption", QStringLiteral("Sort")),
         text("Criteria_Grid.Columns[4].Caption", QStringLiteral("Sort Order")),
         text("Criteria_Grid.Columns[5].Caption", QStringLiteral("Criteria"))});
    // Rows run on across tables: with tables of 3 and 5 columns there are 8 rows, and the second
    // table's first column is row 3.
    int rows = 0;
    for (const DiagramTable &t : model.tables())
        rows += int(t.columns.size());
    Criteria_Grid->setRowCount(rows);
    int row = 0;
    for (int t = 0; t < model.tables().size(); ++t) {
        const DiagramTable &table = model.tables().at(t);
        for (int c = 0; c < table.columns.size(); ++c, ++row) {
            const ColumnOptions o = table.options.value(c);
            auto *name = new QTableWidgetItem(table.alias + QLatin1Char('.') + table.columns.at(c));
            name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // The item remembers its table and column index; setColumnFromGrid reads them back to
            // find the model entry for a row.
            name->setData(Qt::UserRole, t);
            name->setData(Qt::UserRole + 1, c);
            Criteria_Grid->setItem(row, NameColumn, name);
            auto *show = new QTableWidgetItem;
            show->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            show->setCheckState(table.ticked.value(c) ? Qt::Checked : Qt::Unchecked);
            Criteria_Grid->setItem(row, ShowColumn, show);

            auto *aggregate = new QComboBox;
            aggregate->setObjectName(QStringLiteral("Aggregate_%1").arg(row));
            // The position in this list is the stored value: choosing SUM, index 2, stores
            // Aggregate(2). Entries must therefore keep the order of the Aggregate enum.
            aggregate->addItems({QString(), QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"),
                                 QStringLiteral("MIN"), QStringLiteral("MAX")});
            aggregate->setCurrentIndex(int(o.aggregate));
            Criteria_Grid->setCellWidget(row, AggregateColumn, aggregate);
            // Connected after the current index is set, so the initial value raises no edit. The
            // captured row stays right because a refill creates new widgets with new connections.
            connect(aggregate, &QComboBox::currentIndexChanged, this, [this, row](int i) {
                setColumnFromGrid(row, [i](bool &, ColumnOptions &o) { o.aggregate = Aggregate(i); });
            });

            auto *sort = new QComboBox;
            sort->setObjectName(QStringLiteral("Sort_%1").arg(row));
            // Only the index is stored, so the translated captions have no effect on the
            // statement. The order must match SortOrder, with the empty entry as None.
            sort->addItems({QString(), text("Ascending", QStringLiteral("Ascending")),
                            text("Descending", QStringLiteral("Descending"))});
            sort->setCurrentIndex(int(o.sort));
            Criteria_Grid->setCellWidget(row, SortColumn, sort);
            connect(sort, &QComboBox::currentIndexChanged, this, [this, row](int i) {
                // A column sorted for the first time gets the next free priority. One that already
                // has a priority keeps it, even after its sort was set to None and back.
                setColumnFromGrid(row, [this, i](bool &, ColumnOptions &o) {
                    o.sort = SortOrder(i);
                    if (o.sort != SortOrder::None && o.sortPriority == 0)  // after the columns sorted so far
                        o.sortPriority = nextSortPriority();
                });
            });

            auto *priority = new QSpinBox;
            priority->setObjectName(QStringLiteral("SortOrder_%1").arg(row));
            // 0 stands for no priority given yet; picking a sort direction replaces it with a real
            // one.
            priority->setRange(0, 999);
            priority->setValue(o.sortPriority);
            Criteria_Grid->setCellWidget(row, SortOrderColumn, priority);
            connect(priority, &QSpinBox::valueChanged, this, [this, row](int v) {
                setColumnFromGrid(row, [v](bool &, ColumnOptions &o) { o.sortPriority = v; });
            });

            Criteria_Grid->setItem(row, CriteriaColumn, new QTableWidgetItem(o.criteria));
        }
    }
    Criteria_Grid->resizeColumnsToContents();
    Criteria_Grid->horizontalHeader()->setSectionResizeMode(CriteriaColumn, QHeaderView::Stretch);
    m_fillingGrid = false;
}

// One more than the highest priority among sorted columns: with 1 and 4 in use it gives 5, with
// none sorted 1. Priorities left on unsorted columns do not count.
int TFQueryBuilder::nextSortPriority() const
{
    int highest = 0;
    for (const DiagramTable &t : builder()->model().tables())
        for (const ColumnOptions &o : t.options)
            if (o.sort != SortOrder::None)
                highest = qMax(highest, o.sortPriority);
    return highest + 1;
}

// Applies one edit by letting the callback change copies of the column's tick and options, then
// handing the results to the view. The callback sees the current model values, so it needs to set
// only the field it is about.
void TFQueryBuilder::setColumnFromGrid(int row, const std::function<void(bool &, ColumnOptions &)> &change)
{
    if (m_fillingGrid)
        return;
    const QTableWidgetItem *name = Criteria_Grid->item(row, NameColumn);
    if (!name)
        return;
    const int t = name->data(Qt::UserRole).toInt(), c = name->data(Qt::UserRole + 1).toInt();
    QueryDiagramView *view = builder();
    // The indexes date from the last fill, while builder() is evaluated now and may give another
    // diagram, so they are checked before use.
    if (t < 0 || t >= view->model().tables().size() || c < 0 || c >= view->model().tables().at(t).columns.size())
        return;
    bool ticked = view->model().tables().at(t).ticked.value(c);
    ColumnOptions options = view->model().tables().at(t).options.value(c);
    change(ticked, options);
    // Suppresses the refill that the view's changed signal would cause while a cell widget of this
    // list is still emitting.
    m_editingGrid = true;
    if (ticked != view->model().tables().at(t).ticked.value(c))
        view->setTicked(t, c, ticked);
    view->setOptions(t, c, options);
    m_editingGrid = false;
    // The callback may have assigned a priority, as choosing a sort direction does, so the spin
    // box is brought up to date. Its signals are blocked to keep this from coming back as another
    // edit.
    if (auto *priority = qobject_cast<QSpinBox *>(Criteria_Grid->cellWidget(row, SortOrderColumn))) {
        const QSignalBlocker block(priority);
        priority->setValue(options.sortPriority);
    }
}

// Reads the table's column names through the window's session and places the table on the diagram
// in use. A null table is refused silently; a missing session or a failed query shows a message
// first.
bool TFQueryBuilder::AddSelectedTable(const TableRef &table)
{
    if (table.isNull())
        return false;
    Session *s = SessionTab.session();
    if (!s) {
        Dialogs::showMessage(this, message(13));
        return false;
    }
    // The columns from the catalog: a row read from the table itself would hold a lock on it
    // until the session's transaction ends (autocommit is off), and hang another client's
    // RENAME or ALTER until then.
    SqlError err;
    const auto rows = s->open(fieldListSql(table, QStringLiteral("`")), &err);
    if (!rows) {
        Dialogs::showMessage(this, message(7) + err.text, Dialogs::Kind::Error);
        return false;
    }
    QStringList columns;
    for (const FieldEntry &f : readFieldEntries(*rows))
        columns << f.name;
    // m_editingGrid is not set here, so a changed signal from the view refills the column list
    // with the new rows.
    builder()->addTable(table, columns);
    return true;
}

// Entering the SQL page writes the diagram's current statement into the editor, replacing what was
// typed there.
void TFQueryBuilder::Builder_PageControlChange(int index)
{
    if (index != SqlPage)
        return;
    SQL_RichEdit->setText(builderSql());
    if (All_DBGrid->hasResult())
        setDataPageVisible(true);
}

bool TFQueryBuilder::dataPageVisible() const { return Builder_PageControl->isTabVisible(DataPage); }

void TFQueryBuilder::setDataPageVisible(bool on) { Builder_PageControl->setTabVisible(DataPage, on); }

// With no main window or an empty statement it returns before touching anything, so the result of
// an earlier run stays in the grid.
bool TFQueryBuilder::RunQuery()
{
    if (!Fmain)
        return false;
    const QString sql = builderSql();
    if (sql.isEmpty())
        return false;
    auto rows = Fmain->OpenQuery(this, sql);
    if (!rows) {
        // The rows of an earlier run are not this statement's: they go, with their count.
        All_DBGrid->setResult(nullptr);
        m_status[RecordPanel]->clear();
        setDataPageVisible(false);
        SQL_DBNavigator->updateButtons();
        // Moving to the SQL page can call Builder_PageControlChange, which shows the Data tab
        // again if the grid has a result. The grid must therefore be emptied before this step.
        Builder_PageControl->setCurrentIndex(SqlPage);
        return false;
    }
    auto result = std::make_shared<const ResultSet>(std::move(*rows));
    // Read now, because the pointer is moved into the grid on the next line and is null
    // afterwards.
    const int count = result->rowCount();
    All_DBGrid->setResult(std::move(result));  // no sort marks
    All_DBGrid->setStatementText(sql);
    All_DBGrid->fitColumns();
    // The first record counts as current: 120 rows give "1 / 120", an empty result "0 / 0".
    m_status[RecordPanel]->setText(QStringLiteral("%1 / %2").arg(count > 0 ? 1 : 0).arg(count));
    SQL_DBNavigator->updateButtons();
    // The tab has to be visible before it is made the current one.
    setDataPageVisible(true);
    Builder_PageControl->setCurrentIndex(DataPage);
    return true;
}

// Acts only when the SQL editor holds the focus in this window. The false result tells the caller
// that no dialog was opened.
bool TFQueryBuilder::showSearch(bool replace)
{
    if (!Fmain || focusWidget() != SQL_RichEdit)
        return false;
    Fmain->ActiveEditor = SQL_RichEdit;
    Fmain->ShowSearchDialog(replace);
    return true;
}

bool TFQueryBuilder::ShowFindDialog() { return showSearch(false); }

bool TFQueryBuilder::ShowReplaceDialog() { return showSearch(true); }

void TFQueryBuilder::contextMenuEvent(QContextMenuEvent *event)
{
    if (!GridCommands::popupOverGrid(this, event, All_DBGrid, Grid_PopupMenu))
        ChildWindow::contextMenuEvent(event);
}

// Serves three kinds of watched objects: the SQL editor's keys, the grid's copy shortcut and the
// pages' titles. Everything else goes on to the base class.
bool TFQueryBuilder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SQL_RichEdit && event->type() == QEvent::KeyPress) {
        // Typing here is no part of a run that Ctrl+Enter in a monitor pane started.
        if (Fmain)
            Fmain->CtrlEnterRun = false;
        // A true result from handleTabKey keeps the key from the editor; otherwise the editor
        // handles it as usual.
        return handleTabKey(SQL_RichEdit, static_cast<QKeyEvent *>(event));
    }
    // Ctrl+C in the grid is Copy Cell: the cell block, also where rows can be selected.
    if (watched == All_DBGrid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event) == QKeySequence::Copy) {
        ppmCopyClick();
        return true;
    }
    if (event->type() == QEvent::WindowTitleChange) {
        if (auto *w = qobject_cast<QWidget *>(watched)) {
            // The editor and the grid pass through this filter too; they are not pages, so indexOf
            // gives -1 and no tab is renamed.
            const int i = Builder_PageControl->indexOf(w);
            if (i >= 0)
                Builder_PageControl->setTabText(i, w->windowTitle());
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

void TFQueryBuilder::ppmCopyClick()
{
    // The cell block, whatever the row selection option.
    TSelectionBlock *block = All_DBGrid->selectionBlock();
    // The selection block is created in showEvent, so there may be none before the window was
    // first shown.
    if (!All_DBGrid->hasResult() || !block)
        return;
    block->copyToClipboard();
    m_status[MessagePanel]->setText(message(103));
}

// The status message appears only when the helper reports success, so a text from an earlier copy
// stays if nothing was copied.
void TFQueryBuilder::CopyRow_BtnClick()
{
    if (GridCommands::copyRows(All_DBGrid))
        m_status[MessagePanel]->setText(message(103));
}

void TFQueryBuilder::CopyAll_BtnClick()
{
    if (GridCommands::copyAll(All_DBGrid))
        m_status[MessagePanel]->setText(message(103));
}

void TFQueryBuilder::gridexport_btnClick()
{
    if (!All_DBGrid->hasResult())
        return;
    GridCommands::exportDialog(this, All_DBGrid);
}

void TFQueryBuilder::AutoSize_BtnClick()
{
    if (All_DBGrid->hasResult())
        All_DBGrid->fitColumns();
}

// Like export and auto size, does nothing while the grid has no result.
void TFQueryBuilder::PreviewDetail1Click()
{
    if (All_DBGrid->hasResult())
        TFText::showFor(All_DBGrid, this);
}

} // namespace halvora
