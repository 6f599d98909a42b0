/*
 * Stores the settings key's first-run values: port 1, system code and old code "1", and the two
 * default passwords; it also turns a port number into its device name.
 */
#include "app/SettingsDefaults.h"

#include "app/SettingsStore.h"

namespace settings {

QString devicePathValue(int comPort)
{
    // Port 3 gives "COM3"; the number is put in as it is, with no range check.
    return QStringLiteral("COM%1").arg(comPort);
}

void writeFirstRunValues(SettingsStore &store)
{
    store.writeInteger(Port, 1);
    store.writeString(SystemCode, QStringLiteral("1"));
    store.writeString(OldSystemCode, QStringLiteral("1"));
    store.writeString(AdminPassword, DefaultAdminPassword);
    store.writeString(UserPassword, DefaultUserPassword);
}

} // namespace settings
