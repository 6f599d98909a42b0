#pragma once

#include <QString>
#include <QStringList>

// Backups of a working directory's tables: every table and memo file (*.dbf, *.dbt in any letter
// case) in one tar archive whose first member is a manifest of sizes and SHA-256 sums. An archive
// is read back and checked before a backup is reported done, and checked again before a restore
// changes anything. Every failure is a PlatformError naming the file and the cause.
namespace backup {

struct BackupResult {
    QString archivePath;
    QStringList files; // names of the files it holds, the manifest left out
};

// Writes the tables of workingDirectory into archivePath, which must not exist (nothing is ever
// overwritten). An empty archivePath, or one naming a folder, takes the dated name
// "dorvane-YYYY-MM-DD-HHMM.tar" in backups/ of the working directory or that folder (made when
// absent), with a suffix when the name is taken. The tables may be held open by the program meanwhile.
BackupResult backupTables(const QString &workingDirectory, const QString &archivePath = {});

// Checks an archive against its manifest and returns the names of the files it holds; refuses a
// damaged, cut short or foreign archive, and one holding anything but plain table and memo file names.
QStringList verifyArchive(const QString &archivePath);

enum class BackupFirst { Yes, No };

struct RestoreResult {
    QStringList files;           // the files put back
    QString automaticBackupPath; // where the tables before the restore went; empty with BackupFirst::No
};

// Puts the files of a verified archive into workingDirectory: an archive that fails the check, or
// tables held open by the program (in this or another process), change nothing. Otherwise an
// automatic backup of the current tables is taken, then every file of the archive is written beside
// its target and flushed before any is renamed into place, and the folder is flushed. Table and memo
// files of the working directory that the archive does not hold are left as they are.
RestoreResult restoreTables(const QString &archivePath, const QString &workingDirectory,
                            BackupFirst backupFirst = BackupFirst::Yes);

} // namespace backup
