#pragma once
// The grid commands that the SQL and table windows share: the export dialog, the saves to
// HTML, Excel and XML, each over the grid's rows in their shown order and visible columns.
// `section` is the language-file section of the calling window (its dialog titles and
// failure texts).

#include "sql/writers/ExportSource.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QContextMenuEvent;
class QMenu;
class QWidget;

namespace halvora {

class Session;
class THalvDBGrid;
enum class ExportFormat;

namespace GridCommands {

ExportSource exportSource(THalvDBGrid *grid);
// The export dialog over the grid's result (kept alive while the dialog is open).
void exportDialog(QWidget *owner, THalvDBGrid *grid);
// The save dialog, then the file; true when a file was written.
bool saveAs(QWidget *owner, const QString &section, THalvDBGrid *grid, ExportFormat format);
// The XML file of the grid with its style sheet; the connection's character set names the
// encoding. Message 13 when the session is gone.
bool saveXml(QWidget *owner, const QString &section, THalvDBGrid *grid, Session *session);

// The copies of a grid menu; false (nothing copied) while the grid has no result. Copy Cell
// takes the cell block, or the selected rows when several rows may be selected.
bool copyCell(THalvDBGrid *grid);
bool copyRows(THalvDBGrid *grid);
bool copyAll(THalvDBGrid *grid);

// A window's grid menu: one command per row, the groups apart by separators. Each command is
// an action of `owner` named as given; `byName` gets them by lower-case name.
struct MenuCommand {
    const char *name;
    const char *caption;
    std::function<void()> run;
};
QMenu *buildMenu(QWidget *owner, const QList<QList<MenuCommand>> &groups, QHash<QString, QAction *> &byName);
// Opens `menu` where a context-menu request on `grid` (it has no menu of its own) reached its
// window; false when the request came from elsewhere.
bool popupOverGrid(QWidget *window, QContextMenuEvent *event, THalvDBGrid *grid, QMenu *menu);

} // namespace GridCommands
} // namespace halvora
