/*
 * Knows the program's eight table and memo file names, maps a table name to its memo name and
 * back, lists which of them are present as plain files, and takes exclusive locks on the tables of
 * a folder through FolderLock. The FolderLock constructor throws when a table is held elsewhere,
 * while tryTake returns null instead; the locks belong to the open files in m_tables.
 */
#include "backup/ProgramFiles.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/FileLock.h"

#include <QDir>
#include <QFileInfo>

namespace backup {

const QStringList &programFileNames()
{
    // The names are compared exactly, so a file named with other letter case is not one of them.
    static const QStringList names = {
        QStringLiteral("osoby.dbf"),  QStringLiteral("osoby.dbt"), QStringLiteral("grupa.dbf"),
        QStringLiteral("grupa.dbt"),  QStringLiteral("sprzet.dbf"), QStringLiteral("sprzet.dbt"),
        QStringLiteral("karty.dbf"),  QStringLiteral("karty.dbt")};
    return names;
}

bool isProgramFileName(const QString &name)
{
    return programFileNames().contains(name);
}

bool isTableName(const QString &name)
{
    return name.endsWith(QLatin1String(".dbf"));
}

QString memoNameOf(const QString &tableName)
{
    // chopped(4) drops the four-character extension: 'osoby.dbf' gives 'osoby.dbt'.
    return tableName.chopped(4) + QStringLiteral(".dbt");
}

QString tableNameOf(const QString &memoName)
{
    return memoName.chopped(4) + QStringLiteral(".dbf");
}

QStringList presentProgramFiles(const QString &folder)
{
    const QDir dir(folder);
    QStringList present;
    for (const QString &name : programFileNames()) {
        const QFileInfo info(dir.filePath(name));
        // A symbolic link is left out even when it points to a file.
        if (info.isFile() && !info.isSymLink())
            present.append(name);
    }
    return present;
}

FolderLock::FolderLock(const QString &folder)
{
    QString heldBy;
    if (!take(folder, heldBy))
        throw PlatformError(
            QStringLiteral("%1 is in use by the program: close the program before restoring its tables")
                .arg(heldBy));
}

std::unique_ptr<FolderLock> FolderLock::tryTake(const QString &folder)
{
    std::unique_ptr<FolderLock> lock(new FolderLock);
    QString heldBy;
    // On failure take has emptied m_tables and the lock is dropped here; the holder's path is not
    // passed on.
    return lock->take(folder, heldBy) ? std::move(lock) : nullptr;
}

bool FolderLock::take(const QString &folder, QString &heldBy)
{
    QDir dir(folder);
    // Every .dbf of the folder is locked, not only the program's, so any table held elsewhere
    // stops the lock.
    dir.setNameFilters({QStringLiteral("*.dbf")});
    dir.setFilter(QDir::Files | QDir::Hidden);
    QStringList names = dir.entryList(); // the filter ignores the letter case
    names.sort();
    // The program's tables first: they are the ones a running program holds.
    std::stable_partition(names.begin(), names.end(), [](const QString &name) { return isProgramFileName(name); });
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        auto table = std::make_unique<QFile>(path);
        if (!table->open(QIODevice::ReadOnly))
            throw PlatformError(QStringLiteral("Cannot open %1: %2").arg(path, table->errorString()));
        if (!dbf::tryLockExclusive(*table)) {
            heldBy = path;
            // Dropping the files taken so far closes them, so a failed attempt keeps no table
            // open.
            m_tables.clear();
            return false;
        }
        m_tables.push_back(std::move(table));
    }
    return true;
}

} // namespace backup
