#include "MainWindowFixture.h"
#include "WindowManagerDisplay.h"
#include "common/TestSupport.h"
#include "platform/ui/WindowPlacement.h"
#include "state/SettingsDefaults.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

// The main window under a window manager, whose frame (a caption bar on top) is known only once the
// window is on the screen.
class TestStartScreenPlacement : public QObject {
    Q_OBJECT
public:
    explicit TestStartScreenPlacement(const WindowManagerDisplay &display) : m_display(display) {}

private slots:
    void init()
    {
        if (!m_display.available())
            QSKIP(qPrintable(m_display.whyNot()));
    }

    // The start screen stands in the middle of the screen with its frame, not only its client area;
    // the full window keeps its own place.
    void wholeWindowIsPlaced()
    {
        MainWindowFixture fixture;
        MessageRecorder boxes;
        TForm1 &form = fixture.create();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The frame as the window system has it: the widget's copy lags until the next move.
        const QWindow *window = form.windowHandle();
        QTRY_VERIFY(window->frameGeometry().top() < window->geometry().top()); // the caption bar came
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_COMPARE(window->frameGeometry().center(), screen.center());
        QCOMPARE(form.geometry().size(), QSize(399, 197));

        form.Edit5->setText(settings::DefaultAdminPassword);
        form.BitBtn1->click();
        QTRY_COMPARE(window->frameGeometry(), QRect(234, 100, 693, 570));
        QVERIFY(boxes.boxes.isEmpty());
    }

    // A window of its own is centred with its frame at its first showing, whose native window does
    // not exist yet when it is placed.
    void ownWindowIsCentred()
    {
        QWidget window;
        window.resize(600, 400);
        showOwnWindow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QWindow *handle = window.windowHandle();
        QTRY_VERIFY(handle->frameGeometry().top() < handle->geometry().top());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_COMPARE(handle->frameGeometry().center(), screen.center());
    }

private:
    const WindowManagerDisplay &m_display;
};

int main(int argc, char **argv)
{
    const WindowManagerDisplay display;
    QApplication application(argc, argv);
    TestStartScreenPlacement test(display);
    return QTest::qExec(&test, argc, argv);
}

#include "TestStartScreenPlacement.moc"
