// The program as the operator starts it, measured from outside on the X server of $DISPLAY (a
// window manager running), in rounds interleaved with its anchor, a bare Qt Widgets main window
// built with the benchmarks, on full-size tables (65,535 users, 1,000 groups, 96 readers) and a
// card register of 200,000 cards in the working directory:
//   start to the first window mapped, as the X server sees it, against the bare window's (and
//   against the same window holding a password box and a captioned button, the floor of text);
//   resident memory after logging in (the password typed with xdotool) against the bare window's;
//   resident memory with "Tools" > "Card register..." open (Alt+T, Enter), after opening it again twice, and the
//   peak, against the register file's size.
// Medians over the rounds. bench_window_footprint [ROUNDS] (default 9; xdotool must be installed).
// bench_window_footprint --make DIR only writes these tables into DIR, for a profile by hand.
#include "FullSizeRegister.h"
#include "FullSizeTables.h"
#include "Timings.h"
#include "XWindowWatch.h"
#include "platform/base/PlatformError.h"
#include "register/CardRegister.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <vector>

namespace {

struct Memory {
    double residentMb = 0;
    double peakMb = 0;
};

Memory memoryOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    Memory memory;
    if (!status.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts[0] == "VmRSS:")
            memory.residentMb = parts[1].toDouble() / 1024;
        if (parts.size() >= 2 && parts[0] == "VmHWM:")
            memory.peakMb = parts[1].toDouble() / 1024;
    }
    return memory;
}

// The resident memory once it has stopped changing: the same to 64 KB for half a second.
Memory settled(qint64 pid)
{
    QElapsedTimer timer;
    timer.start();
    Memory last = memoryOf(pid);
    int steady = 0;
    while (steady < 10 && timer.elapsed() < 10000) {
        QThread::msleep(50);
        const Memory now = memoryOf(pid);
        steady = std::abs(now.residentMb - last.residentMb) < 0.0625 ? steady + 1 : 0;
        last = now;
    }
    return last;
}

// The processor time all threads of the process have used so far: what a busy machine cannot inflate.
double processorMsOf(qint64 pid)
{
    double ns = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            ns += schedstat.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

class Started {
public:
    Started(const QString &program, const QString &workingDirectory, const QStringList &arguments = {})
    {
        m_process.setWorkingDirectory(workingDirectory);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, arguments);
        m_process.waitForStarted();
    }
    ~Started()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench_window_footprint: %s\n", what);
    std::exit(1);
}

// The full-size tables and a card register of 200,000 cards in dir.
void makeTables(const QString &dir)
{
    try {
        fullsize::generateTables(dir, fullsize::LargestUserCount);
        fullsize::generateCardRegister(CardRegister(dir).filePath(), 200000);
    } catch (const PlatformError &error) {
        fail(qPrintable(error.message()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--make") == 0) {
        makeTables(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    XWindowWatch watch;
    if (!watch.ok())
        fail("no X server at $DISPLAY");
    QTemporaryDir tables;
    QTemporaryDir config;
    makeTables(tables.path());
    const QString registerPath = CardRegister(tables.path()).filePath();
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", config.path().toLocal8Bit());
    const QString bin = QCoreApplication::applicationDirPath();
    const QString program = bin + QStringLiteral("/dorvane");
    const QString bare = bin + QStringLiteral("/bench_bare_window");
    const double fileMb = QFileInfo(registerPath).size() / 1048576.0;

    std::vector<double> startCpuMs, bareStartCpuMs, textStartMs;
    std::vector<double> startMs, bareStartMs, loggedInMb, bareMb, registerMb, reopenedMb, peakMb;
    QElapsedTimer timer;
    for (int round = -1; round < rounds; ++round) { // round -1 makes the settings key and warms the caches
        {
            timer.start();
            Started anchor(bare, tables.path());
            const xcb_window_t window = watch.waitForMap(pid_t(anchor.pid()), 20000);
            if (!window)
                fail("the bare window was not mapped");
            if (round >= 0) {
                bareStartMs.push_back(timer.nsecsElapsed() / 1e6);
                bareStartCpuMs.push_back(processorMsOf(anchor.pid()));
                bareMb.push_back(settled(anchor.pid()).residentMb);
            }
        }
        {
            timer.start();
            Started anchor(bare, tables.path(), {QStringLiteral("--text")});
            if (!watch.waitForMap(pid_t(anchor.pid()), 20000))
                fail("the bare window with text was not mapped");
            if (round >= 0)
                textStartMs.push_back(timer.nsecsElapsed() / 1e6);
        }
        timer.start();
        Started dorvane(program, tables.path());
        const xcb_window_t window = watch.waitForMap(pid_t(dorvane.pid()), 20000);
        if (!window)
            fail("the program's window was not mapped");
        const double ms = timer.nsecsElapsed() / 1e6;
        const double cpuMs = processorMsOf(dorvane.pid());
        const QString id = QString::number(window);
        const QSize startScreen = watch.size(window);
        settled(dorvane.pid());
        if (!xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id}) ||
            !xdotool({QStringLiteral("type"), QStringLiteral("A")}) ||
            !xdotool({QStringLiteral("key"), QStringLiteral("Return")}) ||
            !watch.waitForResize(window, startScreen, 10000))
            fail("logging in failed");
        const Memory loggedIn = settled(dorvane.pid());
        // "Tools" > "Card register..." three times: opened, then opened again over itself twice.
        xcb_window_t registerWindow = 0;
        std::vector<Memory> opened;
        for (int open = 0; open < 3; ++open) {
            if (!xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id}) ||
                !xdotool({QStringLiteral("key"), QStringLiteral("alt+t")}))
                fail("xdotool failed");
            QThread::msleep(300);
            if (!xdotool({QStringLiteral("key"), QStringLiteral("Return")}))
                fail("xdotool failed");
            if (!registerWindow && !(registerWindow = watch.waitForMap(pid_t(dorvane.pid()), 20000, window)))
                fail("the card register window was not mapped");
            opened.push_back(settled(dorvane.pid()));
        }
        if (round < 0)
            continue;
        startMs.push_back(ms);
        startCpuMs.push_back(cpuMs);
        loggedInMb.push_back(loggedIn.residentMb);
        registerMb.push_back(opened[0].residentMb);
        reopenedMb.push_back(opened[2].residentMb);
        peakMb.push_back(opened[2].peakMb);
        std::printf("round %d: start %.1f ms, processor %.1f ms (bare %.1f, %.1f), logged in %.1f MB (bare %.1f), register %.1f MB, "
                    "reopened %.1f, %.1f MB, peak %.1f MB\n",
                    round + 1, ms, cpuMs, bareStartMs.back(), bareStartCpuMs.back(), loggedIn.residentMb, bareMb.back(), opened[0].residentMb,
                    opened[1].residentMb, opened[2].residentMb, opened[2].peakMb);
        std::fflush(stdout);
    }
    using timings::median;
    std::printf("\nmedians of %d rounds; card register %.1f MB\n", rounds, fileMb);
    std::printf("start to the first window mapped: %.1f ms, bare window %.1f ms: %.2fx (goal within 1.5x)\n",
                median(startMs), median(bareStartMs), median(startMs) / median(bareStartMs));
    std::printf("  the bare window with a password box and a captioned button: %.1f ms: %.2fx of it\n",
                median(textStartMs), median(startMs) / median(textStartMs));
    std::printf("  processor time to it: %.1f ms, bare window %.1f ms: %.2fx\n", median(startCpuMs),
                median(bareStartCpuMs), median(startCpuMs) / median(bareStartCpuMs));
    std::printf("resident after login: %.1f MB, bare window %.1f MB: %.2fx (goal within 1.4x)\n",
                median(loggedInMb), median(bareMb), median(loggedInMb) / median(bareMb));
    std::printf("register window open: %.1f MB: %.2fx the file; after reopening twice %.1f MB: %.2fx; "
                "peak %.1f MB: %.2fx (goal at most 1x, no growth)\n",
                median(registerMb), median(registerMb) / fileMb, median(reopenedMb), median(reopenedMb) / fileMb,
                median(peakMb), median(peakMb) / fileMb);
    return 0;
}
