/*
 * Maps COM1..COM4 to device paths, taking overrides from the text values COM1..COM4 of a settings
 * key and falling back to /dev/ttyS0../dev/ttyS3. ReadComDevices opens the key without creating it
 * and reads each port on its own. It turns every failure into a line in problems instead of
 * throwing.
 */
#include "platform/serial/ComDevices.h"

#include "platform/base/PlatformError.h"
#include "platform/registry/SettingsStore.h"

QStringList ComDevices::defaultPaths()
{
    return {defaultPath(1), defaultPath(2), defaultPath(3), defaultPath(4)};
}

QString ComDevices::defaultPath(int comPort)
{
    // COM1 maps to /dev/ttyS0, COM4 to /dev/ttyS3.
    return QStringLiteral("/dev/ttyS%1").arg(comPort - 1);
}

QString ComDevices::path(int comPort) const
{
    return comPort >= 1 && comPort <= paths.size() ? paths.at(comPort - 1) : QString();
}

QString ComDevices::valueName(int comPort)
{
    return QStringLiteral("COM%1").arg(comPort);
}

ComDevicesReading ReadComDevices(SettingsStore &store, const QString &keyName)
{
    ComDevicesReading reading;
    try {
        // Without canCreate, a missing key is just not opened: the defaults stand and no problem
        // is reported, while a key that cannot be read throws into the outer catch.
        OpenSettingsKey key(store, keyName, false);
        if (!key.opened())
            return reading;
        for (int port = 1; port <= 4; ++port) {
            const QString name = ComDevices::valueName(port);
            // Caught per port, so one bad value does not stop the others from being read.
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
                                             store.keyLocation(keyName));
            }
        }
    } catch (const PlatformError &error) {
        reading.problems << error.message();
    }
    return reading;
}
