// A group's "Remove" on full-size tables (65,535 users, 1,000 groups, 96 readers, a card register of
// 200,000 cards) with the automatic backup the program takes before it, as the window does it.
//   bench_group_remove [DIR]   makes the tables in DIR (a temporary folder when none is given).
#include "FullSizeRegister.h"
#include "FullSizeTables.h"
#include "Timings.h"
#include "backup/AutomaticBackup.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/Table.h"
#include "records/GroupsPage.h"
#include "records/UsersPage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

// Opens full-size tables in DIR, creating them when absent, and shows the users and groups pages
// in a tab widget with the groups page current. It then times ten removes of randomly chosen
// groups, each with the backup hook, and prints their median against a 300 ms goal.
int main(int argc, char **argv)
{
    // The platform must be set before QApplication is constructed, because QApplication reads it
    // only then; offscreen lets the pages be shown and painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    // The QTemporaryDir is created either way, but its folder is used only when no DIR is given,
    // and it is deleted when main returns.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QDir tables(dir);
    try {
        QDir().mkpath(dir);
        // Generation is keyed on each file's presence, so a folder given again is measured with
        // the data it already holds.
        if (!QFileInfo::exists(tables.filePath(QStringLiteral("osoby.dbf"))))
            fullsize::generateTables(dir, fullsize::LargestUserCount);
        if (!QFileInfo::exists(tables.filePath(QStringLiteral("karty.dbf"))))
            fullsize::generateCardRegister(tables.filePath(QStringLiteral("karty.dbf")), 200000);

        Table users(tables.filePath(QStringLiteral("osoby.dbf")));
        Table groups(tables.filePath(QStringLiteral("grupa.dbf")));
        Table readers(tables.filePath(QStringLiteral("sprzet.dbf")));
        users.open();
        groups.open();
        readers.open();
        QTabWidget notebook;
        notebook.resize(681, 489);
        auto *usersPage = new UsersPage(users, groups);
        auto *groupsPage = new GroupsPage(groups, users, readers);
        notebook.addTab(usersPage, QStringLiteral("Users"));
        notebook.addTab(groupsPage, QStringLiteral("Groups"));
        notebook.show();
        notebook.setCurrentWidget(groupsPage);
        // Handles the show and tab change before any timing, so their layout and paint work is not
        // counted in the first remove.
        QCoreApplication::processEvents();

        // As the program hooks it: users and groups backed up, never the register.
        std::vector<double> backupMs;
        // Each call appends one duration to backupMs, so its figures count the times the page
        // invoked the hook, not the runs.
        groupsPage->beforeManyChanges = [&] {
            QElapsedTimer timer;
            timer.start();
            backup::takeAutomaticBackup(dir, {QStringLiteral("osoby.dbf"), QStringLiteral("osoby.dbt"),
                                              QStringLiteral("grupa.dbf"), QStringLiteral("grupa.dbt")});
            backupMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        };
        groupsPage->SpeedButton5Click();
        // A fixed seed gives the same sequence of picks on every run of the benchmark.
        QRandomGenerator random(7);
        timings::Figures removes{QStringLiteral("Groups: Remove with its automatic backup"), {}};
        for (int run = 0; run < 10; ++run) {
            // bounded(n) yields 0 to n-1, so the pick is 1 to recordCount; the count is read again
            // each run, so the pick stays inside the table as it is at that moment.
            groups.setRecNo(1 + int(random.bounded(groups.recordCount())));
            QElapsedTimer timer;
            timer.start();
            groupsPage->Button10Click();
            // Events posted by the click are handled inside the timing, as a person would wait for
            // them.
            QCoreApplication::processEvents();
            removes.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        timings::report(removes);
        timings::report({QStringLiteral("  of it the automatic backup (users and groups)"), backupMs});
        // The ratio is the median over 300; for example, a 150 ms median prints 0.50, and anything
        // above 1.00 misses the goal.
        std::printf("ratio Remove with its backup / 300 ms goal: %.2f\n", timings::median(removes.ms) / 300.0);
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "bench_group_remove: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
