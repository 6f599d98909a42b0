/*
 * Watches top-level windows on the X server of $DISPLAY and ties them to a process through their
 * _NET_WM_PID property. The constructor subscribes to the root window's substructure events, and
 * waitForMap reads create and map events from them through next(), asking pidOf for each window's
 * owner. waitForResize polls size() while it drains events. Every other call needs the connection,
 * so check ok() first.
 */
#include "XWindowWatch.h"

#include <QElapsedTimer>
#include <cstdlib>
#include <cstring>
#include <poll.h>

XWindowWatch::XWindowWatch()
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // The screen number comes from the display name, so ":0.1" steps once to the second screen.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    m_root = screens.data->root;
    // Substructure events on the root report the creation and mapping of every top-level window.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    const char name[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
    m_pidAtom = atom ? atom->atom : 0;
    free(atom);
    xcb_flush(m_connection);
}

XWindowWatch::~XWindowWatch()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

pid_t XWindowWatch::pidOf(xcb_window_t window)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    pid_t pid = 0;
    // Exactly one 32-bit value is accepted; a window without the property gives 0, which matches
    // no started process.
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = pid_t(*static_cast<uint32_t *>(xcb_get_property_value(reply)));
    free(reply);
    return pid;
}

// Starts watching a window made under the root; true when it is a mapped window of pid already.
bool XWindowWatch::watched(xcb_window_t window, pid_t pid)
{
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Watching the window's own structure events keeps its map visible after a window manager
    // reparents it into a frame away from the root.
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
    // The map state is read after subscribing, so a map that came before the subscription is still
    // caught.
    const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    free(attributes);
    return mapped && pidOf(window) == pid;
}

xcb_generic_event_t *XWindowWatch::next(int timeoutMs)
{
    xcb_flush(m_connection);
    // Queued events come first, because poll only sees data not yet read from the socket.
    if (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
        return event;
    pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    if (poll(&descriptor, 1, timeoutMs) <= 0)
        return nullptr;
    // This can still return null when the data read is not a whole event; callers loop on it.
    return xcb_poll_for_event(m_connection);
}

xcb_window_t XWindowWatch::waitForMap(pid_t pid, int timeoutMs, xcb_window_t except)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        xcb_generic_event_t *event = next(int(timeoutMs - timer.elapsed()));
        if (!event)
            continue;
        xcb_window_t found = 0;
        // The top bit marks events sent by another client, so it is masked off and those events
        // count too.
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
            if (created->parent == m_root && watched(created->window, pid))
                found = created->window;
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto *mapped = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (pidOf(mapped->window) == pid)
                found = mapped->window;
            break;
        }
        default:
            break;
        }
        free(event);
        // except lets the caller wait for a second window of the same process, such as the card
        // register opened over the main window.
        if (found && found != except)
            return found;
    }
    return 0;
}

QSize XWindowWatch::size(xcb_window_t window)
{
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    const QSize result = geometry ? QSize(geometry->width, geometry->height) : QSize();
    free(geometry);
    return result;
}

bool XWindowWatch::waitForResize(xcb_window_t window, QSize from, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (size(window) != from)
            return true;
        // A 20 ms wait paces the geometry polls and drains events so they do not pile up; freeing
        // a null event is harmless.
        free(next(20));
    }
    return false;
}
