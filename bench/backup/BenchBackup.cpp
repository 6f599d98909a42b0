// Backup and restore of full-size tables (65,535 users, 1,000 groups, 96 readers, a card register
// of 200,000 cards) against the floor of the same run: "tar cf" of the same files plus "sha256sum"
// of them, each run as a process.
//   bench_backup [DIR]   makes the tables in DIR (a temporary folder when none is given) and prints
//                        one line per measurement and the ratios.
// The backup and the restore run as dorvane-tables processes, as cron or an operator runs them, so
// that their peak resident memory is measured too. A backup includes writing the archive, flushing
// it to the disk, renaming it, and reading it back and checking it; a restore includes reading and
// checking the archive, staging and checking every table, merging the card register, the switch
// under its journal and, for the tool, the automatic backup of the files it replaces.
#include "FullSizeRegister.h"
#include "FullSizeTables.h"
#include "Timings.h"
#include "backup/AutomaticBackup.h"
#include "backup/TableRestore.h"
#include "platform/base/PlatformError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Runs = 5;
constexpr int RegisterCards = 200000;

struct Measured {
    double ms = 0;
    long peakKb = 0;
};

// Runs a command to its end and returns its time and peak resident memory, through this program
// started again as "--measure": the kernel counts into a peak the memory of the process that
// started a command, so the command is started from that small process, not from this large one.
Measured run(const QStringList &command)
{
    QProcess measurer;
    measurer.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--measure")} + command);
    if (!measurer.waitForFinished(600000) || measurer.exitCode() != 0)
        throw PlatformError(QStringLiteral("%1 failed: %2")
                                .arg(command.join(QLatin1Char(' ')),
                                     QString::fromLocal8Bit(measurer.readAllStandardError())));
    const QList<QByteArray> figures = measurer.readAllStandardOutput().trimmed().split(' ');
    return {figures.value(0).toDouble(), figures.value(1).toLong()};
}

// "--measure COMMAND...": runs the command, prints "<milliseconds> <peak kB>".
int measure(char **command)
{
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execvp(command[0], command);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%.3f %ld\n", ms, usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

Measured median(const std::function<Measured()> &step, std::vector<double> *all = nullptr)
{
    std::vector<double> times;
    long peak = 0;
    for (int i = 0; i < Runs; ++i) {
        const Measured m = step();
        times.push_back(m.ms);
        peak = std::max(peak, m.peakKb);
    }
    if (all)
        *all = times;
    return {timings::median(times), peak};
}

double timeMs(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--measure") == 0)
        return measure(argv + 2);
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path() + QStringLiteral("/tables");
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/dorvane-tables");
    try {
        QDir().mkpath(dir);
        const QDir tables(dir);
        if (!QFileInfo::exists(tables.filePath(QStringLiteral("osoby.dbf"))))
            fullsize::generateTables(dir, fullsize::LargestUserCount);
        if (!QFileInfo::exists(tables.filePath(QStringLiteral("karty.dbf"))))
            fullsize::generateCardRegister(tables.filePath(QStringLiteral("karty.dbf")), RegisterCards);
        const QStringList names = {QStringLiteral("osoby.dbf"), QStringLiteral("grupa.dbf"),
                                   QStringLiteral("sprzet.dbf"), QStringLiteral("karty.dbf"),
                                   QStringLiteral("osoby.dbt"), QStringLiteral("grupa.dbt"),
                                   QStringLiteral("sprzet.dbt")};
        qint64 bytes = 0;
        QStringList paths;
        for (const QString &name : names) {
            paths.append(tables.filePath(name));
            bytes += QFileInfo(paths.last()).size();
        }
        std::printf("full-size tables: %lld files, %.1f MB (register of %d cards)\n", qlonglong(names.size()),
                    double(bytes) / 1e6, RegisterCards);

        const QString scratch = temporary.path() + QStringLiteral("/scratch");
        QDir().mkpath(scratch);
        int serial = 0;
        const auto fresh = [&] { return QStringLiteral("%1/a%2.tar").arg(scratch).arg(++serial); };

        // The floor: tar of the files, then sha256sum of them.
        const Measured tarFloor = median([&] {
            const QString out = fresh();
            const Measured m = run(QStringList{QStringLiteral("tar"), QStringLiteral("cf"), out, QStringLiteral("-C"), dir} + names);
            QFile::remove(out);
            return m;
        });
        const Measured sumFloor = median([&] { return run(QStringList{QStringLiteral("sha256sum")} + paths); });
        const double floorMs = tarFloor.ms + sumFloor.ms;
        std::printf("floor: tar cf %.1f ms + sha256sum %.1f ms = %.1f ms\n", tarFloor.ms, sumFloor.ms, floorMs);

        QString archive;
        const Measured backup = median([&] {
            archive = fresh();
            return run({tool, QStringLiteral("backup"), dir, archive});
        });
        std::printf("backup (dorvane-tables: write, flush, read back, check): %.1f ms, peak %.1f MB\n", backup.ms,
                    double(backup.peakKb) / 1024);

        // Restores into a copy of the folder, so that the tables measured stay as made.
        const QString target = temporary.path() + QStringLiteral("/target");
        QDir().mkpath(target);
        for (const QString &name : names) {
            QFile::remove(QDir(target).filePath(name));
            QFile::copy(tables.filePath(name), QDir(target).filePath(name));
        }
        std::vector<double> restores;
        for (int i = 0; i < Runs; ++i)
            restores.push_back(
                timeMs([&] { backup::restoreTables(archive, target, backup::BackupFirst::No); }));
        const double restoreMs = timings::median(restores);
        std::printf("restore without its automatic backup (check, stage, table checks, register merge, "
                    "switch): %.1f ms\n",
                    restoreMs);
        const Measured toolRestore = median([&] { return run({tool, QStringLiteral("restore"), archive, target}); });
        std::printf("restore by dorvane-tables with its automatic backup: %.1f ms, peak %.1f MB\n", toolRestore.ms,
                    double(toolRestore.peakKb) / 1024);

        // The automatic backup a group's Remove takes: users and groups only.
        std::vector<double> removes;
        for (int i = 0; i < Runs; ++i)
            removes.push_back(timeMs([&] {
                backup::takeAutomaticBackup(target, {QStringLiteral("osoby.dbf"), QStringLiteral("osoby.dbt"),
                                                     QStringLiteral("grupa.dbf"), QStringLiteral("grupa.dbt")});
            }));
        std::printf("automatic backup before a group's Remove: %.1f ms (goal with the Remove under 300 ms)\n",
                    timings::median(removes));

        std::printf("ratio backup / floor: %.2f (goal 1.5)\n", backup.ms / floorMs);
        std::printf("ratio restore / floor: %.2f (goal 1.5)\n", restoreMs / floorMs);
        std::printf("ratio restore with automatic backup / floor: %.2f\n", toolRestore.ms / floorMs);
        std::printf("peak memory of the tool: backup %.1f MB, restore %.1f MB (goal under 32 MB)\n",
                    double(backup.peakKb) / 1024, double(toolRestore.peakKb) / 1024);
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "bench_backup: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
