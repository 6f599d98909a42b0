// dorvane-tables dump of the full-size users table (65,535 users and their notes) as a whole
// process, in rounds interleaved with its anchor, python3-dbfread printing every record as a JSON
// line with Python's json module, and with reading the files' bytes (cat). Output to /dev/null.
//   bench_dump [ROUNDS] [DIR]   (default 9 rounds; the tables are made in DIR, a temporary folder
//                               when none is given, and reused when DIR already holds them)
#include "FullSizeTables.h"
#include "Timings.h"
#include "platform/base/PlatformError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

double childCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Runs {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
};

bool run(const QString &program, const QStringList &arguments, Runs &runs)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    const double cpuBefore = childCpuMs();
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    runs.wallMs.push_back(timer.nsecsElapsed() / 1e6);
    runs.cpuMs.push_back(childCpuMs() - cpuBefore);
    return true;
}

void print(const char *what, const Runs &runs)
{
    std::printf("%-44s %8.1f ms (processor %.1f ms)\n", what, timings::median(runs.wallMs),
                timings::median(runs.cpuMs));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTemporaryDir temporary;
    const QString dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    const QString users = fullsize::usersTableIn(dir);
    if (users.isEmpty())
        return 1;
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/dorvane-tables");
    Runs dump, dbfread, cat;
    for (int round = -1; round < rounds; ++round) { // round -1 brings the files into the page cache
        Runs scratch;
        if (!run(tool, {QStringLiteral("dump"), users}, round < 0 ? scratch : dump) ||
            !run(QStringLiteral("/usr/bin/python3"), {QStringLiteral(DORVANE_BENCH_DUMP_SCRIPT), users},
                 round < 0 ? scratch : dbfread) ||
            !run(QStringLiteral("cat"), {users, QDir(dir).filePath(QStringLiteral("osoby.dbt"))},
                 round < 0 ? scratch : cat))
            return 1;
    }
    std::printf("users table: %d users, %lld bytes; medians of %d rounds\n", fullsize::LargestUserCount,
                QFile(users).size(), rounds);
    print("dorvane-tables dump osoby.dbf > /dev/null", dump);
    print("python3-dbfread + json > /dev/null", dbfread);
    print("cat osoby.dbf osoby.dbt > /dev/null", cat);
    std::printf("dbfread / dump: %.1fx faster wall, %.1fx processor (goal 10x)\n",
                timings::median(dbfread.wallMs) / timings::median(dump.wallMs),
                timings::median(dbfread.cpuMs) / timings::median(dump.cpuMs));
    return 0;
}
