/*
 * Opens the session bus connection on a process-wide background worker, but only on X11 or Wayland
 * platforms. Waiting joins that worker; on other platforms nothing is started.
 */
#include "platform/ui/SessionBus.h"

#include "platform/base/AsideWork.h"

#include <QDBusConnection>
#include <QGuiApplication>

namespace {

AsideWork &opener()
{
    static AsideWork work;
    return work;
}

// The platforms whose accessibility bridge speaks over the bus.
bool platformUsesTheBus()
{
    const QString platform = QGuiApplication::platformName();
    // startsWith also matches platform names with a suffix, such as "wayland-egl".
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

} // namespace

void startOpeningSessionBus()
{
    if (platformUsesTheBus())
        opener().start([] { QDBusConnection::sessionBus(); });
}

void waitForSessionBus()
{
    opener().wait();
}
