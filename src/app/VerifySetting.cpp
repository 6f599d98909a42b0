/*
 * Reads the verify setting into a value and a problem text without throwing, and writes it back as
 * 1 or 0 into the program's settings key.
 */
#include "app/VerifySetting.h"

#include "platform/base/PlatformError.h"
#include "platform/registry/SettingsStore.h"
#include "state/SettingsDefaults.h"

VerifySettingReading ReadVerifySetting(SettingsStore &store)
{
    VerifySettingReading reading;
    try {
        OpenSettingsKey key(store, settings::KeyName, false);
        // A key that is not there or a value not stored leaves the defaults: off, and no problem.
        if (!key.opened() || !store.valueExists(settings::VerifyCards))
            return reading;
        try {
            // Only a failed integer read gets the longer message saying how to put it right; a
            // failure opening the key comes out below as the bare error message.
            reading.verifyCards = store.readInteger(settings::VerifyCards) != 0;
        } catch (const PlatformError &error) {
            reading.problem =
                QStringLiteral("%1. Cards are not verified after writing until the value "
                               "'%2' in the settings file %3 is a number, 0 or 1, or "
                               "\"Verify cards after writing\" is chosen in the Tools menu.")
                    .arg(error.message(), settings::VerifyCards, store.keyLocation(settings::KeyName));
        }
    } catch (const PlatformError &error) {
        reading.problem = error.message();
    }
    return reading;
}

void SaveVerifySetting(SettingsStore &store, bool verifyCards)
{
    OpenSettingsKey key(store, settings::KeyName, false);
    store.writeInteger(settings::VerifyCards, verifyCards ? 1 : 0);
}
