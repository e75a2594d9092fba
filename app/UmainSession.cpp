// The main window's sessions: the session tab bar, the session switch, the monitor panes,
// Disconnect, Commit, Rollback and the current database.

#include "app/ChildWindow.h"
#include "app/SessionRules.h"
#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/EditorFactory.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/ProgramTitle.h"
#include "sql/DataNavigator.h"
#include "sql/HalvDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStackedWidget>
#include <QStringEncoder>
#include <QTabBar>
#include <QTimer>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <utility>

namespace halvora {

namespace {
constexpr int kTabNameRole = 0;  // tabData holds "_OraSessionN"
}

bool TFmain::hasActiveSession() const { return !ActiveSession.isNull() && ActiveSession->inUse(); }

Session *TFmain::activeConnection() const
{
    return (ActiveSession && ActiveSession->connected()) ? ActiveSession->session() : nullptr;
}

QString TFmain::quoteName(const QString &name) const
{
    if (IdentQuote.isEmpty())
        return name;
    return Session::quoteIdentifier(name, IdentQuote.at(0));
}

QString TFmain::sessionLabel(const SessionSlot *slot) const
{
    if (!slot)
        return QString();
    const int tab = sessionTabIndex(slot);
    return tab >= 0 ? Session_PageControl->tabText(tab) : slot->login() + QLatin1Char('@') + slot->host();
}

void TFmain::updateSessionCaption()
{
    if (ActiveSession && ActiveSession->inUse()) {
        const QString label = sessionLabel(ActiveSession);
        setWindowTitle(sessionCaption(ActiveSession->login(), label.mid(ActiveSession->login().size() + 1), programTitle()));
        return;
    }
    setWindowTitle(programTitleWithVersion(options.VersionText));
}

int TFmain::sessionTabIndex(const SessionSlot *slot) const
{
    if (!slot)
        return -1;
    const QString name = QLatin1Char('_') + slot->objectName();
    for (int i = 0; i < Session_PageControl->count(); ++i)
        if (Session_PageControl->tabData(i).toString() == name)
            return i;
    return -1;
}

SessionSlot *TFmain::sessionOfTab(int index) const
{
    if (index < 0 || index >= Session_PageControl->count() || !DM)
        return nullptr;
    return DM->sessionByName(Session_PageControl->tabData(index).toString().mid(1));
}

void TFmain::updateSessionTabCaptions()
{
    QList<ConnectionIdentity> tabs;
    for (int i = 0; i < Session_PageControl->count(); ++i) {
        const SessionSlot *slot = sessionOfTab(i);
        tabs << (slot ? slot->identity() : ConnectionIdentity{});
    }
    const QStringList captions = sessionTabCaptions(tabs);
    for (int i = 0; i < captions.size(); ++i)
        Session_PageControl->setTabText(i, captions.at(i));
}

void TFmain::addSessionTab(SessionSlot *slot)
{
    const int i = Session_PageControl->addTab(slot->login() + QLatin1Char('@') + slot->host());
    Session_PageControl->setTabData(i, QLatin1Char('_') + slot->objectName());
    Session_PageControl->setTabToolTip(i, slot->database());
    updateSessionTabCaptions();
    if (Session_PageControl->currentIndex() == i)
        Session_PageControlChange();  // the first tab is current at once: no change signal
    else
        Session_PageControl->setCurrentIndex(i);
}

void TFmain::removeSessionTab(SessionSlot *slot)
{
    const int i = sessionTabIndex(slot);
    if (i >= 0)
        Session_PageControl->removeTab(i);  // the bar activates another tab: the switch runs
    updateSessionTabCaptions();
    if (Session_PageControl->count() == 0) {
        ActiveSession = nullptr;
        updateSessionCaption();
    }
}

QString TFmain::sessionTabHint() const
{
    const int i = Session_PageControl->currentIndex();
    return i >= 0 ? Session_PageControl->tabToolTip(i) : QString();
}

void TFmain::setSessionTabHint(const QString &database)
{
    const int i = Session_PageControl->currentIndex();
    if (i >= 0)
        Session_PageControl->setTabToolTip(i, database);
}

void TFmain::Session_PageControlChange()
{
    SessionSlot *before = ActiveSession;
    if (Session_PageControl->currentIndex() < 0 || !before)
        return;
    // The tree shown now belongs to the session being left: keep it for the next visit. A
    // missing cache folder only means no cache; the switch itself always happens.
    const QString folder = AppPaths::userSubDir(QStringLiteral("session"));
    const bool cacheFolder = QFileInfo(folder).isDir();
    if (cacheFolder)
        saveObjectTreeCache(folder);

    SessionSlot *slot = sessionOfTab(Session_PageControl->currentIndex());
    if (!slot)
        return;
    if (slot != ActiveSession)
        ActiveSession = slot;
    updateSessionCaption();
    ShowSessionMonitor();
    if (ActiveSession != before) {
        LoadDatabaseList();
        const QString cache = folder + QLatin1Char('/') + treeCacheFileName(slot->login(), slot->host());
        if (!cacheFolder || !loadObjectTreeCache(cache))
            LoadObjectTree();
    }
}

void TFmain::ShowSessionMonitor()
{
    if (!ActiveSession)
        return;
    const int n = ActiveSession->number();
    if (n >= 1 && n <= monitorPanes.size())
        Monitor_Panel->setCurrentWidget(monitorPanes.at(n - 1));
}

void TFmain::appendToMonitor(int slotNumber, const QString &text, SqlQuoting quoting, const QList<MaskedPart> &masked)
{
    if (slotNumber < 1 || slotNumber > monitorPanes.size() || text.isEmpty())
        return;
    // The text waits for the end of this event-loop turn (a run's statements come in one
    // turn): the pane then takes all of it in one append and one repaint. It is joined at
    // once, in the pane's encoding, so that the wait holds one buffer, not a text per
    // statement.
    if (m_monitorPending.size() < monitorPanes.size())
        m_monitorPending.resize(monitorPanes.size());
    MonitorBatch &batch = m_monitorPending[slotNumber - 1];
    if (batch.lineOpen) {
        batch.bytes += '\n';
        ++batch.lines;
    }
    batch.starts.emplace_back(batch.lines, quoting);
    // Encoded straight into the batch.
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    const qsizetype at = batch.bytes.size();
    batch.bytes.resize(at + toUtf8.requiredSpace(text.size()));
    const char *end = toUtf8.appendToBuffer(batch.bytes.data() + at, text);
    batch.bytes.truncate(end - batch.bytes.constData());
    for (const MaskedPart &m : masked)  // a mask is ASCII: its length in bytes is its length
        batch.masked.emplace_back(at + QStringView(text).first(m.start).toUtf8().size(), m.length);
    batch.lines += int(std::count(batch.bytes.cbegin() + at, batch.bytes.cend(), '\n'));
    batch.lineOpen = !text.endsWith(QLatin1Char('\n'));
    if (!m_monitorFlush) {
        m_monitorFlush = new QTimer(this);
        m_monitorFlush->setSingleShot(true);
        m_monitorFlush->setInterval(0);
        connect(m_monitorFlush, &QTimer::timeout, this, &TFmain::flushMonitorPanes);
    }
    if (!m_monitorFlush->isActive())
        m_monitorFlush->start();
}

void TFmain::clearMonitor(int slotNumber)
{
    if (slotNumber < 1 || slotNumber > monitorPanes.size())
        return;
    if (slotNumber <= m_monitorPending.size())
        m_monitorPending[slotNumber - 1] = {};
    monitorPanes.at(slotNumber - 1)->clear();
}

void TFmain::flushMonitorPanes()
{
    if (m_monitorFlush)
        m_monitorFlush->stop();
    for (qsizetype i = 0; i < m_monitorPending.size() && i < monitorPanes.size(); ++i) {
        const MonitorBatch batch = std::exchange(m_monitorPending[i], {});
        if (batch.bytes.isEmpty())
            continue;
        QsciScintilla *pane = monitorPanes.at(i);
        // Every text starts on a line of its own, and is coloured apart from the others, in
        // the mode it was sent in.
        const long length = pane->length();  // in bytes; the last byte tells the line end
        const bool needBreak = length > 0 && pane->SendScintilla(QsciScintilla::SCI_GETCHARAT, length - 1) != '\n';
        const int first = qMax(0, pane->lines() - 1) + (needBreak ? 1 : 0);
        startEditorSegments(pane, first, batch.starts);
        // The pane is read-only to the user; the log writes past that, keeping no undo step.
        const bool readOnly = pane->isReadOnly();
        pane->setReadOnly(false);
        if (needBreak)
            pane->SendScintilla(QsciScintilla::SCI_APPENDTEXT, 1UL, "\n");
        const long base = length + (needBreak ? 1 : 0);
        pane->SendScintilla(QsciScintilla::SCI_APPENDTEXT, static_cast<unsigned long>(batch.bytes.size()),
                            batch.bytes.constData());
        if (!batch.masked.empty()) {
            pane->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(kMaskedIndicator));
            pane->SendScintilla(QsciScintilla::SCI_SETINDICATORVALUE, 1UL);
            for (const auto &[at, size] : batch.masked)
                pane->SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(base + at), long(size));
        }
        pane->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
        pane->setReadOnly(readOnly);
        // The caret goes to the start of the last line: a hidden pane (sessions 2 to 4 are
        // behind the first) is narrow, and a caret at the end of a long line would scroll it
        // sideways.
        const int lastLine = qMax(0, pane->lines() - 1);
        pane->setCursorPosition(lastLine, 0);
        pane->SendScintilla(QsciScintilla::SCI_SETXOFFSET, 0L);
        pane->ensureLineVisible(lastLine);
    }
}

void TFmain::Disconnect_BtnClick()
{
    SessionSlot *slot = ActiveSession;
    if (!slot || !slot->inUse())
        return;
    if (!slot->connected()) {
        Dialogs::showMessage(this, message(6));
        return;
    }
    const QString question = sessionLabel(slot) + message(5);
    if (Dialogs::ask(this, question) != Dialogs::Answer::Yes)
        return;
    // As at Exit: first the windows that close with the session (a table window posts or
    // drops its row while the connection is still there), then the transaction, then the
    // connection. A refusal anywhere keeps the session.
    const QList<ChildWindow *> closing = windowsClosingWith(slot);
    for (ChildWindow *child : closing)
        if (!child->queryClose())
            return;
    if (!settleTransaction(slot))
        return;
    for (ChildWindow *child : closing)
        child->setCloseConfirmed(true);
    DM->disconnectSlot(slot);
}

bool TFmain::settleTransaction(SessionSlot *slot)
{
    constexpr int kUncommittedQuestion = 164;  // "The session %1 has changes that are not committed. …"
    constexpr int kCommitButton = 165;
    constexpr int kRollBackButton = 166;
    Session *s = slot && slot->connected() ? slot->session() : nullptr;
    if (!s || !s->transactionHoldsChanges())
        return true;
    const QString name = sessionLabel(slot);
    const Dialogs::Answer answer =
        Dialogs::askChoice(this, message(kUncommittedQuestion).arg(name), message(kCommitButton),
                           message(kRollBackButton), Dialogs::Kind::Warning);
    if (answer == Dialogs::Answer::Cancel)
        return false;
    SqlError err;
    const bool done = answer == Dialogs::Answer::Yes ? s->commit(&err) : rollBack(s, &err);
    if (!done && s->isConnected()) {
        Dialogs::showMessage(this, err.text, Dialogs::Kind::Error);
        return false;
    }
    // A connection lost meanwhile has ended its transaction: there is nothing left to keep.
    return true;
}

bool TFmain::confirmCommitOfPending(Session *s)
{
    constexpr int kUncommittedBeforeCommand = 184;  // "The session %1 has changes that are not committed. This command …"
    constexpr int kCommitButton = 165;
    if (!s || !s->isConnected() || !s->transactionHoldsChanges())
        return true;
    const QString name = s->params().user + QLatin1Char('@') + s->params().host;
    return Dialogs::askChoice(this, message(kUncommittedBeforeCommand).arg(name), message(kCommitButton), QString(),
                              Dialogs::Kind::Warning) == Dialogs::Answer::Yes;
}

void TFmain::Commit_BtnClick()
{
    Session *s = activeConnection();
    if (!s) {
        Dialogs::showMessage(this, message(13));
        return;
    }
    SqlError err;
    if (!s->commit(&err)) {
        Dialogs::showMessage(this, err.text, Dialogs::Kind::Error);
        return;
    }
    Dialogs::showMessage(this, message(12));
}

void TFmain::RollBack_BtnClick()
{
    Session *s = activeConnection();
    if (!s) {
        Dialogs::showMessage(this, message(13));
        return;
    }
    SqlError err;
    if (!rollBack(s, &err)) {
        Dialogs::showMessage(this, err.text, Dialogs::Kind::Error);
        return;
    }
    Dialogs::showMessage(this, message(14));
}

bool TFmain::rollBack(Session *s, SqlError *err)
{
    const quint64 transaction = s->transactionNumber();
    const bool open = s->inTransaction();
    if (!s->rollback(err))
        return false;
    // The grids that wrote in it show what the server no longer holds.
    if (open)
        for (DataNavigator *navigator : findChildren<DataNavigator *>())
            navigator->transactionUndone(s, transaction);
    return true;
}

void TFmain::DatabaseComboBoxChange()
{
    Session *s = activeConnection();
    if (!s)
        return;
    const QString database = DatabaseComboBox->currentText();
    if (database.isEmpty())
        return;
    SqlError err;
    if (!s->exec(QStringLiteral("USE ") + quoteName(database), &err)) {
        // The list goes back to the session's current database.
        const QSignalBlocker block(DatabaseComboBox);
        DatabaseComboBox->setCurrentIndex(DatabaseComboBox->findText(sessionTabHint(), Qt::MatchExactly));
        Dialogs::showMessage(this, err.text, Dialogs::Kind::Error);
        return;
    }
    setSessionTabHint(database);
    LoadObjectTree();
}

namespace {
// The SQL, table and query-builder windows close with their session; the others stay.
bool closesWithSession(const QWidget *w)
{
    const QString name = w->objectName();
    return name.contains(QLatin1String("FSQL")) || name.contains(QLatin1String("FTable")) ||
           name.contains(QLatin1String("FQueryBuilder"));
}
} // namespace

QList<ChildWindow *> TFmain::windowsClosingWith(SessionSlot *slot) const
{
    QList<ChildWindow *> out;
    for (QWidget *w : childWindows())
        if (auto *child = qobject_cast<ChildWindow *>(w); child && child->SessionTab.sameAs(slot) && closesWithSession(w))
            out << child;
    return out;
}

void TFmain::closeWindowsOfSession(SessionSlot *slot)
{
    const QList<QWidget *> children = childWindows();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QWidget *w = *it;
        auto *child = qobject_cast<ChildWindow *>(w);
        if (!child || !child->SessionTab.sameAs(slot))
            continue;
        if (closesWithSession(w)) {
            if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
                sub->close();
            else
                w->close();
        } else {
            child->SessionTab = SessionRef();  // bound to no session from now on
        }
    }
}

} // namespace halvora
