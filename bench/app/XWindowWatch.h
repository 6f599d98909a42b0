#pragma once

#include <QRect>
#include <QString>
#include <sys/types.h>
#include <xcb/xcb.h>

// Watches an X server from outside the programs it starts: the moment a process's first window is
// mapped, and that window's size as the window manager gives it.
class XWindowWatch {
public:
    XWindowWatch(); // connects to $DISPLAY; ok() tells whether that worked
    ~XWindowWatch();
    XWindowWatch(const XWindowWatch &) = delete;
    XWindowWatch &operator=(const XWindowWatch &) = delete;

    bool ok() const { return m_connection != nullptr; }
    // Waits until a top-level window of process pid other than except is mapped; returns it, or 0
    // after timeoutMs.
    xcb_window_t waitForMap(pid_t pid, int timeoutMs, xcb_window_t except = 0);
    // Waits until window's size is no longer size; false after timeoutMs.
    bool waitForResize(xcb_window_t window, QSize size, int timeoutMs);
    QSize size(xcb_window_t window);

private:
    bool watched(xcb_window_t window, pid_t pid);
    pid_t pidOf(xcb_window_t window);
    xcb_generic_event_t *next(int timeoutMs);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0;
};
