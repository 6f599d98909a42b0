#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Names of backup archives: "dorvane-2026-12-12-153012-7.tar" for one taken by hand,
// "auto-dorvane-2026-12-12-153012-8.tar" for one taken automatically: the time to the second and a
// number one above the highest any archive of the folder carries, so that a name is never used
// twice and the numbers give the order in which the archives were made, whatever the clock did.
// Archives of earlier releases ("auto-dorvane-2026-12-12-1530-2.tar") count as older than these.
namespace backup {

QString backupFolder(const QString &workingDirectory); // <workingDirectory>/backups

// A path in folder for the next archive; the caller refuses a taken name when it writes (another
// process may take the same one meanwhile) and asks again.
QString nextArchivePath(const QString &folder, bool automatic, const QDateTime &when);

// The automatic archives among these file names in the order they were made, oldest first. Names
// of any other form are left out: they are never taken for automatic ones.
QStringList automaticArchivesOldestFirst(const QStringList &names);

} // namespace backup
