#include "app/ChildWindow.h"

#include <QCloseEvent>

namespace halvora {

void ChildWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closeConfirmed && !queryClose()) {
        event->ignore();
        return;
    }
    m_closeConfirmed = false;
    event->accept();
}

} // namespace halvora
