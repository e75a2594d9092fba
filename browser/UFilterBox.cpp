#include "browser/UFilterBox.h"

#include "app/Umain.h"
#include "browser/UDDLSQL.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "platform/LanguageSource.h"
#include "sql/GridCommands.h"
#include "sql/HalvDBGrid.h"
#include "sql/UText.h"
#include "sql/dxGridBlockSelection.h"
#include "sql/writers/DataWriters.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace halvora {

namespace {

const QString kFilterSection = QStringLiteral("FFilterBox");
const QString kQuote = QStringLiteral("`");

enum TreeColumn { ViewColumn = 0, NameColumn = 1, SortColumn = 2 };

// Quoting of values for a session that is gone (Show SQL still shows the text): the server's
// default escapes.
const Session &offlineQuoting()
{
    static const Session offline;
    return offline;
}

} // namespace

// ------------------------------------------------------------------------------------------
// The condition editor

FilterConditionEditor::FilterConditionEditor(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(2);
    outer->addLayout(m_rows);
    Prompt_Btn = new QPushButton(this);
    Prompt_Btn->setObjectName(QStringLiteral("Prompt_Btn"));
    Prompt_Btn->setFlat(true);
    Prompt_Btn->setStyleSheet(QStringLiteral("text-align: left; color: palette(link);"));
    outer->addWidget(Prompt_Btn);
    outer->addStretch();
    connect(Prompt_Btn, &QPushButton::clicked, this, [this] {
        if (!m_fields.isEmpty())
            addCondition();
    });
}

void FilterConditionEditor::setFields(const QStringList &fields)
{
    clearConditions();
    m_fields = fields;
}

void FilterConditionEditor::setPrompt(const QString &text) { Prompt_Btn->setText(text); }

QString FilterConditionEditor::prompt() const { return Prompt_Btn->text(); }

void FilterConditionEditor::clearConditions()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

int FilterConditionEditor::rowCount() const { return m_rows->count(); }

QWidget *FilterConditionEditor::addCondition()
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("Condition_%1").arg(++m_made));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *join = new QComboBox(row);
    join->setObjectName(QStringLiteral("Join"));
    join->addItems({QStringLiteral("AND"), QStringLiteral("OR")});
    auto *field = new QComboBox(row);
    field->setObjectName(QStringLiteral("Field"));
    field->addItems(m_fields);
    auto *op = new QComboBox(row);
    op->setObjectName(QStringLiteral("Operator"));
    for (FilterOperator o : filterOperators())
        op->addItem(filterOperatorText(o), int(o));
    auto *value = new QLineEdit(row);
    value->setObjectName(QStringLiteral("Value"));
    auto *remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("Remove"));
    remove->setText(QStringLiteral("\u00d7"));
    h->addWidget(join);
    h->addWidget(field, 2);
    h->addWidget(op, 1);
    h->addWidget(value, 3);
    h->addWidget(remove);
    // The first row has nothing before it to join to.
    join->setVisible(m_rows->count() > 0);
    connect(op, &QComboBox::currentIndexChanged, value, [op, value] {
        value->setEnabled(filterOperatorTakesValue(FilterOperator(op->currentData().toInt())));
    });
    connect(remove, &QToolButton::clicked, this, [this, row] { removeRow(row); });
    m_rows->addWidget(row);
    field->setFocus();
    return row;
}

void FilterConditionEditor::removeRow(QWidget *row)
{
    m_rows->removeWidget(row);
    row->deleteLater();
    row->hide();
    if (m_rows->count() > 0)
        if (QWidget *first = m_rows->itemAt(0)->widget())
            if (auto *join = first->findChild<QComboBox *>(QStringLiteral("Join")))
                join->hide();
}

QList<FilterCondition> FilterConditionEditor::conditions() const
{
    QList<FilterCondition> out;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *row = m_rows->itemAt(i)->widget();
        if (!row)
            continue;
        FilterCondition c;
        c.field = row->findChild<QComboBox *>(QStringLiteral("Field"))->currentText();
        c.op = FilterOperator(row->findChild<QComboBox *>(QStringLiteral("Operator"))->currentData().toInt());
        c.value = row->findChild<QLineEdit *>(QStringLiteral("Value"))->text();
        c.orWithPrevious = row->findChild<QComboBox *>(QStringLiteral("Join"))->currentIndex() == 1;
        out << c;
    }
    return out;
}

// ------------------------------------------------------------------------------------------
// The window

TFFilterBox::TFFilterBox(QWidget *parent) : ChildWindow(parent)
{
    if (Fmain)
        setFont(Fmain->font());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Top_Panel"));
    auto *grid = new QGridLayout(top);
    grid->setContentsMargins(4, 4, 4, 4);
    auto *tableLabel = new QLabel(QStringLiteral("Table:"), top);
    tableLabel->setObjectName(QStringLiteral("Table_Label"));
    TableComboBox = new QComboBox(top);
    TableComboBox->setObjectName(QStringLiteral("TableComboBox"));
    TableComboBox->setMinimumWidth(200);
    tableLabel->setBuddy(TableComboBox);
    auto *fieldLabel = new QLabel(QStringLiteral("Fields:"), top);
    fieldLabel->setObjectName(QStringLiteral("Field_Label"));
    auto *fieldRow = new QHBoxLayout;
    FieldStr_Edit = new QLineEdit(top);
    FieldStr_Edit->setObjectName(QStringLiteral("FieldStr_Edit"));
    FieldStr_Edit->setReadOnly(true);
    FieldStr_Btn = new QToolButton(top);
    FieldStr_Btn->setObjectName(QStringLiteral("FieldStr_Btn"));
    FieldStr_Btn->setArrowType(Qt::DownArrow);
    fieldRow->addWidget(FieldStr_Edit, 1);
    fieldRow->addWidget(FieldStr_Btn);
    fieldLabel->setBuddy(FieldStr_Edit);
    auto *whereLabel = new QLabel(QStringLiteral("WHERE clause:"), top);
    whereLabel->setObjectName(QStringLiteral("Where_Label"));
    whereLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *conditionsArea = new QScrollArea(top);
    conditionsArea->setObjectName(QStringLiteral("Conditions_Area"));
    conditionsArea->setWidgetResizable(true);
    conditionsArea->setMinimumHeight(90);
    GriddPSCFltBox = new FilterConditionEditor(conditionsArea);
    GriddPSCFltBox->setObjectName(QStringLiteral("GriddPSCFltBox"));
    GriddPSCFltBox->setPrompt(text("PromptNoTable", QStringLiteral("Choose a table")));
    conditionsArea->setWidget(GriddPSCFltBox);
    auto *buttons = new QVBoxLayout;
    RunSQL_Btn = new QPushButton(QStringLiteral("Run(F5)"), top);
    RunSQL_Btn->setObjectName(QStringLiteral("RunSQL_Btn"));
    ViewSQL_Btn = new QPushButton(QStringLiteral("Show SQL"), top);
    ViewSQL_Btn->setObjectName(QStringLiteral("ViewSQL_Btn"));
    buttons->addWidget(RunSQL_Btn);
    buttons->addWidget(ViewSQL_Btn);
    buttons->addStretch();
    grid->addWidget(tableLabel, 0, 0);
    grid->addWidget(TableComboBox, 0, 1);
    grid->addWidget(fieldLabel, 1, 0);
    grid->addLayout(fieldRow, 1, 1);
    grid->addWidget(whereLabel, 2, 0);
    grid->addWidget(conditionsArea, 2, 1);
    grid->addLayout(buttons, 0, 2, 3, 1);
    grid->setColumnStretch(1, 1);

    // The column pop-up.
    Field_Panel = new QFrame(this, Qt::Popup);
    Field_Panel->setObjectName(QStringLiteral("Field_Panel"));
    Field_Panel->setFrameShape(QFrame::StyledPanel);
    auto *panelLayout = new QVBoxLayout(Field_Panel);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    AllField_CheckEdit = new QCheckBox(QStringLiteral("Select all"), Field_Panel);
    AllField_CheckEdit->setObjectName(QStringLiteral("AllField_CheckEdit"));
    AllField_CheckEdit->setChecked(true);
    Field_TreeList = new QTreeWidget(Field_Panel);
    Field_TreeList->setObjectName(QStringLiteral("Field_TreeList"));
    Field_TreeList->setRootIsDecorated(false);
    Field_TreeList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Field_TreeList->setHeaderLabels({QStringLiteral("View"), QStringLiteral("Field Name"), QStringLiteral("Sort")});
    Field_TreeList->header()->setStretchLastSection(false);
    Field_TreeList->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    panelLayout->addWidget(AllField_CheckEdit);
    panelLayout->addWidget(Field_TreeList);

    Filter_Splitter = new QSplitter(Qt::Vertical, this);
    Filter_Splitter->setObjectName(QStringLiteral("Filter_Splitter"));
    Filter_Splitter->addWidget(top);
    All_DBGrid = new THalvDBGrid(Filter_Splitter);
    All_DBGrid->setObjectName(QStringLiteral("All_DBGrid"));
    Filter_Splitter->addWidget(All_DBGrid);
    Filter_Splitter->setStretchFactor(1, 1);
    layout->addWidget(Filter_Splitter, 1);

    SQL_StatusBar = new QStatusBar(this);
    SQL_StatusBar->setObjectName(QStringLiteral("SQL_StatusBar"));
    SQL_StatusBar->setSizeGripEnabled(false);
    for (int i = 0; i < kStatusPanels; ++i) {
        m_status[i] = new QLabel(SQL_StatusBar);
        m_status[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        m_status[i]->setFrameShape(QFrame::Panel);
        m_status[i]->setFrameShadow(QFrame::Sunken);
        if (i < MessagePanel) {
            m_status[i]->setMinimumWidth(80);
            m_status[i]->setAlignment(Qt::AlignCenter);
            SQL_StatusBar->addWidget(m_status[i]);
        } else {
            m_status[i]->setMinimumWidth(50);
            SQL_StatusBar->addWidget(m_status[i], 1);
        }
    }
    layout->addWidget(SQL_StatusBar);

    buildCommands();

    connect(TableComboBox, &QComboBox::activated, this, [this] { TableComboBoxChange(); });
    connect(FieldStr_Btn, &QToolButton::clicked, this, &TFFilterBox::showFieldPanel);
    connect(AllField_CheckEdit, &QCheckBox::clicked, this, [this] { AllField_CheckEditChange(); });
    connect(Field_TreeList, &QTreeWidget::itemChanged, this, [this] { rebuildColumnText(); });
    connect(RunSQL_Btn, &QPushButton::clicked, this, &TFFilterBox::RunSQL_BtnClick);
    connect(ViewSQL_Btn, &QPushButton::clicked, this, &TFFilterBox::ViewSQL_BtnClick);
    connect(All_DBGrid, &THalvDBGrid::currentRecordChanged, this, [this](int record, int total) {
        m_status[RecordPanel]->setText(QStringLiteral("%1 / %2").arg(record).arg(total));
    });
    connect(All_DBGrid, &THalvDBGrid::copied, this, [this] { m_status[MessagePanel]->setText(message(103)); });
}

TFFilterBox::~TFFilterBox() = default;

QString TFFilterBox::text(const char *key, const QString &fallback) const
{
    if (Fmain && Fmain->LangSource) {
        const QString t = Fmain->LangSource->text(kFilterSection, QString::fromLatin1(key));
        if (!t.isEmpty())
            return t;
    }
    return fallback;
}

QString TFFilterBox::message(int n) const { return Fmain ? Fmain->message(n) : QString(); }

QString TFFilterBox::statusText(int panel) const
{
    return panel >= 0 && panel < kStatusPanels ? m_status[panel]->text() : QString();
}

QAction *TFFilterBox::command(const QString &name) const { return m_commands.value(name.toLower()); }

void TFFilterBox::buildCommands()
{
    Grid_PopupMenu = GridCommands::buildMenu(
        this,
        {{{"ppmCopy", "Copy Cell", [this] { ppmCopyClick(); }},
          {"CopyRow_Btn", "Copy Select Row", [this] { CopyRow_BtnClick(); }},
          {"CopyAll_Btn", "Copy &All record", [this] { CopyAll_BtnClick(); }}},
         {{"SaveXML_Btn", "Save to &XML", [this] { SaveXML_BtnClick(); }},
          {"SaveHTML_Btn", "Save to &HTML", [this] { SaveHTML_BtnClick(); }},
          {"SaveExcel_Btn", "Save to &Excel", [this] { SaveExcel_BtnClick(); }}},
         {{"gridexport_btn", "Export grid &data", [this] { gridexport_btnClick(); }}},
         {{"AutoSize_Btn", "Auto &field size width", [this] { AutoSize_BtnClick(); }}},
         {{"PreviewDetail1", "Preview Detail", [this] { PreviewDetail1Click(); }}}},
        m_commands);
}

void TFFilterBox::showEvent(QShowEvent *event)
{
    ChildWindow::showEvent(event);
    if (!m_firstShowDone) {
        m_firstShowDone = true;
        FormShow();
    }
}

void TFFilterBox::FormShow()
{
    if (!Fmain)
        return;
    setFont(Fmain->font());
    const MainOptions &options = Fmain->options;
    All_DBGrid->setupOptions(GridMode::Run, options.MultiSelectRows);
    All_DBGrid->setGridFont(resolveFixedFont(options.GridFontName, options.GridFontSize));
    auto *block = new TSelectionBlock(All_DBGrid);
    block->setObjectName(QStringLiteral("BlockAll_DBGrid"));
    if (Fmain->ActiveSession)
        m_status[LoginPanel]->setText(Fmain->ActiveSession->login());
    const QString database = Fmain->DatabaseComboBox ? Fmain->DatabaseComboBox->currentText() : QString();
    m_status[DatabasePanel]->setText(database);
    loadTableList(database);
}

bool TFFilterBox::loadTableList(const QString &database)
{
    TableComboBox->clear();
    m_listedDatabase = database;
    if (database.isEmpty())
        return false;
    Session *s = Fmain ? Fmain->activeConnection() : nullptr;
    if (!s) {
        Dialogs::showMessage(this, message(13));
        return false;
    }
    SqlError err;
    const auto rows = s->open(QStringLiteral("SHOW TABLES FROM ") + Session::quoteIdentifier(database), &err);
    if (!rows) {
        Dialogs::showMessage(this, message(7) + err.text, Dialogs::Kind::Error);
        return false;
    }
    QStringList names;
    for (int r = 0; r < rows->rowCount(); ++r)
        names << rows->text(r, 0);
    TableComboBox->addItems(names);
    TableComboBox->setCurrentIndex(-1);
    return true;
}

bool TFFilterBox::chooseTable(const TableRef &table)
{
    if (table.isNull())
        return false;
    if (table.database != m_listedDatabase && !loadTableList(table.database))
        return false;
    const int i = TableComboBox->findText(table.table, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0)
        return false;
    TableComboBox->setCurrentIndex(i);
    TableComboBoxChange();
    return true;
}

void TFFilterBox::TableComboBoxChange()
{
    const QString t = TableComboBox->currentText();
    if (t.isEmpty() || !Fmain)
        return;
    GriddPSCFltBox->setPrompt(text("PromptTable", QStringLiteral("%1: click here to add a condition")).arg(t));
    // The statements of this table run on the session active now.
    m_session = SessionRef(Fmain->ActiveSession);
    m_table = TableRef{m_listedDatabase, t};
    m_status[TablePanel]->setText(t);
    openIntoGrid(QStringLiteral("SELECT * FROM ") + qualifiedTableName(m_table, kQuote));
    FieldStr_Edit->clear();
    AllField_CheckEdit->setChecked(true);
    fillColumns();
}

void TFFilterBox::fillColumns()
{
    const QSignalBlocker block(Field_TreeList);
    Field_TreeList->clear();
    QStringList names;
    if (const auto &result = All_DBGrid->result())
        for (const Field &f : result->fields())
            names << f.name;
    for (const QString &name : std::as_const(names)) {
        auto *item = new QTreeWidgetItem(Field_TreeList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(ViewColumn, Qt::Checked);
        item->setText(NameColumn, name);
        auto *sort = new QComboBox(Field_TreeList);
        sort->setObjectName(QStringLiteral("Sort_") + QString::number(Field_TreeList->indexOfTopLevelItem(item)));
        sort->addItems({text("SortNone", QStringLiteral("None")), text("SortDown", QStringLiteral("Down")),
                        text("SortUp", QStringLiteral("Up"))});
        Field_TreeList->setItemWidget(item, SortColumn, sort);
    }
    GriddPSCFltBox->setFields(names);
    Field_Panel->resize(qMax(260, FieldStr_Edit->width()), qMin(int(names.size()) * 19 + 88, 600));
    rebuildColumnText();
}

QList<FilterColumn> TFFilterBox::columns() const
{
    QList<FilterColumn> out;
    for (int i = 0; i < Field_TreeList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = Field_TreeList->topLevelItem(i);
        FilterColumn c;
        c.name = item->text(NameColumn);
        c.ticked = item->checkState(ViewColumn) == Qt::Checked;
        if (auto *sort = qobject_cast<QComboBox *>(Field_TreeList->itemWidget(item, SortColumn)))
            c.sort = sort->currentIndex();
        out << c;
    }
    return out;
}

void TFFilterBox::rebuildColumnText()
{
    FieldStr_Edit->clear();
    FieldStr_Edit->setText(filterColumnText(columns()));
}

void TFFilterBox::AllField_CheckEditChange()
{
    const Qt::CheckState state = AllField_CheckEdit->isChecked() ? Qt::Checked : Qt::Unchecked;
    {
        const QSignalBlocker block(Field_TreeList);
        for (int i = 0; i < Field_TreeList->topLevelItemCount(); ++i)
            Field_TreeList->topLevelItem(i)->setCheckState(ViewColumn, state);
    }
    rebuildColumnText();
}

void TFFilterBox::showFieldPanel()
{
    Field_Panel->move(FieldStr_Edit->mapToGlobal(QPoint(0, FieldStr_Edit->height())));
    Field_Panel->show();
    Field_TreeList->setFocus();
    if (!Field_TreeList->currentItem() && Field_TreeList->topLevelItemCount() > 0)
        Field_TreeList->setCurrentItem(Field_TreeList->topLevelItem(0));
}

QString TFFilterBox::statement() const
{
    const Session *s = m_session.session();
    const Session &quoting = s ? *s : offlineQuoting();
    const QString condition =
        filterConditionText(GriddPSCFltBox->conditions(), [&quoting](const QString &v) { return quoting.quoteString(v); });
    return filterStatement(m_table, columns(), condition, kQuote);
}

void TFFilterBox::RunSQL_BtnClick()
{
    if (m_table.isNull()) {
        Dialogs::showMessage(this, message(117));
        TableComboBox->setFocus();
        return;
    }
    if (FieldStr_Edit->text().isEmpty()) {
        Dialogs::showMessage(this, message(118));
        FieldStr_Edit->setFocus();
        return;
    }
    openIntoGrid(statement());
}

bool TFFilterBox::openIntoGrid(const QString &sql)
{
    Session *s = m_session.session();
    if (!s) {
        All_DBGrid->setResult(nullptr);
        Dialogs::showMessage(this, message(13));
        return false;
    }
    SqlError err;
    auto rows = s->open(sql, &err);
    if (!rows) {
        All_DBGrid->setResult(nullptr);
        All_DBGrid->setStatementText(QString());
        m_status[RecordPanel]->setText(QStringLiteral("0 / 0"));
        Dialogs::showMessage(this, message(7) + err.text, Dialogs::Kind::Error);
        return false;
    }
    auto result = std::make_shared<const ResultSet>(std::move(*rows));
    const int count = result->rowCount();
    All_DBGrid->setResult(std::move(result));
    All_DBGrid->setStatementText(sql);
    // The sort marks follow the window's sort choices.
    All_DBGrid->applyOrderBy(filterOrderList(columns(), kQuote));
    All_DBGrid->fitColumns();
    m_status[RecordPanel]->setText(QStringLiteral("%1 / %2").arg(count > 0 ? 1 : 0).arg(count));
    return true;
}

void TFFilterBox::ViewSQL_BtnClick() { TFDDLSQL::showSql(this, statement()); }

void TFFilterBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (!GridCommands::popupOverGrid(this, event, All_DBGrid, Grid_PopupMenu))
        ChildWindow::contextMenuEvent(event);
}

// ------------------------------------------------------------------------------------------
// Grid commands

void TFFilterBox::ppmCopyClick()
{
    if (GridCommands::copyCell(All_DBGrid))
        m_status[MessagePanel]->setText(message(103));
}

void TFFilterBox::CopyRow_BtnClick()
{
    if (GridCommands::copyRows(All_DBGrid))
        m_status[MessagePanel]->setText(message(103));
}

void TFFilterBox::CopyAll_BtnClick()
{
    if (GridCommands::copyAll(All_DBGrid))
        m_status[MessagePanel]->setText(message(103));
}

void TFFilterBox::AutoSize_BtnClick()
{
    if (All_DBGrid->hasResult())
        All_DBGrid->fitColumns();
}

void TFFilterBox::PreviewDetail1Click()
{
    if (All_DBGrid->hasResult())
        TFText::showFor(All_DBGrid, this);
}

void TFFilterBox::gridexport_btnClick()
{
    if (All_DBGrid->hasResult())
        GridCommands::exportDialog(this, All_DBGrid);
}

void TFFilterBox::SaveHTML_BtnClick()
{
    if (All_DBGrid->hasResult())
        GridCommands::saveAs(this, kFilterSection, All_DBGrid, ExportFormat::Html);
}

void TFFilterBox::SaveExcel_BtnClick()
{
    if (All_DBGrid->hasResult())
        GridCommands::saveAs(this, kFilterSection, All_DBGrid, ExportFormat::Excel);
}

void TFFilterBox::SaveXML_BtnClick()
{
    if (All_DBGrid->hasResult())
        GridCommands::saveXml(this, kFilterSection, All_DBGrid, m_session.session());
}

} // namespace halvora
