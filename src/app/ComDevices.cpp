#include "app/ComDevices.h"

QStringList ComDevices::defaultPaths()
{
    return {defaultPath(1), defaultPath(2), defaultPath(3), defaultPath(4)};
}

QString ComDevices::defaultPath(int comPort)
{
    return QStringLiteral("/dev/ttyS%1").arg(comPort - 1);
}

QString ComDevices::path(int comPort) const
{
    return comPort >= 1 && comPort <= paths.size() ? paths.at(comPort - 1) : QString();
}
