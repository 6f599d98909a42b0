#include "app/StartupSettings.h"

#include "app/VerifySetting.h"

#include "platform/base/IntegerText.h"
#include "platform/base/PlatformError.h"
#include "platform/registry/SettingsStore.h"
#include "state/ProgramState.h"
#include "state/SettingsDefaults.h"

#include <optional>

namespace {

// Adds to a failure of an existing key how the operator gets going again.
QString withRecovery(const QString &failure, const QString &keyLocation)
{
    return WithFullStop(failure) +
           QStringLiteral("\nRepair the settings file %1, or remove it so that the next start writes "
                          "the defaults.")
               .arg(keyLocation);
}

} // namespace

void LoadStartupSettings(ProgramState &state, SettingsStore &store, const StartupView &view)
{
    std::optional<QString> failure;
    bool creatingKey = false;
    try {
        OpenSettingsKey key(store, settings::KeyName, false);
        if (!key.opened()) {
            creatingKey = true;
            store.openKey(settings::KeyName, true);
            settings::writeFirstRunValues(store);
            creatingKey = false;
        }
        state.PortNumber = store.readInteger(settings::Port);
        view.setSystemCodeText(store.readString(settings::SystemCode));
        state.AdminPassword = store.readString(settings::AdminPassword);
        state.UserPassword = store.readString(settings::UserPassword);
        state.SystemCode = StrToInt(view.systemCodeText());
        view.setOldCodeText(store.readString(settings::OldSystemCode));
    } catch (const PlatformError &error) {
        failure = error.message();
    }

    // The devices behind the ports are read whatever became of the load, so that "Connect" never
    // falls back to a standard device the key maps elsewhere.
    const ComDevicesReading devices = ReadComDevices(store, settings::KeyName);
    view.setDevicePaths(devices.devices);
    const VerifySettingReading verify = ReadVerifySetting(store);
    state.VerifyCards = verify.verifyCards;
    if (!failure) {
        if (state.PortNumber >= 1 && state.PortNumber <= 4)
            view.selectComPort(state.PortNumber);
        view.fillReaderHints();
    }

    QStringList reports;
    if (failure)
        reports << (creatingKey ? *failure : withRecovery(*failure, store.keyLocation(settings::KeyName)));
    for (const QString &problem : devices.problems) {
        if (!failure || problem != *failure) // a damaged file is reported once
            reports << problem;
    }
    if (!verify.problem.isEmpty() && !reports.contains(verify.problem) &&
        !(failure && verify.problem == *failure))
        reports << verify.problem;
    if (!reports.isEmpty())
        throw PlatformError(reports.join(QLatin1Char('\n')));
}
