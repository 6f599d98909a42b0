#pragma once

#include "platform/serial/ComDevices.h"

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
// does not exist, loads the settings into the state and the view in a fixed order and closes the
// key. A failure stops the load where it arose: what was not loaded keeps its initial value (a
// password stays unloaded) and neither the port is selected nor the hints filled. The devices
// behind COM1..COM4 and the optional "verify" are read and applied in any case. Last, the failure (with how
// to recover) and any device value that could not be read are thrown as one PlatformError for the caller to
// show.
void LoadStartupSettings(ProgramState &state, SettingsStore &store, const StartupView &view);
