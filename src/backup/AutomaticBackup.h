#pragma once

#include <QString>

// Automatic backups, taken before an operation that rewrites many records at once (removing a group,
// an import): an archive of the working directory's tables in its backups/ folder under the name
// "auto-dorvane-YYYY-MM-DD-HHMM.tar". The last AutomaticBackupsKept automatic archives are kept and
// older automatic ones removed; archives taken by hand are never removed.
namespace backup {

inline constexpr int AutomaticBackupsKept = 10;

// Returns the new archive's path; throws PlatformError naming the file and the cause (a full disk)
// when the backup cannot be written, and then the operation it guards should not go ahead.
QString takeAutomaticBackup(const QString &workingDirectory);

} // namespace backup
