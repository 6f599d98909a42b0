// Shows the three register pages in a notebook of the main window's size, over a few sample records,
// and saves a picture of each: pages_screenshot OUTDIR (run under a display or xvfb-run).
#include "platform/dbase/Table.h"
#include "records/GroupsPage.h"
#include "records/ReadersPage.h"
#include "records/TableSchemas.h"
#include "records/UsersPage.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Three groups, four users and three readers: enough for each page to show real values.
void fill(Table &users, Table &groups, Table &readers)
{
    const QStringList groupNames{QStringLiteral("Office"), QStringLiteral("Warehouse"),
                                 QStringLiteral("Group 3")};
    for (int id = 1; id <= groupNames.size(); ++id) {
        groups.insert();
        groups.fieldByName(QStringLiteral("ID_grupy")).setAsInteger(id);
        groups.fieldByName(QStringLiteral("NAME")).setAsString(groupNames.at(id - 1));
        groups.fieldByName(QStringLiteral("NOTES")).setAsString(QStringLiteral("Ground floor"));
        // Group id sets field 3+n, that is fields 4 to 99, true for every (id+1)-th reader. Group
        // 1 gets 48 of the 96 readers, group 2 gets 32 and group 3 gets 24.
        for (int n = 1; n <= 96; ++n)
            groups.fields(3 + n).setAsBoolean(n % (id + 1) == 0);
        groups.post();
    }
    const QStringList surnames{QStringLiteral("Kowalski"), QStringLiteral("Nowak"),
                               QStringLiteral("Wiśniewska"), QStringLiteral("Żółkiewski")};
    for (int number = 1; number <= surnames.size(); ++number) {
        users.insert();
        users.fieldByName(QStringLiteral("NUMBER")).setAsInteger(number);
        users.fieldByName(QStringLiteral("SURNAME")).setAsString(surnames.at(number - 1));
        users.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Anna"));
        // Users cycle through the group names: users 1 and 4 get Office, 2 gets Warehouse, 3 gets
        // Group 3.
        users.fieldByName(QStringLiteral("GROUP"))
            .setAsString(groupNames.at((number - 1) % groupNames.size()));
        // Gives 1, 0, 1, 0 for users 1 to 4.
        users.fieldByName(QStringLiteral("INDEX")).setAsInteger(number % 2);
        users.fieldByName(QStringLiteral("INFO")).setAsString(QStringLiteral("Card issued at the desk"));
        users.post();
    }
    // Gaps in the ids (3 and 4 are missing). TIME is twice the id, giving 2, 4 and 10.
    for (int id : {1, 2, 5}) {
        readers.insert();
        readers.fieldByName(QStringLiteral("ID_CZYT")).setAsInteger(id);
        readers.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Door %1").arg(id));
        readers.fieldByName(QStringLiteral("TIME")).setAsInteger(id * 2);
        readers.fieldByName(QStringLiteral("MIEJSCE")).setAsString(QStringLiteral("Main entrance"));
        readers.post();
    }
    // Each table returns to its first record, which the pages then show.
    users.first();
    groups.first();
    readers.first();
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Without an argument the pictures go to the current folder.
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    // Empty tables of the program's layout in a temporary folder that is deleted when main
    // returns.
    schemas::createProgramTables(dir.path());
    Table users(dir.filePath(QStringLiteral("osoby.dbf")));
    Table groups(dir.filePath(QStringLiteral("grupa.dbf")));
    Table readers(dir.filePath(QStringLiteral("sprzet.dbf")));
    users.open();
    groups.open();
    readers.open();
    fill(users, groups, readers);

    QTabWidget notebook;
    // A fixed size gives every picture the same dimensions, those of the main window's notebook.
    notebook.setFixedSize(681, 489);
    auto *usersPage = new UsersPage(users, groups);
    auto *groupsPage = new GroupsPage(groups, users, readers);
    auto *readersPage = new ReadersPage(readers);
    readersPage->setFillReaderHints([groupsPage] { groupsPage->FillReaderHints(); });
    // The hints are filled before the first show, so the Groups page's first picture already has
    // them.
    groupsPage->FillReaderHints();
    notebook.addTab(usersPage, QStringLiteral("Users"));
    notebook.addTab(groupsPage, QStringLiteral("Groups"));
    notebook.addTab(readersPage, QStringLiteral("Readers"));
    notebook.show();

    const QList<QPair<QWidget *, QString>> pages{{usersPage, QStringLiteral("users")},
                                                 {groupsPage, QStringLiteral("groups")},
                                                 {readersPage, QStringLiteral("readers")}};
    for (const auto &[page, name] : pages) {
        notebook.setCurrentWidget(page);
        // Twenty passes let the tab switch, layout and painting finish before the grab.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        const QString file = QDir(outDir).filePath(QStringLiteral("page-%1.png").arg(name));
        // grab renders the whole notebook, tabs included. A failed save ends the program with
        // status 1 and skips the pages after it.
        if (!notebook.grab().save(file)) {
            std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
    }
    // The editing state of the Groups page, for comparison.
    notebook.setCurrentWidget(groupsPage);
    groupsPage->SpeedButton5Click();
    // The same twenty passes as above, so the editing state is fully painted before the grab.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    notebook.grab().save(QDir(outDir).filePath(QStringLiteral("page-groups-editing.png")));
    return 0;
}
