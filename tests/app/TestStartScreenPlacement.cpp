#include "MainWindowFixture.h"
#include "WindowManagerDisplay.h"
#include "common/TestSupport.h"
#include "state/SettingsDefaults.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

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
        QTRY_VERIFY(form.frameGeometry().top() < form.geometry().top()); // the caption bar came
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_COMPARE(form.frameGeometry().center(), screen.center());
        QCOMPARE(form.geometry().size(), QSize(399, 197));

        form.Edit5->setText(settings::DefaultAdminPassword);
        form.BitBtn1->click();
        QTRY_COMPARE(form.frameGeometry(), QRect(234, 100, 693, 570));
        QVERIFY(boxes.boxes.isEmpty());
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
