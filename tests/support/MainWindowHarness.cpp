#include "support/MainWindowHarness.h"

#include "app/UDM.h"
#include "app/UIngShow.h"
#include "app/Ulogin.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace halvora::test {

MainWindowHarness::MainWindowHarness() : m_server(testServer()) {}

MainWindowHarness::~MainWindowHarness() { stop(); }

void MainWindowHarness::setUpOnce()
{
    Dialogs::setScripted(true);
    if (!DM) {
        DM = new TDM;
        DM->Timer1->stop();
    }
}

TFmain *MainWindowHarness::start(LoginDialog login)
{
    resetUserFolder();
    return startKeepingSettings(login);
}

TFmain *MainWindowHarness::startKeepingSettings(LoginDialog login)
{
    Dialogs::clearShown();
    m_window = std::make_unique<TFmain>();
    FIngShow = new TFIngShow(m_window.get());
    QSignalSpy painted(m_window.get(), &TFmain::firstPaintDone);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    if (painted.isEmpty())
        painted.wait(2000);  // a start whose first paint ends early emits nothing
    QTest::qWait(10);
    if (login == LoginDialog::Cancel) {
        // The modal login dialog would take every key: close it with Esc, as a user who
        // starts without a session does.
        for (Tflogin *dialog : m_window->findChildren<Tflogin *>()) {
            if (!dialog->isVisible())
                continue;
            QTest::keyClick(dialog, Qt::Key_Escape);
            if (dialog->isVisible())
                dialog->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_window->activateWindow();
        QApplication::setActiveWindow(m_window.get());
        QTest::qWait(10);
    }
    return m_window.get();
}

void MainWindowHarness::stop()
{
    if (!m_window)
        return;
    for (int n = 1; n <= TDM::kSlots; ++n)
        DM->disconnectSlot(DM->OraSession(n));
    m_window->close();
    QTest::qWait(10);  // closed sub-windows delete themselves while the frame still exists
    m_window.reset();
    FIngShow = nullptr;
}

bool MainWindowHarness::clickMenuItem(const QString &menuName, const QString &actionName)
{
    QMenu *menu = m_window ? m_window->menu(menuName) : nullptr;
    QAction *item = m_window ? m_window->action(actionName) : nullptr;
    if (!menu || !item || !menu->actions().contains(item))
        return false;
    menu->popup(m_window->mapToGlobal(QPoint(10, 10)));
    if (!QTest::qWaitForWindowExposed(menu) || !item->isEnabled()) {
        menu->close();
        return false;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QTest::qWait(1);
    return true;
}

SessionSlot *MainWindowHarness::connect(int n, const QString &database, bool autoCommit)
{
    return connect(n, connectParams(m_server, database), autoCommit);
}

SessionSlot *MainWindowHarness::connect(int n, const ConnectParams &params, bool autoCommit, QString *error)
{
    QString reason;
    SessionSlot *slot = DM->OraSession(n);
    if (!DM->connectSlot(slot, params, autoCommit, &reason)) {
        qWarning() << "connect failed:" << reason;
        if (error)
            *error = reason;
        return nullptr;
    }
    return slot;
}

} // namespace halvora::test
