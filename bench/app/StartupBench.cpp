// Start-up to the start screen on tables of the program's full size (65,535 users, 1,000 groups,
// 96 readers), with the settings key in a temporary XDG_CONFIG_HOME. Run with
// QT_QPA_PLATFORM=offscreen (or under a display). Two measurements, each as median, fastest and
// slowest in milliseconds:
//   in process: the program entry's work after the application object exists (TForm1 with its
//     tables and settings, TForm2..TForm4, show) until the main window is exposed;
//   whole program: from starting a new process (this program with --child) to the moment it reports
//     its main window exposed, so loading, the application object and the platform are included.
// bench_startup [RUNS] (default 15).
#include "FullSizeTables.h"
#include "app/TForm1.h"
#include "app/TForm2.h"
#include "card/TForm3.h"
#include "card/TForm4.h"
#include "platform/base/PlatformError.h"
#include "platform/registry/RegFileSettingsStore.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowFont.h"
#include "state/ProgramState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

void report(const char *name, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-40s median %8.3f ms   fastest %8.3f   slowest %8.3f   (n=%zu)\n", name, ms[ms.size() / 2],
                ms.front(), ms.back(), ms.size());
    std::fflush(stdout);
}

// What the program entry does after the application's name and font, up to the main window being on the
// screen. Returns false (after printing why) when start-up failed.
bool startUp(const QString &tablesDir)
{
    ProgramState state;
    RegFileSettingsStore settings(RegFileSettingsStore::defaultFolder());
    std::unique_ptr<TForm1> form1;
    try {
        form1 = std::make_unique<TForm1>(state, settings, tablesDir);
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "start-up failed: %s\n", qPrintable(error.message()));
        return false;
    }
    TForm2 form2;
    TForm3 form3;
    TForm4 form4;
    form1->attachWindows(&form2, &form3, &form4);
    form1->show();
    while (!form1->windowHandle() || !form1->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return true;
}

int child(const QString &tablesDir)
{
    if (!startUp(tablesDir))
        return 1;
    std::printf("exposed\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(applicationTitle());
    QApplication::setFont(WindowFont(13));
    int boxes = 0;
    setMessageBoxInterceptor([&boxes](const ShownBox &box) {
        ++boxes;
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(box.caption), qPrintable(box.text));
    });
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--child"))
        return child(arguments.at(2));
    const int runs = arguments.size() > 1 ? std::max(1, arguments.at(1).toInt()) : 15;

    QTemporaryDir tables;
    QTemporaryDir config;
    try {
        fullsize::generateTables(tables.path(), fullsize::LargestUserCount);
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "generator: %s\n", qPrintable(error.message()));
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    std::printf("tables of %d users, %d groups, %d readers; settings in %s\n", fullsize::LargestUserCount,
                fullsize::GroupCount, fullsize::ReaderCount, qPrintable(config.path()));

    // The first start makes the settings key; the runs after it are ordinary starts.
    QElapsedTimer timer;
    timer.start();
    if (!startUp(tables.path()))
        return 1;
    std::printf("%-40s %8.3f ms\n", "in process, first start (makes the key)",
                double(timer.nsecsElapsed()) / 1e6);

    std::vector<double> inProcess;
    for (int run = 0; run < runs; ++run) {
        QCoreApplication::processEvents();
        timer.restart();
        if (!startUp(tables.path()))
            return 1;
        inProcess.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report("in process, to the start screen", inProcess);

    std::vector<double> wholeProgram;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        timer.restart();
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), tables.path()});
        QByteArray out;
        while (!out.contains("exposed\n") && process.waitForReadyRead(30000))
            out += process.readAllStandardOutput();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        process.waitForFinished(30000);
        if (!out.contains("exposed\n") || process.exitCode() != 0) {
            std::fprintf(stderr, "the child did not reach the start screen (exit %d)\n", process.exitCode());
            return 1;
        }
        wholeProgram.push_back(ms);
    }
    report("whole program, to the start screen", wholeProgram);
    return boxes == 0 ? 0 : 1;
}
