#pragma once
// Menus from the keyboard, for the whole program: the Menu key and Shift+F10 open the focused
// control's pop-up menu at its focused item (tree node, grid cell, tab, editor caret); in the
// main window a lone Alt press and release puts its menu bar into keyboard mode (the first
// menu highlighted, the arrows move, Enter or Down opens): the style the program sets asks the
// menu bar for that; where the menu bar did not take the key, the lone Alt opens the first
// menu. (F10 stays the field-list box's key.) And when a dialog closes, the keyboard focus
// goes back to the control of the main window the user was in (or, when that control is gone,
// to the active child window), never nowhere.

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <utility>

class QMenuBar;
class QWidget;

namespace halvora {

class KeyboardSupport : public QObject {
    Q_OBJECT
public:
    // Watches the application's key events for the window that holds `menuBar`.
    explicit KeyboardSupport(QMenuBar *menuBar);
    ~KeyboardSupport() override;

    // Where a pop-up menu of `control` opens from the keyboard: the widget that takes its
    // context-menu event (the viewport of a scrolled control) and the point of the focused
    // item in that widget's coordinates.
    static std::pair<QWidget *, QPoint> menuPlace(QWidget *control);
    // Opens the pop-up menu of `control` at its focused item, as a right click there would.
    static void openPopupMenu(QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openFirstMenu();
    void restoreFocusSoon();
    void restoreFocus();

    QPointer<QMenuBar> m_menuBar;
    QPointer<QWidget> m_lastFocus;  // the last control of the main window that had the focus
    bool m_aloneAlt = false;        // Alt is down and no other key came since
};

} // namespace halvora
