// Grabs the whole screen at given moments, from a process of its own, as a screenshot tool
// would: the program under test may be asleep meanwhile.
//
// Usage: dorvane-screen-grab OUTPUT_DIR   (on the display named by DISPLAY)
// Prints "ready" once connected to the display. Then reads lines "NAME AT" from standard input,
// AT being a time of the system's monotonic clock in milliseconds; at that time it takes the
// screen and answers at once "NAME BEFORE AFTER", the monotonic times around the X server's
// answer. At the end of its input it saves each screenshot as OUTPUT_DIR/NAME.png and ends.

#include <QDir>
#include <QImage>
#include <QList>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <xcb/xcb.h>

namespace {
long long monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};

// The root window's pixels as the X server holds them now; a null image when it will not tell.
QImage grabRoot(xcb_connection_t *connection, const xcb_screen_t *screen)
{
    const auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                      screen->width_in_pixels, screen->height_in_pixels, ~0u);
    const std::unique_ptr<xcb_get_image_reply_t, FreeReply> reply(
        xcb_get_image_reply(connection, cookie, nullptr));
    if (!reply || reply->depth != 24)
        return {};
    const QImage pixels(xcb_get_image_data(reply.get()), screen->width_in_pixels, screen->height_in_pixels,
                        QImage::Format_RGB32);
    return pixels.copy();
}
} // namespace

int main(int argc, char **argv)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (argc != 2 || xcb_connection_has_error(connection)) {
        std::cerr << "usage: dorvane-screen-grab OUTPUT_DIR (on an X display of depth 24)\n";
        return 2;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (grabRoot(connection, screen).isNull()) {
        std::cerr << "cannot take the screen\n";
        return 2;
    }
    std::cout << "ready" << std::endl;

    QList<std::pair<QString, QImage>> shots;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        std::string name;
        long long at = 0;
        if (!(fields >> name >> at))
            continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0LL, at - monotonicMs())));
        const long long before = monotonicMs();
        const QImage shot = grabRoot(connection, screen);
        const long long after = monotonicMs();
        shots.append({QString::fromStdString(name), shot});
        std::cout << name << ' ' << before << ' ' << after << std::endl;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (const auto &[name, shot] : shots) {
        if (!shot.save(out.filePath(name + QStringLiteral(".png")))) {
            std::cerr << "cannot save " << name.toStdString() << '\n';
            return 1;
        }
    }
    xcb_disconnect(connection);
    return 0;
}
