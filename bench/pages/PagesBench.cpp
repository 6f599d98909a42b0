// Times the register pages on tables of the program's full size: 65,535 users, 1,000 groups and
// 96 readers, made by a generator in a temporary folder. Run with QT_QPA_PLATFORM=offscreen (or
// under a display); prints the median, fastest and slowest of each measurement in milliseconds.
// bench_pages [TEXT] runs only the measurements whose name holds TEXT; with DORVANE_BENCH_NO_FSYNC=1
// the tables store without waiting for the disk, which shows the program's own share of each time.
#include "FullSizeTables.h"
#include "Timings.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/FileWriter.h"
#include "platform/dbase/Table.h"
#include "platform/dbcontrols/DBEdit.h"
#include "platform/ui/MessageBox.h"
#include "records/GroupsPage.h"
#include "records/ReadersPage.h"
#include "records/UsersPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Copied from the generator so the printed counts and the measurement names agree with the tables
// it makes.
constexpr int GroupCount = fullsize::GroupCount;
constexpr int ReaderCount = fullsize::ReaderCount;
constexpr int UserAdds = 20;
// 65,535 − 20 = 65,515 users are generated. Each of the 20 timed Add runs below is meant to add
// one, so the table ends at the program's largest size.
constexpr int UserCount = fullsize::LargestUserCount - UserAdds; // the Adds fill the table to 65,535

// Replaces the tables' flush with QFile::flush alone, which hands Qt's buffer to the operating
// system and returns without waiting for the storage device.
class NoSyncWriter : public dbf::FileWriter {
public:
    void flush(QFile &file) override { file.flush(); }
};

using timings::Figures;
using timings::report;

// Measurements whose name holds this text run; all when empty (first argument of the program).
QString &onlyMeasurements()
{
    // A function-local static, empty until main sets it. QString::contains with an empty text is
    // true, so an empty filter lets every measurement run.
    static QString filter;
    return filter;
}

// A measurement whose name lacks the filter returns empty figures and prints nothing. Otherwise
// prepare runs untimed, and pending events are drained so work it queued is not charged to action.
// Only action is timed, in fractional milliseconds from nanoseconds.
Figures measure(const QString &name, int runs, const std::function<void()> &prepare,
                const std::function<void()> &action)
{
    Figures figures{name, {}};
    if (!name.contains(onlyMeasurements(), Qt::CaseInsensitive))
        return figures;
    for (int run = 0; run < runs; ++run) {
        if (prepare)
            prepare();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        action();
        figures.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report(figures);
    return figures;
}

void typeKey(QWidget *target, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 1)
        onlyMeasurements() = QString::fromLocal8Bit(argv[1]);
    // Counts every message box shown during the run. Any box at all makes the exit status 1.
    int boxes = 0;
    // Captures boxes by reference; the interceptor and the counter both live until main returns,
    // and each box is also printed to stderr.
    setMessageBoxInterceptor([&boxes](const ShownBox &box) {
        ++boxes;
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(box.caption), qPrintable(box.text));
    });

    QTemporaryDir dir;
    QElapsedTimer generation;
    generation.start();
    try {
        fullsize::generateTables(dir.path(), UserCount);
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "generator: %s\n", qPrintable(error.message()));
        return 1;
    }
    std::printf("generated %d users, %d groups, %d readers in %.1f s\n", UserCount, GroupCount, ReaderCount,
                generation.elapsed() / 1000.0);

    Table users(dir.filePath(QStringLiteral("osoby.dbf")));
    Table groups(dir.filePath(QStringLiteral("grupa.dbf")));
    Table readers(dir.filePath(QStringLiteral("sprzet.dbf")));
    try {
        users.open();
        groups.open();
        readers.open();
        // DORVANE_BENCH_NO_FSYNC=1 separates the program's own time from the disk's.
        static NoSyncWriter noSync;
        if (qEnvironmentVariableIntValue("DORVANE_BENCH_NO_FSYNC") == 1) {
            std::printf("stores without waiting for the disk\n");
            for (Table *table : {&users, &groups, &readers})
                table->setFileWriter(&noSync);
        }

        // The notebook of the main window, with its three register pages.
        QTabWidget notebook;
        // The size of the main window's notebook, as in the screenshot tool, so layouts and
        // painting match the program.
        notebook.resize(681, 489);
        // Created with new; addTab makes the notebook their parent, and it deletes them.
        auto *usersPage = new UsersPage(users, groups);
        auto *groupsPage = new GroupsPage(groups, users, readers);
        auto *readersPage = new ReadersPage(readers);
        // Lets the Readers page ask the Groups page to rebuild its reader hints.
        readersPage->setFillReaderHints([groupsPage] { groupsPage->FillReaderHints(); });
        notebook.addTab(usersPage, QStringLiteral("Users"));
        notebook.addTab(groupsPage, QStringLiteral("Groups"));
        notebook.addTab(readersPage, QStringLiteral("Readers"));
        // Called once before showing, so the hints exist before any measurement.
        groupsPage->FillReaderHints();
        notebook.show();
        QCoreApplication::processEvents();

        // Users page: one keystroke in the surname, stored, refreshed and painted.
        notebook.setCurrentWidget(usersPage);
        // Record 32,757 (65,515 / 2), a user in the middle of the table.
        users.setRecNo(UserCount / 2);
        usersPage->DBEdit8->setFocus();
        // Puts the cursor at the end of the surname without selecting, so 'a' is appended and
        // Backspace removes it.
        usersPage->DBEdit8->end(false);
        int keystroke = 0;
        // Alternating 'a' and Backspace: after the 200 even-numbered keystrokes the surname is
        // back to what it was. processEvents runs inside the timing, so storing, refreshing and
        // painting are counted.
        measure(QStringLiteral("Users: keystroke stored and shown"), 200, {}, [&] {
            if (keystroke++ % 2 == 0)
                typeKey(usersPage->DBEdit8, Qt::Key_A, QStringLiteral("a"));
            else
                typeKey(usersPage->DBEdit8, Qt::Key_Backspace, QString());
            QCoreApplication::processEvents();
        });
        usersPage->SpeedButton4Click();
        // UserAdds runs, which take the table from 65,515 users to the 65,535 the name refers to.
        measure(QStringLiteral("Users: Add (walk of 65,5xx users)"), UserAdds, {}, [&] {
            usersPage->Button9Click();
            QCoreApplication::processEvents();
        });

        notebook.setCurrentWidget(groupsPage);
        groupsPage->SpeedButton5Click();
        measure(QStringLiteral("Groups: Add (walk of 1,0xx groups)"), 20, {}, [&] {
            groupsPage->Button1Click();
            QCoreApplication::processEvents();
        });
        // A fixed seed makes every run pick the same records.
        QRandomGenerator random(7);
        measure(
            QStringLiteral("Groups: Remove (walk of 65,535 users)"), 10,
            [&] { groups.setRecNo(1 + int(random.bounded(groups.recordCount()))); },
            [&] {
                groupsPage->Button10Click();
                QCoreApplication::processEvents();
            });
        measure(QStringLiteral("Groups: FillReaderHints (96 readers)"), 100, {},
                [&] { groupsPage->FillReaderHints(); });

        notebook.setCurrentWidget(readersPage);
        readersPage->SpeedButton1Click();
        // The prepare step, which picks a random reader and clicks Button8, is untimed; only
        // Button6 and the events it leaves are measured.
        measure(
            QStringLiteral("Readers: Add (search of 96 numbers)"), 50,
            [&] {
                readers.setRecNo(1 + int(random.bounded(readers.recordCount())));
                readersPage->Button8Click();
            },
            [&] {
                readersPage->Button6Click();
                QCoreApplication::processEvents();
            });
        measure(QStringLiteral("Readers: Confirm (refresh and hints)"), 20, {}, [&] {
            readersPage->SpeedButton2Click();
            QCoreApplication::processEvents();
        });
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(error.message()));
        return 1;
    }
    // Prints the final counts, which show how many records each Add and Remove actually changed.
    std::printf("users %d, groups %d, readers %d at the end; %d message boxes\n", users.recordCount(),
                groups.recordCount(), readers.recordCount(), boxes);
    // Any message box fails the run, even though every measurement has already been reported.
    return boxes == 0 ? 0 : 1;
}
