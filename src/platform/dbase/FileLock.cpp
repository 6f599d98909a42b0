#include "platform/dbase/FileLock.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/file.h>
#endif

namespace dbf {

bool tryLockExclusive(QFile &file)
{
#ifdef Q_OS_UNIX
    return ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
#else
    Q_UNUSED(file);
    return true; // Windows: the share mode of the open file does the same job
#endif
}

void unlock(QFile &file)
{
#ifdef Q_OS_UNIX
    ::flock(file.handle(), LOCK_UN);
#else
    Q_UNUSED(file);
#endif
}

} // namespace dbf
