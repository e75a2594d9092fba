#pragma once
// The splash window shown while the program starts.

#include <QWidget>

namespace halvora {

class TFSplash : public QWidget {
    Q_OBJECT
public:
    TFSplash();

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace halvora
