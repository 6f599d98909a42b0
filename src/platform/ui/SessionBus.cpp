#include "platform/ui/SessionBus.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <thread>

namespace {

std::thread &opener()
{
    static std::thread thread;
    return thread;
}

// The platforms whose accessibility bridge speaks over the bus.
bool platformUsesTheBus()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("wayland");
}

} // namespace

void startOpeningSessionBus()
{
    if (!opener().joinable() && platformUsesTheBus())
        opener() = std::thread([] { QDBusConnection::sessionBus(); });
}

void waitForSessionBus()
{
    if (opener().joinable())
        opener().join();
}
