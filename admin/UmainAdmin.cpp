// The main window's administration commands: the user manager and the host-status window.

#include "admin/USystem.h"
#include "admin/UUser.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QPointer>

namespace halvora {

namespace {

// Shows a modal window of the main window and frees it when it closes. While dialogs are
// scripted (tests) it opens without a modal loop of its own and frees itself on close.
void showModal(QDialog *window)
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

void TFmain::Usermanager_BtnClick()
{
    auto *window = new TFUser(this);
    // Without the user list the window has nothing to show: the reason has been shown.
    if (!window->OpenUsers()) {
        delete window;
        return;
    }
    showModal(window);
}

void TFmain::HostProperty_BtnClick() { showModal(new TFSystem(this)); }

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
