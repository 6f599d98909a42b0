#pragma once

#include <QString>
#include <QStringList>

// Restore of a backup archive into a working directory, all or nothing across its files.
namespace backup {

enum class BackupFirst { Yes, No };

struct RestoreResult {
    QStringList files;           // the files put back, sorted
    QString automaticBackupPath; // where the files it replaced went; empty with BackupFirst::No
    qint64 registerCardsKept = -1; // cards of the current register added to the archive's; -1: no merge
    QString settled;             // what was done about an earlier interrupted restore, if anything
};

// Puts the files of an archive into workingDirectory. Nothing changes unless every check passes:
// the archive against its manifest, its names (the program's files only, each memo file with its
// table), every table and memo file as "dorvane-tables check" reads them, and the lock on every table
// of the folder (none may be held by the program). The card register is never rolled back: the
// current register's cards the archive's lacks are kept. Then an automatic backup of the files to be
// replaced is taken, and the staged files are switched in under a journal, so that a restore cut off
// at any moment is finished or rolled back at the next start (settleInterruptedRestore). The modes of
// the files replaced are kept; new files are made 0600; the archive's member modes are never used.
RestoreResult restoreTables(const QString &archivePath, const QString &workingDirectory,
                            BackupFirst backupFirst = BackupFirst::Yes);

// At the start of the program or of a tool: finishes or rolls back a restore that was cut off in
// workingDirectory and says what was done (empty when nothing was to do, or when the tables are held
// by a running program, which did it at its own start).
QString finishInterruptedRestore(const QString &workingDirectory);

} // namespace backup
