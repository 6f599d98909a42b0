#include "backup/TableRestore.h"

#include "backup/ArchiveReading.h"
#include "backup/AutomaticBackup.h"
#include "backup/ProgramFiles.h"
#include "backup/RegisterMerge.h"
#include "backup/RestoreJournal.h"
#include "platform/archive/Manifest.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/TableCheck.h"
#include "platform/files/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <memory>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace backup {

namespace {

constexpr int NewFileMode = 0600; // the tables hold personal data

// The permission bits of the file a restore replaces, so that it keeps them.
int modeToKeep(const QString &path)
{
    struct stat facts {};
    if (::lstat(QFile::encodeName(path).constData(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return NewFileMode;
    return int(facts.st_mode & 0777);
}

using StagedSet = std::map<QString, std::unique_ptr<files::SafeFile>>; // by target name

// Every member of the archive written beside its target under its staged name and flushed; the
// archive read once, each byte hashed once.
void stageArchive(const QString &archivePath, const QDir &dir, StagedSet &staged)
{
    files::SafeFile *current = nullptr;
    MemberSink sink;
    sink.begin = [&](const archive::ManifestLine &line) {
        const QString target = dir.filePath(line.name);
        auto file = std::make_unique<files::SafeFile>(target, modeToKeep(target), files::ExistingTarget::Replace,
                                                      stagedNameFor(line.name));
        current = file.get();
        staged[line.name] = std::move(file);
    };
    sink.data = [&](QByteArrayView bytes) { current->write(bytes); };
    sink.end = [&] {
        // The archive's register is only read by the merge when there is a current one: it is
        // never put in place, so it need not wait for the disk.
        if (current->target() != dir.filePath(RegisterName) || !QFileInfo(current->target()).isFile())
            current->finish();
        restoreStep();
    };
    readCheckedArchive(archivePath, sink);
}

// A memo file only with its table; each table (with its memo file) as "dorvane-tables check" reads it.
void checkStagedSet(const QString &archivePath, const StagedSet &staged)
{
    for (const auto &[name, file] : staged) {
        if (!isTableName(name) && !staged.count(tableNameOf(name)))
            archive::refuseBackup(archivePath,
                                  QStringLiteral("it holds %1 without its table %2").arg(name, tableNameOf(name)));
    }
    for (const auto &[name, file] : staged) {
        if (!isTableName(name))
            continue;
        const dbf::TableCheck check = dbf::checkTable(file->temporaryPath());
        if (!check.sound) {
            QString error = check.firstError();
            error.replace(stagedNameFor(name), name);
            error.replace(stagedNameFor(memoNameOf(name)), memoNameOf(name));
            if (error.isEmpty())
                error = check.lines.value(check.lines.size() - 1);
            archive::refuseBackup(archivePath, QStringLiteral("%1 fails the table check: %2").arg(name, error));
        }
    }
}

void renameInto(const QDir &dir, const QString &staged, const QString &target)
{
    if (std::rename(QFile::encodeName(dir.filePath(staged)).constData(),
                    QFile::encodeName(dir.filePath(target)).constData()) != 0)
        throw PlatformError(QStringLiteral("Cannot put %1 in place: %2")
                                .arg(dir.filePath(target), QString::fromLocal8Bit(std::strerror(errno))));
}

// Removes the journal of a restore that stopped before its switch began.
struct StagingJournal {
    QString workingDirectory;
    bool switching = false;
    ~StagingJournal()
    {
        if (!switching)
            QFile::remove(journalPath(workingDirectory));
    }
};

} // namespace

RestoreResult restoreTables(const QString &archivePath, const QString &workingDirectory, BackupFirst backupFirst)
{
    if (!QFileInfo(workingDirectory).isDir())
        throw PlatformError(QStringLiteral("The folder %1 does not exist").arg(workingDirectory));
    if (!QFileInfo(archivePath).isFile())
        throw PlatformError(QStringLiteral("Cannot read %1: No such file").arg(archivePath));
    const FolderLock lock(workingDirectory);
    RestoreResult result;
    result.settled = settleInterruptedRestore(workingDirectory);
    const QDir dir(workingDirectory);

    RestoreJournal journal;
    journal.archivePath = QFileInfo(archivePath).absoluteFilePath();
    StagingJournal journalGuard{workingDirectory};
    writeJournal(workingDirectory, journal);
    restoreStep();

    StagedSet staged;
    stageArchive(archivePath, dir, staged);
    checkStagedSet(archivePath, staged);
    restoreStep();

    // The card register is history: the current one's cards the archive lacks stay.
    if (staged.count(RegisterName) && QFileInfo(dir.filePath(RegisterName)).isFile()) {
        const QString target = dir.filePath(RegisterName);
        auto merged = std::make_unique<files::SafeFile>(target, modeToKeep(target), files::ExistingTarget::Replace,
                                                        stagedNameFor(RegisterName, QStringLiteral("merged")));
        result.registerCardsKept = mergeRegisters(staged[RegisterName]->temporaryPath(), target, *merged);
        merged->finish();
        staged[RegisterName] = std::move(merged);
        restoreStep();
    }

    for (const auto &[name, file] : staged)
        result.files.append(name);
    QStringList replaced;
    for (const QString &name : result.files)
        if (QFileInfo::exists(dir.filePath(name)))
            replaced.append(name);
    if (backupFirst == BackupFirst::Yes && !replaced.isEmpty()) {
        result.automaticBackupPath = takeAutomaticBackup(workingDirectory, replaced);
        restoreStep();
    }

    // Every new file is on the disk under its staged name: from here on the switch is finished,
    // now or at the next start.
    files::syncFolder(workingDirectory);
    journal.state = RestoreJournal::State::Switching;
    journal.automaticBackupPath =
        result.automaticBackupPath.isEmpty() ? QString() : QFileInfo(result.automaticBackupPath).absoluteFilePath();
    for (const auto &[name, file] : staged)
        journal.files.append({name, QFileInfo(file->temporaryPath()).fileName()});
    writeJournal(workingDirectory, journal);
    journalGuard.switching = true;
    for (auto &[name, file] : staged)
        file->release();
    restoreStep();
    for (const auto &[target, stagedName] : journal.files) {
        renameInto(dir, stagedName, target);
        restoreStep();
    }
    files::syncFolder(workingDirectory);
    restoreStep();
    QFile::remove(journalPath(workingDirectory));
    files::syncFolder(workingDirectory);
    restoreStep();
    return result;
}

QString finishInterruptedRestore(const QString &workingDirectory)
{
    if (!QFileInfo::exists(journalPath(workingDirectory))) {
        bool leftovers = false;
        for (const QString &name : QDir(workingDirectory).entryList(QDir::Files | QDir::Hidden | QDir::System))
            leftovers = leftovers || isStagedName(name);
        if (!leftovers)
            return {};
    }
    const std::unique_ptr<FolderLock> lock = FolderLock::tryTake(workingDirectory);
    if (!lock)
        return {};
    return settleInterruptedRestore(workingDirectory);
}

} // namespace backup
