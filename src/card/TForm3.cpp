#include "card/TForm3.h"

#include "app/WindowPlacement.h"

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
    bar2->repaint();
}

void TForm3::showNow()
{
    setVisible(true);
    constexpr int kMaxWaitMs = 300;
    QElapsedTimer waited;
    waited.start();
    const auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < kMaxWaitMs) {
        QCoreApplication::processEvents(flags);
        if (!(windowHandle() && windowHandle()->isExposed()))
            QThread::msleep(2);
    }
    QCoreApplication::processEvents(flags); // the first paint after the expose
    repaint();
}

void TForm3::showEvent(QShowEvent *event)
{
    centreOnScreen(this);
    QWidget::showEvent(event);
}
