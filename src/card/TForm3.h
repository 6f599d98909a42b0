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

    // Sets the gauge and paints the window at once: the card write sleeps between frames and runs
    // no event loop, so a scheduled update would show only after the write.
    void setProgressNow(int percent);

    // Makes the window visible, waits until the window system really shows it (a window manager
    // under load may take long to), then paints it, so that it is seen whole while the caller
    // sleeps. While waiting, window-system and posted events are handled, but no timer ticks and
    // no user input; hold the serial component's receive events around it
    // (SerialComponent::ReceiveHold), since not every event dispatcher leaves socket notifications
    // out when asked. The program posts no calls of its own (a grid moves its table within the
    // click), so what runs here is the window system's and the toolkit's own painting and layout.
    void showNow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void paintNow();
};
