/*
 * Backs up the program's files into a tar archive whose first entry is a manifest. backupTables
 * chooses the files, resolves the archive path, writes the archive, then reads it back with
 * verifyArchive and deletes it if the names differ. writeArchive sizes the manifest from
 * placeholder lines and reserves that space. It then copies each file while hashing it, closes the
 * tar, and writes the real manifest into the reserved space of the temporary file before
 * committing.
 */
#include "backup/TableBackup.h"

#include "backup/ArchiveNames.h"
#include "backup/ArchiveReading.h"
#include "backup/ProgramFiles.h"
#include "platform/archive/Manifest.h"
#include "platform/archive/Sha256.h"
#include "platform/archive/TarFormat.h"
#include "platform/base/PlatformError.h"
#include "platform/files/SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

namespace {

constexpr int ArchiveMode = 0600; // the tables hold personal data
constexpr qsizetype Piece = 1 << 20;
// Sizes in the manifest are written with this many digits, so that its length is known before the
// files are read: room is left for it at the archive's start and its text written there at the end.
constexpr int SizeDigits = 12;

QString systemCause()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The program's files of the folder to back up, each table before any memo file.
QStringList filesToBackUp(const QString &workingDirectory, const QStringList &only)
{
    if (!QFileInfo(workingDirectory).isDir())
        throw PlatformError(QStringLiteral("The folder %1 does not exist").arg(workingDirectory));
    QStringList tables;
    QStringList memos;
    // Within each group the order of presentProgramFiles is kept. A non-empty only keeps exact
    // name matches.
    for (const QString &name : presentProgramFiles(workingDirectory))
        if (only.isEmpty() || only.contains(name))
            (isTableName(name) ? tables : memos).append(name);
    if (tables.isEmpty() && memos.isEmpty())
        throw PlatformError(QStringLiteral("The folder %1 holds no table files (*.dbf, *.dbt) to back up")
                                .arg(workingDirectory));
    return tables + memos;
}

QString resolveArchivePath(const QString &workingDirectory, const QString &archivePath)
{
    const QDateTime now = QDateTime::currentDateTime();
    // With an empty path, a new name is chosen in the backup folder, created 0700. With a folder,
    // a new name is chosen inside it. Any other path is used as given.
    if (archivePath.isEmpty()) {
        const QString folder = backupFolder(workingDirectory);
        files::makeFolder(folder, 0700); // the archives hold personal data
        return nextArchivePath(folder, false, now);
    }
    if (QFileInfo(archivePath).isDir())
        return nextArchivePath(archivePath, false, now);
    return archivePath;
}

// Copies one file into the archive in pieces, hashing each piece once. The first piece is read
// before the size is taken: a table's header, read first, then counts no record written after.
archive::ManifestLine copyInto(files::SafeFile &out, const QString &path, const QString &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw PlatformError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    QByteArray piece(Piece, Qt::Uninitialized);
    qint64 got = file.read(piece.data(), Piece);
    if (got < 0)
        throw PlatformError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    struct stat facts {};
    if (::fstat(file.handle(), &facts) != 0)
        throw PlatformError(QStringLiteral("Cannot read %1: %2").arg(path, systemCause()));
    // The larger value is used so that every byte already read fits in the entry. For example, if
    // 5000 bytes were read but fstat reports 4000, the size is 5000. Bytes added after this point
    // are not copied.
    const qint64 size = qMax<qint64>(facts.st_size, got);
    // Only the permission bits of the mode go into the tar header.
    out.write(archive::tarHeader({name, size, int(facts.st_mode & 0777), qint64(facts.st_mtime)}));
    archive::Sha256 sum;
    qint64 copied = 0;
    while (copied < size) {
        // The first pass uses the piece already read; setting got back to 0 below makes every
        // later pass read.
        if (got <= 0) {
            got = file.read(piece.data(), qMin<qint64>(Piece, size - copied));
            if (got < 0)
                throw PlatformError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
            // A file that shrank below the size already written in its header cannot fill the
            // entry, so the copy stops.
            if (got == 0)
                throw PlatformError(
                    QStringLiteral("Cannot back up %1: it was cut short while it was read").arg(path));
        }
        const QByteArrayView bytes(piece.constData(), qMin<qint64>(got, size - copied));
        sum.add(bytes);
        out.write(bytes);
        copied += bytes.size();
        got = 0;
    }
    // Pads the data up to the next tar block.
    out.write(QByteArray(archive::tarPadding(size), '\0'));
    return {name, size, sum.hexResult()};
}

void writeManifestAt(const QString &temporary, qint64 position, const QByteArray &text)
{
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw PlatformError(QStringLiteral("Cannot write %1: %2").arg(temporary, systemCause()));
    const ssize_t written = ::pwrite(fd, text.constData(), size_t(text.size()), off_t(position));
    // close may overwrite errno, so the write's error is saved and restored for systemCause.
    const int error = errno;
    ::close(fd);
    errno = error;
    if (written != ssize_t(text.size()))
        throw PlatformError(QStringLiteral("Cannot write %1: %2").arg(temporary, systemCause()));
}

void writeArchive(const QString &workingDirectory, const QStringList &names, const QString &target)
{
    const QDir dir(workingDirectory);
    QList<archive::ManifestLine> lines;
    // Placeholders of size 0 with 64 '0's, the width of a SHA-256 hex digest. Sizes are printed
    // with a fixed number of digits, so this text is exactly as long as the final manifest.
    for (const QString &name : names)
        lines.append({name, 0, QByteArray(64, '0')});
    const qsizetype manifestSize = archive::manifestText(lines, SizeDigits).size();

    // Refuse tells the writer not to replace an archive that already exists.
    files::SafeFile out(target, ArchiveMode, files::ExistingTarget::Refuse);
    out.write(archive::tarHeader({QLatin1String(archive::ManifestName), manifestSize, 0644,
                                  QDateTime::currentSecsSinceEpoch()}));
    out.write(QByteArray(manifestSize + archive::tarPadding(manifestSize), '\0'));
    // Counts the archive's bytes: for each entry, a header block plus its data padded to a whole
    // block.
    qint64 written = archive::TarBlockSize + manifestSize + archive::tarPadding(manifestSize);
    for (qsizetype index = 0; index < names.size(); ++index) {
        lines[index] = copyInto(out, dir.filePath(names[index]), names[index]);
        written += archive::TarBlockSize + lines[index].size + archive::tarPadding(lines[index].size);
    }
    out.write(archive::tarEnd(written));
    // The real manifest goes into the temporary file at offset TarBlockSize, just after its
    // header, before commit, so the archive only ever appears with its true sizes and digests.
    writeManifestAt(out.temporaryPath(), archive::TarBlockSize, archive::manifestText(lines, SizeDigits));
    out.commit();
}

} // namespace

BackupResult backupTables(const QString &workingDirectory, const QString &archivePath, const QStringList &only)
{
    const QStringList names = filesToBackUp(workingDirectory, only);
    const QString target = resolveArchivePath(workingDirectory, archivePath);
    writeArchive(workingDirectory, names, target);

    // The archive as the disk has it, checked against the manifest before the backup counts as done.
    QStringList sorted = names;
    // Sorted to match verifyArchive, which returns names sorted.
    sorted.sort();
    try {
        if (verifyArchive(target) != sorted)
            throw PlatformError(
                QStringLiteral("%1 does not hold the files that were written to it").arg(target));
    } catch (const PlatformError &error) {
        // An archive that fails its check is deleted, so no unverified backup is left behind.
        QFile::remove(target);
        throw PlatformError(QStringLiteral("The backup %1 failed its check after writing and was removed: %2")
                                .arg(target, error.message()));
    }
    return {target, sorted};
}

QStringList verifyArchive(const QString &archivePath)
{
    QStringList names;
    // The names come from the checked manifest of the archive as it is on disk.
    for (const archive::ManifestLine &line : readCheckedArchive(archivePath))
        names.append(line.name);
    names.sort();
    return names;
}

} // namespace backup
