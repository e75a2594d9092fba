/*
 * Turns button clicks and grid keys into calls on the EditableResult behind the grid's model, and
 * turns the answers into model notifications, button states and status texts. A write runs in a
 * fixed order: the open cell editor is committed, the result writes to the session, the model is
 * told which record changed, and the buttons follow. setGrid() has to come first, because attach()
 * makes the connections that keep the bar in step with the grid. m_moving marks focus changes the
 * bar makes itself, so they do not count as leaving the edited row. Records written inside an open
 * transaction are remembered, so that a rollback can turn them read-only.
 */
#include "sql/DataNavigator.h"

#include "app/AppTexts.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "platform/LanguageSource.h"
#include "sql/EditableResult.h"
#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"
#include "sql/writers/ExportSource.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace halvora {

// Null both without a grid and without an editable result, so callers test one pointer. The shared
// pointer they hold keeps the result alive while a dialog or a signal runs in the middle of a
// command.
static std::shared_ptr<EditableResult> editOf(THalvDBGrid *grid)
{
    return grid ? grid->resultModel()->editable() : nullptr;
}

namespace {

struct ButtonSpec { const char *name; const char *icon; const char *hint; };
// Indexed by Button, so the entries must keep the order of the enum. The name is the tool button's
// object name and also the start of its language key: "nbPost" looks up "nbPost.Hint".
const ButtonSpec kSpecs[DataNavigator::ButtonCount] = {
    {"nbFirst", "go-first", "First record"},
    {"nbPrior", "go-previous", "Prior record"},
    {"nbNext", "go-next", "Next record"},
    {"nbLast", "go-last", "Last record"},
    {"nbInsert", "list-add", "Insert record"},
    {"nbDelete", "list-remove", "Delete record"},
    {"nbEdit", "document-edit", "Edit record"},
    {"nbPost", "dialog-ok-apply", "Post edit"},
    {"nbCancel", "dialog-cancel", "Cancel edit"},
    {"nbRefresh", "view-refresh", "Refresh data"},
};

QString message(int n) { return catalogMessage(n); }

} // namespace

// The argument must be a real button; ButtonCount lies one past the end of the table.
const char *DataNavigator::buttonName(Button b) { return kSpecs[b].name; }

QString DataNavigator::text(const char *key, const QString &fallback)
{
    const QString section = QStringLiteral("DataNavigator");
    // The main window's language source is used once it exists, the built-in English before that.
    // A key missing from it comes back empty and yields the caller's fallback.
    QString t = Fmain && Fmain->LangSource ? Fmain->LangSource->text(section, QString::fromLatin1(key))
                                           : LanguageSource::builtinEnglish().value(section, QString::fromLatin1(key));
    return t.isEmpty() ? fallback : t;
}

// The placeholder is filled after the lookup, so a translation has to keep its %1. The error text
// is used for NoKeyInfo alone; KeyMissing takes the key's name from the result itself.
QString DataNavigator::readOnlyText(const EditableResult &edit, const QString &error)
{
    switch (edit.readOnlyReason()) {
    case ReadOnlyReason::None:
        return QString();
    case ReadOnlyReason::NoTable:
        return text("ReadOnlyNoTable", QStringLiteral("Read-only: the columns do not come from a table."));
    case ReadOnlyReason::SeveralTables:
        return text("ReadOnlySeveralTables", QStringLiteral("Read-only: the columns come from more than one table."));
    case ReadOnlyReason::NoKeyInfo:
        return text("ReadOnlyNoKeys", QStringLiteral("Read-only: the keys of the table could not be read: %1")).arg(error);
    case ReadOnlyReason::KeyMissing:
        return text("ReadOnlyKeyMissing", QStringLiteral("Read-only: the result lacks a column of the key %1."))
            .arg(edit.key().missingKey);
    case ReadOnlyReason::Grouped:
        return text("ReadOnlyGrouped", QStringLiteral("Read-only: the rows are not rows of the table."));
    case ReadOnlyReason::View:
        return text("ReadOnlyView", QStringLiteral("Read-only: the rows come from a view."));
    case ReadOnlyReason::ColumnsMissing:
        return text("ReadOnlyColumnsMissing", QStringLiteral("Read-only: the result lacks columns of a table without a key."));
    case ReadOnlyReason::JoinNoKey:
        return text("ReadOnlyJoinNoKey", QStringLiteral("Read-only: a join over a table without a key."));
    }
    return QString();
}

DataNavigator::DataNavigator(QWidget *parent, const QList<Button> &buttons) : QWidget(parent)
{
    setObjectName(QStringLiteral("DBNavigator"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(1);
    QList<Button> shown = buttons;
    // An empty list asks for the full bar, in the order of the enum.
    if (shown.isEmpty())
        for (int b = 0; b < ButtonCount; ++b)
            shown << Button(b);
    for (Button b : shown) {
        auto *tb = new QToolButton(this);
        const ButtonSpec &s = kSpecs[b];
        tb->setObjectName(QString::fromLatin1(s.name));
        tb->setIcon(themeIcon(QString::fromLatin1(s.icon)));
        tb->setToolTip(text((QByteArray(s.name) + ".Hint").constData(), QString::fromLatin1(s.hint)));
        tb->setAutoRaise(true);
        // A click must not take the keyboard focus away from the grid or its open cell editor.
        tb->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(tb);
        // Buttons left out of the list stay null here, which is why the users of m_buttons test
        // the pointer first.
        m_buttons[b] = tb;
        // The button is captured by value, since the loop variable is gone when the click comes.
        connect(tb, &QToolButton::clicked, this, [this, b] {
            switch (b) {
            case First: first(); break;
            case Prior: prior(); break;
            case Next: next(); break;
            case Last: last(); break;
            case Insert: insert(); break;
            case Delete: remove(); break;
            case Edit: edit(); break;
            case Post: post(); break;
            case Cancel: cancel(); break;
            case Refresh: refresh(); break;
            default: break;
            }
        });
    }
    layout->addStretch(1);
    updateButtons();
}

// The old grid's event filter and connections go before m_grid changes; otherwise signals of the
// old grid would act on the new one. A null grid just detaches the bar.
void DataNavigator::setGrid(THalvDBGrid *grid)
{
    if (m_grid)
        m_grid->removeEventFilter(this);
    disconnect(m_rowConnection);
    disconnect(m_editConnection);
    disconnect(m_resetConnection);
    disconnect(m_refusedConnection);
    m_grid = grid;
    m_written.clear();  // another result: what the old one wrote is not its rows
    m_writtenOn = nullptr;
    attach();
    updateButtons();
}

void DataNavigator::noteWritten(const Session &session, int record)
{
    if (!session.inTransaction())
        return;  // committed with the statement (autocommit)
    // The list belongs to one session and one transaction number. With records 3 and 5 written in
    // transaction 8, a write of record 6 in transaction 9 leaves just 6 in it.
    if (m_writtenOn != &session || m_writtenIn != session.transactionNumber()) {
        m_written.clear();  // the earlier transaction ended: a rollback cannot undo those rows
        m_writtenOn = &session;
        m_writtenIn = session.transactionNumber();
    }
    m_written.push_back(record);
}

bool DataNavigator::transactionUndone(const Session *session, quint64 number)
{
    const auto e = editOf(m_grid);
    if (!e || !session || m_writtenOn != session || m_writtenIn != number || m_written.empty())
        return false;
    ResultModel *model = m_grid->resultModel();
    // The list is emptied before the loop, so a slot of recordChanged() that leads back here finds
    // no records and returns false.
    for (const int record : std::exchange(m_written, {})) {
        e->markStale(record, StaleReason::RolledBack);
        // The model is told per record, so that the view shows the row as read-only.
        model->recordChanged(record);
    }
    m_writtenOn = nullptr;
    updateButtons();
    Q_EMIT statusMessage(text("RolledBack", QStringLiteral("Rolled back: written rows are read-only until Refresh; "
                                                           "deleted rows are back.")));
    return true;
}

// The test for a number above 0 keeps the subtraction from wrapping round. If the session stands
// at transaction 5 after the loss, the records written in 4 are the ones undone.
void DataNavigator::noteLostConnection(const Session *session)
{
    // The transaction open when the connection went has the number before the one the close
    // began.
    if (session && !session->isConnected() && session->lostChanges() && session->transactionNumber() > 0)
        transactionUndone(session, session->transactionNumber() - 1);
}

void DataNavigator::attach()
{
    if (!m_grid)
        return;
    m_grid->installEventFilter(this);
    ResultModel *model = m_grid->resultModel();
    // The connections are stored because setGrid() has to drop exactly these when the grid
    // changes.
    m_rowConnection = connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                              [this](const QModelIndex &current, const QModelIndex &previous) {
                                  currentRowChanged(current.row(), previous.row());
                              });
    m_editConnection = connect(model, &ResultModel::editStateChanged, this, &DataNavigator::updateButtons);
    m_refusedConnection = connect(model, &ResultModel::editRefused, this, [this](int record, int column) {
        const auto e = m_grid ? m_grid->resultModel()->editable() : nullptr;
        // Staleness is asked first: a stale row refuses whatever is typed, so a hint about the
        // format would mislead.
        if (e && e->isStale(record))
            Q_EMIT statusMessage(text("RowIsStale", QStringLiteral("This row is read-only until Refresh.")));
        else if (e && cellKind(e->result()->field(column)) == CellKind::Bit)
            Q_EMIT statusMessage(text("BadBit", QStringLiteral("Type a whole number from 0 to %1 for this BIT column."))
                                     .arg(bitColumnMax(e->result()->field(column))));
        else
            Q_EMIT statusMessage(text("BadBytes", QStringLiteral("Type hexadecimal digits, two per byte.")));
    });
    m_resetConnection = connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // A new model resets the selection model's connections too.
        updateButtons();
    });
}


bool DataNavigator::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: a grid being destroyed still sends events through this filter, and
    // comparing it with the guarded pointer would read it as a grid it no longer is.
    if (event->type() != QEvent::KeyPress || watched != m_grid)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // The keypad flag is dropped, so that Enter, Insert and Delete on the keypad match the same
    // shortcuts as the main keys.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    Button b;
    if (key->key() == Qt::Key_Insert && mods == Qt::NoModifier)
        b = Insert;
    else if (key->key() == Qt::Key_Delete && mods == Qt::ControlModifier)
        b = Delete;
    else if (enter && mods == Qt::ShiftModifier)
        b = Post;
    else if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier)
        b = Cancel;
    else
        return false;
    // Returning false hands the key on to the grid, so Esc with no row in edit keeps the meaning
    // the grid gives it.
    if (!m_buttons[b] || !m_buttons[b]->isEnabled())
        return false;
    // Going through click() gives the key the same path as the mouse, the lambda made in the
    // constructor.
    m_buttons[b]->click();
    return true;
}

void DataNavigator::updateButtons()
{
    const auto e = editOf(m_grid);
    const bool rows = m_grid && m_grid->recordCount() > 0;
    const bool editable = e && e->isEditable();
    // Without a result this is true, but the edit buttons also require editable and so stay
    // disabled.
    const bool browsing = !e || e->state() == EditableResult::State::Browse;
    // Treated as counting from 1, with 0 for no grid. On row 1 of 3, First and Prior are off while
    // Next and Last are on.
    const int row = m_grid ? m_grid->recordNumber() : 0;
    const auto enable = [this](Button b, bool on) {
        if (m_buttons[b])
            m_buttons[b]->setEnabled(on);
    };
    enable(First, rows && row > 1);
    enable(Prior, rows && row > 1);
    enable(Next, rows && row < m_grid->recordCount());
    enable(Last, rows && row < m_grid->recordCount());
    enable(Insert, editable && browsing);
    // Allowed during an edit too, because remove() first cancels the open row.
    enable(Delete, editable && rows);
    enable(Edit, editable && browsing && rows);
    enable(Post, editable && !browsing);
    enable(Cancel, editable && !browsing);
    enable(Refresh, bool(m_refresh));
}

// Setting the current index sets off currentRowChanged(), which posts the row being left.
// aboutToAct() has to be sent before that, or text still held by the owner would miss the post.
void DataNavigator::moveTo(int row)
{
    if (!m_grid || m_grid->recordCount() == 0)
        return;
    Q_EMIT aboutToAct();
    // Takes in the steps past either end: prior() on row 0 asks for -1 and stays at 0, next() on
    // the last of 10 rows asks for 10 and stays at 9.
    row = qBound(0, row, m_grid->recordCount() - 1);
    const int column = qMax(0, m_grid->currentIndex().column());
    m_grid->setCurrentIndex(m_grid->model()->index(row, column));
    m_grid->scrollTo(m_grid->currentIndex());
    updateButtons();
    Q_EMIT acted();
}

bool DataNavigator::first() { moveTo(0); return true; }
bool DataNavigator::prior() { moveTo(m_grid ? m_grid->currentIndex().row() - 1 : 0); return true; }
// With no current cell the index row is -1, so this lands on row 0.
bool DataNavigator::next() { moveTo(m_grid ? m_grid->currentIndex().row() + 1 : 0); return true; }
bool DataNavigator::last() { moveTo(m_grid ? m_grid->recordCount() - 1 : 0); return true; }

void DataNavigator::currentRowChanged(int current, int previous)
{
    updateButtons();
    // Set while insert(), remove() or the return after a failed post moves the focus; the buttons
    // still follow, but no row is posted.
    if (m_moving || current == previous)
        return;
    const auto e = editOf(m_grid);
    if (!e || e->state() == EditableResult::State::Browse)
        return;
    ResultModel *model = m_grid->resultModel();
    // Rows are positions in the view and records are ids in the result, so the row left is mapped
    // before the two are compared.
    if (previous < 0 || previous >= model->rowCount() || model->sourceRow(previous) != e->editRecord())
        return;
    // Leaving the edited row posts it; when that fails the focus goes back to it.
    if (!post()) {
        // The return is queued because the selection is still in the middle of its change here.
        // The guarded pointer and the row test cover a grid that was deleted or shrank before the
        // timer fires.
        QPointer<THalvDBGrid> grid = m_grid;
        QTimer::singleShot(0, this, [this, grid, previous] {
            if (!grid || previous >= grid->recordCount())
                return;
            m_moving = true;
            grid->setCurrentIndex(grid->model()->index(previous, qMax(0, grid->currentIndex().column())));
            m_moving = false;
        });
    }
}

bool DataNavigator::hasPendingChanges() const
{
    // Text still in the open cell editor counts as a change, so it is committed before the result
    // is asked.
    if (m_grid)
        m_grid->commitEdit();
    const auto e = editOf(m_grid);
    return e && e->isModified();
}

// False means there was no error, so callers use the return value as their test for failure.
bool DataNavigator::showError(const EditError &err, const Session *session)
{
    QString text;
    switch (err.kind) {
    case EditError::None:
        return false;
    case EditError::Server:
        text = message(7) + QLatin1Char('\n') + err.server.text;
        // A server error may also have ended the connection; what was lost with it is added to the
        // same message.
        if (const QString lost = lostChangesText(session); !lost.isEmpty())
            text += QStringLiteral("\n\n") + lost;
        break;
    case EditError::RowNotFound:
        text = DataNavigator::text("RowNotFound", QStringLiteral("The row was not found in the table: it may have "
                                                                 "been changed or deleted meanwhile. The row stays in edit."));
        break;
    case EditError::FloatAlike:
        text = DataNavigator::text("FloatAlike", QStringLiteral("The row cannot be told apart from another row whose "
                                                                "FLOAT value is shown alike. Nothing was written."));
        break;
    case EditError::TimestampAlike:
        text = DataNavigator::text("TimestampAlike", QStringLiteral("The row cannot be told apart from another row whose "
                                                                    "TIMESTAMP value is shown alike. Nothing was written."));
        break;
    case EditError::ZoneChanged:
        text = DataNavigator::text("ZoneChanged", QStringLiteral("The session's time zone changed from %1 to %2 since the "
                                                                 "rows were read. Nothing was written; refresh the rows."))
                   .arg(err.zoneRead, err.zoneNow);
        break;
    case EditError::SeveralRows:
        text = DataNavigator::text("SeveralRows", QStringLiteral("The statement matched %1 rows instead of one.")).arg(err.matched);
        break;
    case EditError::Stale:
        text = DataNavigator::text("RowIsStale", QStringLiteral("This row is read-only until Refresh."));
        break;
    case EditError::BadValue:
        // EditableResult::post() fills this text when it can name the character that does not fit;
        // otherwise the general wording is shown.
        text = err.server.text.isEmpty()
                   ? DataNavigator::text("BadValue", QStringLiteral("A value cannot be written in the connection's character set."))
                   : err.server.text;
        break;
    }
    Dialogs::showMessage(this, text, Dialogs::Kind::Error);
    return true;
}

bool DataNavigator::post()
{
    const auto e = editOf(m_grid);
    if (!e || e->state() == EditableResult::State::Browse)
        return true;
    // The open cell editor's text belongs to the row.
    m_grid->commitEdit();
    Session *session = this->session();
    if (!session || !session->isConnected()) {
        Dialogs::showMessage(this, message(13));
        return false;
    }
    // Read before the post, which resets the edited record to -1 when it succeeds.
    const int record = e->editRecord();
    // A row in edit without a change writes nothing: no "saved" over what the panel says (a
    // refused value's message).
    const bool modified = e->isModified();
    const EditError err = e->post(*session);
    ResultModel *model = m_grid->resultModel();
    // The view is brought up to date before an error box opens, so the grid behind the box shows
    // the real state of the row.
    model->recordChanged(record);
    updateButtons();
    Q_EMIT acted();
    if (showError(err, session)) {
        noteLostConnection(session);
        return false;
    }
    noteWritten(*session, record);
    // A trigger also sets notReread, so the more specific reason has to be tested first.
    if (err.staleReason == StaleReason::Trigger)
        Q_EMIT statusMessage(text("RowStaleTrigger", QStringLiteral("Row saved. A trigger of the table can change the "
                                                                    "row: it is read-only until Refresh.")));
    else if (err.notReread)
        Q_EMIT statusMessage(text("RowStale", QStringLiteral("Row saved; it is read-only until Refresh.")));
    else if (modified)
        Q_EMIT statusMessage(message(107));
    return true;
}

void DataNavigator::cancel()
{
    const auto e = editOf(m_grid);
    if (!e || e->state() == EditableResult::State::Browse)
        return;
    ResultModel *model = m_grid->resultModel();
    const int record = e->editRecord();
    const bool inserted = e->state() == EditableResult::State::Insert;
    // Looked up before the cancel, after which an inserted record no longer exists in the result.
    const int row = model->rowOfRecord(record);
    e->cancel();
    // A cancelled new row leaves the view; a cancelled edit keeps its row and shows the earlier
    // values again.
    if (inserted)
        model->removeViewRow(row);
    else
        model->recordChanged(record);
    updateButtons();
    Q_EMIT acted();
    Q_EMIT statusMessage(message(108));
}

bool DataNavigator::insert()
{
    const auto e = editOf(m_grid);
    if (!e || !e->isEditable())
        return false;
    // One row can be open at a time. If the open one cannot be posted it stays in edit and no new
    // row is added.
    if (!post())
        return false;
    // What the user types next goes into the new row, not where the focus was.
    m_grid->setFocus(Qt::OtherFocusReason);
    m_moving = true;
    const int row = m_grid->resultModel()->appendRecord();
    if (row >= 0) {
        // Finds the first cell the user can type into. With 4 columns and none editable the loop
        // ends at 4, and qMin() brings it back to column 3.
        int column = 0;
        while (column < m_grid->model()->columnCount() && !e->isColumnEditable(column))
            ++column;
        m_grid->setCurrentIndex(m_grid->model()->index(row, qMin(column, m_grid->model()->columnCount() - 1)));
        m_grid->scrollTo(m_grid->currentIndex());
    }
    m_moving = false;
    updateButtons();
    Q_EMIT statusMessage(message(105));
    return row >= 0;
}

bool DataNavigator::edit()
{
    const auto e = editOf(m_grid);
    if (!e || !m_grid->currentIndex().isValid())
        return false;
    const int record = m_grid->resultModel()->sourceRow(m_grid->currentIndex().row());
    // Refused for a stale or deleted row, and also while another row is in edit; staleness alone
    // gets a status text.
    if (!e->edit(record)) {
        if (e->isStale(record))
            Q_EMIT statusMessage(text("RowIsStale", QStringLiteral("This row is read-only until Refresh.")));
        return false;
    }
    updateButtons();
    Q_EMIT statusMessage(message(106));
    // The row is in edit even when the current cell cannot be typed into; then just the cell
    // editor stays closed.
    if (m_grid->model()->flags(m_grid->currentIndex()) & Qt::ItemIsEditable)
        m_grid->edit(m_grid->currentIndex());
    return true;
}

bool DataNavigator::remove()
{
    const auto e = editOf(m_grid);
    if (!e || !e->isEditable() || !m_grid->currentIndex().isValid())
        return false;
    const int row = m_grid->currentIndex().row();
    ResultModel *model = m_grid->resultModel();
    const int record = model->sourceRow(row);
    // An inserted row that was never posted is only dropped.
    if (e->state() == EditableResult::State::Insert && e->editRecord() == record) {
        cancel();
        return true;
    }
    if (Dialogs::ask(this, text("DeleteQuestion", QStringLiteral("Delete record?")), Dialogs::Buttons::OkCancel) !=
        Dialogs::Answer::Ok)
        return false;
    // EditableResult::remove() works in the Browse state alone, so an open row's changes are
    // dropped, once the user has confirmed.
    if (e->state() != EditableResult::State::Browse)
        cancel();
    Session *session = this->session();
    if (!session || !session->isConnected()) {
        Dialogs::showMessage(this, message(13));
        return false;
    }
    const EditError err = e->remove(*session, record);
    if (showError(err, session)) {
        noteLostConnection(session);
        return false;
    }
    noteWritten(*session, record);
    // Taking the row out moves the current cell, which must not count as the user leaving an
    // edited row.
    m_moving = true;
    model->removeViewRow(row);
    m_moving = false;
    updateButtons();
    return true;
}

bool DataNavigator::refresh()
{
    if (!m_refresh)
        return false;
    // Comes before the new run, which can replace the rows and with them an unposted edit; a
    // failed post therefore stops the refresh.
    if (!settlePending())
        return false;
    // A copy: the refresh may replace this navigator's refresh while it runs.
    const std::function<void()> run = m_refresh;
    run();
    return true;
}

bool DataNavigator::settlePending()
{
    if (m_grid)
        m_grid->commitEdit();
    const auto e = editOf(m_grid);
    if (!e || e->state() == EditableResult::State::Browse)
        return true;
    // An edited row with no difference is closed without a question. A new row counts as modified
    // from the start, so it does bring up the question.
    if (!e->isModified()) {
        cancel();
        return true;
    }
    if (Dialogs::ask(this, message(45), Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes)
        return post();
    cancel();
    return true;
}

} // namespace halvora
