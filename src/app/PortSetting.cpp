#include "app/PortSetting.h"

#include "platform/registry/SettingsStore.h"
#include "state/ProgramState.h"
#include "state/SettingsDefaults.h"

void SavePortSetting(const ProgramState &state, SettingsStore &store)
{
    OpenSettingsKey key(store, settings::KeyName, false);
    store.writeInteger(settings::Port, state.PortNumber);
}
