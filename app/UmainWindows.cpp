// The main window's child windows: the factories, the window tab bar kept in step with the MDI
// area both ways, its menu (close, rename, window state), the windows list, and the session
// switch that activating a session-bound window makes.

#include "app/ChildPlacement.h"
#include "app/ChildWindow.h"
#include "app/Umain.h"
#include "app/WindowNames.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "platform/Icons.h"
#include "sql/UScript.h"
#include "sql/USQL.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QWidgetAction>

namespace halvora {

namespace {

// Tab pictures of the kinds of window.
QIcon kindIcon(const QString &kind)
{
    if (kind == kSqlKind) return imageIcon(68);
    if (kind == kScriptKind) return imageIcon(10);
    if (kind == kTableKind) return imageIcon(7);
    if (kind == kBuilderKind) return imageIcon(76);
    if (kind == kFilterKind) return imageIcon(80);
    return imageIcon(74);  // the table designer
}

// The kinds whose activation makes their session the active one again.
bool switchesSessionOnActivation(const QString &name)
{
    // The kind is read from the object name set at creation, not from the caption, so renaming a
    // tab cannot change how the window behaves. Filter and table designer windows give false here,
    // and activating them leaves the session as it is.
    const QString kind = windowKind(name);
    return kind == kSqlKind || kind == kScriptKind || kind == kTableKind || kind == kBuilderKind;
}

} // namespace

// The names already taken. The factories hand them to childWindowName before the new window joins
// the MDI area, so its own name is not among them.
QStringList TFmain::childWindowNames() const
{
    QStringList names;
    for (QWidget *w : childWindows())
        names << w->objectName();
    return names;
}

// Searches the MDI area by the widget's address; null means the widget has no sub-window there,
// which callers must check.
QMdiSubWindow *TFmain::subWindowOf(const QWidget *child) const
{
    for (QMdiSubWindow *s : MDIArea->subWindowList())
        if (s->widget() == child)
            return s;
    return nullptr;
}

// The tab data holds the window as a QObject pointer, the type addChildWindow stores, and it must
// be read back as that same type. The pointer does not own the window: it stays valid because
// childWindowDestroyed removes the tab with its window. An index of -1 gives null.
QWidget *TFmain::windowOfTab(int index) const
{
    if (index < 0 || index >= MDITab->count())
        return nullptr;
    return qobject_cast<QWidget *>(MDITab->tabData(index).value<QObject *>());
}

// Matches by address rather than by caption, since captions can be renamed and two may be equal.
// Returns -1 when no tab belongs to the window.
int TFmain::tabOfWindow(const QWidget *child) const
{
    for (int i = 0; i < MDITab->count(); ++i)
        if (windowOfTab(i) == child)
            return i;
    return -1;
}

// The last common step of the factories. The caller must have set the object name and SessionTab
// already, because showing and activating the window can run childWindowActivated, which reads
// both. The MDI area owns the window from here on, and closing it deletes it.
QMdiSubWindow *TFmain::addChildWindow(ChildWindow *child, const QString &caption, const QString &kind,
                                      bool maximized)
{
    child->setWindowTitle(caption);
    // The text for the Window menu's list is kept apart from the title. Opening a file from the
    // recent list saves this property first and puts it back afterwards.
    child->setProperty("windowsListText", caption);
    child->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = MDIArea->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(kindIcon(kind));
    // The sub-window's own menu binds Ctrl+F4 and Ctrl+W, which makes the main window's
    // Close (Ctrl+F4) and Query Filter (Ctrl+W) ambiguous, so neither key would act.
    if (QMenu *system = sub->systemMenu())
        for (QAction *a : system->actions())
            a->setShortcuts({});
    // The tab is removed when the window is destroyed, not when closing is requested, so a refused
    // close keeps its tab.
    connect(child, &QObject::destroyed, this, [this](QObject *gone) { childWindowDestroyed(gone); });

    // A new tab becomes the selected one; adding it must not activate another window.
    {
        // On an empty bar addTab selects the new tab at once. With signals on, MDITabChange would
        // then run before the tab data names the window.
        const QSignalBlocker block(MDITab);
        const int i = MDITab->addTab(kindIcon(kind), caption);
        MDITab->setTabData(i, QVariant::fromValue<QObject *>(child));
        MDITab->setCurrentIndex(i);
    }
    if (maximized) {
        sub->showMaximized();
    } else {
        // A normal window opens large enough to work in (three quarters of the area), cascaded
        // from the top left and wholly inside the area.
        const QSize area = MDIArea->viewport()->size();
        // The new window is already in the list, so it is taken off the count: the first window
        // gets cascade position 0, the third gets 2.
        const int others = int(MDIArea->subWindowList().size()) - 1;
        sub->setGeometry(cascadeRect(others, area, newChildSize(area)));
        sub->show();
    }
    MDIArea->setActiveSubWindow(sub);
    return sub;
}

// Binds the window to ActiveSession, not to the selected session tab, so the caller must bring the
// two into line first, as New_BtnClick does. False means that no window was made and the user has
// been told.
bool TFmain::CreateSQLWindow(const QString &caption, const QString &hint, int number)
{
    if (Session_PageControl->currentIndex() < 0) {
        Dialogs::showMessage(this, message(0));
        return false;
    }
    // Read before the new window is added, as that changes the active one. The new window takes
    // over its maximized state.
    QMdiSubWindow *active = MDIArea->activeSubWindow();
    const bool maximized = active && active->isMaximized();
    auto *window = new TFSQL(nullptr);
    // The name carries the kind: windowKind reads it on activation, and closesWithSession looks
    // for its text when a session ends.
    window->setObjectName(childWindowName(kSqlKind, childWindowNames()));
    window->SessionTab = SessionRef(ActiveSession);
    window->setDocumentName(hint);
    window->setWindowNumber(number);
    // Files opened through the window reach the recent list by this signal.
    // recentfilelist_BtnClick blocks the window's signals while it opens a file, so the list then
    // stays unchanged.
    connect(window, &TFSQL::fileOpened, this, &TFmain::addRecentFile);
    translateWindow(window, kSqlKind);
    addChildWindow(window, caption, kSqlKind, maximized);
    ActiveEditor = window->SQL_RichEdit;
    // The counter never goes below a number in use.
    NextSQLNumber = qMax(NextSQLNumber, number + 1);
    window->SQL_RichEdit->setFocus();
    return true;
}

// Follows the same steps as CreateSQLWindow, with a counter of its own and no link to the
// recent-files list.
bool TFmain::CreateScriptWindow(const QString &caption, const QString &hint, int number)
{
    if (Session_PageControl->currentIndex() < 0) {
        Dialogs::showMessage(this, message(22));
        return false;
    }
    // Maximized when it is the only child window, or when the active one is maximized.
    QMdiSubWindow *active = MDIArea->activeSubWindow();
    const bool maximized = MDIArea->subWindowList().isEmpty() || (active && active->isMaximized());
    auto *window = new TFScript(nullptr);
    window->setObjectName(childWindowName(kScriptKind, childWindowNames()));
    window->SessionTab = SessionRef(ActiveSession);
    window->setDocumentName(hint);
    window->setWindowNumber(number);
    translateWindow(window, kScriptKind);
    addChildWindow(window, caption, kScriptKind, maximized);
    ActiveEditor = window->SQL_RichEdit;
    // With the counter at 3, number 7 moves it to 8, while number 2 leaves it at 3.
    NextScriptNumber = qMax(NextScriptNumber, number + 1);
    window->SQL_RichEdit->setFocus();
    return true;
}

void TFmain::plsqlNew_BtnClick()
{
    const int tab = Session_PageControl->currentIndex();
    SessionSlot *slot = sessionOfTab(tab);
    if (tab < 0 || !slot) {
        Dialogs::showMessage(this, message(6));
        return;
    }
    // Must come before the call below, since CreateScriptWindow binds the window to ActiveSession.
    ActiveSession = slot;
    const int n = NextScriptNumber;
    // For the login "app" and number 3 the caption is "app@ / PLSQL3" and the document name
    // "PLSQL3".
    CreateScriptWindow(slot->login() + QStringLiteral("@ / PLSQL") + QString::number(n),
                       QStringLiteral("PLSQL") + QString::number(n), n);
}

void TFmain::New_BtnClick()
{
    const int tab = Session_PageControl->currentIndex();
    SessionSlot *slot = sessionOfTab(tab);
    if (tab < 0 || !slot) {
        Dialogs::showMessage(this, message(0));
        return;
    }
    // CreateSQLWindow takes its session from here.
    ActiveSession = slot;
    // Passing the counter itself means that a successful call always raises it.
    // recentfilelist_BtnClick relies on this: an unchanged counter tells it that no window was
    // opened.
    const int n = NextSQLNumber;
    CreateSQLWindow(slot->login() + QStringLiteral("@ / SQL") + QString::number(n),
                    QStringLiteral("SQL") + QString::number(n), n);
}

// Runs when the MDI area changes its active window. It brings the tab bar, ActiveEditor, the text
// colouring and finally the session into step with that window. The early returns near the end
// skip just the session switch; the steps before them have been done by then.
void TFmain::childWindowActivated(QMdiSubWindow *sub)
{
    QWidget *child = sub ? sub->widget() : nullptr;
    // Qt sends null when no sub-window is active any more. ActiveEditor and the session then stay
    // as they were.
    if (!child)
        return;
    const int tab = tabOfWindow(child);
    // Signals are blocked because the change would otherwise come back through MDITabChange and
    // activate the window a second time.
    if (tab >= 0 && MDITab->currentIndex() != tab) {
        const QSignalBlocker block(MDITab);
        MDITab->setCurrentIndex(tab);
    }
    // The text is coloured as the window's session reads it now (a run in another window may
    // have changed its sql_mode).
    if (auto *sql = qobject_cast<TFSQL *>(child)) {
        ActiveEditor = sql->SQL_RichEdit;
        bindCompletion(sql->SQL_RichEdit);
        followSessionQuoting(sql->SQL_RichEdit, sql->SessionTab.session());
    }
    if (auto *script = qobject_cast<TFScript *>(child)) {
        ActiveEditor = script->SQL_RichEdit;
        followSessionQuoting(script->SQL_RichEdit, script->SessionTab.session());
    }
    // A session-bound window makes its session the active one again, while it is connected.
    auto *bound = qobject_cast<ChildWindow *>(child);
    // A window whose session has ended can still be activated, but must not switch the session
    // tab.
    if (!bound || !switchesSessionOnActivation(child->objectName()) || !bound->SessionTab.alive())
        return;
    const int sessionTab = sessionTabIndex(bound->SessionTab.slot);
    if (sessionTab < 0)
        return;
    // Selecting the tab that is already current sends no change signal, so the handler is called
    // directly. It still refreshes the caption and the monitor pane, and reloads the databases and
    // the tree if ActiveSession was another session.
    if (Session_PageControl->currentIndex() == sessionTab)
        Session_PageControlChange();
    else
        Session_PageControl->setCurrentIndex(sessionTab);
}

// Serves both a changed selection and a plain click. A click beside the tabs arrives as -1, for
// which windowOfTab gives null and nothing happens.
void TFmain::MDITabChange(int index)
{
    QWidget *child = windowOfTab(index);
    QMdiSubWindow *sub = child ? subWindowOf(child) : nullptr;
    if (!sub)
        return;
    // Clicking the tab of a minimized window restores it, even when that tab was already selected.
    if (sub->isMinimized())
        sub->showNormal();
    MDIArea->setActiveSubWindow(sub);
}

// The object is already being destroyed here, so its address may be compared but it must not be
// cast to its window class or called.
void TFmain::childWindowDestroyed(QObject *gone)
{
    if (m_destroying)
        return;
    for (int i = 0; i < MDITab->count(); ++i) {
        if (qvariant_cast<QObject *>(MDITab->tabData(i)) == gone) {
            // Removing the selected tab makes the bar select a neighbour. Unblocked, that would
            // activate the neighbour's window in place of the one the MDI area has chosen.
            const QSignalBlocker block(MDITab);
            MDITab->removeTab(i);
            break;
        }
    }
    // The active window's tab is selected again.
    if (QWidget *active = activeChild()) {
        const QSignalBlocker block(MDITab);
        MDITab->setCurrentIndex(tabOfWindow(active));
    }
}

void TFmain::MDITabMouseDown(const QPoint &pos)
{
    // A right click on a tab selects it first, so that the menu acts on it; outside the tabs
    // the menu acts on the selected tab.
    const int index = MDITab->tabAt(pos);
    // The change signal runs MDITabChange, which activates the window. The menu must be prepared
    // after this, as it reads the active window and the selected tab.
    if (index >= 0 && index != MDITab->currentIndex())
        MDITab->setCurrentIndex(index);
    Tab_PopupMenuPopup();
    Tab_PopupMenu->popup(MDITab->mapToGlobal(pos));
}

// Sets up the menu for the active window. For a maximized one, Normal and Minimize are enabled and
// Maximize is not; for a minimized one, Normal and Maximize are enabled.
void TFmain::Tab_PopupMenuPopup()
{
    QMdiSubWindow *sub = MDIArea->activeSubWindow();
    if (!sub)
        return;
    // The command of the state the window is in is the one disabled.
    action(QStringLiteral("TabNormal_Btn"))->setEnabled(sub->isMaximized() || sub->isMinimized());
    action(QStringLiteral("TabMinimize_Btn"))->setEnabled(!sub->isMinimized());
    action(QStringLiteral("TabMaxmize_Btn"))->setEnabled(!sub->isMaximized());
    Rename_Btn->setText(MDITab->tabText(MDITab->currentIndex()));
    Rename_Btn->selectAll();
}

// Runs on Enter in the rename box, not on each keystroke. An empty or unchanged name does nothing.
// Otherwise the tab, the title and the Window menu's text change together, and an SQL window also
// takes the name as its document name.
void TFmain::Rename_BtnChange()
{
    const QString text = Rename_Btn->text();
    const int index = MDITab->currentIndex();
    QWidget *child = windowOfTab(index);
    if (!child || text.isEmpty() || text == MDITab->tabText(index))
        return;
    MDITab->setTabText(index, text);
    child->setWindowTitle(text);
    child->setProperty("windowsListText", text);
    if (auto *sql = qobject_cast<TFSQL *>(child))
        sql->setDocumentName(text);
}

void TFmain::setActiveChildState(Qt::WindowState state)
{
    QMdiSubWindow *sub = MDIArea->activeSubWindow();
    if (!sub)
        return;
    switch (state) {
    case Qt::WindowMaximized: sub->showMaximized(); break;
    case Qt::WindowMinimized: sub->showMinimized(); break;
    default: sub->showNormal(); break;
    }
}

// Hidden and minimized windows are left out, so Cascade and Tile leave them alone. Creation order
// keeps the result independent of which window was used last.
QList<QMdiSubWindow *> TFmain::arrangeableSubWindows() const
{
    QList<QMdiSubWindow *> out;
    for (QMdiSubWindow *sub : MDIArea->subWindowList(QMdiArea::CreationOrder))
        if (sub->isVisible() && !sub->isMinimized())
            out << sub;
    return out;
}

void TFmain::WindowCascade1Click()
{
    const QSize area = MDIArea->viewport()->size();
    const QSize size = newChildSize(area);
    int n = 0;
    for (QMdiSubWindow *sub : arrangeableSubWindows()) {
        // A maximized window has to return to the normal state first, or the geometry set next
        // would not be the one it shows.
        sub->showNormal();
        sub->setGeometry(cascadeRect(n++, area, size));
        // Raising in turn lets each window overlap the one before it; the active window is brought
        // back to the top after the loop.
        sub->raise();
    }
    if (QMdiSubWindow *active = MDIArea->activeSubWindow())
        active->raise();
}

void TFmain::tileSubWindows(bool sideBySide)
{
    const QList<QMdiSubWindow *> subs = arrangeableSubWindows();
    const QList<QRect> rects = tileRects(int(subs.size()), MDIArea->viewport()->size(), sideBySide);
    // Window and rectangle are paired by index, so both lists must keep the same order. With no
    // windows to arrange the loop does not run.
    for (qsizetype i = 0; i < subs.size(); ++i) {
        subs[i]->showNormal();
        subs[i]->setGeometry(rects[i]);
    }
}

void TFmain::WindowTileHorizontal1Click() { tileSubWindows(false); }

void TFmain::WindowTileVertical1Click() { tileSubWindows(true); }

void TFmain::WindowMinimizeAll1Click()
{
    for (QMdiSubWindow *sub : MDIArea->subWindowList())
        sub->showMinimized();
}

void TFmain::WindowsList_MemuGetData()
{
    QMenu *list = WindowsList_Memu;
    // The list is rebuilt each time the menu is about to show, so opening, closing or renaming a
    // window needs no update here. Clearing also deletes the old entries, which belong to the
    // menu.
    list->clear();
    QWidget *active = activeChild();
    for (QWidget *w : childWindows()) {
        QAction *entry = list->addAction(w->property("windowsListText").toString());
        entry->setCheckable(true);
        entry->setChecked(w == active);
        // The entry can outlive its window. The guarded pointer turns null when the window is
        // deleted, and the click is then ignored.
        QPointer<QWidget> target = w;
        connect(entry, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            if (QMdiSubWindow *sub = subWindowOf(target)) {
                if (sub->isMinimized())
                    sub->showNormal();
                MDIArea->setActiveSubWindow(sub);
            }
        });
    }
}

// Call once, after MDIArea, MDITab and the main actions exist: a second call would double the
// connections, and an action not found is left out of the menu without a message.
void TFmain::buildWindowNavigation()
{
    connect(MDIArea, &QMdiArea::subWindowActivated, this, &TFmain::childWindowActivated);
    connect(MDITab, &QTabBar::currentChanged, this, &TFmain::MDITabChange);
    connect(MDITab, &QTabBar::tabBarClicked, this, &TFmain::MDITabChange);  // also the selected tab
    // Without this policy the bar does not send customContextMenuRequested, and the tab menu would
    // not open.
    MDITab->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MDITab, &QWidget::customContextMenuRequested, this, &TFmain::MDITabMouseDown);

    Tab_PopupMenu = new QMenu(this);
    Tab_PopupMenu->setObjectName(QStringLiteral("Tab_PopupMenu"));
    if (QAction *close = action(QStringLiteral("CloseTab_Btn")))
        Tab_PopupMenu->addAction(close);
    // The rename box: its caption, then the edit field, 150 pixels wide.
    auto *renameBox = new QWidget(Tab_PopupMenu);
    renameBox->setObjectName(QStringLiteral("Rename_Box"));
    auto *renameRow = new QHBoxLayout(renameBox);
    renameRow->setContentsMargins(6, 2, 6, 2);
    auto *renameLabel = new QLabel(QStringLiteral("&Rename"), renameBox);
    renameLabel->setObjectName(QStringLiteral("Rename_Label"));
    Rename_Btn = new QLineEdit(renameBox);
    Rename_Btn->setObjectName(QStringLiteral("Rename_Btn"));
    Rename_Btn->setFixedWidth(150);
    // The underlined letter of the label moves the focus to the edit field only through this buddy
    // link.
    renameLabel->setBuddy(Rename_Btn);
    renameRow->addWidget(renameLabel);
    renameRow->addWidget(Rename_Btn);
    // A menu takes actions, not plain widgets, so the box is wrapped in one. The action takes
    // ownership of the box.
    auto *renameAction = new QWidgetAction(Tab_PopupMenu);
    renameAction->setDefaultWidget(renameBox);
    Tab_PopupMenu->addAction(renameAction);
    // Enter in an embedded field does not close the menu by itself, so it is closed here after the
    // name is applied.
    connect(Rename_Btn, &QLineEdit::returnPressed, this, [this] {
        Rename_BtnChange();
        Tab_PopupMenu->close();
    });
    // These are the main window's own actions, not copies, so their enabled state and handlers are
    // shared.
    for (const char *name : {"Save_Btn", "SaveAs_Btn"})
        if (QAction *a = action(QString::fromLatin1(name)))
            Tab_PopupMenu->addAction(a);
    Tab_PopupMenu->addSeparator();
    const struct { const char *name, *caption; Qt::WindowState state; } states[] = {
        {"TabNormal_Btn", "&Normal", Qt::WindowNoState},
        {"TabMinimize_Btn", "Minimize", Qt::WindowMinimized},
        {"TabMaxmize_Btn", "Ma&xmize", Qt::WindowMaximized},
    };
    for (const auto &s : states) {
        auto *a = new QAction(QString::fromLatin1(s.caption), this);
        a->setObjectName(QString::fromLatin1(s.name));
        // Tab_PopupMenuPopup asks for these three actions by name, so the names in the table and
        // there must stay the same.
        m_actions.insert(a->objectName().toLower(), a);
        // The lambda keeps its own copy of the state, as the table is gone once this method
        // returns.
        const Qt::WindowState state = s.state;
        connect(a, &QAction::triggered, this, [this, state] { setActiveChildState(state); });
        Tab_PopupMenu->addAction(a);
    }

    // The Window menu's list of the open windows.
    WindowsList_Memu = new QMenu(this);
    WindowsList_Memu->setObjectName(QStringLiteral("WindowsList_Memu_Menu"));
    if (QAction *entry = action(QStringLiteral("WindowsList_Memu"))) {
        entry->setMenu(WindowsList_Memu);
        entry->setEnabled(true);
    }
    connect(WindowsList_Memu, &QMenu::aboutToShow, this, &TFmain::WindowsList_MemuGetData);
}

} // namespace halvora
