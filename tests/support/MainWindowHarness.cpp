/*
 * Builds the real main window around the global data module and drives it with synthetic mouse,
 * key and input-method events. setUpOnce() has to come before a session is connected or a window
 * stopped, because both go through DM unchecked. start() and stop() then bracket one window, while
 * the free functions act on its widgets. A box that blocks in exec() needs whenModal() called
 * before the action that opens it.
 */
#include "support/MainWindowHarness.h"

#include "app/UDM.h"
#include "app/UIngShow.h"
#include "app/Ulogin.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/HalvDBGrid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace halvora::test {

QWidget *focusedOr(QWidget *fallback)
{
    QWidget *f = QApplication::focusWidget();
    return f ? f : fallback;
}

void click(QWidget *w, Qt::MouseButton button, const QPoint &pos)
{
    QTest::mouseClick(w, button, {}, pos);
    // QTest delivers only the press and release to the widget, so the context-menu event has to be
    // sent by hand.
    if (button == Qt::RightButton) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, w->mapToGlobal(pos));
        QApplication::sendEvent(w, &menu);
    }
}

QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &text)
{
    // A null parent ends the loop at once, so lookups can be chained: openTableMenu() passes on a
    // missing database node and gets null back.
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

QTreeWidgetItem *openTableMenu(TFmain *main, int page, const QString &database, const QString &table)
{
    main->Object_PageControl->setCurrentIndex(page);
    QTreeWidget *tree = page == 0 ? main->Object_Tree : main->AllObject_Tree;
    QTreeWidgetItem *databaseNode = childNamed(tree->topLevelItem(0), database);
    if (databaseNode && page == 1)
        databaseNode->setExpanded(true);
    QTreeWidgetItem *node = childNamed(databaseNode, table);
    if (!node)
        return nullptr;
    // visualItemRect() is in viewport coordinates, so the row must be scrolled into view for the
    // click to hit it.
    tree->scrollToItem(node);
    click(tree->viewport(), Qt::RightButton, tree->visualItemRect(node).center());
    if (!main->Treeview_Popupmenu->isVisible())
        return nullptr;
    main->Treeview_Popupmenu->close();
    return node;
}

bool typeIntoCell(THalvDBGrid *grid, int row, int column, const QString &text)
{
    if (QWidget *top = grid->window())
        QApplication::setActiveWindow(top);
    grid->setFocus();
    const QModelIndex cell = grid->model()->index(row, column);
    grid->setCurrentIndex(cell);
    QTest::keyClick(grid, Qt::Key_F2);
    auto *line = qobject_cast<QLineEdit *>(grid->indexWidget(cell));
    if (!line) {
        qWarning("no cell editor at %d, %d", row, column);
        return false;
    }
    line->selectAll();
    // Typing replaces the selected text by itself; empty text types nothing, so Delete has to
    // clear the cell.
    if (text.isEmpty())
        QTest::keyClick(line, Qt::Key_Delete);
    // ASCII by its keys; anything else as an input method commits it (Hangul, an emoji).
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() < 0x80) {
            QTest::keyClick(line, text[i].toLatin1());
            continue;
        }
        // A surrogate pair is committed as one string. U+1F600 is D83D DE00, so n is 2 and i moves
        // on by one extra unit; committing the halves apart would insert broken text.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QInputMethodEvent commit;
        commit.setCommitString(text.sliced(i, n));
        QApplication::sendEvent(line, &commit);
        i += n - 1;
    }
    QTest::keyClick(line, Qt::Key_Return);
    // The editor commits on the next event-loop turn.
    for (int i = 0; i < 100 && grid->indexWidget(cell); ++i)
        QTest::qWait(10);
    return !grid->indexWidget(cell);
}

bool execOn(const ServerInfo &server, const QString &database, const QString &sql)
{
    Session s;
    return connectSession(s, connectParams(server, database), {sql});
}

void whenModal(std::function<bool(QWidget *modal)> act)
{
    // Owned by the application, since the timer has to outlive this call and fire inside the later
    // modal loop.
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, act = std::move(act)] {
        QWidget *modal = QApplication::activeModalWidget();
        // The counter rises only on a tick without a modal window or with `act` returning false.
        // Tick 301 is the last, about three seconds in. deleteLater() is needed because the lambda
        // running here belongs to the timer's own connection.
        if ((modal && act(modal)) || ++*tries > 300) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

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
    // The spy exists before show(), so a paint finished during the exposure wait is counted.
    // wait() only sees new emissions, hence the isEmpty() check before it.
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
    // Slots count from 1 up to and including kSlots. They are disconnected before close(), while
    // the window still exists.
    for (int n = 1; n <= TDM::kSlots; ++n)
        DM->disconnectSlot(DM->OraSession(n));
    m_window->close();
    QTest::qWait(10);  // closed sub-windows delete themselves while the frame still exists
    m_window.reset();
    // The busy window was a child of the main window and died with it, so the global pointer must
    // not keep its address.
    FIngShow = nullptr;
}

bool MainWindowHarness::clickMenuItem(const QString &menuName, const QString &actionName)
{
    QMenu *menu = m_window ? m_window->menu(menuName) : nullptr;
    QAction *item = m_window ? m_window->action(actionName) : nullptr;
    if (!menu || !item || !menu->actions().contains(item))
        return false;
    menu->popup(m_window->mapToGlobal(QPoint(10, 10)));
    // Enabled is tested only once the menu is up, so changes made by an aboutToShow handler count.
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
    // The reason goes into a local first, so the warning has it even when the caller passes no
    // `error`; on success *error stays untouched.
    if (!DM->connectSlot(slot, params, autoCommit, &reason)) {
        qWarning() << "connect failed:" << reason;
        if (error)
            *error = reason;
        return nullptr;
    }
    return slot;
}

} // namespace halvora::test
