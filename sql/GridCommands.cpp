/*
 * Carries out the save, export and copy commands of a result grid and builds and shows its menu.
 * The saves and the export dialog get their data through exportSource, which gathers pointers into
 * the grid's model. saveAs and saveXml first ask for a path, then commit the cell being edited,
 * and only then take the source. Their result tells whether a file was written, whereas the copy
 * commands return false just when the grid has no result.
 */
#include "sql/GridCommands.h"

#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/LanguageSource.h"
#include "sql/EditableResult.h"
#include "sql/ExportDialog.h"
#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"
#include "sql/writers/DataWriters.h"
#include "sql/dxGridBlockSelection.h"
#include "sql/writers/GridXml.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

namespace halvora::GridCommands {

namespace {

// The fallback serves when there is no main window, no language source or an empty entry.
QString text(const QString &section, const char *key, const QString &fallback)
{
    if (Fmain && Fmain->LangSource) {
        const QString t = Fmain->LangSource->text(section, QString::fromLatin1(key));
        if (!t.isEmpty())
            return t;
    }
    return fallback;
}

void showWriteFailure(QWidget *owner, const QString &section, const QString &path, const QString &error)
{
    Dialogs::showMessage(owner, text(section, "SaveFailed", QStringLiteral("The file %1 could not be written: %2")).arg(path, error),
                         Dialogs::Kind::Error);
}

} // namespace

// The source owns nothing: result, order and edit are raw pointers into what the model holds. It
// suits a write that finishes at once; a longer use needs an owner beside it, as exportDialog
// passes one.
ExportSource exportSource(THalvDBGrid *grid)
{
    ExportSource s;
    ResultModel *model = grid->resultModel();
    s.result = model->result().get();
    s.columns = grid->visibleColumns();
    s.order = &model->rowOrder();
    s.orderIsList = model->orderIsList();
    s.edit = model->editable().get();
    return s;
}

void exportDialog(QWidget *owner, THalvDBGrid *grid)
{
    if (!grid || !grid->hasResult())
        return;
    ResultModel *model = grid->resultModel();
    // The dialog outlives this call, so it receives a shared owner: the editable result where
    // there is one, otherwise the plain result. The casts give both branches the one type that the
    // conditional needs.
    std::shared_ptr<const void> keep = model->editable() ? std::shared_ptr<const void>(model->editable())
                                                         : std::shared_ptr<const void>(model->result());
    const EditTarget target = analyseEditTarget(model->result()->fields());
    ExportDialog::showFor(exportSource(grid), keep, target.table, owner);
}

bool saveAs(QWidget *owner, const QString &section, THalvDBGrid *grid, ExportFormat format)
{
    const ExportFormatInfo &info = exportFormatInfo(format);
    const QString filter = QString::fromLatin1(info.filter) + QStringLiteral(";;All Files (*)");
    // HTML gets the suffix "htm" here in place of the extension from the format table; the filter
    // still comes from that table.
    const std::optional<QString> path = Dialogs::getSaveFileName(
        owner, text(section, "SaveGridDialog.Title", QStringLiteral("Save")), QString(), filter,
        format == ExportFormat::Html ? QStringLiteral("htm") : QString::fromLatin1(info.extension));
    if (!path || path->isEmpty())
        return false;
    // Done after the dialog, so cancelling leaves the cell editor open, and before exportSource,
    // so the written rows include the typed value.
    grid->commitEdit();
    QString error;
    if (!exportToFile(format, exportSource(grid), ExportOptions{}, *path, &error)) {
        showWriteFailure(owner, section, *path, error);
        return false;
    }
    return true;
}

bool saveXml(QWidget *owner, const QString &section, THalvDBGrid *grid, Session *session)
{
    const std::optional<QString> path = Dialogs::getSaveFileName(
        owner, text(section, "SaveGridDialog.Title", QStringLiteral("Save")), QString(),
        QStringLiteral("XML Files (*.xml);;All Files (*)"), QStringLiteral("xml"));
    if (!path || path->isEmpty())
        return false;
    if (!session || !session->isConnected()) {
        Dialogs::showMessage(owner, Fmain ? Fmain->message(13) : QString());
        return false;
    }
    grid->commitEdit();
    // Every name must be able to name an element before any file is written.
    const QString bad = invalidXmlName(exportSource(grid));
    if (!bad.isEmpty()) {
        Dialogs::showMessage(owner, text(section, "XmlBadName", QStringLiteral("The column name %1 cannot be an XML element "
                                                                              "name. Name the column with AS and run the "
                                                                              "statement again.")).arg(bad),
                             Dialogs::Kind::Error);
        return false;
    }
    QString error;
    // Taken again after the commit and used at once. source.result is dereferenced below, so the
    // grid must hold a result when this is called.
    const ExportSource source = exportSource(grid);
    // Field lengths count bytes of the character set the result came in.
    if (!writeGridXml(source, *path, source.result->codec().charset(), &error)) {
        showWriteFailure(owner, section, *path, error);
        return false;
    }
    return true;
}

bool copyCell(THalvDBGrid *grid)
{
    if (!grid->hasResult())
        return false;
    // In multi-select mode the selected rows are copied, otherwise the cell block. Without a block
    // nothing reaches the clipboard, yet the answer is still true, as the grid had a result.
    if (grid->multiSelectRows())
        grid->copySelectedRows();
    else if (TSelectionBlock *block = grid->selectionBlock())
        block->copyToClipboard();
    return true;
}

bool copyRows(THalvDBGrid *grid)
{
    if (!grid->hasResult())
        return false;
    grid->copySelectedRows();
    return true;
}

bool copyAll(THalvDBGrid *grid)
{
    if (!grid->hasResult())
        return false;
    grid->copyAllRows();
    return true;
}

QMenu *buildMenu(QWidget *owner, const QList<QList<MenuCommand>> &groups, QHash<QString, QAction *> &byName)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("Grid_PopupMenu"));
    for (const QList<MenuCommand> &group : groups) {
        // The menu is empty before the first group, so no separator leads it: groups of two and
        // three commands give two entries, a separator and three entries.
        if (!menu->isEmpty())
            menu->addSeparator();
        for (const MenuCommand &c : group) {
            // The action belongs to `owner`, not to the menu, so deleting the menu alone leaves it
            // and its entry in `byName` valid.
            auto *a = new QAction(QString::fromUtf8(c.caption), owner);
            a->setObjectName(QString::fromLatin1(c.name));
            QObject::connect(a, &QAction::triggered, owner, c.run);
            // Keys are lower case, so look names up in lower case; of two names that differ only
            // in case, the later replaces the earlier.
            byName.insert(a->objectName().toLower(), a);
            menu->addAction(a);
        }
    }
    return menu;
}

bool popupOverGrid(QWidget *window, QContextMenuEvent *event, THalvDBGrid *grid, QMenu *menu)
{
    // childAt returns the deepest widget under the pointer, often the grid's viewport, so the loop
    // climbs the parents until it meets the grid or the window. The position is read in the
    // window's coordinates, so the event must be one delivered to `window`.
    for (QWidget *w = window->childAt(event->pos()); w && w != window; w = w->parentWidget()) {
        if (w == grid) {
            // popup() returns without waiting for a choice, so the menu must outlive this call.
            menu->popup(event->globalPos());
            event->accept();
            return true;
        }
    }
    return false;
}

} // namespace halvora::GridCommands
