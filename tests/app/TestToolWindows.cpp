// Every window of the "Tools" menu opens from its item, has the frame (a "Close" button, Escape
// closes it, F1 opens its own page of the help) and is told to a screen reader by its texts. Under
// Xvfb with openbox where both are present, so that the windows are real ones with a frame and focus.
#include "MainWindowFixture.h"
#include "ShellOpenRecorder.h"
#include "WindowManagerDisplay.h"
#include "app/ToolsMenu.h"
#include "common/TestSupport.h"
#include "platform/ui/ToolWindowFrame.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

class TestToolWindows : public QObject {
    Q_OBJECT
private slots:
    void everyWindowHasTheFrame_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("page");
        QTest::newRow("card register") << "CardRegister1"
                                       << "CardRegisterWindow"
                                       << "register.html";
        QTest::newRow("find user") << "FindUser"
                                   << "FindUserWindow"
                                   << "finduser.html";
        QTest::newRow("export") << "ExportTables"
                                << "ExportWindow"
                                << "export.html";
        QTest::newRow("rights overview") << "RightsOverview"
                                         << "RightsOverviewWindow"
                                         << "overview.html";
    }
    void everyWindowHasTheFrame()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        QFETCH(QString, page);
        MainWindowFixture fixture;
        MessageRecorder boxes;
        ShellOpenRecorder shell;
        TForm1 &form = fixture.create();
        form.show();
        QTest::keyClicks(form.Edit5, QStringLiteral("A"));
        QTest::keyClick(form.Edit5, Qt::Key_Return);
        QVERIFY(form.isFullWindow());

        form.tools->menu()->findChild<QAction *>(item)->trigger();
        QWidget *opened = form.tools->window(window);
        QVERIFY(opened);
        QVERIFY(QTest::qWaitForWindowActive(opened));
        auto *frame = opened->findChild<ToolWindowFrame *>();
        QVERIFY(frame);
        QCOMPARE(frame->helpPage(), page);
        QVERIFY2(QFileInfo::exists(QStringLiteral(DORVANE_SOURCE_DIR "/help/") + page), qPrintable(page));
        QCOMPARE(QAccessible::queryAccessibleInterface(opened)->role(),
                 qobject_cast<QDialog *>(opened) ? QAccessible::Dialog : QAccessible::Window);

        // Every button has an access key; a label is read as the text it shows.
        for (QAbstractButton *button : opened->findChildren<QAbstractButton *>()) {
            if (button->isVisibleTo(opened) && !button->text().isEmpty())
                QVERIFY2(button->text().contains(QLatin1Char('&')), qPrintable(button->text()));
        }
        for (QLabel *label : opened->findChildren<QLabel *>()) {
            if (!label->text().isEmpty() && !label->accessibleName().isEmpty())
                QCOMPARE(label->accessibleName(), label->text());
        }

        // The keys go to the window the operator has in front: the window manager may still be
        // handing it the focus.
        opened->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), opened);
        QTest::keyClick(opened->focusWidget() ? opened->focusWidget() : opened, Qt::Key_F1);
        QCOMPARE(shell.requests.size(), 1);
        QCOMPARE(shell.requests[0].address, HelpPageUrl(page));
        QTest::keyClick(opened->focusWidget() ? opened->focusWidget() : opened, Qt::Key_Escape);
        QVERIFY(!opened->isVisible());

        // Opened again from the keyboard, it is the same window; its "Close" button closes it.
        form.tools->menu()->findChild<QAction *>(item)->trigger();
        QCOMPARE(form.tools->window(window), opened);
        QVERIFY(opened->isVisible());
        const QList<QAbstractButton *> closers =
            opened->findChildren<QAbstractButton *>(QStringLiteral("CloseButton"));
        if (closers.isEmpty()) // the Export window's standard button box
            static_cast<QDialog *>(opened)->reject();
        else
            closers.first()->click();
        QVERIFY(!opened->isVisible());
        QVERIFY(boxes.boxes.isEmpty());
    }

    // Ctrl+F opens Find user with the last search selected, and says how a user is picked.
    void findUserOpensWithCtrlF()
    {
        MainWindowFixture fixture;
        TForm1 &form = fixture.create();
        form.show();
        QTest::keyClicks(form.Edit5, QStringLiteral("A"));
        QTest::keyClick(form.Edit5, Qt::Key_Return);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
        QWidget *window = form.tools->window(QStringLiteral("FindUserWindow"));
        QVERIFY(window && window->isVisible());
        auto *search = window->findChild<QLineEdit *>(QStringLiteral("SearchText"));
        QTest::keyClicks(search, QStringLiteral("kow"));
        window->close();
        form.tools->FindUser->trigger();
        QCOMPARE(search->selectedText(), QStringLiteral("kow"));
        QVERIFY(window->findChild<QLabel *>(QStringLiteral("ChooseHint"))
                    ->text()
                    .contains(QStringLiteral("double click")));
    }
};

int main(int argc, char **argv)
{
    const WindowManagerDisplay display; // without it the windows are tried off the screen
    QApplication application(argc, argv);
    TestToolWindows test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestToolWindows.moc"
