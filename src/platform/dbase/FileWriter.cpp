#include "platform/dbase/FileWriter.h"

#include "platform/base/PlatformError.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace dbf {

namespace {

QString nameOf(const QFile &file)
{
    return QFileInfo(file.fileName()).fileName();
}

#ifndef Q_OS_WIN
// The system's words for errno, taken at once: a write cut short leaves QFile without an error.
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
#endif

} // namespace

void FileWriter::write(QFile &file, qint64 position, QByteArrayView bytes)
{
#ifdef Q_OS_WIN
    if (!file.seek(position) || file.write(bytes.data(), bytes.size()) != bytes.size())
        throw PlatformError(QStringLiteral("Cannot write to %1: %2.").arg(nameOf(file), file.errorString()));
#else
    // Positioned writes on the descriptor (the table files are unbuffered), repeated until every
    // byte is written; a write that makes no progress gives the system's reason.
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote =
            ::pwrite(file.handle(), bytes.data() + done, size_t(bytes.size() - done), off_t(position + done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            throw PlatformError(QStringLiteral("Cannot write to %1: %2.")
                                    .arg(nameOf(file), systemError(wrote < 0 ? errno : ENOSPC)));
        done += wrote;
    }
#endif
}

void FileWriter::flush(QFile &file)
{
#ifdef Q_OS_WIN
    if (!file.flush() || _commit(file.handle()) != 0)
        throw PlatformError(
            QStringLiteral("Cannot write %1 to the disk: %2.").arg(nameOf(file), file.errorString()));
#else
    if (!file.flush())
        throw PlatformError(
            QStringLiteral("Cannot write %1 to the disk: %2.").arg(nameOf(file), file.errorString()));
    int result = 0;
    do {
        result = ::fsync(file.handle());
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        throw PlatformError(
            QStringLiteral("Cannot write %1 to the disk: %2.").arg(nameOf(file), systemError(errno)));
#endif
}

FileWriter &FileWriter::standard()
{
    static FileWriter writer;
    return writer;
}

} // namespace dbf
