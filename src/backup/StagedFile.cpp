/*
 * Writes a staged file whole when the object is built and moves it over its target on request.
 * Also reads a whole file, turning any read error into PlatformError.
 */
#include "backup/StagedFile.h"

#include "platform/base/PlatformError.h"

#include <QFile>

namespace backup {

StagedFile::StagedFile(const QString &target, const QByteArray &data, int mode)
    : m_file(std::make_unique<files::SafeFile>(target, mode))
{
    m_file->write(data);
    // Finishing in the constructor means the data is complete on disk before any replaceTarget
    // call.
    m_file->finish();
}

void StagedFile::replaceTarget()
{
    m_file->commit();
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll may return only part of the file on an error, so the error state is checked
    // afterwards.
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return bytes;
}

} // namespace backup
