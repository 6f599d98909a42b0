// Peak memory of `dorvane-tables import-users DIR FILE` as a whole process (its maximum resident set,
// from the kernel), importing 8,192, 32,768 and 65,535 users into an empty users table beside 1,000
// groups, against the CSV file's size. Prints, for each size, the median peak over the rounds and
// its ratio to the file, then how much the peak grows for each further row.
//   bench_import_memory [ROUNDS]   (5 rounds when not given)
#include "FullSizeTables.h"
#include "Timings.h"
#include "platform/base/PlatformError.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The child's maximum resident set in bytes; throws when it does not end with status 0.
double peakOfImport(const QString &tool, const QString &dir, const QString &file)
{
    const QByteArray toolPath = QFile::encodeName(tool);
    const QByteArray dirPath = QFile::encodeName(dir);
    const QByteArray filePath = QFile::encodeName(file);
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        char *const arguments[] = {const_cast<char *>(toolPath.constData()), const_cast<char *>("import-users"),
                                   const_cast<char *>(dirPath.constData()),
                                   const_cast<char *>(filePath.constData()), nullptr};
        ::execv(toolPath.constData(), arguments);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        throw PlatformError(QStringLiteral("%1 import-users failed (status %2).").arg(tool).arg(status));
    return double(usage.ru_maxrss) * 1024; // kilobytes on Linux
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/dorvane-tables");
    try {
        struct Size {
            int rows;
            double csvBytes = 0;
            std::vector<double> peaks;
        };
        std::vector<Size> sizes{{8192, 0, {}}, {32768, 0, {}}, {fullsize::LargestUserCount, 0, {}}};
        for (int round = 0; round < rounds; ++round) {
            for (Size &size : sizes) { // interleaved, so that a busy moment touches every size alike
                QTemporaryDir dir;
                fullsize::generateTables(dir.path(), 0);
                const QByteArray csv = fullsize::staffCsv(size.rows);
                const QString file = dir.filePath(QStringLiteral("staff.csv"));
                QFile out(file);
                if (!out.open(QIODevice::WriteOnly) || out.write(csv) != csv.size())
                    throw PlatformError(QStringLiteral("Cannot write %1.").arg(file));
                out.close();
                size.csvBytes = double(csv.size());
                size.peaks.push_back(peakOfImport(tool, dir.path(), file));
            }
        }
        constexpr double MB = 1024.0 * 1024.0;
        for (const Size &size : sizes) {
            const double peak = timings::median(size.peaks);
            std::printf("import-users, %5d rows: CSV %5.2f MB, peak %6.2f MB, peak / CSV %5.2fx\n", size.rows,
                        size.csvBytes / MB, peak / MB, peak / size.csvBytes);
        }
        const double first = timings::median(sizes.front().peaks);
        const double last = timings::median(sizes.back().peaks);
        const double rows = sizes.back().rows - sizes.front().rows;
        std::printf("growth per further row: %.0f bytes (the CSV's own: %.0f bytes a row)\n", (last - first) / rows,
                    (sizes.back().csvBytes - sizes.front().csvBytes) / rows);
        std::printf("goal: peak under 32 MB at 65,535 rows (%s), flat in the row count; rounds: %d\n",
                    last < 32 * MB ? "met" : "NOT met", rounds);
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "bench_import_memory: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
