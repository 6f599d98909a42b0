#include "platform/ui/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {

QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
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
    window->move(outer.topLeft()); // a top-level window's position is that of its frame
}

void centreOnScreen(QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void centreOnScreenWithItsFrame(QWidget *window)
{
    centreOnScreen(window);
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
