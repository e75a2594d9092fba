#pragma once
// The data module: the pool of server sessions. Five slots ("OraSession1" .. "OraSession5";
// the login dialog fills 1 to 4), each holding at most one connection, the monitor logging of
// the statements sent on them, and the one-second keep-alive.
//
// A window bound to a session keeps a SessionRef: the slot and the number of the connect it
// was made on. Once that connection is gone (disconnected, lost, or the slot reused by a later
// login) the reference is dead, and the window refuses to run statements instead of running
// them on whatever connection now fills the slot.

#include "app/SessionRules.h"
#include "platform/mysql/Session.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>

namespace halvora {

class SessionSlot : public QObject {
    Q_OBJECT
public:
    SessionSlot(int number, QObject *parent);

    int number() const { return m_number; }
    // The user's view of the slot: a connection is open on it.
    bool connected() const { return m_session && m_session->isConnected(); }
    // In use: connected by the login dialog and not yet disconnected (the link may have died).
    bool inUse() const { return bool(m_session); }
    Session *session() const { return m_session.get(); }
    quint64 generation() const { return m_generation; }

    // What the login dialog typed (the tab's caption and first hint).
    QString login() const { return m_params.user; }
    QString host() const { return m_params.host; }
    QString database() const { return m_params.database; }
    int port() const { return m_params.port; }
    ConnectionIdentity identity() const { return {m_params.user, m_params.host, m_params.port, m_params.database}; }

    // 1 when the server quotes names with backquotes, 0 otherwise; set at every connect.
    int Tag = 0;

private:
    friend class TDM;
    int m_number;
    std::unique_ptr<Session> m_session;
    ConnectParams m_params;
    quint64 m_generation = 0;
};

struct SessionRef {
    QPointer<SessionSlot> slot;
    quint64 generation = 0;

    SessionRef() = default;
    explicit SessionRef(SessionSlot *s) : slot(s), generation(s ? s->generation() : 0) {}
    // The connection this reference was made on is still the slot's and still open.
    bool alive() const { return slot && slot->inUse() && slot->generation() == generation && slot->connected(); }
    // Same connection (also when it has died since).
    bool sameAs(const SessionSlot *s) const { return s && slot == s && s->generation() == generation; }
    Session *session() const { return alive() ? slot->session() : nullptr; }
    bool isNull() const { return !slot; }
};

class TDM : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlots = 5;
    static constexpr int kLoginSlots = 4;
    static constexpr qint64 kKeepAliveMs = 86400;  // 0.001 day

    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    SessionSlot *OraSession(int n) const;  // 1..5
    // The slot named "OraSession" + n, letter case ignored; null for other names.
    SessionSlot *sessionByName(const QString &name) const;

    // Connects a slot with the login dialog's values, runs the after-connect steps and sets
    // the auto-commit flag. On any failure the slot is left free, the new tab removed and the
    // previous active session and identifier quote restored; false with the error text.
    bool connectSlot(SessionSlot *slot, const ConnectParams &params, bool autoCommit, QString *error);
    // Closes the slot's connection and runs the after-disconnect steps.
    void disconnectSlot(SessionSlot *slot);

    void LogMonitorEvent(const QString &sql, const QString &monitorName);
    void Timer1Timer();

    QDateTime lastActivity(int n) const
    {
        const qint64 ms = m_lastActivity.at(size_t(n));
        return ms ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC) : QDateTime();
    }
    void setLastActivity(int n, const QDateTime &t) { m_lastActivity.at(size_t(n)) = t.isValid() ? t.toMSecsSinceEpoch() : 0; }
    QTimer *Timer1 = nullptr;

Q_SIGNALS:
    // After a slot connected (after its tab exists) and after its connection ended.
    void sessionConnected(halvora::SessionSlot *slot);
    void sessionDisconnected(halvora::SessionSlot *slot);

private:
    bool SessionAfterConnect(SessionSlot *slot, QString *error);
    void SessionAfterDisconnect(SessionSlot *slot);
    void releaseLostSlot(SessionSlot *slot);

    // Closes a slot's connection but keeps the Session object until the slot's next connect,
    // so that a caller still holding it (a run waiting in a modal dialog) meets a closed
    // session, never a deleted one.
    void retireSession(SessionSlot *slot);

    std::array<SessionSlot *, kSlots + 1> m_slots{};  // [1..5]
    std::array<std::unique_ptr<Session>, kSlots + 1> m_retired{};
    // When each slot last sent a statement, in milliseconds since the epoch (0: never): a
    // plain number, since every statement of a script renews it.
    std::array<qint64, kSlots + 1> m_lastActivity{};
    std::array<bool, kSlots + 1> m_pingErrorShown{};
};

extern TDM *DM;

} // namespace halvora
