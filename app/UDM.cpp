#include "app/UDM.h"

namespace halvora {

TDM *DM = nullptr;

TDM::TDM(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
}

} // namespace halvora
