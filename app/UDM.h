#pragma once
// The data module: owner of the server sessions of the main window. It is created before the
// main window and outlives it.

#include <QObject>

namespace halvora {

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
};

extern TDM *DM;

} // namespace halvora
