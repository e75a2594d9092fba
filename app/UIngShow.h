#pragma once
// The busy window: a small borderless box with one label ("Data loading..") over the main
// window while a long, blocking operation runs. It is a child of the main window (an overlay:
// a separate top-level window cannot be placed on every display server), and showNow() paints
// it before returning, since the work that follows runs no event loop.
//
// Callers: setCaption(text), showNow(), the work, closeNow() on every path out (BusyShown does
// the last two for a scope).

#include <QFrame>

class QLabel;

namespace halvora {

class TFIngShow : public QFrame {
    Q_OBJECT
public:
    // The client area of the design; the box grows wider only for a longer caption.
    static constexpr int kWidth = 157;
    static constexpr int kHeight = 43;
    static constexpr int kLabelWidth = 132;

    explicit TFIngShow(QWidget *mainWindow);

    void setCaption(const QString &text);
    QString caption() const;
    // Shows the box centred over its parent and paints it before returning.
    void showNow();
    void closeNow();

    QLabel *Label1 = nullptr;

private:
    void fitCaption();
};

extern TFIngShow *FIngShow;

// Shows the busy window with a text for the life of a scope and closes it on every way out.
// Does nothing when there is no busy window.
class BusyShown {
public:
    explicit BusyShown(const QString &text);
    ~BusyShown();
    BusyShown(const BusyShown &) = delete;
    BusyShown &operator=(const BusyShown &) = delete;
};

} // namespace halvora
