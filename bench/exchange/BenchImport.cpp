// Import of 65,535 users from a CSV file into an empty users table, beside 1,000 groups and 96
// readers: reading and parsing the file, checking every row, and appending them all (with the
// standard writer, which waits for the disk). Prints one line per step and the whole:
//   "<step>: <milliseconds> ms", each the median of the runs.
//   bench_import [RUNS]   (3 runs when not given)
#include "FullSizeTables.h"
#include "Timings.h"
#include "exchange/UserImport.h"
#include "platform/base/PlatformError.h"
#include "platform/csv/CsvReader.h"
#include "platform/dbase/Table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = fullsize::LargestUserCount;

// QElapsedTimer counts in nanoseconds, so dividing by 1e6 gives fractional milliseconds.
double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // toInt returns 0 for text that is not a number, and max lifts that to one run.
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    try {
        // The CSV is built once, outside every timing, and the same bytes are written for each
        // run.
        const QByteArray csv = fullsize::staffCsv(kRows);
        std::vector<double> parse, check, append, whole;
        for (int run = 0; run < runs; ++run) {
            // A fresh folder for each run means each import starts from an empty users table,
            // since userCount 0 leaves only groups and readers filled.
            QTemporaryDir dir;
            fullsize::generateTables(dir.path(), 0);
            const QString file = dir.filePath(QStringLiteral("staff.csv"));
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(csv) != csv.size())
                throw PlatformError(QStringLiteral("Cannot write %1.").arg(file));
            out.close();

            Table groups(dir.filePath(QStringLiteral("grupa.dbf")));
            groups.open();
            Table users(dir.filePath(QStringLiteral("osoby.dbf")));
            users.open();

            QElapsedTimer timer;
            timer.start();
            QFile in(file);
            in.open(QIODevice::ReadOnly);
            const csv::Document document = csv::read(in.readAll());
            parse.push_back(elapsedMs(timer));
            // Expects the header plus one record per user, 65,536 in all; a quoted line break that
            // split a record would change the count.
            if (document.records.size() != kRows + 1)
                throw PlatformError(
                    QStringLiteral("The file read back as %1 records.").arg(document.records.size()));

            // The whole-import timer starts after the separate parse, because the preview is given
            // the path and does its own reading.
            QElapsedTimer total;
            total.start();
            timer.restart();
            const exchange::ImportPreview preview =
                exchange::previewUserImportFile(file, users, exchange::groupNames(groups));
            // Subtracting this run's separate parse time estimates the checking alone, on the
            // premise that the preview reads and parses the same file.
            check.push_back(elapsedMs(timer) - parse.back());
            // A failed preview ends the benchmark with its first problem's text.
            if (!preview.canImport())
                throw PlatformError(preview.problems.first().text);
            timer.restart();
            const int added = exchange::importUsers(users, preview);
            append.push_back(elapsedMs(timer));
            whole.push_back(elapsedMs(total));
            // Both the reported count and the table's record count must equal kRows, which holds
            // only if the table started empty and every row was appended.
            if (added != kRows || users.recordCount() != kRows)
                throw PlatformError(QStringLiteral("%1 users were added.").arg(added));
        }
        // Megabytes here are 1e6 bytes.
        std::printf("rows: %d, file: %.1f MB, runs: %d\n", kRows, csv.size() / 1e6, runs);
        std::printf("read and parse the file: %.1f ms\n", timings::median(parse));
        std::printf("check every row (without the parse): %.1f ms\n", timings::median(check));
        std::printf("append all users: %.1f ms\n", timings::median(append));
        std::printf("whole import (read, parse, check, append): %.1f ms (goal: under 2000 ms)\n",
                    timings::median(whole));
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "bench_import: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
