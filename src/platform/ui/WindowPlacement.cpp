#include "platform/ui/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {

bool onScreen(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle && handle->isExposed();
}

// The frame as the window system last reported it. The widget's own copy of the frame is refreshed
// only when it moves or is resized, so at the first expose it may still hold none, or the sizes of
// a frame the window manager had made but not yet grown; it serves only for a window not on the
// screen, from an earlier showing. A negative side is such a half-made frame.
QMargins frameMargins(const QWidget *window)
{
    QMargins margins;
    if (onScreen(window)) {
        margins = window->windowHandle()->frameMargins();
    } else {
        const QRect frame = window->frameGeometry();
        const QRect client = window->geometry();
        margins = {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                   frame.bottom() - client.bottom()};
    }
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
        return {};
    return margins;
}

// Puts the window's frame at the given point. On the screen the client area is placed, as a move
// counts the widget's own copy of the frame; before, Qt puts the frame there once there is one.
void moveFrameTo(QWidget *window, const QPoint &topLeft, const QMargins &frame)
{
    if (onScreen(window))
        window->setGeometry(QRect(topLeft + QPoint(frame.left(), frame.top()), window->size()));
    else
        window->move(topLeft);
}

// Centres its window again at the window's first expose, then leaves.
class CentreWhenFramed : public QObject {
public:
    explicit CentreWhenFramed(QWidget *window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            centreOnScreen(m_window);
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

void placeOuter(QWidget *window, const QRect &outer)
{
    const QMargins frame = frameMargins(window);
    window->setFixedSize(outer.size().shrunkBy(frame));
    moveFrameTo(window, outer.topLeft(), frame);
}

void centreOnScreen(QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins frame = frameMargins(window);
    QRect outer = window->geometry().marginsAdded(frame);
    outer.moveCenter(screen->availableGeometry().center());
    moveFrameTo(window, outer.topLeft(), frame);
}

void centreOnScreenWithItsFrame(QWidget *window)
{
    centreOnScreen(window);
    window->winId(); // the native window, to hear of its first expose
    if (QWindow *handle = window->windowHandle(); handle && !handle->isExposed())
        handle->installEventFilter(new CentreWhenFramed(window));
}

void showOwnWindow(QWidget *window)
{
    static const char placedProperty[] = "dorvanePlacedOnce";
    if (!window->property(placedProperty).toBool()) {
        window->setProperty(placedProperty, true);
        QScreen *screen = QGuiApplication::primaryScreen();
        if (screen) {
            // Room for the frame the window manager adds.
            const QSize room = screen->availableGeometry().size() - QSize(16, 48);
            window->resize(window->size().boundedTo(room));
        }
        centreOnScreenWithItsFrame(window);
    }
    window->show();
    window->raise();
    window->activateWindow();
}
