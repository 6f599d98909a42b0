/*
 * Refuses an export target that is a table file. It checks the name first; then, when the target
 * already exists, it compares the target's device and inode with those of each table file in the
 * table folder, so another path or a link to a table is caught too.
 */
#include "platform/csv/ExportTarget.h"

#include "platform/base/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace csv {

namespace {

bool isTableName(const QString &name)
{
    return name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".dbt"), Qt::CaseInsensitive);
}

[[noreturn]] void refuse(const QString &target, const QString &why)
{
    throw PlatformError(
        QStringLiteral("The export is not written to %1: %2, and an export never replaces a table.")
            .arg(QDir::toNativeSeparators(target), why));
}

} // namespace

void refuseTableAsTarget(const QString &target, const QString &tableFolder)
{
    if (isTableName(QFileInfo(target).fileName()))
        refuse(target, QStringLiteral("a file ending in .dbf or .dbt is a table or its memo file"));
    struct stat targetInfo{};
    // When stat fails, as for a file not yet there, no check by identity is made.
    if (::stat(QFile::encodeName(target).constData(), &targetInfo) != 0)
        return; // a new file
    const QDir folder(tableFolder);
    // Hidden and system entries are listed too, and the extension test ignores case.
    const QStringList tables = folder.entryList(QDir::Files | QDir::Hidden | QDir::System)
                                   .filter(QRegularExpression(QStringLiteral("\\.db[ft]$"),
                                                              QRegularExpression::CaseInsensitiveOption));
    for (const QString &table : tables) {
        struct stat tableInfo{};
        if (::stat(QFile::encodeName(folder.filePath(table)).constData(), &tableInfo) == 0 &&
            tableInfo.st_dev == targetInfo.st_dev && tableInfo.st_ino == targetInfo.st_ino)
            refuse(target, QStringLiteral("it is the table file %1").arg(table));
    }
}

} // namespace csv
