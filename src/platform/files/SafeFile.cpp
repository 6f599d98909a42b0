/*
 * Writes a file by way of a temporary file beside the target: the temporary is filled, given its
 * final mode, flushed, closed, and then renamed onto the target (or linked, when existing targets
 * are refused), after which the folder is flushed. The constructor first sweeps stale temporaries
 * of the writer's naming from the folder and then creates its own with O_EXCL. From there write,
 * finish and commit or release run in that order, and the destructor removes any temporary the
 * object still owns. m_fd and m_encodedTemporary together hold the state: an open descriptor means
 * writable, a closed one with a name means finished but owned, and an empty name means nothing is
 * owned. A single process-wide injection record lets tests make one chosen step fail.
 */
#include "platform/files/SafeFile.h"

#include "platform/base/PlatformError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// writerProcessOf recognises the writer's temporaries by this text followed by the process id, a
// dash and the random letters.
constexpr char Marker[] = ".dorvane-write-";
// writerProcessOf requires exactly this many letters or digits at the end of a name.
constexpr int RandomLetters = 6;

// When this process began, as near as the program can tell: a file of the writer's naming written
// later may belong to a writer of this process.
const timespec ProcessStart = [] {
    // Zero-initialised, so if clock_gettime fails the start is the epoch; no file then counts as
    // older than the process, and the sweep removes nothing.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

// One pending failure; an error of 0 means none is pending.
struct Injection {
    Step step = Step::Create;
    int error = 0;
};
// One per process, shared by every SafeFile and by syncFolder.
Injection injection;

// True (with errno set) when the test hook says this step fails.
bool injectedFailure(Step step)
{
    // Single-shot: once it fires the record is cleared, so only the next run of that step fails.
    if (injection.error == 0 || injection.step != step)
        return false;
    errno = injection.error;
    injection.error = 0;
    return true;
}

QString cause(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Callers pass errno captured before any call that could change it, because building the message
// may overwrite errno.
[[noreturn]] void fail(const QString &what, int error)
{
    throw PlatformError(QStringLiteral("%1: %2").arg(what, cause(error)));
}

QByteArray randomLetters()
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray letters(RandomLetters, Qt::Uninitialized);
    for (char &letter : letters)
        letter = Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
    return letters;
}

// ".<name>.dorvane-write-<pid>-" with name cut short (at a character's start) so that the whole
// name with its random letters stays within NAME_MAX.
QByteArray temporaryPrefix(const QByteArray &name)
{
    // For example, pid 4242 gives the marker plus "4242-", which is 20 bytes. With NAME_MAX at
    // 255, room is 255 - 1 (for the leading dot) - 20 - 6 = 228, so a 300-byte name is cut to at
    // most 228 bytes.
    const QByteArray tail = Marker + QByteArray::number(qint64(::getpid())) + '-';
    qsizetype room = NAME_MAX - 1 - tail.size() - RandomLetters;
    if (name.size() > room) {
        // Steps back while name[room] is a UTF-8 continuation byte (10xxxxxx), so left(room) stops
        // just before the character that would be split.
        while (room > 0 && (uchar(name[room]) & 0xC0) == 0x80)
            --room;
        return '.' + name.left(room) + tail;
    }
    return '.' + name + tail;
}

// The process id in a name of the writer's naming, or 0 when the name is not one.
pid_t writerProcessOf(QByteArrayView name)
{
    // Quick floor: 24 = sizeof Marker (16, counting its NUL) + 6 + 2, enough for the leading dot,
    // the 15 marker characters, one digit, the dash and the six letters. The checks below decide
    // the rest.
    if (!name.startsWith('.') || name.size() < qsizetype(sizeof Marker) + RandomLetters + 2)
        return 0;
    const QByteArrayView letters = name.last(RandomLetters);
    for (const char c : letters)
        if (!std::isalnum(uchar(c)))
            return 0;
    QByteArrayView rest = name.chopped(RandomLetters);
    if (!rest.endsWith('-'))
        return 0;
    rest.chop(1);
    qsizetype digits = 0;
    // Counts the digits that run backwards from the dash. More than 10 cannot be a pid, because
    // INT_MAX has 10 digits.
    while (digits < rest.size() && std::isdigit(uchar(rest[rest.size() - 1 - digits])))
        ++digits;
    if (digits == 0 || digits > 10)
        return 0;
    rest.chop(digits);
    const QByteArrayView marker(Marker, sizeof Marker - 1);
    // Something must stand before the marker, so a name that is only the marker, the digits and
    // the letters is rejected.
    if (!rest.endsWith(marker) || rest.size() == marker.size())
        return 0;
    bool ok = false;
    // At most 10 digits always fit a qlonglong. A pid of 0 is refused because 0 is the "not one of
    // ours" answer.
    const qlonglong pid = QByteArray(name.sliced(rest.size(), digits).data(), digits).toLongLong(&ok);
    return ok && pid > 0 && pid <= INT_MAX ? pid_t(pid) : 0;
}

bool olderThanThisProcess(const struct stat &info)
{
    // The comparison is strict, so a file stamped during or after the start of this process is
    // never swept. This protects live temporaries of this very process.
    return info.st_mtim.tv_sec < ProcessStart.tv_sec ||
           (info.st_mtim.tv_sec == ProcessStart.tv_sec && info.st_mtim.tv_nsec < ProcessStart.tv_nsec);
}

bool processIsGone(pid_t pid)
{
    // Signal 0 sends nothing and only tests for the process. ESRCH means it is gone; EPERM means
    // it exists under another user, so it counts as alive.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the writer's stale temporary files from a folder; best effort, failures change nothing.
void removeStaleTemporaries(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    const pid_t self = ::getpid();
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        const pid_t writer = writerProcessOf(name);
        if (writer == 0)
            continue;
        struct stat info{};
        // AT_SYMLINK_NOFOLLOW examines a link of that name itself, so only real regular files are
        // ever unlinked.
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        // A file with our own pid that is older than this process belongs to an earlier process
        // that had the same pid.
        if (olderThanThisProcess(info) && (writer == self || processIsGone(writer)))
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

int openTemporary(const QByteArray &path)
{
    if (injectedFailure(Step::Create))
        return -1;
    int fd;
    // O_EXCL makes a taken name fail with EEXIST, O_NOFOLLOW refuses a link there, and the mode
    // 0600 is only the starting mode until finish() sets the caller's.
    do
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

// Masking with 07777 keeps only the permission, setuid, setgid and sticky bits.
SafeFile::SafeFile(const QString &target, int mode, ExistingTarget existing, const QString &stagedName)
    : m_target(target), m_encodedTarget(QFile::encodeName(target)), m_mode(mode & 07777),
      m_existing(existing)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    const QByteArray encodedFolder = QFile::encodeName(folder);
    // The sweep runs for staged names too; it only ever touches names that writerProcessOf
    // accepts.
    removeStaleTemporaries(encodedFolder);

    if (!stagedName.isEmpty()) {
        m_encodedTemporary = encodedFolder + '/' + QFile::encodeName(stagedName);
        // A staged name gets a single attempt, so EEXIST is reported as a failure.
        m_fd = openTemporary(m_encodedTemporary);
    } else {
        const QByteArray prefix = encodedFolder + '/' + temporaryPrefix(QFile::encodeName(info.fileName()));
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_encodedTemporary = prefix + randomLetters();
            m_fd = openTemporary(m_encodedTemporary);
            // Only EEXIST leads to another name, with up to 100 tries; any other error stops the
            // loop at once.
            if (m_fd >= 0 || errno != EEXIST)
                break;
        }
    }
    if (m_fd < 0) {
        // Captured before clear() and the message building can change errno.
        const int error = errno;
        m_encodedTemporary.clear();
        fail(QStringLiteral("Cannot create a temporary file beside %1").arg(target), error);
    }
    m_temporaryPath = QFile::decodeName(m_encodedTemporary);
}

SafeFile::~SafeFile()
{
    // After commit or release the name is empty and the descriptor closed, so nothing is removed.
    removeTemporary();
}

void SafeFile::removeTemporary() noexcept
{
    // Closes first, then unlinks. Every result is ignored, so the function can be called again
    // without effect.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_encodedTemporary.isEmpty())
        ::unlink(m_encodedTemporary.constData());
    m_encodedTemporary.clear();
}

void SafeFile::write(QByteArrayView bytes)
{
    if (m_fd < 0)
        throw PlatformError(QStringLiteral("Cannot write %1: the file is already closed").arg(m_target));
    const char *next = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // ::write may store fewer bytes than asked; the loop advances past what was written until
        // everything is out.
        const ssize_t written = injectedFailure(Step::Write) ? -1 : ::write(m_fd, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that returns 0 for a nonzero count is reported as a full disk.
            const int error = written == 0 ? ENOSPC : errno;
            // After this the object owns no file, so a later finish() throws "no longer staged".
            removeTemporary();
            fail(QStringLiteral("Cannot write %1").arg(m_target), error);
        }
        next += written;
        left -= written;
    }
}

void SafeFile::finish()
{
    // A closed descriptor with a name still held means finish() already succeeded, so commit()
    // after finish() goes on normally. An empty name means the file was committed, released or
    // removed after a failure.
    if (m_fd < 0) {
        if (m_encodedTemporary.isEmpty())
            throw PlatformError(QStringLiteral("Cannot finish %1: the file is no longer staged").arg(m_target));
        return; // finished before
    }
    QString failure;
    // fchmod on the descriptor sets the exact mode whatever the umask is. If it fails, fsync is
    // skipped.
    if (injectedFailure(Step::SetMode) || ::fchmod(m_fd, mode_t(m_mode)) != 0)
        failure = QStringLiteral("Cannot set the mode of %1");
    else if (injectedFailure(Step::Flush) || ::fsync(m_fd) != 0)
        failure = QStringLiteral("Cannot flush %1 to the disk");
    // On success errno may be left over from earlier, but it is then unused because failure stays
    // empty.
    int error = errno;
    const int fd = m_fd;
    // Cleared before closing, so that after a failed close removeTemporary only unlinks and never
    // closes the descriptor a second time.
    m_fd = -1;
    // A close failure is reported only when nothing failed before it, so the first cause and its
    // errno are kept.
    if ((injectedFailure(Step::Close) || ::close(fd) != 0) && failure.isEmpty()) {
        failure = QStringLiteral("Cannot close %1");
        error = errno;
    }
    if (!failure.isEmpty()) {
        removeTemporary();
        fail(failure.arg(m_target), error);
    }
}

void SafeFile::commit()
{
    // If finish() throws, nothing is renamed and the target is left as it was.
    finish();
    const char *from = m_encodedTemporary.constData();
    const char *to = m_encodedTarget.constData();
    bool moved = false;
    int error = 0;
    if (injectedFailure(Step::Rename)) {
        error = errno;
    } else if (m_existing == ExistingTarget::Replace) {
        moved = ::rename(from, to) == 0; // a link at the target is replaced, never followed
        error = errno;
    } else {
        // With RENAME_NOREPLACE the call fails with EEXIST when the target name is taken. EINVAL
        // or ENOSYS means the file system or kernel lacks that flag.
        moved = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0;
        error = errno;
        if (!moved && (error == EINVAL || error == ENOSYS)) {
            // A file system without the no-replace rename: a hard link fails when the name is taken.
            moved = ::link(from, to) == 0;
            error = errno;
            // Once the link exists both names point to the new file, so dropping the temporary
            // name completes the move.
            if (moved) {
                ::unlink(from);
            } else if (error == EPERM || error == EOPNOTSUPP) {
                // Nor hard links: the check and the rename are two steps there.
                struct stat info{};
                // lstat counts even a dangling link at the target as taken.
                if (::lstat(to, &info) == 0) {
                    error = EEXIST;
                } else {
                    moved = ::rename(from, to) == 0;
                    error = errno;
                }
            }
        }
    }
    if (!moved) {
        removeTemporary();
        // Only Refuse gets its own message; any other rename failure gives the general one with
        // its system cause.
        if (error == EEXIST && m_existing == ExistingTarget::Refuse)
            throw PlatformError(
                QStringLiteral("Cannot write %1: the file exists and is never overwritten").arg(m_target));
        fail(QStringLiteral("Cannot rename the temporary file to %1").arg(m_target), error);
    }
    // From here the object owns no file, even if the folder flush below throws; the new target is
    // already in place.
    m_encodedTemporary.clear();
    syncFolder(QFileInfo(m_target).absolutePath());
}

void SafeFile::release()
{
    finish();
    // Clearing the name keeps the destructor from unlinking the finished file.
    m_encodedTemporary.clear();
}

void writeFileAtomically(const QString &path, QByteArrayView bytes, int mode, ExistingTarget existing)
{
    // If write or commit throws, the destructor of file removes the temporary.
    SafeFile file(path, mode, existing);
    file.write(bytes);
    file.commit();
}

void syncFolder(const QString &folder)
{
    // fsync on a descriptor of the folder itself is what makes its entries, such as a completed
    // rename, durable.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("Cannot open the folder %1").arg(folder), errno);
    const bool synced = !injectedFailure(Step::FlushFolder) && ::fsync(fd) == 0;
    // Captured before close() can overwrite errno.
    const int error = errno;
    ::close(fd);
    if (!synced)
        fail(QStringLiteral("Cannot flush the folder %1 to the disk").arg(folder), error);
}

void makeFolder(const QString &path, int mode)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info{};
    // stat follows links, so a link to a folder counts as present, and its mode is left untouched.
    if (::stat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return;
    // Created as 0700 first, so the folder is never wider than owner-only before chmod. EEXIST is
    // tolerated, for a folder made between the stat and the mkdir, and the second stat then
    // confirms it is a folder.
    if (::mkdir(encoded.constData(), S_IRWXU) != 0 && errno != EEXIST)
        fail(QStringLiteral("Cannot make the folder %1").arg(path), errno);
    if (::stat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        fail(QStringLiteral("Cannot make the folder %1").arg(path), ENOTDIR);
    // chmod sets the exact mode, without the umask that mkdir applied.
    if (::chmod(encoded.constData(), mode_t(mode & 07777)) != 0)
        fail(QStringLiteral("Cannot set the mode of the folder %1").arg(path), errno);
}

bool isWriterTemporaryName(QByteArrayView fileName)
{
    return writerProcessOf(fileName) != 0;
}

void failNextStepForTesting(Step step, int error)
{
    // Replaces any pending injection; an error of 0 clears it.
    injection = {step, error};
}

} // namespace files
