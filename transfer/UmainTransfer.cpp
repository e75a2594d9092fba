// The main window's export and import commands.

#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "transfer/UExportProcess.h"
#include "transfer/UExportText.h"
#include "transfer/UImportProcess.h"

#include <QAction>
#include <QPointer>

namespace halvora {

namespace {

// Shows a modal window of the main window and frees it when it closes. While dialogs are
// scripted (tests) it opens without a modal loop of its own and frees itself on close.
void showTransferWindow(QDialog *window)
{
    if (Dialogs::isScripted()) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        return;
    }
    QPointer<QDialog> guard = window;
    window->exec();
    delete guard.data();
}

} // namespace

void TFmain::ExportFile_BtnClick() { showTransferWindow(new TFExportText(this)); }

void TFmain::Export_BtnClick() { showTransferWindow(new TFExportProcess(this)); }

void TFmain::Import_BtnClick() { showTransferWindow(new TFImportProcess(this)); }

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
