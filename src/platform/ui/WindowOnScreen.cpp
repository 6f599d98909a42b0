#include "platform/ui/WindowOnScreen.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#ifdef DORVANE_WITH_XCB
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {
xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
} // namespace
#endif

bool isOnScreen(QWidget &window)
{
    const QWindow *handle = window.windowHandle();
    if (!handle || !handle->isExposed())
        return false;
#ifdef DORVANE_WITH_XCB
    if (xcb_connection_t *connection = x11Connection()) {
        // Qt counts the window as exposed once it is mapped, but a reparenting window manager may
        // map it into a frame that is not mapped yet: only a viewable window shows what it paints.
        const auto cookie = xcb_get_window_attributes(connection, static_cast<xcb_window_t>(window.winId()));
        xcb_get_window_attributes_reply_t *reply =
            xcb_get_window_attributes_reply(connection, cookie, nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }
#endif
    return true;
}

void flushToScreen()
{
#ifdef DORVANE_WITH_XCB
    if (xcb_connection_t *connection = x11Connection())
        xcb_flush(connection);
#endif
}
