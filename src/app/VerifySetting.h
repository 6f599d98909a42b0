#pragma once

#include <QString>

class SettingsStore;

// The settings value "verify": whether every card write is followed by a read of the card's code.
struct VerifySettingReading {
    bool verifyCards = false;
    QString problem; // empty when the value was missing or sound
};

// Reads "verify" apart from the five values of the load: a missing key or value reads as off and is
// no problem; a value of another type than a 32-bit integer reads as off and is described in problem,
// as is a key that cannot be opened. Never throws. Any number but 0 reads as on.
VerifySettingReading ReadVerifySetting(SettingsStore &store);

// Writes "verify" as 1 or 0 into the existing key; a key removed meanwhile fails with
// "Failed to set data for 'verify'" (PlatformError) and nothing is created.
void SaveVerifySetting(SettingsStore &store, bool verifyCards);
