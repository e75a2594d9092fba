#pragma once
// The navigator bar of an editable grid: first, prior, next, last, insert, delete (after a
// question), edit, post, cancel and refresh, also from the grid's keys (Insert, Ctrl+Del,
// Shift+Enter, Esc). It drives the grid's EditableResult through the
// grid's model, posts the edited row when the focus leaves it (a failed post keeps the focus
// on the row), and shows every failure; a write is never reported as done when it failed.
// The SQL window's Run & Edit, the table window and the text viewer use it.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QToolButton;

namespace halvora {

class Session;
class THalvDBGrid;
class EditableResult;
struct EditError;

class DataNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, ButtonCount };
    static const char *buttonName(Button b);  // object names: "nbFirst", ...

    explicit DataNavigator(QWidget *parent = nullptr, const QList<Button> &buttons = {});

    // The grid it works on (held weakly) and the session writes go to.
    void setGrid(THalvDBGrid *grid);
    THalvDBGrid *grid() const { return m_grid; }
    void setSession(std::function<Session *()> session) { m_session = std::move(session); }
    Session *session() const { return m_session ? m_session() : nullptr; }
    // What Refresh does (runs the statement again); without it Refresh is disabled.
    void setRefresh(std::function<void()> refresh)
    {
        m_refresh = std::move(refresh);
        updateButtons();
    }

    QToolButton *button(Button b) const { return m_buttons[b]; }

    // The commands. Each returns true when it did what it was asked.
    bool first();
    bool prior();
    bool next();
    bool last();
    bool insert();
    bool remove();   // asks first
    bool edit();
    bool post();     // nothing to post is a success
    void cancel();
    bool refresh();

    // The grid's edited row has changes that are not posted.
    bool hasPendingChanges() const;
    // Before the grid goes away: with pending changes asks message 45; Yes posts (false when
    // the post failed: the caller keeps the grid), No drops them.
    bool settlePending();

    // Transaction `number` of `session` was rolled back (by a command, or by the server when
    // the connection was lost): the rows this grid wrote in it no longer hold what they show.
    // They become read-only until Refresh, and the status says why. True when there were any.
    bool transactionUndone(const Session *session, quint64 number);

    // Enables the buttons from the grid's state.
    void updateButtons();

    // Texts of the bar and its messages (section "DataNavigator" of the language file).
    static QString text(const char *key, const QString &fallback);
    // Why the rows of `edit` cannot be written (empty when they can); `error` is the server's
    // text when the keys could not be read.
    static QString readOnlyText(const EditableResult &edit, const QString &error = QString());

Q_SIGNALS:
    // A status text for the owner's status bar (rows saved, cancelled, read-only reason).
    void statusMessage(const QString &text);
    // Before a move or a post: an owner with an editor of its own (the text viewer) hands
    // its text to the grid here.
    void aboutToAct();
    // After a move, a post or a cancel.
    void acted();

protected:
    // The keys of the grid: Insert adds a row, Ctrl+Del deletes the focused one (after the
    // question), Shift+Enter posts the edited row, Esc cancels it; each only where its button
    // is there and enabled.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveTo(int row);
    void currentRowChanged(int current, int previous);
    bool showError(const EditError &error, const Session *session);
    void attach();
    // A write of `record` succeeded; inside an open transaction the record is remembered
    // until that transaction is known to have ended.
    void noteWritten(const Session &session, int record);
    // After a failed write: a connection lost with its transaction undid this grid's rows.
    void noteLostConnection(const Session *session);

    QPointer<THalvDBGrid> m_grid;
    std::function<Session *()> m_session;
    std::function<void()> m_refresh;
    QToolButton *m_buttons[ButtonCount] = {};
    QMetaObject::Connection m_rowConnection, m_editConnection, m_resetConnection, m_refusedConnection;
    bool m_moving = false;
    // The rows written in the session's transaction m_writtenIn (record ids of the grid's
    // result), while the grid shows that result.
    const Session *m_writtenOn = nullptr;
    quint64 m_writtenIn = 0;
    std::vector<int> m_written;
};

} // namespace halvora
