#pragma once

#include <QString>
#include <QStringList>

// Automatic backups, taken before an operation that rewrites many records at once (removing a group,
// an import, a restore): an archive of the files the operation changes in the working directory's
// backups/ folder, named "auto-dorvane-YYYY-MM-DD-HHMMSS-N.tar". The last AutomaticBackupsKept
// automatic archives, by the order in which they were made, are kept and older automatic ones
// removed; archives taken by hand are never removed.
namespace backup {

inline constexpr int AutomaticBackupsKept = 10;

// Returns the new archive's path; only names the program's files to take (all of them when empty).
// Throws PlatformError naming the file and the cause (a full disk) when the backup cannot be
// written, and then the operation it guards should not go ahead.
QString takeAutomaticBackup(const QString &workingDirectory, const QStringList &only = {});

} // namespace backup
