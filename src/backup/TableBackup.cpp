#include "backup/TableBackup.h"

#include "backup/ArchiveNames.h"
#include "backup/AutomaticBackup.h"
#include "backup/StagedFile.h"
#include "platform/archive/Manifest.h"
#include "platform/archive/TarFormat.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/FileLock.h"
#include "platform/files/SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace backup {

namespace {

constexpr int ArchiveMode = 0600; // the tables hold personal data

bool isTableFile(const QString &name)
{
    return name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive);
}

bool isMemoFile(const QString &name)
{
    return name.endsWith(QLatin1String(".dbt"), Qt::CaseInsensitive);
}

bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// The table and memo files of the folder, sorted by name.
QStringList tableFileNames(const QString &workingDirectory)
{
    QDir dir(workingDirectory);
    if (!dir.exists())
        throw PlatformError(QStringLiteral("The folder %1 does not exist").arg(workingDirectory));
    dir.setNameFilters({QStringLiteral("*.dbf"), QStringLiteral("*.dbt")});
    dir.setFilter(QDir::Files | QDir::Hidden);
    QStringList names;
    for (const QString &name : dir.entryList())
        if (isTableFile(name) || isMemoFile(name))
            names.append(name);
    names.sort();
    return names;
}

int permissionBits(const QString &path)
{
    struct stat facts {};
    if (::stat(QFile::encodeName(path).constData(), &facts) != 0)
        return 0644;
    return int(facts.st_mode & 0777);
}

// Each file read whole, every table before any memo file. The program stores a new memo before the
// record pointing to it and a record before the header's count, so a table read from its start
// takes its count before its records (a record appended meanwhile is at worst an uncounted trailing
// one, which readers ignore), and its memo file, read after it, holds every memo it points to. The
// copy is thus what a crash at that moment would leave, even while another process writes.
QList<archive::TarMember> readTableFiles(const QString &workingDirectory, const QStringList &names)
{
    const QDir dir(workingDirectory);
    QList<archive::TarMember> files(names.size());
    for (const bool memos : {false, true}) {
        for (qsizetype index = 0; index < names.size(); ++index) {
            if (isMemoFile(names[index]) != memos)
                continue;
            if (!isPlainName(names[index]))
                throw PlatformError(QStringLiteral("Cannot back up %1: its name holds a control character")
                                        .arg(dir.filePath(names[index])));
            const QString path = dir.filePath(names[index]);
            archive::TarMember &file = files[index];
            file.name = names[index];
            file.data = readWholeFile(path);
            file.mode = permissionBits(path);
            file.mtime = QFileInfo(path).lastModified().toSecsSinceEpoch();
        }
    }
    return files;
}

QString resolveArchivePath(const QString &workingDirectory, const QString &archivePath)
{
    const QString name = datedArchiveName(QDateTime::currentDateTime());
    if (archivePath.isEmpty()) {
        const QString folder = backupFolder(workingDirectory);
        files::makeFolder(folder, 0700); // the archives hold personal data
        return unusedPath(folder, name);
    }
    if (QFileInfo(archivePath).isDir())
        return unusedPath(archivePath, name);
    return archivePath;
}

QList<archive::TarMember> verifiedFiles(const QString &archivePath)
{
    const QList<archive::TarMember> files =
        archive::checkedFiles(archive::readTar(readWholeFile(archivePath), archivePath), archivePath);
    for (const archive::TarMember &file : files)
        if (!isPlainName(file.name) || !(isTableFile(file.name) || isMemoFile(file.name)))
            throw PlatformError(
                QStringLiteral("%1 is not a backup of tables: it holds %2, which is not a table or memo file")
                    .arg(archivePath, file.name));
    return files;
}

QStringList namesOf(const QList<archive::TarMember> &files)
{
    QStringList names;
    for (const archive::TarMember &file : files)
        names.append(file.name);
    return names;
}

// Locks each table the restore replaces, as the program does while it holds them; held until the
// files are in place.
std::vector<std::unique_ptr<QFile>> lockTables(const QString &workingDirectory,
                                               const QList<archive::TarMember> &files)
{
    std::vector<std::unique_ptr<QFile>> locks;
    const QDir dir(workingDirectory);
    for (const archive::TarMember &file : files) {
        const QString path = dir.filePath(file.name);
        if (!isTableFile(file.name) || !QFileInfo::exists(path))
            continue;
        auto table = std::make_unique<QFile>(path);
        if (!table->open(QIODevice::ReadOnly))
            throw PlatformError(QStringLiteral("Cannot open %1: %2").arg(path, table->errorString()));
        if (!dbf::tryLockExclusive(*table))
            throw PlatformError(QStringLiteral("%1 is in use by the program: close the program before "
                                               "restoring its tables")
                                    .arg(path));
        locks.push_back(std::move(table));
    }
    return locks;
}

} // namespace

BackupResult backupTables(const QString &workingDirectory, const QString &archivePath)
{
    const QStringList names = tableFileNames(workingDirectory);
    if (names.isEmpty())
        throw PlatformError(QStringLiteral("The folder %1 holds no table files (*.dbf, *.dbt) to back up")
                                .arg(workingDirectory));
    QList<archive::TarMember> members = readTableFiles(workingDirectory, names);
    members.prepend(archive::manifestFor(members));

    const QString target = resolveArchivePath(workingDirectory, archivePath);
    {
        files::SafeFile archive(target, ArchiveMode, files::ExistingTarget::Refuse);
        archive.write(archive::writeTar(members));
        archive.commit();
    }

    // The archive as the disk has it, checked against the manifest before the backup counts as done.
    try {
        const QStringList written = verifyArchive(target);
        if (written != names)
            throw PlatformError(
                QStringLiteral("%1 does not hold the files that were written to it").arg(target));
    } catch (const PlatformError &error) {
        QFile::remove(target);
        throw PlatformError(QStringLiteral("The backup %1 failed its check after writing and was removed: %2")
                                .arg(target, error.message()));
    }
    return {target, names};
}

QStringList verifyArchive(const QString &archivePath)
{
    return namesOf(verifiedFiles(archivePath));
}

RestoreResult restoreTables(const QString &archivePath, const QString &workingDirectory,
                            BackupFirst backupFirst)
{
    const QList<archive::TarMember> files = verifiedFiles(archivePath);
    if (!QFileInfo(workingDirectory).isDir())
        throw PlatformError(QStringLiteral("The folder %1 does not exist").arg(workingDirectory));
    const auto locks = lockTables(workingDirectory, files);

    RestoreResult result;
    result.files = namesOf(files);
    if (backupFirst == BackupFirst::Yes && !tableFileNames(workingDirectory).isEmpty())
        result.automaticBackupPath = takeAutomaticBackup(workingDirectory);

    // Every file is on the disk under its temporary name before the first one takes its place, so a
    // full disk leaves the tables as they were. Memo files go in before their tables.
    const QDir dir(workingDirectory);
    std::vector<std::unique_ptr<StagedFile>> staged;
    for (const bool tables : {false, true})
        for (const archive::TarMember &file : files)
            if (isTableFile(file.name) == tables)
                staged.push_back(std::make_unique<StagedFile>(dir.filePath(file.name), file.data,
                                                              file.mode > 0 ? file.mode : 0644));
    for (const auto &file : staged)
        file->replaceTarget();
    syncFolder(dir.absolutePath());
    return result;
}

} // namespace backup
