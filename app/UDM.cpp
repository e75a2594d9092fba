#include "app/UDM.h"
#include "app/AppTexts.h"
#include "app/SessionRules.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QGuiApplication>

namespace halvora {

TDM *DM = nullptr;

SessionSlot::SessionSlot(int number, QObject *parent) : QObject(parent), m_number(number)
{
    setObjectName(QStringLiteral("OraSession%1").arg(number));
}

TDM::TDM(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    for (int n = 1; n <= kSlots; ++n)
        m_slots[size_t(n)] = new SessionSlot(n, this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TDM::Timer1Timer);
    Timer1->start();
}

TDM::~TDM()
{
    if (DM == this)
        DM = nullptr;
}

SessionSlot *TDM::OraSession(int n) const
{
    return (n >= 1 && n <= kSlots) ? m_slots[size_t(n)] : nullptr;
}

SessionSlot *TDM::sessionByName(const QString &name) const
{
    for (int n = 1; n <= kSlots; ++n)
        if (m_slots[size_t(n)]->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return m_slots[size_t(n)];
    return nullptr;
}

bool TDM::connectSlot(SessionSlot *slot, const ConnectParams &params, bool autoCommit, QString *error)
{
    if (!slot || slot->inUse()) {
        if (error)
            *error = QStringLiteral("The session slot is in use.");
        return false;
    }
    m_retired[size_t(slot->number())].reset();
    auto session = std::make_unique<Session>();
    // While the session connects or runs a statement the user sees the wait cursor.
    session->setBusyHook([](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    SqlError err;
    if (!session->connect(params, &err)) {
        if (error)
            *error = err.text;
        return false;
    }
    slot->m_session = std::move(session);
    slot->m_params = params;
    ++slot->m_generation;
    m_pingErrorShown[size_t(slot->number())] = false;

    // What the after-connect steps change, to put back if they fail.
    TFmain *main = Fmain;
    QPointer<SessionSlot> previousActive = main ? main->ActiveSession : nullptr;
    const QString previousQuote = main ? main->IdentQuote : QString();

    QString failure;
    bool ok = SessionAfterConnect(slot, &failure);
    if (ok && !slot->session()->autocommit(autoCommit, &err)) {
        ok = false;
        failure = err.text;
    }
    // The server tells whether the transaction holds changes (asked before the session
    // closes); an older server cannot, and the open-transaction flag answers alone.
    if (ok)
        slot->session()->trackTransactionState();
    if (!ok) {
        retireSession(slot);
        if (main) {
            main->removeSessionTab(slot);
            main->IdentQuote = previousQuote;
            // The previous session's tab is the current one again, and the browser shows it.
            const int previousTab = main->sessionTabIndex(previousActive);
            if (previousTab >= 0 && main->Session_PageControl->currentIndex() != previousTab)
                main->Session_PageControl->setCurrentIndex(previousTab);
            main->ActiveSession = previousActive;
            if (!previousActive)
                main->clearObjectBrowser();
            main->updateSessionCaption();
            main->ShowSessionMonitor();
        }
        if (error)
            *error = failure;
        return false;
    }
    Q_EMIT sessionConnected(slot);
    if (main)
        main->New_BtnClick();
    return true;
}

bool TDM::SessionAfterConnect(SessionSlot *slot, QString *error)
{
    TFmain *main = Fmain;
    Session *s = slot->session();
    const int n = slot->number();
    if (main) {
        main->ActiveSession = slot;
        main->updateSessionCaption();
        main->clearMonitor(n);  // what an earlier session of the slot logged is not this one's
    }
    // From now on every statement of the slot reaches the monitor.
    const QString monitor = QStringLiteral("Monitor%1").arg(n);
    s->setStatementHook([this, monitor](const QString &sql) { LogMonitorEvent(sql, monitor); });

    SqlError err;
    const auto version = s->open(QStringLiteral("SELECT VERSION()"), &err);
    if (!version || version->rowCount() < 1 || version->columnCount() < 1) {
        if (error)
            *error = err.text.isEmpty() ? QStringLiteral("The server did not report its version.") : err.text;
        return false;
    }
    const bool backquotes = serverUsesBackquotes(version->text(0, 0));
    slot->Tag = backquotes ? 1 : 0;
    if (main) {
        main->IdentQuote = backquotes ? QStringLiteral("`") : QString();
        main->addSessionTab(slot);
        main->LoadDatabaseList();
        main->LoadObjectTree();
    }
    // The connect may have been lost meanwhile (a server that closes at once).
    if (!s->isConnected()) {
        if (error)
            *error = s->errorText();
        return false;
    }
    return true;
}

void TDM::disconnectSlot(SessionSlot *slot)
{
    if (!slot || !slot->inUse())
        return;
    retireSession(slot);
    SessionAfterDisconnect(slot);
}

void TDM::SessionAfterDisconnect(SessionSlot *slot)
{
    // The disconnected session's own tab goes, whichever tab is active. The browser shows the
    // active session: it is emptied only when that is the one that went (the next tab's
    // session fills it again through the switch).
    if (TFmain *main = Fmain) {
        if (main->ActiveSession == slot)
            main->clearObjectBrowser();
        main->removeSessionTab(slot);
        main->closeWindowsOfSession(slot);
    }
    Q_EMIT sessionDisconnected(slot);
}

void TDM::releaseLostSlot(SessionSlot *slot)
{
    // The server ended the connection: the slot is free again and its tab goes; the windows
    // that were bound to it stay open and refuse to run statements.
    if (!slot->inUse())
        return;
    retireSession(slot);
    if (TFmain *main = Fmain) {
        if (main->ActiveSession == slot)
            main->clearObjectBrowser();
        main->removeSessionTab(slot);
    }
    Q_EMIT sessionDisconnected(slot);
}

void TDM::retireSession(SessionSlot *slot)
{
    if (!slot->m_session)
        return;
    slot->m_session->setStatementHook({});
    slot->m_session->disconnect();
    m_retired[size_t(slot->number())] = std::move(slot->m_session);
}

void TDM::LogMonitorEvent(const QString &sql, const QString &monitorName)
{
    // "Monitor" and the slot's digit. Runs for every statement sent: no number parsing.
    const QChar digit = monitorName.size() > 7 ? monitorName.at(7) : QChar();
    const int n = digit >= QLatin1Char('0') && digit <= QLatin1Char('9') ? digit.unicode() - '0' : -1;
    if (n < 1 || n > kSlots)
        return;
    TFmain *main = Fmain;
    if (main && main->options.ShowSQLHistory && main->ActiveSession == m_slots[size_t(n)]) {
        // The hook runs just before the statement is sent: the session's mode now is the one
        // the server reads it in.
        const Session *session = m_slots[size_t(n)]->session();
        const SqlQuoting quoting = session ? session->quoting() : Session::offlineQuoting();
        QList<MaskedPart> masked;
        const QString shown = monitorText(sql, quoting, &masked);
        main->appendToMonitor(n, shown, quoting, masked);
    }
    // The stamp tells the keep-alive, which counts minutes, that the session is in use:
    // renewing it once a second rather than for every statement of a script is enough.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 &stamp = m_lastActivity[size_t(n)];
    if (now - stamp >= 1000)
        stamp = now;
}

void TDM::Timer1Timer()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int n = 1; n <= kSlots; ++n) {
        SessionSlot *slot = m_slots[size_t(n)];
        if (!slot->inUse() || m_pingErrorShown[size_t(n)])
            continue;
        if (!slot->connected()) {  // lost while a statement ran; that statement reported it
            releaseLostSlot(slot);
            continue;
        }
        if (slot->session()->isStreaming())  // a ping now would break the read in progress
            continue;
        const qint64 last = m_lastActivity[size_t(n)];
        if (last && now.toMSecsSinceEpoch() - last <= kKeepAliveMs)
            continue;
        m_lastActivity[size_t(n)] = now.toMSecsSinceEpoch();
        // The ping waits at most the connect timeout: a server that does not answer by then
        // counts as lost, like one that closed the connection.
        SqlError err;
        if (slot->session()->ping(&err))
            continue;
        QString text = slot->login() + QLatin1Char('@') + slot->host() + QLatin1String(": ") + err.text;
        if (const QString lost = lostChangesText(slot->session()); !lost.isEmpty())
            text += QStringLiteral("\n\n") + lost;
        // A lost session is retired before the box opens: while the user reads it, its tab
        // is gone and its windows refuse to run statements.
        if (!slot->connected())
            releaseLostSlot(slot);
        // One error box per slot at a time; the timer goes on for the other slots.
        m_pingErrorShown[size_t(n)] = true;
        Dialogs::showMessage(Fmain, text, Dialogs::Kind::Error);
        m_pingErrorShown[size_t(n)] = false;
    }
}

} // namespace halvora
