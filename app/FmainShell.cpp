// Building the main window's widgets: menus and toolbars from the command tables, the object
// browser panel, the MDI area with its window tab bar, the monitor panel and the session tab bar.

#include "app/FmainCommands.h"
#include "app/Umain.h"
#include "platform/EditorFactory.h"
#include "platform/Icons.h"

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

namespace halvora {

namespace {
QString str(const char *s) { return QString::fromUtf8(s); }

// The numbered image of a command, -1 for none.
int commandImage(const char *name)
{
    for (const CommandImage &i : fmainCommandImages())
        if (qstrcmp(i.name, name) == 0)
            return i.image;
    return -1;
}
} // namespace

void TFmain::buildShell()
{
    buildMenusAndToolbars();
    buildPanels();
}

void TFmain::buildMenusAndToolbars()
{
    // Top-level menus go on the menu bar in table order; a submenu is placed in its parent
    // where the command row of the same name stands.
    QHash<QString, QMenu *> submenus;
    for (const MenuSpec &m : fmainMenus()) {
        auto *menu = new QMenu(str(m.caption), this);
        menu->setObjectName(str(m.name));
        menu->menuAction()->setObjectName(str(m.name) + QStringLiteral("_Menu"));
        m_menus.insert(str(m.name).toLower(), menu);
        if (m.parent)
            submenus.insert(str(m.name).toLower(), menu);
        else
            menuBar()->addMenu(menu);
    }
    for (const ToolbarSpec &t : fmainToolbars()) {
        QToolBar *bar = addToolBar(str(t.caption));
        bar->setObjectName(str(t.name));
        bar->setProperty("barNumber", t.barNumber);
        bar->setIconSize(QSize(16, 16));
        m_toolbars << bar;
    }
    // Separators stand before the next command of the same menu or toolbar.
    for (const CommandSpec &c : fmainCommands()) {
        QMenu *menu = c.menu ? m_menus.value(str(c.menu).toLower()) : nullptr;
        QToolBar *bar = c.toolbar ? toolbar(str(c.toolbar)) : nullptr;
        if (!c.name) {
            if (menu) menu->addSeparator();
            if (bar) bar->addSeparator();
            continue;
        }
        if (QMenu *sub = submenus.value(str(c.name).toLower())) {
            if (*c.icon)
                sub->setIcon(themeIcon(str(c.icon)));
            if (menu) menu->addMenu(sub);
            continue;
        }
        QAction *a = m_actions.value(str(c.name).toLower());
        if (!a) {
            a = new QAction(str(c.caption), this);
            if (const int image = commandImage(c.name); image >= 0)
                a->setIcon(imageIcon(image));
            else if (*c.icon)
                a->setIcon(themeIcon(str(c.icon)));
            a->setObjectName(str(c.name));
            if (*c.hint) {
                a->setToolTip(str(c.hint));
                a->setStatusTip(str(c.hint));
            }
            if (*c.shortcut)
                a->setShortcut(QKeySequence(str(c.shortcut), QKeySequence::PortableText));
            a->setCheckable(c.checkable);
            a->setProperty("Tag", c.tag);
            // A hidden command on no menu or toolbar stays visible to Qt, which never enables
            // an invisible action: nothing shows it, and its enabled state still follows the
            // program (Stop while a run is in progress).
            a->setVisible(c.visible || (!menu && !bar));
            a->setEnabled(false);  // enabled once a handler is connected
            m_actions.insert(str(c.name).toLower(), a);
            addAction(a);  // shortcuts work while the menus are closed
        }
        if (menu) menu->addAction(a);
        if (bar) bar->addAction(a);
    }
}

void TFmain::buildPanels()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Main_Panel"));
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The object browser and the MDI area, side by side.
    DivSplitter = new QSplitter(Qt::Horizontal, central);
    DivSplitter->setObjectName(QStringLiteral("DivSplitter"));
    DivSplitter->setChildrenCollapsible(false);

    buildObjectBrowser(DivSplitter);  // Object_Panel, hidden until shown

    auto *mdiBox = new QWidget(DivSplitter);
    mdiBox->setObjectName(QStringLiteral("MDI_Panel"));
    auto *mdiLayout = new QVBoxLayout(mdiBox);
    mdiLayout->setContentsMargins(0, 0, 0, 0);
    mdiLayout->setSpacing(0);
    MDITab = new MdiTabBar(mdiBox);
    MDITab->setObjectName(QStringLiteral("MDITab"));
    MDITab->setDocumentMode(true);
    MDITab->setExpanding(false);
    MDITab->setTabsClosable(false);
    MDIArea = new QMdiArea(mdiBox);
    MDIArea->setObjectName(QStringLiteral("MDIArea"));
    MDIArea->setBackground(QColor(128, 128, 128));
    mdiLayout->addWidget(MDITab);
    mdiLayout->addWidget(MDIArea, 1);

    DivSplitter->addWidget(Object_Panel);
    DivSplitter->addWidget(mdiBox);
    DivSplitter->setStretchFactor(0, 0);
    DivSplitter->setStretchFactor(1, 1);

    // The monitor panel below, one pane per session slot, the active session's in front.
    Monitor_Splitter = new QSplitter(Qt::Vertical, central);
    Monitor_Splitter->setObjectName(QStringLiteral("Monitor_Splitter"));
    Monitor_Splitter->setChildrenCollapsible(false);
    Monitor_Splitter->addWidget(DivSplitter);
    Monitor_Panel = new QStackedWidget(Monitor_Splitter);
    Monitor_Panel->setObjectName(QStringLiteral("Monitor_Panel"));
    for (int n = 1; n <= 5; ++n) {
        QsciScintilla *pane = createSqlEditor(Monitor_Panel, EditorRole::Monitor);
        pane->setObjectName(QStringLiteral("Monitor%1_Synedit").arg(n));
        Monitor_Panel->addWidget(pane);
        monitorPanes << pane;
    }
    Monitor_Splitter->addWidget(Monitor_Panel);
    Monitor_Splitter->setStretchFactor(0, 1);
    Monitor_Splitter->setStretchFactor(1, 0);

    // The session tab bar at the bottom, tabs on its lower edge.
    bottom_Panel = new QWidget(central);
    bottom_Panel->setObjectName(QStringLiteral("bottom_Panel"));
    auto *bottomLayout = new QHBoxLayout(bottom_Panel);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    Session_PageControl = new QTabBar(bottom_Panel);
    Session_PageControl->setObjectName(QStringLiteral("Session_PageControl"));
    Session_PageControl->setShape(QTabBar::RoundedSouth);
    Session_PageControl->setExpanding(false);
    Session_PageControl->setDrawBase(true);
    bottomLayout->addWidget(Session_PageControl);
    bottomLayout->addStretch(1);
    bottom_Panel->setMinimumHeight(24);

    // The tab bar's menu acts on the active session.
    Session_PopupMenu = new QMenu(this);
    Session_PopupMenu->setObjectName(QStringLiteral("Session_PopupMenu"));
    for (const char *name : {"HostProperty_Btn", "", "Commit_Btn", "RollBack_Btn", "", "Disconnect_Btn"}) {
        if (!*name)
            Session_PopupMenu->addSeparator();
        else if (QAction *a = action(QString::fromLatin1(name)))
            Session_PopupMenu->addAction(a);
    }

    outer->addWidget(Monitor_Splitter, 1);
    outer->addWidget(bottom_Panel);
    setCentralWidget(central);
}

} // namespace halvora
