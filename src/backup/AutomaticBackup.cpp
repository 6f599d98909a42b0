#include "backup/AutomaticBackup.h"

#include "backup/ArchiveNames.h"
#include "backup/TableBackup.h"
#include "platform/base/PlatformError.h"
#include "platform/files/SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace backup {

QString takeAutomaticBackup(const QString &workingDirectory, const QStringList &only)
{
    const QString folder = backupFolder(workingDirectory);
    files::makeFolder(folder, 0700); // the archives hold personal data
    // Another process may take the same name meanwhile: the write refuses it, and the next is asked.
    QString path;
    for (int attempt = 0;; ++attempt) {
        path = nextArchivePath(folder, true, QDateTime::currentDateTime());
        try {
            backupTables(workingDirectory, path, only);
            break;
        } catch (const PlatformError &) {
            if (attempt >= 3 || !QFileInfo::exists(path))
                throw;
        }
    }

    // The oldest automatic archives go, by the order they were made, never the one just written.
    const QString written = QFileInfo(path).fileName();
    QStringList automatic = automaticArchivesOldestFirst(QDir(folder).entryList(QDir::Files));
    automatic.removeAll(written);
    QDir dir(folder);
    for (qsizetype index = 0; index < automatic.size() - (AutomaticBackupsKept - 1); ++index)
        dir.remove(automatic[index]); // a leftover is harmless: the next backup tries again
    return path;
}

} // namespace backup
