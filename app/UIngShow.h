#pragma once
// The busy window: a small borderless "Data loading.." box over the main window while a long
// operation runs. It is a child of the main window (an overlay), and show() paints it at once
// so that it is visible before the blocking work starts.

#include <QFrame>

class QLabel;

namespace halvora {

class TFIngShow : public QFrame {
    Q_OBJECT
public:
    explicit TFIngShow(QWidget *mainWindow);

    void setCaption(const QString &text);
    QString caption() const;
    // Shows the box centred over its parent and paints it before returning.
    void showNow();
    void closeNow();

private:
    QLabel *m_label;
};

extern TFIngShow *FIngShow;

} // namespace halvora
