/*
 * Replaces a file by writing a mkostemp temporary beside it, giving it mode 0600, optionally
 * flushing it, and renaming it over the target. Both public functions run the same routine and
 * differ only in whether the file and its folder are flushed. Failures come back as a text instead
 * of an exception; an empty text means success.
 */
#include "platform/registry/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(const char *step)
{
    // Reads errno when called, so it must come straight after the failing call.
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeAll(int fd, const QByteArray &data)
{
    const char *next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        // Loops over partial writes and retries when EINTR interrupts a write.
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // best effort: the rename itself has already succeeded
        ::close(fd);
    }
}

QString replaceFile(const QString &path, const QByteArray &data, bool flushToDisk)
{
    const QByteArray target = QFile::encodeName(path);
    // mkostemp replaces the final six X with unique characters, so the temporary is the target's
    // name plus a dot and six characters.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // created with mode 0600
    if (fd < 0)
        return systemError("cannot create a temporary file");

    QString failure;
    if (!writeAll(fd, data))
        failure = systemError("cannot write");
    else if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        failure = systemError("cannot set mode 0600");
    else if (flushToDisk && ::fsync(fd) != 0)
        failure = systemError("cannot flush");
    // A close failure is reported only when nothing earlier failed, so the first cause is kept.
    if (::close(fd) != 0 && failure.isEmpty())
        failure = systemError("cannot close");
    // The rename is skipped after any earlier failure, so the target is left unchanged.
    if (failure.isEmpty() && ::rename(temporary.constData(), target.constData()) != 0)
        failure = systemError("cannot rename");
    if (!failure.isEmpty()) {
        ::unlink(temporary.constData());
        return failure;
    }
    // The folder is flushed only after a successful rename, and its errors are ignored.
    if (flushToDisk)
        syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
    return {};
}

} // namespace

QString replaceFileAtomically(const QString &path, const QByteArray &data)
{
    return replaceFile(path, data, true);
}

QString replaceFileWithoutDiskFlush(const QString &path, const QByteArray &data)
{
    return replaceFile(path, data, false);
}
