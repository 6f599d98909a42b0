#include "backup/StagedFile.h"

#include "platform/base/PlatformError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

namespace {

QString cause()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

[[noreturn]] void fail(const QString &what, const QString &path)
{
    throw PlatformError(QStringLiteral("Cannot %1 %2: %3").arg(what, path, cause()));
}

bool writeAll(int fd, const QByteArray &data)
{
    const char *next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

} // namespace

StagedFile::StagedFile(const QString &target, const QByteArray &data, int mode) : m_target(target)
{
    QByteArray temporary = QFile::encodeName(target) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("create a temporary file for"), target);
    m_temporary = temporary;
    QString failure;
    if (!writeAll(fd, data))
        failure = QStringLiteral("write");
    else if (::fchmod(fd, mode_t(mode & 0777)) != 0)
        failure = QStringLiteral("set the mode of");
    else if (::fsync(fd) != 0)
        failure = QStringLiteral("flush");
    const int error = errno;
    if (::close(fd) != 0 && failure.isEmpty())
        failure = QStringLiteral("close");
    else
        errno = error;
    if (!failure.isEmpty()) {
        const int cause = errno;
        ::unlink(m_temporary.constData()); // no destructor runs after a throwing constructor
        errno = cause;
        fail(failure, target);
    }
}

StagedFile::~StagedFile()
{
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

void StagedFile::replaceTarget()
{
    if (::rename(m_temporary.constData(), QFile::encodeName(m_target).constData()) != 0)
        fail(QStringLiteral("rename a temporary file to"), m_target);
    m_temporary.clear();
}

void StagedFile::createTarget()
{
    const QByteArray target = QFile::encodeName(m_target);
    // A hard link fails when the target exists, where a rename would replace it.
    if (::link(m_temporary.constData(), target.constData()) != 0) {
        if (errno == EEXIST)
            throw PlatformError(
                QStringLiteral("Cannot write %1: the file exists and is never overwritten").arg(m_target));
        if (errno != EPERM && errno != EOPNOTSUPP)
            fail(QStringLiteral("write"), m_target);
        // A file system without hard links: the check and the rename are two steps there.
        if (::access(target.constData(), F_OK) == 0)
            throw PlatformError(
                QStringLiteral("Cannot write %1: the file exists and is never overwritten").arg(m_target));
        replaceTarget();
        return;
    }
    ::unlink(m_temporary.constData());
    m_temporary.clear();
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("open the folder"), folder);
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    if (!synced)
        fail(QStringLiteral("flush the folder"), folder);
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return bytes;
}

} // namespace backup
