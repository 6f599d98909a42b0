#include "backup/AutomaticBackup.h"

#include "backup/ArchiveNames.h"
#include "backup/TableBackup.h"
#include "platform/base/PlatformError.h"
#include "platform/files/SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace backup {

QString takeAutomaticBackup(const QString &workingDirectory)
{
    const QString folder = backupFolder(workingDirectory);
    files::makeFolder(folder, 0700); // the archives hold personal data
    const QString path = unusedPath(folder, automaticArchiveName(QDateTime::currentDateTime()));
    backupTables(workingDirectory, path);

    // Older automatic archives go, never the one just written (even when the clock went back).
    const QString written = QFileInfo(path).fileName();
    QStringList automatic = automaticArchivesOldestFirst(QDir(folder).entryList(QDir::Files));
    automatic.removeAll(written);
    QDir dir(folder);
    for (qsizetype index = 0; index < automatic.size() - (AutomaticBackupsKept - 1); ++index)
        dir.remove(automatic[index]); // a leftover is harmless: the next backup tries again
    return path;
}

} // namespace backup
