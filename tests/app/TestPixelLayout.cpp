// The windows keep their pixel layout whatever the desktop's text size. The logical DPI can only be
// forced before the application starts, so each size is measured in a child run of this executable
// ("--measure") with QT_FONT_DPI set, and its measures are compared with those at 96 DPI.
#include "MainWindowFixture.h"
#include "app/TForm1.h"
#include "app/TForm2.h"
#include "card/TForm3.h"
#include "card/TForm4.h"
#include "common/TestSupport.h"
#include "platform/ui/WindowFont.h"

#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTest>
#include <cstdio>

namespace {

const char MeasureOption[] = "--measure";

// One line per visible widget of the window (the window included): its place within the window and
// its font height, both in device pixels.
QStringList measures(QWidget *window, const QString &title)
{
    // Sizes are logical pixels times the window's device pixel ratio, rounded, so runs are
    // compared in device pixels. With a ratio of 1.5, a 10-pixel-wide widget is written as 15.
    const qreal ratio = window->devicePixelRatioF();
    auto pixels = [ratio](qreal logical) { return qRound(logical * ratio); };
    QStringList lines;
    // The window comes first, so it is #0. The number after '#' counts hidden widgets too, so a
    // widget keeps its number in both runs even when another one is skipped.
    QList<QWidget *> widgets{window};
    widgets += window->findChildren<QWidget *>();
    for (int i = 0; i < widgets.size(); ++i) {
        QWidget *widget = widgets[i];
        if (!widget->isVisible())
            continue;
        // Places are offsets from the window's top-left corner, and the window itself is at 0,0.
        // Where the window sits on the screen never enters the comparison.
        const QPoint at = widget == window ? QPoint() : widget->mapTo(window, QPoint());
        lines << QStringLiteral("%1 #%2 %3 %4: at %5,%6 size %7x%8 font %9")
                     .arg(title)
                     .arg(i)
                     .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                     .arg(pixels(at.x()))
                     .arg(pixels(at.y()))
                     .arg(pixels(widget->width()))
                     .arg(pixels(widget->height()))
                     .arg(pixels(QFontInfo(widget->font()).pixelSize()));
    }
    return lines;
}

QStringList showAndMeasure(QWidget *window, const QString &title)
{
    window->show();
    // A window that never appears gives a single line, which then fails the comparison instead of
    // measuring an unshown window.
    if (!QTest::qWaitForWindowExposed(window))
        return {title + QStringLiteral(" not shown")};
    // Lets pending layout and resize events run, so the geometry read next is the settled one.
    QApplication::processEvents();
    return measures(window, title);
}

// The child run: the program's windows as the program sets them up, each page of the full window.
int measureWindows(int argc, char *argv[])
{
    // Runs before the QApplication is built, so whatever it sets is in place when the application
    // starts.
    KeepPixelLayout();
    QApplication application(argc, argv);
    // The font heights written in each line come from this application-wide font.
    QApplication::setFont(WindowFont(13));

    MainWindowFixture fixture;
    // The "admin" value "A" is the password typed into Edit5 below, so BitBtn1Click gets past the
    // start screen.
    fixture.home.writeSettingsFile(TempConfigHome::keyFile(
        "\"Port\"=dword:00000001\n\"sys_nr\"=\"7\"\n\"sys_nr2\"=\"1\"\n\"admin\"=\"A\"\n\"admin2\"=\"U\"\n"));
    MessageRecorder boxes;
    TForm2 form2;
    TForm3 form3;
    TForm4 form4;
    TForm1 &form1 = fixture.create();
    form1.attachWindows(&form2, &form3, &form4);

    QStringList lines = showAndMeasure(&form1, QStringLiteral("start screen"));
    form1.Edit5->setText(QStringLiteral("A"));
    form1.BitBtn1Click();
    for (int page = 0; page < form1.Zakladka->count(); ++page) {
        form1.Zakladka->setCurrentIndex(page);
        QApplication::processEvents();
        // The tab's text titles each page's lines, so a differing line names the page it came
        // from.
        lines += measures(&form1, form1.Zakladka->tabText(page));
    }
    lines += showAndMeasure(&form2, QStringLiteral("About"));
    lines += showAndMeasure(&form3, QStringLiteral("progress"));
    lines += showAndMeasure(&form4, QStringLiteral("card information"));
    // Recorded message boxes are added too, so a box that appears at only one DPI shows up as a
    // difference.
    for (const ShownBox &box : boxes.boxes)
        lines << QStringLiteral("box: ") + box.text;
    // Lines are joined without a trailing newline, so the split in measuredAt gives back exactly
    // these lines.
    std::fputs(qPrintable(lines.join(QLatin1Char('\n'))), stdout);
    return 0;
}

} // namespace

class TestPixelLayout : public QObject {
    Q_OBJECT
private slots:
    void sameAtAnyDesktopTextSize_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("120 DPI") << 120;
        QTest::newRow("144 DPI") << 144;
        QTest::newRow("192 DPI") << 192;
    }
    void sameAtAnyDesktopTextSize()
    {
        QFETCH(int, dpi);
        // At 96 DPI the child run is repeated for every row. The size check catches a failed run:
        // that gives an empty list, or one empty line, which would otherwise compare equal to
        // another failed run.
        const QStringList at96 = measuredAt(96);
        QVERIFY(at96.size() > 100);
        const QStringList atDpi = measuredAt(dpi);
        // Lines are compared one by one before the counts, so a failure names the first widget
        // that differs.
        for (int i = 0; i < std::min(at96.size(), atDpi.size()); ++i)
            QCOMPARE(atDpi[i], at96[i]);
        QCOMPARE(atDpi.size(), at96.size());
    }

private:
    static QStringList measuredAt(int dpi)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_FONT_DPI"), QString::number(dpi));
        // Only the font DPI changes between the two runs; any scaling settings from the calling
        // environment are dropped.
        environment.remove(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"));
        environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
        child.setProcessEnvironment(environment);
        // The child's error output goes to this process's error output, and its standard output is
        // kept for reading.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(MeasureOption)});
        // A run that times out after 60 seconds or exits non-zero gives an empty list, which fails
        // the test.
        if (!child.waitForFinished(60000) || child.exitCode() != 0)
            return {};
        return QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    }
};

int main(int argc, char *argv[])
{
    // The same executable serves as the child run when its first argument is the measure option.
    if (argc > 1 && qstrcmp(argv[1], MeasureOption) == 0)
        return measureWindows(argc, argv);
    // Only the parent runs the tests, under a QCoreApplication; windows are shown only in child
    // runs.
    QCoreApplication application(argc, argv);
    TestPixelLayout test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestPixelLayout.moc"
