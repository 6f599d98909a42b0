#include "app/StartupSettings.h"

#include "app/IntegerText.h"
#include "app/ProgramState.h"
#include "app/SettingsDefaults.h"
#include "app/SettingsStore.h"

namespace {

// The optional device names of COM1..COM4; an absent or empty value keeps the standard device.
ComDevices readDevicePaths(const SettingsStore &store)
{
    ComDevices devices;
    for (int port = 1; port <= 4; ++port) {
        const QString path = store.readString(settings::devicePathValue(port));
        if (!path.isEmpty())
            devices.paths[port - 1] = path;
    }
    return devices;
}

} // namespace

void LoadStartupSettings(ProgramState &state, SettingsStore &store, const StartupView &view)
{
    ComDevices devices;
    {
        OpenSettingsKey key(store, settings::KeyName, false);
        if (!key.opened()) {
            store.openKey(settings::KeyName, true);
            settings::writeFirstRunValues(store);
        }
        state.PortNumber = store.readInteger(settings::Port);
        view.setSystemCodeText(store.readString(settings::SystemCode));
        state.AdminPassword = store.readString(settings::AdminPassword);
        state.UserPassword = store.readString(settings::UserPassword);
        state.SystemCode = StrToInt(view.systemCodeText());
        view.setOldCodeText(store.readString(settings::OldSystemCode));
        devices = readDevicePaths(store);
    }
    view.setDevicePaths(devices);
    if (state.PortNumber >= 1 && state.PortNumber <= 4)
        view.selectComPort(state.PortNumber);
    view.fillReaderHints();
}
