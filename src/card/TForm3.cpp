#include "card/TForm3.h"

#include "platform/ui/ToolWindowFrame.h"
#include "platform/ui/WindowOnScreen.h"
#include "platform/ui/WindowPlacement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

TForm3::TForm3(QWidget *parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("Form3"));
    ToolWindowFrame::exposeAsWindow(this);
    setWindowTitle(QStringLiteral("Read/write  card"));
    setAccessibleName(windowTitle());

    Label1 = new QLabel(QStringLiteral("Transmit"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAccessibleName(Label1->text());
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setAlignment(Qt::AlignCenter);

    bar2 = new QProgressBar(this);
    bar2->setObjectName(QStringLiteral("bar2"));
    bar2->setAccessibleName(QStringLiteral("Progress"));
    bar2->setRange(0, 100);
    bar2->setValue(0);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(bar2);
    setFixedSize(320, 90);
}

void TForm3::setProgressNow(int percent)
{
    bar2->setValue(percent);
    paintNow();
}

void TForm3::showNow()
{
    setVisible(true);
    // Generous, since a busy window manager may take long to show a new window, yet bounded: one
    // that keeps the window off the screen (hung, or showing another desktop) must not stop the
    // write; it then goes on unseen.
    constexpr int kMaxWaitMs = 5000;
    QElapsedTimer waited;
    waited.start();
    const auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers |
                       QEventLoop::ExcludeSocketNotifiers;
    while (!isOnScreen(*this) && waited.elapsed() < kMaxWaitMs) {
        QCoreApplication::processEvents(flags);
        if (!isOnScreen(*this))
            QThread::msleep(2);
    }
    QCoreApplication::processEvents(flags); // the toolkit's own paint after the expose
    paintNow();
}

// The whole window, so that the label is repainted too wherever the screen lost it meanwhile.
void TForm3::paintNow()
{
    repaint();
    flushToScreen();
}

void TForm3::showEvent(QShowEvent *event)
{
    centreOnScreenWithItsFrame(this);
    QWidget::showEvent(event);
}
