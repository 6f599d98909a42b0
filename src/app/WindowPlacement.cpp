/*
 * Sizes and places top-level windows by their client area or outer size, taking the frame's width
 * on each side from the difference between the frame and client rectangles.
 */
#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

namespace {

QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    // E.g. a frame of (100,80)-(509,419) around a client of (104,110)-(505,415) gives margins 4
    // left, 30 top, 4 right, 4 bottom.
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

} // namespace

void placeCentredClient(QWidget *window, QSize client)
{
    const QMargins frame = frameMargins(window);
    window->setFixedSize(client);
    const QSize outer = client.grownBy(frame);
    const QScreen *screen = window->screen();
    // With no screen the area equals the outer size, so both offsets are 0 and the window goes to
    // (0,0).
    const QRect area = screen ? screen->geometry() : QRect(QPoint(0, 0), outer);
    window->move(area.left() + (area.width() - outer.width()) / 2,
                 area.top() + (area.height() - outer.height()) / 2);
}

void placeOuter(QWidget *window, const QRect &outer)
{
    const QMargins frame = frameMargins(window);
    window->setFixedSize(outer.size().shrunkBy(frame));
    window->move(outer.topLeft()); // a top-level window's position is that of its frame
}

void centreOnScreen(QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    // Centres on the primary screen's available area, whereas placeCentredClient uses the full
    // geometry of the window's own screen.
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
