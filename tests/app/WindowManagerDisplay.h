#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A virtual X display (Xvfb) with a window manager (openbox) for the lifetime of the object, so that
// windows get a real frame: a caption bar on top, thin borders elsewhere. Make it before the
// application object: on success it points DISPLAY at the new display and QT_QPA_PLATFORM at xcb.
// Without Xvfb or openbox nothing changes and available() is false.
class WindowManagerDisplay {
public:
    WindowManagerDisplay();
    ~WindowManagerDisplay();
    WindowManagerDisplay(const WindowManagerDisplay &) = delete;
    WindowManagerDisplay &operator=(const WindowManagerDisplay &) = delete;

    bool available() const { return m_available; }
    QString whyNot() const { return m_whyNot; }

private:
    bool start();

    QProcess m_server;
    QProcess m_windowManager;
    QTemporaryDir m_dir;
    bool m_available = false;
    QString m_whyNot;
};
