/*
 * Maps COM ports 1 to 4 to serial device paths. Each port has a standard path derived from its
 * number, and the settings store can override it. ReadComDevices replaces a port's path only when
 * the store holds a non-empty text for it. Failures become readable messages in the reading
 * instead of escaping the function.
 */
#include "app/ComDevices.h"

#include "app/PlatformError.h"
#include "app/SettingsDefaults.h"
#include "app/SettingsStore.h"

QStringList ComDevices::defaultPaths()
{
    return {defaultPath(1), defaultPath(2), defaultPath(3), defaultPath(4)};
}

QString ComDevices::defaultPath(int comPort)
{
    // Ports count from 1 while the device names count from 0: port 1 gives /dev/ttyS0 and port 4
    // gives /dev/ttyS3.
    return QStringLiteral("/dev/ttyS%1").arg(comPort - 1);
}

QString ComDevices::path(int comPort) const
{
    // Ports outside the held paths, such as 0 or 5 with four paths, give an empty string instead
    // of an out-of-range read.
    return comPort >= 1 && comPort <= paths.size() ? paths.at(comPort - 1) : QString();
}

ComDevicesReading ReadComDevices(SettingsStore &store)
{
    ComDevicesReading reading;
    try {
        OpenSettingsKey key(store, settings::KeyName, false);
        // Without the key nothing is read, and the reading comes back with no problems.
        if (!key.opened())
            return reading;
        for (int port = 1; port <= 4; ++port) {
            const QString name = settings::devicePathValue(port);
            try {
                // An absent or empty value keeps the standard device.
                const QString path = store.readString(name);
                if (!path.isEmpty())
                    reading.devices.paths[port - 1] = path;
            } catch (const PlatformError &error) {
                reading.problems << QStringLiteral(
                                        "%1. %2 uses its standard device %3 until the value '%2' in "
                                        "the settings file %4 is a text naming another device.")
                                        .arg(error.message(), name, ComDevices::defaultPath(port),
                                             store.keyLocation(settings::KeyName));
            }
        }
    } catch (const PlatformError &error) {
        // A failure opening the key ends the reading with only that message.
        reading.problems << error.message();
    }
    return reading;
}
