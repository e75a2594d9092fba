// The main window's export and import commands.

#include "app/WindowTexts.h"
#include "app/Umain.h"
#include "transfer/UExportProcess.h"
#include "transfer/UExportText.h"
#include "transfer/UImportProcess.h"

#include <QAction>

namespace halvora {

void TFmain::ExportFile_BtnClick() { showModalWindow(new TFExportText(this)); }

void TFmain::Export_BtnClick() { showModalWindow(new TFExportProcess(this)); }

void TFmain::Import_BtnClick() { showModalWindow(new TFImportProcess(this)); }

void TFmain::connectTransferCommands()
{
    const auto on = [this](const char *name, void (TFmain::*slot)()) {
        if (QAction *a = action(QString::fromLatin1(name))) {
            a->setEnabled(true);  // marks the command as built; enabling follows the connection
            connect(a, &QAction::triggered, this, slot);
        }
    };
    on("ExportFile_Btn", &TFmain::ExportFile_BtnClick);
    on("Export_Btn", &TFmain::Export_BtnClick);
    on("Import_Btn", &TFmain::Import_BtnClick);
}

} // namespace halvora
