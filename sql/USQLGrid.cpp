// The grid command family of the SQL window: copies, column names, best fit, the text
// viewer, the field-list box, column sorting, the export dialog and the saves to HTML, Excel
// and XML; and the navigator of a Run & Edit grid.

#include "sql/USQL.h"

#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/LanguageSource.h"
#include "sql/DataNavigator.h"
#include "sql/EditableResult.h"
#include "sql/ExportDialog.h"
#include "sql/GridCommands.h"
#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"
#include "sql/UFieldSorting.h"
#include "sql/UFieldsList.h"
#include "sql/UText.h"
#include "sql/dxGridBlockSelection.h"
#include "sql/writers/DataWriters.h"
#include "sql/writers/GridXml.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QToolBar>

namespace halvora {


// The one navigator is built without a grid; attachNavigator() and detachNavigator() later only
// change the grid and the refresh action it holds.
void TFSQL::buildGridCommands()
{
    SQL_DBNavigator = new DataNavigator(SQL_CenterPanel);
    SQL_DBNavigator->setObjectName(QStringLiteral("SQL_DBNavigator"));
    SQL_CenterPanel->addWidget(SQL_DBNavigator);
    SQL_DBNavigator->setSession([this]() -> Session * { return SessionTab.session(); });
    connect(SQL_DBNavigator, &DataNavigator::statusMessage, this,
            [this](const QString &text) { setStatusText(MessagePanel, text); });
    // The last focused control of the window; a menu or another window taking the focus
    // leaves it as it was.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Qt passes null when the application loses the focus, and isAncestorOf() is false for the
        // window itself, so neither case replaces the remembered control.
        if (now && isAncestorOf(now))
            m_lastFocus = now;
    });
}

// Climbs from the remembered control through its parents, so a focus inside a grid's own child,
// such as its viewport or a cell editor, still finds the grid. Null means the last focus was
// elsewhere, for example in the SQL editor.
THalvDBGrid *TFSQL::activeGrid() const
{
    for (QWidget *w = m_lastFocus; w && w != this; w = w->parentWidget())
        if (auto *grid = qobject_cast<THalvDBGrid *>(w))
            return grid;
    return nullptr;
}

// Switches the focus between editor and grid. The widget focused right now decides the direction:
// anywhere inside a grid leads to the editor, anything else leads to a grid.
void TFSQL::GridFocus_BtnClick()
{
    QWidget *focus = QApplication::focusWidget();
    for (QWidget *w = focus; w && w != this; w = w->parentWidget()) {
        if (qobject_cast<THalvDBGrid *>(w)) {
            SQL_RichEdit->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
    // With the focus in the editor the remembered control is the editor as well, so activeGrid()
    // gives null and the first grid found in SQL_GridPanel is taken.
    THalvDBGrid *grid = activeGrid();
    if (!grid) {
        const QList<THalvDBGrid *> grids = SQL_GridPanel->findChildren<THalvDBGrid *>();
        if (grids.isEmpty())
            return;
        grid = grids.first();
    }
    // A hidden widget can't hold the keyboard focus, so the result area and its data page are
    // brought up before setFocus().
    if (SQL_PageControl->isHidden())
        GridView_BtnClick();
    SQL_PageControl->setCurrentWidget(Data_TabSheet);
    // Arrow keys need a current cell to start from; an existing one is kept, and a grid without
    // rows gets none.
    if (!grid->currentIndex().isValid() && grid->model() && grid->model()->rowCount() > 0)
        grid->setCurrentIndex(grid->model()->index(0, 0));
    grid->setFocus(Qt::ShortcutFocusReason);
}

// Shared gate of the grid commands. No grid brings up a message, while a grid lacking a needed
// result gives null silently; callers just stop on null in both cases.
THalvDBGrid *TFSQL::gridForCommand(bool needsResult)
{
    THalvDBGrid *grid = activeGrid();
    if (!grid) {
        Dialogs::showMessage(this, message(34));
        return nullptr;
    }
    if (needsResult && !grid->hasResult())
        return nullptr;
    return grid;
}

// The lambdas can hold the bare grid pointer because the grid is also the sender, so its
// connections end with it.
void TFSQL::bindResultGrid(THalvDBGrid *grid)
{
    connect(grid, &THalvDBGrid::entered, this, [this, grid] { GridEnter(grid); });
    connect(grid, &THalvDBGrid::columnHeaderClicked, this, [this, grid](int column) { GridColumnClick(grid, column); });
    connect(grid, &THalvDBGrid::copied, this, [this] { setStatusText(MessagePanel, [this] { return message(103); }); });
}

void TFSQL::attachNavigator(THalvDBGrid *grid)
{
    SQL_DBNavigator->setGrid(grid);
    // Refresh runs the statement that gave these rows again, whatever the editor holds now.
    const QString statement = grid->statementText();
    SQL_DBNavigator->setRefresh([this, statement] {
        // The statement runs again into a new grid; the focus keeps its row and column there.
        const QModelIndex focus = SQL_DBNavigator->grid() ? SQL_DBNavigator->grid()->currentIndex() : QModelIndex();
        if (Fmain)
            Fmain->runEditWindow(this, statement);
        // The navigator is asked again, since the run can have attached another grid; for the same
        // reason the lambda captures no grid pointer.
        THalvDBGrid *fresh = SQL_DBNavigator->grid();
        if (focus.isValid() && fresh && fresh->recordCount() > 0) {
            // The new result can be smaller: a focus on row 9 with 5 rows now present becomes
            // min(9, 4) = row 4, and the column is limited the same way.
            const QAbstractItemModel *model = fresh->model();
            fresh->setCurrentIndex(model->index(std::min(focus.row(), model->rowCount() - 1),
                                                std::min(focus.column(), model->columnCount() - 1)));
        }
    });
    SQL_CenterPanel->show();
}

void TFSQL::detachNavigator()
{
    SQL_DBNavigator->setGrid(nullptr);
    SQL_DBNavigator->setRefresh({});
}

bool TFSQL::settlePendingEdits() { return SQL_DBNavigator->settlePending(); }

// ------------------------------------------------------------------------------------------
// Copies

void TFSQL::ppmCopyClick()
{
    THalvDBGrid *grid = activeGrid();
    if (!grid || !grid->hasResult())
        return;
    if (grid->multiSelectRows()) {
        CopyRow_BtnClick();
        return;
    }
    if (TSelectionBlock *block = grid->selectionBlock()) {
        block->copyToClipboard();
    } else {
        // A grid without a block (Run & Edit): the focused cell's whole value.
        const QModelIndex focus = grid->currentIndex();
        QGuiApplication::clipboard()->setText(
            focus.isValid() ? grid->resultModel()->cellText(focus.row(), focus.column()) : QString());
    }
    setStatusText(MessagePanel, [this] { return message(103); });
}

void TFSQL::CopyRow_BtnClick()
{
    if (THalvDBGrid *grid = gridForCommand()) {
        grid->copySelectedRows();
        setStatusText(MessagePanel, [this] { return message(103); });
    }
}

void TFSQL::N35Click()
{
    if (THalvDBGrid *grid = gridForCommand()) {
        grid->copyAllRows();
        setStatusText(MessagePanel, [this] { return message(103); });
    }
}

void TFSQL::CopyFieldClick()
{
    THalvDBGrid *grid = gridForCommand();
    if (!grid)
        return;
    // Header names in the order visibleColumns() gives, joined by a bare comma: ID and NAME become
    // ID,NAME. Nothing is quoted here.
    QStringList names;
    for (int c : grid->visibleColumns())
        names << grid->model()->headerData(c, Qt::Horizontal).toString();
    QGuiApplication::clipboard()->setText(names.join(QLatin1Char(',')));
    setStatusText(MessagePanel, [this] { return message(103); });
}

void TFSQL::AutoSize_BtnClick()
{
    if (THalvDBGrid *grid = gridForCommand())
        grid->fitColumns();
}

// ------------------------------------------------------------------------------------------
// Tool windows

void TFSQL::PreviewDetail1Click()
{
    THalvDBGrid *grid = activeGrid();
    if (!grid)
        return;
    TFText::showFor(grid, this, SQL_DBNavigator);
}

void TFSQL::Fieldlisbox_BtnClick()
{
    if (THalvDBGrid *grid = gridForCommand(false))
        TFFieldList::open(grid);
}

// Keeps an open field-list box on the grid just entered; a hidden box isn't refilled, as
// Fieldlisbox_BtnClick() passes the grid when it opens one.
void TFSQL::GridEnter(THalvDBGrid *grid)
{
    if (FFieldList && FFieldList->isVisible())
        FFieldList->fill(grid);
}

// Only the navigator's own grid is posted here; if post() returns false, the sorting window isn't
// opened.
void TFSQL::GridColumnClick(THalvDBGrid *grid, int column)
{
    if (!grid->hasResult())
        return;
    // A pending edit is posted before the rows move.
    if (grid == SQL_DBNavigator->grid() && !SQL_DBNavigator->post())
        return;
    TFFieldSorting::showFor(grid, column, this);
}

// ------------------------------------------------------------------------------------------
// Exports

void TFSQL::gridexport_btnClick()
{
    if (THalvDBGrid *grid = gridForCommand(false))
        GridCommands::exportDialog(this, grid);
}

bool TFSQL::SaveGridAs(ExportFormat format)
{
    THalvDBGrid *grid = gridForCommand();
    return grid && GridCommands::saveAs(this, QStringLiteral("FSQL"), grid, format);
}

void TFSQL::SaveHTML_BtnClick() { SaveGridAs(ExportFormat::Html); }

void TFSQL::SaveExcel_BtnClick() { SaveGridAs(ExportFormat::Excel); }

void TFSQL::SaveXML_BtnClick()
{
    // XML is kept apart from SaveGridAs() because its writer also takes the session.
    if (THalvDBGrid *grid = gridForCommand())
        GridCommands::saveXml(this, QStringLiteral("FSQL"), grid, SessionTab.session());
}

} // namespace halvora
