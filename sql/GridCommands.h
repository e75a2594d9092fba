#pragma once
// The grid commands that the SQL and table windows share: the export dialog, the saves to
// HTML, Excel and XML, each over the grid's rows in their shown order and visible columns.
// `section` is the language-file section of the calling window (its dialog titles and
// failure texts).

#include "sql/writers/ExportSource.h"

#include <QString>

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

} // namespace GridCommands
} // namespace halvora
