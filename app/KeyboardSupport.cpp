#include "app/KeyboardSupport.h"
#include "app/MdiTabBar.h"

#include <QAbstractButton>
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

// The button of the child window around `control` (an MDI sub-window's content) whose
// mnemonic is the letter of `key` pressed with Alt: shown, enabled, the only such one there.
// Null where `control` is in no child window, or none or several buttons have that letter.
QAbstractButton *childWindowButton(QWidget *control, const QKeyEvent *key)
{
    const int k = key->key();
    const bool plain = (k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9);
    if (key->modifiers() != Qt::AltModifier || (!plain && key->text().isEmpty()))
        return nullptr;
    QWidget *child = nullptr;
    for (QWidget *w = control; w && !w->isWindow(); w = w->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()); sub && sub->widget() == w)
            child = w;
    if (!child)
        return nullptr;
    const QString letter = plain ? QString(QChar(k)) : key->text().toUpper();
    QAbstractButton *found = nullptr;
    for (QAbstractButton *b : child->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || !b->isEnabled())
            continue;
        const QString text = b->text();
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        if (at < 0 || at + 1 >= text.size() || text.at(at + 1) == QLatin1Char('&') ||
            text.mid(at + 1, 1).toUpper() != letter)
            continue;
        if (found)
            return nullptr;
        found = b;
    }
    return found;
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
    // The menu that came up gets its first item highlighted, as the Down key does (a
    // submenu's item without opening it), so that the first Return chooses it.
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()); menu && !menu->activeAction()) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(menu, &down);
    }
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
    case QEvent::ShortcutOverride: {
        // Alt with the letter of a button of the active child window is that button's, before
        // the main window's menu bar of the same letter (the designer's Show SQL, Alt+S, over
        // the Search menu): the key then comes as a key press, below.
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched->isWidgetType() && watched == QApplication::focusWidget() &&
            childWindowButton(static_cast<QWidget *>(watched), key)) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched->isWidgetType() && watched == QApplication::focusWidget()) {
            if (QAbstractButton *b = childWindowButton(static_cast<QWidget *>(watched), key)) {
                m_aloneAlt = false;
                b->setFocus(Qt::ShortcutFocusReason);
                b->click();
                return true;
            }
        }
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
    // The dialog that closed was the program's own: the main window is the one to go on in.
    // It is asked to be active at once, also while the toolkit still counts the hidden dialog
    // as active (the window system tells the change later): keys typed meanwhile would go
    // nowhere. Another window the user went to keeps its place.
    QWidget *active = QApplication::activeWindow();
    if (active && active != main && active->isVisible())
        return;
    if (active != main)
        main->activateWindow();
    // The control that gets the keys once the main window is active (now, or when the window
    // system says so).
    QWidget *focus = main->focusWidget();
    if (focus && focus != main && focus->isVisible() && focus->isEnabled())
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
