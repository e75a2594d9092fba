// The main window's administration commands: the user manager and the host-status window.

#include "app/WindowTexts.h"
#include "admin/USystem.h"
#include "admin/UUser.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QPointer>

namespace halvora {

void TFmain::Usermanager_BtnClick()
{
    auto *window = new TFUser(this);
    // Without the user list the window has nothing to show: the reason has been shown.
    if (!window->OpenUsers()) {
        delete window;
        return;
    }
    showModalWindow(window);
}

void TFmain::HostProperty_BtnClick() { showModalWindow(new TFSystem(this)); }

void TFmain::connectAdminCommands()
{
    const auto on = [this](const char *name, void (TFmain::*slot)()) {
        if (QAction *a = action(QString::fromLatin1(name))) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, slot);
        }
    };
    on("Usermanager_Btn", &TFmain::Usermanager_BtnClick);
    on("HostProperty_Btn", &TFmain::HostProperty_BtnClick);
}

} // namespace halvora
