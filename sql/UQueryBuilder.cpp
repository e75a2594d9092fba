#include "sql/UQueryBuilder.h"

#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "platform/LanguageSource.h"
#include "sql/EditorCommands.h"
#include "sql/GridCommands.h"
#include "sql/HalvDBGrid.h"
#include "sql/QueryDiagramView.h"
#include "sql/UText.h"
#include "sql/dxGridBlockSelection.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

namespace halvora {

namespace {
const QString kBuilderSection = QStringLiteral("FQueryBuilder");
}

TFQueryBuilder::TFQueryBuilder(QWidget *parent) : ChildWindow(parent)
{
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
    builderLayout->addWidget(emsQueryBuilder2);
    builderLayout->addWidget(emsQueryBuilder1);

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
    All_DBGrid = new THalvDBGrid(Data_TabSheet);
    All_DBGrid->setObjectName(QStringLiteral("All_DBGrid"));
    All_DBGrid->installEventFilter(this);
    dataLayout->addWidget(All_DBGrid);

    // A page's caption is its window title (what the language files set); the tab follows it.
    const QString captions[] = {QStringLiteral("Builder"), QStringLiteral("SQL"), QStringLiteral("Data")};
    int n = 0;
    for (QWidget *page : {Builder_TabSheet, SQL_TabSheet, Data_TabSheet}) {
        page->setWindowTitle(captions[n++]);
        Builder_PageControl->addTab(page, page->windowTitle());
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
        SQL_StatusBar->addWidget(m_status[i], i);
    }
    layout->addWidget(SQL_StatusBar);
    buildCommands();

    connect(Builder_PageControl, &QTabWidget::currentChanged, this, &TFQueryBuilder::Builder_PageControlChange);
    for (QueryDiagramView *view : {emsQueryBuilder1, emsQueryBuilder2})
        connect(view, &QueryDiagramView::tableDropped, this, [this](const TableRef &t) { AddSelectedTable(t); });
    connect(All_DBGrid, &THalvDBGrid::currentRecordChanged, this, [this](int record, int total) {
        m_status[RecordPanel]->setText(QStringLiteral("%1 / %2").arg(record).arg(total));
    });
    connect(All_DBGrid, &THalvDBGrid::copied, this, [this] { m_status[MessagePanel]->setText(message(103)); });
    // Activation comes after the main window's own handling (the session switch).
    if (Fmain && Fmain->MDIArea)
        connect(Fmain->MDIArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
            if (sub && sub->widget() == this)
                FormActivate();
        });
}

TFQueryBuilder::~TFQueryBuilder() = default;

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

QAction *TFQueryBuilder::command(const QString &name) const { return m_commands.value(name.toLower()); }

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
    // The diagrams' own menu item is made when the menu opens, with this caption.
    for (QueryDiagramView *view : {emsQueryBuilder1, emsQueryBuilder2})
        view->removeCaption = text("Remove_Btn.Caption", QStringLiteral("Remove"));
}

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

bool TFQueryBuilder::quotesNames() const
{
    // The window's session decides; without one, the active session.
    SessionSlot *slot = SessionTab.slot ? SessionTab.slot.data() : (Fmain ? Fmain->ActiveSession.data() : nullptr);
    return !slot || slot->Tag == 1;
}

QueryDiagramView *TFQueryBuilder::builder() const { return quotesNames() ? emsQueryBuilder2 : emsQueryBuilder1; }

QString TFQueryBuilder::builderSql() const { return diagramSql(builder()->model(), quotesNames()); }

void TFQueryBuilder::FormActivate()
{
    if (Fmain)
        Fmain->ActiveEditor = SQL_RichEdit;
    const bool mysqlForm = quotesNames();
    emsQueryBuilder2->setVisible(mysqlForm);
    emsQueryBuilder1->setVisible(!mysqlForm);
}

bool TFQueryBuilder::AddSelectedTable(const TableRef &table)
{
    if (table.isNull())
        return false;
    Session *s = SessionTab.session();
    if (!s) {
        Dialogs::showMessage(this, message(13));
        return false;
    }
    SqlError err;
    const auto rows = s->open(QStringLiteral("SELECT * FROM ") + qualifiedTableName(table, QStringLiteral("`")) +
                                  QStringLiteral(" LIMIT 0,1"),
                              &err);
    if (!rows) {
        Dialogs::showMessage(this, message(7) + err.text, Dialogs::Kind::Error);
        return false;
    }
    QStringList columns;
    for (const Field &f : rows->fields())
        columns << f.name;
    builder()->addTable(table, columns);
    return true;
}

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

bool TFQueryBuilder::RunQuery()
{
    if (!Fmain)
        return false;
    const QString sql = builderSql();
    if (sql.isEmpty())
        return false;
    auto rows = Fmain->OpenQuery(this, sql);
    if (!rows) {
        Builder_PageControl->setCurrentIndex(SqlPage);
        return false;
    }
    auto result = std::make_shared<const ResultSet>(std::move(*rows));
    const int count = result->rowCount();
    All_DBGrid->setResult(std::move(result));  // no sort marks
    All_DBGrid->setStatementText(sql);
    All_DBGrid->fitColumns();
    m_status[RecordPanel]->setText(QStringLiteral("%1 / %2").arg(count > 0 ? 1 : 0).arg(count));
    setDataPageVisible(true);
    Builder_PageControl->setCurrentIndex(DataPage);
    return true;
}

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

bool TFQueryBuilder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SQL_RichEdit && event->type() == QEvent::KeyPress) {
        // Typing here is no part of a run that Ctrl+Enter in a monitor pane started.
        if (Fmain)
            Fmain->CtrlEnterRun = false;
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
    if (!All_DBGrid->hasResult() || !block)
        return;
    block->copyToClipboard();
    m_status[MessagePanel]->setText(message(103));
}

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

void TFQueryBuilder::PreviewDetail1Click()
{
    if (All_DBGrid->hasResult())
        TFText::showFor(All_DBGrid, this);
}

} // namespace halvora
