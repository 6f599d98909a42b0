// The export of the full-size users table (65,535 users) as a whole process, in one run against
// python3-dbfread writing the same CSV and against just reading the files' bytes (cat).
//   bench_export [DIR]   makes the full-size tables in DIR (a temporary folder when none is given,
//                        reused when DIR already holds them) and prints each median time and the
//                        ratios.
#include "FullSizeTables.h"
#include "Timings.h"
#include "platform/base/PlatformError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kRuns = 7;

struct Times {
    double wallMs = -1; // median wall time of running the program to its end; negative when it failed
    double cpuMs = -1;  // median processor time it used, user and system: what a busy machine cannot inflate
};

double childCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

Times run(const QString &program, const QStringList &arguments)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int round = 0; round < kRuns; ++round) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        const double cpuBefore = childCpuMs();
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                         process.readAllStandardError().constData());
            return {};
        }
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(childCpuMs() - cpuBefore);
    }
    return {timings::median(wall), timings::median(cpu)};
}

void print(const char *what, const Times &times)
{
    std::printf("%s: %.1f ms (processor %.1f ms)\n", what, times.wallMs, times.cpuMs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString users = fullsize::usersTableIn(dir);
    if (users.isEmpty())
        return 1;
    const QString memos = QDir(dir).filePath(QStringLiteral("osoby.dbt"));
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/dorvane-tables");
    const QStringList toFile = {QStringLiteral("export"), users, QStringLiteral("--out"),
                                QDir(dir).filePath(QStringLiteral("users.csv"))};
    // A first round unmeasured, so that every contender finds the files in the page cache.
    if (run(tool, toFile).wallMs < 0)
        return 1;
    const Times exported = run(tool, toFile);
    const Times toStdout = run(tool, {QStringLiteral("export"), users});
    const Times dbfread =
        run(QStringLiteral("/usr/bin/python3"), {QStringLiteral(DORVANE_BENCH_EXPORT_SCRIPT), users,
                                                 QDir(dir).filePath(QStringLiteral("users-dbfread.csv"))});
    const Times cat = run(QStringLiteral("cat"), {users, memos});
    if (exported.wallMs < 0 || toStdout.wallMs < 0 || dbfread.wallMs < 0 || cat.wallMs < 0)
        return 1;

    std::printf("users table: %d users, %lld + %lld bytes; median of %d runs each\n",
                fullsize::LargestUserCount, QFile(users).size(), QFile(memos).size(), kRuns);
    print("dorvane-tables export osoby.dbf --out users.csv", exported);
    print("dorvane-tables export osoby.dbf > /dev/null", toStdout);
    print("python3-dbfread writing the same CSV", dbfread);
    print("cat osoby.dbf osoby.dbt > /dev/null", cat);
    std::printf("dbfread / export: %.1fx wall, %.1fx processor (goal >= 20x)\n",
                dbfread.wallMs / exported.wallMs, dbfread.cpuMs / exported.cpuMs);
    std::printf("export / reading the bytes: %.1fx wall, %.1fx processor (goal <= 5x)\n",
                exported.wallMs / cat.wallMs, exported.cpuMs / cat.cpuMs);
    return 0;
}
