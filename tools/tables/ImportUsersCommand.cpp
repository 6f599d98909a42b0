#include "ImportUsersCommand.h"

#include "backup/AutomaticBackup.h"
#include "exchange/UserImport.h"
#include "platform/dbase/FileLock.h"
#include "platform/dbase/Table.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

// The program holds its tables locked for as long as it runs.
bool heldByTheProgram(const QString &tablePath)
{
    QFile file(tablePath);
    if (!file.open(QIODevice::ReadOnly))
        return false; // opening the table says why
    if (!dbf::tryLockExclusive(file))
        return true;
    dbf::unlock(file);
    return false;
}

} // namespace

int importUsersCommand(const QString &dir, const QString &csvPath, QTextStream &out, QTextStream &err)
{
    const QDir folder(dir);
    const QString usersPath = folder.filePath(QStringLiteral("osoby.dbf"));
    if (heldByTheProgram(usersPath)) {
        err << "dorvane-tables: the tables in " << dir
            << " are in use by the program; close it and import again. No user was imported.\n";
        return 1;
    }
    Table users(usersPath);
    users.open();
    Table groups(folder.filePath(QStringLiteral("grupa.dbf")));
    groups.open();
    const exchange::ImportPreview preview =
        exchange::previewUserImportFile(csvPath, users, exchange::groupNames(groups));
    if (!preview.canImport()) {
        for (const exchange::ImportProblem &problem : preview.problems)
            err << csvPath << ':' << problem.line << ": " << problem.text << '\n';
        err << "dorvane-tables: " << preview.problems.size()
            << (preview.problems.size() == 1 ? " error" : " errors") << "; no user was imported.\n";
        return 1;
    }
    // An import rewrites many records at once: the tables are backed up first.
    const QString archive =
        backup::takeAutomaticBackup(dir, {QStringLiteral("osoby.dbf"), QStringLiteral("osoby.dbt")});
    out << "backed up the tables into " << archive << '\n';
    const int count = exchange::importUsers(users, preview);
    const qint64 last = exchange::largestNumber(users);
    out << "added " << count << (count == 1 ? " user" : " users") << " to " << usersPath << ", numbers "
        << last - count + 1 << " to " << last << '\n';
    return 0;
}
