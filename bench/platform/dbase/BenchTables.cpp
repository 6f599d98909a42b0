// Timings of the table layer on a full-size users table: 65,535 users with memos.
//   bench_tables [DIR]   builds osoby.dbf/.dbt in DIR (a temporary folder when none is given,
//                        reused when DIR already holds a full table) and prints one line per step:
//                        "<step>: <milliseconds> ms".
#include "Timings.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/FileWriter.h"
#include "platform/dbase/Table.h"
#include "platform/dbase/TableCreator.h"
#include "records/TableSchemas.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The number of records build writes. The reuse check compares against it, and the locate step
// searches for it, because build gives the last record NUMBER kUsers.
constexpr int kUsers = 65535;

// Building the table is set-up, not measured: it skips waiting for the disk.
class NoSyncWriter : public dbf::FileWriter {
public:
    // Overrides only flush. QFile::flush hands Qt's buffered bytes to the operating system and
    // returns without asking for a disk sync.
    void flush(QFile &file) override { file.flush(); }
};

// Prints "<step>: <ms> ms" with three decimals, adding " (extra)" only when extra is non-empty,
// for example "open: 12.345 ms (65535 records)". The flush makes each line appear as its step
// ends, even when stdout is a pipe.
void report(const char *step, double ms, const QString &extra = {})
{
    std::printf("%s: %.3f ms%s\n", step, ms,
                extra.isEmpty() ? "" : qPrintable(QStringLiteral(" (%1)").arg(extra)));
    std::fflush(stdout);
}

double elapsedMs(const QElapsedTimer &timer)
{
    // Converts nanoseconds to milliseconds without losing the fraction. For example, 1,234,567 ns
    // prints as 1.235 ms.
    return double(timer.nsecsElapsed()) / 1e6;
}

void build(const QString &path)
{
    // Creates the empty table from the users schema. The loop below then fills it one insert and
    // post at a time, as a program would.
    dbf::createTable(path, schemas::users().fields);
    NoSyncWriter writer;
    Table users(path);
    // The table keeps only a pointer to the writer. Because writer is declared first, it is
    // destroyed after users.
    users.setFileWriter(&writer);
    users.open();
    // Paired with enableControls after the loop, so the pair brackets all 65,535 inserts.
    users.disableControls();
    for (int number = 1; number <= kUsers; ++number) {
        users.insert();
        users.fieldByName(QStringLiteral("NUMBER")).setAsInteger(number);
        users.fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("Wiśniewski-%1").arg(number));
        users.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Małgorzata"));
        users.fieldByName(QStringLiteral("GROUP"))
            .setAsString(QStringLiteral("Group %1").arg(number % 1000 + 1));
        // Gives INDEX values in the range 0..16.
        users.fieldByName(QStringLiteral("INDEX")).setAsInteger(number % 17);
        users.fieldByName(QStringLiteral("INFO"))
            .setAsString(
                QStringLiteral("Karta wydana %1, pokój %2\r\nuwagi: brak").arg(number).arg(number % 300));
        users.post();
    }
    users.enableControls();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Created even when DIR is given; in that case it stays unused and is removed again on exit.
    QTemporaryDir temporary;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    // Creates a DIR that does not exist yet, so the table can be created inside it.
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("osoby.dbf"));
    try {
        bool reuse = false;
        // Reuses the table only when an existing osoby.dbf opens and holds exactly kUsers records.
        // If that open throws, the catch below ends the run with exit code 1 and nothing is
        // rebuilt.
        if (QFileInfo::exists(path)) {
            Table probe(path);
            probe.open();
            reuse = probe.recordCount() == kUsers;
        }
        if (!reuse) {
            QFile::remove(path);
            // The memo file is removed together with the table, so the rebuilt table never meets
            // memo blocks from an earlier one.
            QFile::remove(QDir(dir).filePath(QStringLiteral("osoby.dbt")));
            QElapsedTimer timer;
            timer.start();
            build(path);
            report("build (set-up, no disk sync)", elapsedMs(timer));
        }

        QElapsedTimer timer;
        timer.start();
        {
            QFile dbf(path);
            QFile dbt(QDir(dir).filePath(QStringLiteral("osoby.dbt")));
            dbf.open(QIODevice::ReadOnly);
            dbt.open(QIODevice::ReadOnly);
            // Gives a baseline for raw file I/O. Storing the sum in a volatile forces both reads
            // to be performed. A file that fails to open reads as empty and adds 0.
            volatile qsizetype size = dbf.readAll().size() + dbt.readAll().size();
            Q_UNUSED(size);
        }
        report("read the file bytes (.dbf + .dbt)", elapsedMs(timer));

        // Only open() is timed; constructing the Table happens before the timer starts.
        Table users(path);
        timer.restart();
        users.open();
        report("open", elapsedMs(timer), QStringLiteral("%1 records").arg(users.recordCount()));

        // Full scan with the cursor, every field read through its typed accessor.
        timer.restart();
        // Numeric fields add their value and all other fields add their text length. This way
        // every read's result is used, and the printed checksum shows two runs read the same data.
        qint64 checksum = 0;
        const int fields = users.fieldCount();
        for (users.first(); !users.eof(); users.next()) {
            for (int position = 1; position <= fields; ++position) {
                Field field = users.fields(position);
                if (field.type() == dbf::FieldType::Numeric)
                    checksum += field.asInteger();
                else
                    checksum += field.asString().size();
            }
        }
        report("full scan, every field", elapsedMs(timer), QStringLiteral("checksum %1").arg(checksum));

        timer.restart();
        checksum = 0;
        // Reads by record number through valueAt instead of moving the cursor, over records
        // 1..recordCount and positions 1..fieldCount.
        for (int recNo = 1; recNo <= users.recordCount(); ++recNo) {
            for (int position = 1; position <= fields; ++position)
                checksum += users.valueAt(recNo, position).toString().size();
        }
        report("grid scan with valueAt, every field", elapsedMs(timer));

        // Starts from the first record, so on a freshly built table the search passes every record
        // before it matches.
        users.first();
        timer.restart();
        const bool found = users.locate(QStringLiteral("NUMBER"), kUsers);
        report("locate NUMBER of the last record", elapsedMs(timer),
               found ? QStringLiteral("found") : QStringLiteral("not found"));

        constexpr int kPosts = 20;
        timer.restart();
        for (int i = 0; i < kPosts; ++i) {
            // Each appended record sets NUMBER, SURNAME and a memo. The printed figure is the
            // total divided by kPosts.
            users.insert();
            users.fieldByName(QStringLiteral("NUMBER")).setAsInteger(kUsers);
            users.fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("Appended"));
            users.fieldByName(QStringLiteral("INFO")).setAsString(QStringLiteral("memo"));
            users.post();
        }
        report("append and post, each (memo, record, count; flushed)", elapsedMs(timer) / kPosts);

        timer.restart();
        for (int i = 0; i < kPosts; ++i) {
            // Edits records 1, 1001, … 19001, which all lie within the 65,535 built records.
            users.setRecNo(1 + i * 1000);
            users.edit();
            // A value no earlier run stored, so every post really writes.
            users.fieldByName(QStringLiteral("NAME"))
                .setAsString(QStringLiteral("Edited %1 %2").arg(i).arg(QDateTime::currentMSecsSinceEpoch()));
            users.post();
        }
        report("edit and post, each (record; flushed)", elapsedMs(timer) / kPosts);

        // Undo the appends so the file stays reusable.
        users.last();
        // Deletes as many records as were appended, so recordCount returns to kUsers and the next
        // run's reuse check passes.
        for (int i = 0; i < kPosts; ++i)
            users.deleteRecord();

        timer.restart();
        users.refresh();
        report("refresh after our own appends and deletes (reads again)", elapsedMs(timer));

        // Once the files' times are safely older than the clock, they alone prove them unchanged.
        QThread::msleep(200);
        // Runs 21 refreshes, each timed on its own. Reporting timings::median of them keeps one
        // slow run from setting the figure.
        constexpr int kRefreshes = 21;
        std::vector<double> ms;
        for (int i = 0; i < kRefreshes; ++i) {
            timer.restart();
            users.refresh();
            ms.push_back(elapsedMs(timer));
        }
        report("refresh of settled files, median (reads nothing)", timings::median(ms));

        // Right after our own post the .dbf's times cannot prove it; its bytes are compared.
        ms.clear();
        for (int i = 0; i < kRefreshes; ++i) {
            // Each round edits a different record (1, 1001, … 20001) and posts it outside the
            // timer; only the refresh that follows is timed.
            users.setRecNo(1 + i * 1000);
            users.edit();
            users.fieldByName(QStringLiteral("NAME"))
                .setAsString(
                    QStringLiteral("Refreshed %1 %2").arg(i).arg(QDateTime::currentMSecsSinceEpoch()));
            users.post();
            timer.restart();
            users.refresh();
            ms.push_back(elapsedMs(timer));
        }
        report("refresh right after a post, median (compares the .dbf)", timings::median(ms));
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "bench_tables: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
