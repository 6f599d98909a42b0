/*
 * Writes the first-run settings into the key already open on the store: port 1, both system codes
 * "1", and the default passwords.
 */
#include "state/SettingsDefaults.h"

#include "platform/registry/SettingsStore.h"

namespace settings {

void writeFirstRunValues(SettingsStore &store)
{
    store.writeInteger(Port, 1);
    store.writeString(SystemCode, QStringLiteral("1"));
    store.writeString(OldSystemCode, QStringLiteral("1"));
    store.writeString(AdminPassword, DefaultAdminPassword);
    store.writeString(UserPassword, DefaultUserPassword);
}

} // namespace settings
