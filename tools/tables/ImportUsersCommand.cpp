#include "ImportUsersCommand.h"

#include "backup/AutomaticBackup.h"
#include "exchange/UserImport.h"
#include "issuing/NewUserNumberCheck.h"
#include "platform/base/IntegerText.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/FileLock.h"
#include "platform/dbase/Table.h"
#include "platform/registry/RegFileSettingsStore.h"
#include "state/SettingsDefaults.h"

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

// The numbers the program's "Add" would not give: those whose card is still out there for the system
// code of the program's settings. Without settings to read, every number may be given, and a note
// says why.
NumberCheck newUserNumberCheck(const QString &dir)
{
    RegFileSettingsStore store(RegFileSettingsStore::defaultFolder());
    try {
        OpenSettingsKey key(store, settings::KeyName, false);
        if (key.opened())
            return outstandingCardCheck(dir, StrToInt(store.readString(settings::SystemCode)));
    } catch (const PlatformError &error) {
        return {{},
                QStringLiteral("The system code could not be read: %1 New numbers are given without "
                               "looking for cards still out there.")
                    .arg(WithFullStop(error.message()))};
    }
    return {{},
            QStringLiteral("The program has no settings yet, so no system code: new numbers are given "
                           "without looking for cards still out there.")};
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
    // Held locked for the whole import, but none of its rows: memory stays the same however many
    // users the table and the file hold.
    Table users(usersPath);
    users.openForAppend();
    Table groups(folder.filePath(QStringLiteral("grupa.dbf")));
    groups.open();
    // Checked row by row without keeping the rows, then read again as they are stored.
    const NumberCheck check = newUserNumberCheck(dir);
    const QSet<QString> groupNames = exchange::groupNames(groups);
    const exchange::ImportSummary checked = exchange::checkUserImportFile(csvPath, users, groupNames, check);
    out << "read " << csvPath << " as " << checked.encodingText() << '\n';
    if (!checked.canImport()) {
        for (const exchange::ImportProblem &problem : checked.problems)
            err << csvPath << ':' << problem.line << ": " << problem.text << '\n';
        err << "dorvane-tables: " << checked.problems.size()
            << (checked.problems.size() == 1 ? " error" : " errors") << "; no user was imported.\n";
        return 1;
    }
    // An import rewrites many records at once: the tables are backed up first.
    const QString archive =
        backup::takeAutomaticBackup(dir, {QStringLiteral("osoby.dbf"), QStringLiteral("osoby.dbt")});
    out << "backed up the tables into " << archive << '\n';
    const int count = exchange::importUsersFromFile(users, csvPath, groupNames, checked, check);
    const qint64 last = exchange::largestNumber(users);
    out << "added " << count << (count == 1 ? " user" : " users") << " to " << usersPath << ", numbers "
        << checked.firstNumber << " to " << last << '\n';
    if (!checked.numbering.isEmpty())
        out << checked.numbering << '\n';
    return 0;
}
