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

// How the operator gets the passwords back: a line per password in the file, or the defaults.
QString withPasswordRecovery(const QStringList &problems, const QString &keyLocation)
{
    return problems.join(QLatin1Char('\n')) +
           QStringLiteral("\nGive each password once in the settings file %1, as a line \"admin\"=\"...\" or "
                          "\"admin2\"=\"...\" (the administrator can also set the user password on the "
                          "Setting page), or remove the file so that the next start writes the defaults.")
               .arg(keyLocation);
}

// A password the key lacks, or gives twice (a hand-edited file), is not loaded, so that no typed
// text opens its role; a password stored empty on purpose is loaded as it is.
std::optional<QString> readPassword(const SettingsStore &store, const QString &name, const QString &role,
                                    QStringList &problems)
{
    QString fault;
    if (!store.valueExists(name))
        fault = QStringLiteral("The settings key has no \"%1\" value");
    else if (store.valueGivenTwice(name))
        fault = QStringLiteral("The settings key gives the value \"%1\" twice");
    if (fault.isEmpty())
        return store.readString(name);
    problems << fault.arg(name) +
                    QStringLiteral(": the %1 password was not loaded, and no password opens the %1 role.")
                        .arg(role);
    return std::nullopt;
}

} // namespace

void LoadStartupSettings(ProgramState &state, SettingsStore &store, const StartupView &view)
{
    std::optional<QString> failure;
    QStringList passwordProblems;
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
        state.AdminPassword =
            readPassword(store, settings::AdminPassword, QStringLiteral("administrator"), passwordProblems);
        state.UserPassword =
            readPassword(store, settings::UserPassword, QStringLiteral("user"), passwordProblems);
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
    if (!passwordProblems.isEmpty())
        reports << withPasswordRecovery(passwordProblems, store.keyLocation(settings::KeyName));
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
