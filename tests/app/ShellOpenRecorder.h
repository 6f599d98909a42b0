#pragma once

#include "platform/shell/ShellOpen.h"

#include <QList>

// Records what the code under test hands to the desktop instead of starting a viewer, for the
// lifetime of the recorder.
class ShellOpenRecorder {
public:
    ShellOpenRecorder()
        : m_previous(setShellOpener([this](const ShellRequest &request) { requests << request; }))
    {}
    ~ShellOpenRecorder() { setShellOpener(std::move(m_previous)); }
    ShellOpenRecorder(const ShellOpenRecorder &) = delete;
    ShellOpenRecorder &operator=(const ShellOpenRecorder &) = delete;

    QList<ShellRequest> requests;

private:
    ShellOpener m_previous;
};
