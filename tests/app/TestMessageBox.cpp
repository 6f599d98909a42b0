#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

struct SeenBox {
    QString caption;
    int width = 0;
};

// Shows a box for real and, once it is on the screen, notes its caption and width and presses its first
// button.
SeenBox showAndClose(const std::function<void()> &show)
{
    SeenBox seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        seen = {box->windowTitle(), box->frameGeometry().width()};
        box->buttons().first()->click();
    });
    poll.start();
    show();
    return seen;
}

} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    // The window manager draws the caption in its title bar font, often bold, beside its buttons (window
    // menu, minimise, maximise, close) and shortens a caption that does not fit: every box is wide enough
    // for its whole caption there, however short its text.
    void boxIsWideEnoughForItsCaption_data()
    {
        QTest::addColumn<std::function<void()>>("show");
        QTest::addColumn<QString>("caption");
        QTest::newRow("refused login") << std::function<void()>([] {
            ShowMessage(QStringLiteral("Incorrect password."), QStringLiteral("Attention!"));
        }) << "Attention!";
        QTest::newRow("short text") << std::function<void()>([] {
            ShowMessage(QStringLiteral("1"), QStringLiteral("No connection"));
        }) << "No connection";
        QTest::newRow("caption longer than the text") << std::function<void()>([] {
            ShowMessage(QStringLiteral("Saved."), QStringLiteral("The administrator password was recorded"));
        }) << "The administrator password was recorded";
        QTest::newRow("standard error box")
            << std::function<void()>([] { ShowErrorBox(QStringLiteral("x")); }) << applicationTitle();
        QTest::newRow("question") << std::function<void()>([] {
            AskChoice(QStringLiteral("?"), QStringLiteral("Attention!"), {QStringLiteral("Yes")});
        }) << "Attention!";
    }
    void boxIsWideEnoughForItsCaption()
    {
        QFETCH(std::function<void()>, show);
        QFETCH(QString, caption);
        const SeenBox seen = showAndClose(show);
        QCOMPARE(seen.caption, caption);

        QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        titleFont.setBold(true);
        const int buttons = 4 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
        const int needed = QFontMetrics(titleFont).horizontalAdvance(caption) + buttons;
        QVERIFY2(seen.width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(seen.width).arg(needed)));
    }
};

QTEST_MAIN(TestMessageBox)
#include "TestMessageBox.moc"
