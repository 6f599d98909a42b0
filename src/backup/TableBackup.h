#pragma once

#include <QString>
#include <QStringList>

// Backups of a working directory's tables: the program's tables, their memo files and the card
// register in one tar archive whose first member is a manifest of sizes and SHA-256 sums. Files are
// streamed in bounded pieces, each byte hashed once as it is copied, and the archive is read back
// and checked before a backup is reported done. Every failure is a PlatformError naming the file
// and the cause.
namespace backup {

struct BackupResult {
    QString archivePath;
    QStringList files; // names of the files it holds, sorted, the manifest left out
};

// Writes the program's files of workingDirectory (only those of `only` when it is not empty) into
// archivePath, which must not exist (nothing is ever overwritten). An empty archivePath, or one
// naming a folder, takes the next name "dorvane-YYYY-MM-DD-HHMMSS-N.tar" in backups/ of the working
// directory or that folder (made when absent). The tables may be held open by the program meanwhile:
// each table is copied before the memo files, so the copy is what a crash at that moment would leave.
BackupResult backupTables(const QString &workingDirectory, const QString &archivePath = {},
                          const QStringList &only = {});

// Checks an archive against its manifest and returns the names of the files it holds, sorted;
// refuses a damaged, cut short, empty or foreign archive, and one holding anything but the
// program's table and memo files.
QStringList verifyArchive(const QString &archivePath);

} // namespace backup
