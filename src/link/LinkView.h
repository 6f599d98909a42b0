#pragma once

#include <QString>
#include <functional>

// What the port control needs from the main window: the status bar text, the hidden transmit
// trace (Memo1) and storing the chosen port in the settings.
struct LinkView {
    std::function<void(const QString &)> setStatusText;
    std::function<void(const QString &)> appendTrace; // continues the trace's last line
    std::function<void()> clearTrace;
    std::function<void()> savePortSetting; // may throw PlatformError
};
