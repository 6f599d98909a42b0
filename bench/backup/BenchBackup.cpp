// Timings of backups on full-size tables: 65,535 users, 1,000 groups, 96 readers.
//   bench_backup [DIR]   makes the tables in DIR (a temporary folder when none is given) and prints
//                        one line per step: "<step>: <median milliseconds> ms (<details>)".
// A backup includes writing the archive, flushing it to the disk, renaming it, and reading it back
// and checking it against its manifest.
#include "FullSizeTables.h"
#include "backup/TableBackup.h"
#include "platform/base/PlatformError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 7;

double medianMs(const std::function<void()> &step)
{
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char *step, double ms, const QString &details)
{
    std::printf("%s: %.1f ms (%s)\n", step, ms, qPrintable(details));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    try {
        QDir().mkpath(dir);
        if (!QFileInfo::exists(QDir(dir).filePath(QStringLiteral("osoby.dbf"))))
            fullsize::generateTables(dir, fullsize::LargestUserCount);

        QString archivePath;
        qint64 tableBytes = 0;
        const QStringList names =
            QDir(dir).entryList({QStringLiteral("*.dbf"), QStringLiteral("*.dbt")}, QDir::Files);
        for (const QString &name : names)
            tableBytes += QFileInfo(QDir(dir).filePath(name)).size();
        const QString sizes =
            QStringLiteral("%1 files, %2 MB").arg(names.size()).arg(double(tableBytes) / 1e6, 0, 'f', 1);

        QStringList written;
        const double backupMs = medianMs([&] {
            archivePath = backup::backupTables(dir).archivePath;
            written.append(archivePath);
        });
        report("backup (write, flush, read back, check)", backupMs, sizes);
        const double verifyMs = medianMs([&] { backup::verifyArchive(archivePath); });
        report("verification of the archive", verifyMs,
               QStringLiteral("%1 MB").arg(double(QFileInfo(archivePath).size()) / 1e6, 0, 'f', 1));
        report("backup and verification", backupMs + verifyMs, QStringLiteral("target under 1000 ms"));
        const double restoreMs =
            medianMs([&] { backup::restoreTables(archivePath, dir, backup::BackupFirst::No); });
        report("restore without the automatic backup", restoreMs, sizes);
        const double fullRestoreMs = medianMs([&] { backup::restoreTables(archivePath, dir); });
        report("restore with the automatic backup first", fullRestoreMs, sizes);
        for (const QString &path : written)
            QFile::remove(path);
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "bench_backup: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
