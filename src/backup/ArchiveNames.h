#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Names of backup archives: "dorvane-2026-12-12-1530.tar" for one taken by hand,
// "auto-dorvane-2026-12-12-1530.tar" for one taken automatically; a second one in the same
// minute gets "-2", then "-3", before ".tar".
namespace backup {

QString backupFolder(const QString &workingDirectory); // <workingDirectory>/backups
QString datedArchiveName(const QDateTime &when);
QString automaticArchiveName(const QDateTime &when);

// A path in folder for the name that does not exist yet: the name itself, or with a suffix.
QString unusedPath(const QString &folder, const QString &name);

// The automatic archives among these file names, oldest first (by the time in the name, then the
// suffix). Names of any other form are left out: they are never taken for automatic ones.
QStringList automaticArchivesOldestFirst(const QStringList &names);

} // namespace backup
