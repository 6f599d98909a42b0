// The frame every tool window gets: Escape and "Close" close it, F1 opens its help page, it opens
// again where it was (within the screen), it is told to a screen reader as a window with its inner
// parts named; and files saved by hand are offered in the last folder used.
#include "platform/shell/ShellOpen.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SaveLocation.h"
#include "platform/ui/ToolWindowFrame.h"

#include <QAccessible>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Builds a top-level window holding a search field with a clear button and the frame's close
// button, framed for the help page finduser.html. Tests rely on the object name: a window built
// again under the same name reopens where the last one was.
std::unique_ptr<QWidget> framedWindow(const QString &name)
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    window->setObjectName(name);
    auto *search = new QLineEdit(window.get());
    search->setAccessibleName(QStringLiteral("Find user"));
    search->setClearButtonEnabled(true);
    auto *layout = new QVBoxLayout(window.get());
    layout->addWidget(search);
    layout->addWidget(ToolWindowFrame::closeButton(window.get()));
    new ToolWindowFrame(window.get(), QStringLiteral("finduser.html"));
    window->resize(300, 200);
    return window;
}

// QVERIFY returns only from this helper, so a failed activation is logged but does not by itself
// end the calling test.
void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

} // namespace

class TestToolWindowFrame : public QObject {
    Q_OBJECT
private slots:
    void escapeAndCloseButtonClose()
    {
        auto window = framedWindow(QStringLiteral("EscapeWindow"));
        showActive(*window);
        // Escape is sent to the focused search field, not to the window, so the frame must act on
        // a key pressed in a child.
        QTest::keyClick(window->findChild<QLineEdit *>(), Qt::Key_Escape);
        QVERIFY(!window->isVisible());

        // Shown again because Escape only hid the window, which can then be used to check the
        // close button.
        showActive(*window);
        auto *close = window->findChild<QPushButton *>(QStringLiteral("CloseButton"));
        QCOMPARE(close->text(), QStringLiteral("&Close"));
        close->click();
        QVERIFY(!window->isVisible());
    }

    void f1OpensTheWindowsHelpPage()
    {
        QList<ShellRequest> requests;
        // Swaps in an opener that records requests so F1 launches nothing; the previous opener is
        // put back before any QCOMPARE below can return early and leave it in place.
        const ShellOpener previous =
            setShellOpener([&](const ShellRequest &request) { requests << request; });
        auto window = framedWindow(QStringLiteral("HelpWindow"));
        showActive(*window);
        QTest::keyClick(window->findChild<QLineEdit *>(), Qt::Key_F1);
        setShellOpener(previous);
        QCOMPARE(requests.size(), 1);
        // The HTML page beside the program when installed, else the help file itself.
        QCOMPARE(requests[0].address, HelpPageUrl(QStringLiteral("finduser.html")));
        const QString path = requests[0].address.toLocalFile();
        QVERIFY2(path.endsWith(QStringLiteral("/share/doc/dorvane/finduser.html")) ||
                     path.endsWith(QStringLiteral("/gatrix.chm")),
                 qPrintable(path));
    }

    void opensAgainWhereItWasWithinTheScreen()
    {
        // Offsets are taken from the primary screen's available area, so the remembered place is
        // inside the screen and keptWithin leaves it alone.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        {
            auto window = framedWindow(QStringLiteral("PlacedWindow"));
            window->show();
            // The geometry is set after show so it replaces any place the frame gave the window on
            // showing; the inner block then destroys this window before the second one exists.
            window->setGeometry(available.left() + 40, available.top() + 30, 320, 210);
            window->close();
        }
        // A window made anew under the same name takes the place remembered.
        auto again = framedWindow(QStringLiteral("PlacedWindow"));
        again->show();
        QCOMPARE(again->geometry(), QRect(available.left() + 40, available.top() + 30, 320, 210));
    }

    void keptWithinTheScreen_data()
    {
        QTest::addColumn<QRect>("remembered");
        QTest::addColumn<QRect>("kept");
        const QRect screen(0, 0, 1000, 700);
        QTest::newRow("inside") << QRect(100, 100, 300, 200) << QRect(100, 100, 300, 200);
        // Pushed back by the overflow: x becomes 1000-300=700 and y 700-200=500, so the right and
        // bottom edges meet the screen's.
        QTest::newRow("off the right and bottom") << QRect(900, 650, 300, 200) << QRect(700, 500, 300, 200);
        // Negative coordinates are raised to the screen's left and top, 0 and 0, keeping the size.
        QTest::newRow("off the top left") << QRect(-250, -40, 300, 200) << QRect(0, 0, 300, 200);
        // A rectangle wider and taller than the screen is cut down to the whole screen, 1000 by
        // 700 at 0,0.
        QTest::newRow("larger than the screen") << QRect(50, 50, 1600, 900) << screen;
        // x 2500 lies far beyond the right edge, so it is pulled back to 1000-300=700 while y 100
        // already fits.
        QTest::newRow("a screen since unplugged") << QRect(2500, 100, 300, 200) << QRect(700, 100, 300, 200);
    }
    void keptWithinTheScreen()
    {
        QFETCH(QRect, remembered);
        QFETCH(QRect, kept);
        // keptWithin takes the remembered rectangle and the screen area directly, so these rows
        // need no window.
        QCOMPARE(ToolWindowFrame::keptWithin(remembered, QRect(0, 0, 1000, 700)), kept);
    }

    void toldAsAWindowWithItsPartsNamed()
    {
        auto window = framedWindow(QStringLiteral("AccessibleWindow"));
        window->show();
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(window.get());
        QVERIFY(access);
        QCOMPARE(access->role(), QAccessible::Window);
        // QLineEdit adds its clear button as a QToolButton child; every one found must be named
        // "Clear" followed by the field's own accessible name.
        const QList<QToolButton *> clear = window->findChild<QLineEdit *>()->findChildren<QToolButton *>();
        QVERIFY(!clear.isEmpty());
        for (QToolButton *button : clear)
            QCOMPARE(button->accessibleName(), QStringLiteral("Clear Find user"));
        // A dialog stays a dialog.
        QDialog dialog;
        new ToolWindowFrame(&dialog, QStringLiteral("export.html"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&dialog)->role(), QAccessible::Dialog);
    }

    void savesAreOfferedInTheLastFolderUsed()
    {
        // The first suggestion expected is the documents folder, or the home folder when no
        // documents folder exists.
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(documents).isDir())
            documents = QDir::homePath();
        QCOMPARE(savelocation::suggestedPath(QStringLiteral("users.csv")),
                 QDir(documents).filePath("users.csv"));
        QCOMPARE(savelocation::suggestedFolder(), documents);

        QTemporaryDir dir;
        QList<ShownBox> boxes;
        // Records the confirmation box in place of showing it; the previous interceptor is
        // restored right after the call so no later check runs with this one.
        const MessageBoxInterceptor previous =
            setMessageBoxInterceptor([&](const ShownBox &box) { boxes << box; });
        // confirmSaved both tells where the file went and makes its folder the last one used, as
        // the suggestions checked below show.
        savelocation::confirmSaved(QStringLiteral("The report was"), dir.filePath(QStringLiteral("r.pdf")),
                                   QStringLiteral("Save as PDF"));
        setMessageBoxInterceptor(previous);
        QCOMPARE(boxes.size(), 1);
        // The path in the message uses native separators, so on Windows it reads with backslashes.
        QCOMPARE(boxes[0].text, QStringLiteral("The report was saved to\n%1")
                                    .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("r.pdf")))));
        QCOMPARE(savelocation::suggestedPath(QStringLiteral("users.csv")),
                 dir.filePath(QStringLiteral("users.csv")));
        QCOMPARE(savelocation::suggestedFolder(), dir.path());

        // A folder removed since falls back to the documents folder.
        dir.remove();
        QCOMPARE(savelocation::suggestedPath(QStringLiteral("users.csv")),
                 QDir(documents).filePath("users.csv"));
    }
};

QTEST_MAIN(TestToolWindowFrame)
#include "TestToolWindowFrame.moc"
