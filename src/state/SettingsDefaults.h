#pragma once

#include <QString>

class SettingsStore;

// The program's settings key and its values.
namespace settings {

inline const QString KeyName = QStringLiteral("SoftwareRegQ5");

inline const QString Port = QStringLiteral("Port");             // 32-bit integer, COM port 1..4
inline const QString SystemCode = QStringLiteral("sys_nr");     // text, current system code
inline const QString OldSystemCode = QStringLiteral("sys_nr2"); // text, previous system code
inline const QString AdminPassword = QStringLiteral("admin");
inline const QString UserPassword = QStringLiteral("admin2");

// Beside these, optional values the program reads as off when missing:
inline const QString VerifyCards = QStringLiteral("verify"); // 32-bit integer 0/1: read each card back

// Beside these, optional texts "COM1".."COM4" name the devices behind the ports (ComDevices).

inline const QString DefaultAdminPassword = QStringLiteral("A");
inline const QString DefaultUserPassword = QStringLiteral("U");

// The first run's values, written into the open key in this order: Port 1, sys_nr "1",
// sys_nr2 "1", admin and admin2 the default passwords.
void writeFirstRunValues(SettingsStore &store);

} // namespace settings
