#pragma once

struct ProgramState;
class SettingsStore;

// Writes PortNumber into the settings value "Port" as a 32-bit integer. The key is opened without
// creating it and the open is not checked: a key removed while the program runs makes the write
// fail with "Failed to set data for 'Port'" (PlatformError); nothing is created then.
void SavePortSetting(const ProgramState &state, SettingsStore &store);
