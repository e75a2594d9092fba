#include "app/KeyboardSupport.h"
#include "app/MdiTabBar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTimer>

#include <Qsci/qsciscintilla.h>

namespace halvora {

namespace {

bool isMenuKey(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return (key->key() == Qt::Key_Menu && mods == Qt::NoModifier)
        || (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

// The program's style: the desktop's, with the menu bar reached by a lone Alt (the menu bar
// then takes the arrows, Enter and Esc itself), as on every desktop but some.
class AltNavigationStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

KeyboardSupport::KeyboardSupport(QMenuBar *menuBar) : QObject(menuBar), m_menuBar(menuBar)
{
    if (!dynamic_cast<AltNavigationStyle *>(QApplication::style()))
        QApplication::setStyle(new AltNavigationStyle(QStyleFactory::create(QApplication::style()->name())));
    qApp->installEventFilter(this);
}

KeyboardSupport::~KeyboardSupport()
{
    qApp->removeEventFilter(this);
}

std::pair<QWidget *, QPoint> KeyboardSupport::menuPlace(QWidget *control)
{
    if (auto *editor = qobject_cast<QsciScintilla *>(control)) {
        const long pos = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        const int x = int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos));
        const int y = int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos));
        const int lineHeight = int(editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
        return {editor->viewport(), QPoint(x, y + lineHeight)};
    }
    if (auto *view = qobject_cast<QAbstractItemView *>(control)) {
        const QRect r = view->visualRect(view->currentIndex());
        const QPoint at = r.isValid() && view->viewport()->rect().intersects(r) ? r.center() : QPoint(4, 4);
        return {view->viewport(), at};
    }
    if (auto *tabs = qobject_cast<MdiTabBar *>(control))
        return {tabs, tabs->tabRect(tabs->currentIndex()).center()};
    if (auto *tabs = qobject_cast<QTabBar *>(control))
        return {tabs, tabs->tabRect(tabs->currentIndex()).center()};
    return {control, control->rect().center()};
}

void KeyboardSupport::openPopupMenu(QWidget *control)
{
    auto [target, at] = menuPlace(control);
    const QPoint global = target->mapToGlobal(at);
    // A control without a menu of its own (a result grid) leaves the request to the window
    // over it, as it does for the mouse.
    if (control->contextMenuPolicy() == Qt::PreventContextMenu && control->parentWidget()) {
        target = control->parentWidget();
        at = target->mapFromGlobal(global);
    }
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, global);
    QApplication::sendEvent(target, &event);
}

void KeyboardSupport::openFirstMenu()
{
    if (!m_menuBar || QApplication::activePopupWidget())
        return;
    for (QAction *menu : m_menuBar->actions()) {
        if (menu->isVisible() && menu->isEnabled() && menu->menu()) {
            m_menuBar->setActiveAction(menu);
            return;
        }
    }
}

bool KeyboardSupport::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // A key event goes up from the focused control through its parents: act on it once,
        // at the control itself.
        if (!watched->isWidgetType() || watched != QApplication::focusWidget()) {
            if (key->key() != Qt::Key_Alt)
                m_aloneAlt = false;
            return false;
        }
        auto *control = static_cast<QWidget *>(watched);
        if (key->key() == Qt::Key_Alt) {
            m_aloneAlt = (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier && (!key->isAutoRepeat() || m_aloneAlt);
            return false;
        }
        m_aloneAlt = false;
        if (isMenuKey(key) && !qobject_cast<QMenu *>(control)) {
            openPopupMenu(control);
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Alt || key->isAutoRepeat() || !m_aloneAlt)
            return false;
        m_aloneAlt = false;
        auto *control = watched->isWidgetType() ? static_cast<QWidget *>(watched) : nullptr;
        if (m_menuBar && control && control->window() == m_menuBar->window()) {
            // Where the style's own Alt navigation did not take the menu bar (no desktop
            // style, an editor that kept the key), the first menu opens.
            QTimer::singleShot(0, this, [this] {
                if (m_menuBar && !m_menuBar->activeAction() && !m_menuBar->hasFocus())
                    openFirstMenu();
            });
        }
        return false;
    }
    case QEvent::MouseButtonPress:
        m_aloneAlt = false;
        return false;
    case QEvent::FocusIn:
        if (m_menuBar && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->window() == m_menuBar->window() && w != m_menuBar && !qobject_cast<QMenu *>(w))
                m_lastFocus = w;
        }
        return false;
    case QEvent::Hide:
        // A dialog or a pop-up (a menu, a list) closed: once it is gone, the main window must
        // have a control with the focus.
        if (watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && (qobject_cast<QDialog *>(w) || w->windowType() == Qt::Popup))
                restoreFocusSoon();
        }
        return false;
    case QEvent::WindowActivate:
        if (m_menuBar && watched == m_menuBar->window())
            restoreFocusSoon();
        return false;
    default:
        return false;
    }
}

void KeyboardSupport::restoreFocusSoon()
{
    QTimer::singleShot(0, this, &KeyboardSupport::restoreFocus);
}

void KeyboardSupport::restoreFocus()
{
    if (!m_menuBar)
        return;
    QWidget *main = m_menuBar->window();
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || !main->isVisible())
        return;
    // The dialog that closed was the program's own: the main window is the one to go on in
    // (the window system does the same; without one, nothing would be active at all).
    if (!QApplication::activeWindow())
        main->activateWindow();
    if (QApplication::activeWindow() != main)
        return;
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() == main && focus->isVisible())
        return;
    QWidget *target = m_lastFocus;
    if (!target || !target->isVisible() || !target->isEnabled() || target->window() != main) {
        target = nullptr;
        // The active child window's control that last had the focus, else its first one.
        if (auto *area = main->findChild<QMdiArea *>()) {
            if (QMdiSubWindow *sub = area->activeSubWindow(); sub && sub->widget()) {
                target = sub->widget()->focusWidget();
                if (!target || !target->isVisible())
                    target = sub->widget()->nextInFocusChain();
            }
        }
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    else
        main->setFocus(Qt::OtherFocusReason);
}

} // namespace halvora
