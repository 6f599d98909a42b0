#include "platform/dbase/FileStamp.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <time.h>
#endif

namespace dbf {

namespace {

#ifdef Q_OS_UNIX
constexpr qint64 kNsPerSecond = 1000000000;

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * kNsPerSecond + time.tv_nsec;
}

// How much older than the clock a file time must be before no later write can repeat it. File times
// come from a clock that lags the fine one by up to a scheduler tick (10 ms at the slowest); file
// systems that keep whole seconds (or two, as FAT) show times without a fraction.
qint64 settleMarginNs(qint64 modifiedNs, qint64 changedNs)
{
    const bool wholeSeconds = modifiedNs % kNsPerSecond == 0 || changedNs % kNsPerSecond == 0;
    return wholeSeconds ? 2 * kNsPerSecond + kNsPerSecond / 10 : kNsPerSecond / 20;
}
#endif

} // namespace

FileStamp FileStamp::of(const QFile &file)
{
    FileStamp stamp;
#ifdef Q_OS_UNIX
    struct stat status {};
    if (file.handle() < 0 || ::fstat(file.handle(), &status) != 0)
        return stamp;
    // The clock is read after the status, so any write after the status gets a time no earlier.
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return stamp;
    stamp.m_valid = true;
    stamp.m_device = quint64(status.st_dev);
    stamp.m_inode = quint64(status.st_ino);
    stamp.m_size = qint64(status.st_size);
    stamp.m_modifiedNs = nanoseconds(status.st_mtim);
    stamp.m_changedNs = nanoseconds(status.st_ctim);
    const qint64 latest = qMax(stamp.m_modifiedNs, stamp.m_changedNs);
    stamp.m_settled = latest < nanoseconds(now) - settleMarginNs(stamp.m_modifiedNs, stamp.m_changedNs);
#else
    Q_UNUSED(file);
#endif
    return stamp;
}

bool FileStamp::sameFileState(const FileStamp &other) const
{
    return m_valid && other.m_valid && m_device == other.m_device && m_inode == other.m_inode &&
           m_size == other.m_size && m_modifiedNs == other.m_modifiedNs && m_changedNs == other.m_changedNs;
}

} // namespace dbf
