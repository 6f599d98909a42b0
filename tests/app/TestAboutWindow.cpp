/*
 * Checks the About window, TForm2, as built: its fixed size and title, the read-only memo with
 * eight lines drawn from Contact, the centred single-line layout once shown, and the Close button.
 * Further slots check that Contact's host, mail and download addresses end in the reserved
 * .example name. They also check that ShowInFront brings the one existing form back in front
 * rather than opening a second, and leaves the main window usable. A last slot checks that Close
 * only hides the form, so it can be shown again.
 */
#include "app/Contact.h"
#include "app/TForm2.h"
#include "common/TestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

class TestAboutWindow : public QObject {
    Q_OBJECT
private slots:
    // The designed properties are read before the form is ever shown, so isVisible is still false;
    // the layout checks further down show it first because they read laid-out blocks and the
    // viewport height.
    void windowAndMemoAsDesigned()
    {
        TForm2 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("About Gatrix"));
        QCOMPARE(form.size(), QSize(299, 122));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(form.isWindow());
        QVERIFY(!form.isVisible());
        QCOMPARE(form.windowModality(), Qt::NonModal);

        QTextEdit *memo = form.findChild<QTextEdit *>(QStringLiteral("Memo1"));
        QVERIFY(memo);
        QCOMPARE(memo->geometry(), QRect(7, 7, 286, 85));
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->frameShape(), QFrame::NoFrame);
        QCOMPARE(memo->palette().color(QPalette::Base), QColor(0xC8, 0xC8, 0xC8));

        // Splitting on a newline keeps empty pieces, so two trailing line breaks after the
        // telephone give the empty entries at indexes 6 and 7, making eight in all.
        const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines[0], QStringLiteral("Administrative programme to service of system "));
        QCOMPARE(lines[1], QStringLiteral("\"Dorvane\"."));
        QCOMPARE(lines[2], Contact::postalAddress());
        QCOMPARE(lines[3], Contact::webHost());
        QCOMPARE(lines[4], QStringLiteral("e-mail:  ") + Contact::mailAddress());
        QCOMPARE(lines[5], Contact::telephone());
        QCOMPARE(lines[6], QString());
        QCOMPARE(lines[7], QString());
        // Each line stands on one line of the memo, centred, and the six lines of text fit its height.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The frame rectangle, title bar included, is what must sit at the centre of the screen's
        // available area.
        QCOMPARE(form.frameGeometry().center(),
                 QGuiApplication::primaryScreen()->availableGeometry().center());
        // Every block, the two empty ones included, must be centred and must not wrap; a wrapped
        // line would push the telephone line further down.
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
            QCOMPARE(block.layout()->textOption().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            QCOMPARE(block.layout()->lineCount(), 1);
        }
        // Block 5 is the telephone, the last line with text; its bottom edge must lie inside the
        // viewport, and the failure message prints that edge.
        const QTextBlock telephone = memo->document()->findBlockByNumber(5);
        const QRectF lastTextLine = memo->document()->documentLayout()->blockBoundingRect(telephone);
        QVERIFY2(lastTextLine.bottom() <= memo->viewport()->height(),
                 qPrintable(QString::number(lastTextLine.bottom())));
        form.hide();

        QPushButton *close = form.findChild<QPushButton *>(QStringLiteral("Button1"));
        QVERIFY(close);
        QCOMPARE(close->text(), QStringLiteral("Close"));
        QCOMPARE(close->geometry(), QRect(124, 98, 60, 20));
        QCOMPARE(close->accessibleName(), QStringLiteral("Close"));
    }

    // Only the suffix of each name and the fixed path and query of the download page are asserted,
    // so the names can change while they stay under .example.
    void contactDetailsUseReservedNames()
    {
        // Placeholders must never reach a real host or mailbox.
        QVERIFY(Contact::webHost().endsWith(QLatin1String(".example")));
        QVERIFY(Contact::mailAddress().endsWith(QLatin1String(".example")));
        QVERIFY(Contact::downloadPage().host().endsWith(QLatin1String(".example")));
        QCOMPARE(Contact::downloadPage().path(), QStringLiteral("/index.php"));
        QCOMPARE(Contact::downloadPage().query(),
                 QStringLiteral("option=com_phocadownload&view=section&id=1&Itemid=18"));
    }

    void shownTwiceStaysOneWindowInFront()
    {
        QWidget mainWindow;
        mainWindow.show();
        TForm2 form;
        // Counts visible top-level TForm2 widgets, so a second About window opened by ShowInFront
        // would make it 2.
        const auto aboutWindows = [] {
            int count = 0;
            for (QWidget *widget : QApplication::topLevelWidgets())
                count += widget->isVisible() && qobject_cast<TForm2 *>(widget) ? 1 : 0;
            return count;
        };

        form.ShowInFront();
        QVERIFY(form.isVisible());
        // QTRY_COMPARE keeps polling with the event loop running, since activation reaches the
        // application asynchronously from the window system.
        QTRY_COMPARE(QApplication::activeWindow(), &form);

        // The main window stays usable and takes the focus; the About window stays open behind it.
        mainWindow.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &mainWindow);
        QVERIFY(form.isVisible());

        // A second ShowInFront, while the form is open behind the main window, must bring the same
        // form to the front and must not open another.
        form.ShowInFront();
        QTRY_COMPARE(QApplication::activeWindow(), &form);
        QCOMPARE(aboutWindows(), 1);
    }

    void closeHidesAndShowOpensAgain()
    {
        TForm2 form;
        form.ShowInFront();
        QVERIFY(form.isVisible());
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        // The form is hidden, not destroyed: the same object is shown again on the next line.
        QVERIFY(!form.isVisible());
        form.ShowInFront();
        QVERIFY(form.isVisible());
    }
};

QTEST_MAIN(TestAboutWindow)
#include "TestAboutWindow.moc"
