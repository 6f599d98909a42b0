#pragma once

#include <QString>
#include <QStringList>

class SettingsStore;

// The devices behind COM1..COM4: /dev/ttyS0../dev/ttyS3 unless the settings key names another
// device (a USB adapter, the simulator's pseudo-terminal) in its text value "COM1".."COM4".
struct ComDevices {
    QStringList paths = defaultPaths(); // paths[0] is COM1

    static QStringList defaultPaths();
    static QString defaultPath(int comPort); // 1..4
    QString path(int comPort) const;         // 1..4; empty for other numbers

    // The settings value naming a port's device: "COM1".."COM4".
    static QString valueName(int comPort);
};

// The device names as the settings key gives them. This is the platform's port naming, read apart
// from the program's settings: it never throws. A value that cannot be read leaves its port on the
// standard device and is described in problems, as is a key that cannot be opened.
struct ComDevicesReading {
    ComDevices devices;
    QStringList problems;
};
ComDevicesReading ReadComDevices(SettingsStore &store, const QString &keyName);
