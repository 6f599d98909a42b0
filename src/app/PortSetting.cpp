#include "app/PortSetting.h"

#include "app/ProgramState.h"
#include "app/SettingsDefaults.h"
#include "app/SettingsStore.h"

void SavePortSetting(const ProgramState &state, SettingsStore &store)
{
    OpenSettingsKey key(store, settings::KeyName, false);
    store.writeInteger(settings::Port, state.PortNumber);
}
