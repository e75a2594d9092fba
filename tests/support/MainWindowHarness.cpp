#include "support/MainWindowHarness.h"

#include "app/UDM.h"
#include "app/UIngShow.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"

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

TFmain *MainWindowHarness::start()
{
    resetUserFolder();
    return startKeepingSettings();
}

TFmain *MainWindowHarness::startKeepingSettings()
{
    Dialogs::clearShown();
    m_window = std::make_unique<TFmain>();
    FIngShow = new TFIngShow(m_window.get());
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    QTest::qWait(10);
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
