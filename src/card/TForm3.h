#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// Progress window of card writes and reads: caption "Read/write  card", the gauge bar2 and the
// bold label "Transmit". Shown by making it visible, never modally.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    QProgressBar *bar2 = nullptr;
    QLabel *Label1 = nullptr;

    // Sets the gauge and paints it at once: the card write sleeps between frames and runs no
    // event loop, so a scheduled update would show only after the write.
    void setProgressNow(int percent);

    // Makes the window visible and waits (at most a fraction of a second) until the window system
    // has mapped it, so that setProgressNow can paint before the event loop runs again. While
    // waiting, window-system, posted and socket events are handled, but no timer ticks and no
    // user input; hold the serial component's receive events around it
    // (SerialComponent::ReceiveHold), since socket notifications cannot be excluded. The program
    // posts no calls of its own (a grid moves its table within the click), so what runs here is
    // the window system's and the toolkit's own painting and layout.
    void showNow();

protected:
    void showEvent(QShowEvent *event) override;
};
