#pragma once

#include "app/ComDevices.h"

#include <QString>
#include <functional>

struct ProgramState;
class SettingsStore;

// What the settings load touches besides the program-wide state: the system code edit (Edit1 of
// the Setting page), the "Old code" edit (Edit2 of the Readers page), the serial component's
// devices and port, and the reader hints of the Groups page.
struct StartupView {
    std::function<QString()> systemCodeText;
    std::function<void(const QString &)> setSystemCodeText;
    std::function<void(const QString &)> setOldCodeText;
    std::function<void(const ComDevices &)> setDevicePaths;
    std::function<void(int comPort)> selectComPort;
    std::function<void()> fillReaderHints;
};

// The main window's create event: creates the settings key with the first run's values when it
// does not exist, loads the settings into the state and the view in a fixed order, closes the key,
// selects the port and fills the reader hints. A failure (PlatformError) stops the load where it
// arose: the caller shows it, and what was not loaded keeps its initial value.
void LoadStartupSettings(ProgramState &state, SettingsStore &store, const StartupView &view);
