/*
 * Appends one record to a table with no memo fields, or overwrites one counted record, by reading
 * only the table's header and touching only the bytes involved. Both entry points follow the same
 * path. They check that the path exists, then open the file under an exclusive lock that
 * LockedFile holds until they return or throw. They parse the header and check the target offset
 * against the real file size. Only then do they call the caller's callback and check the length of
 * the bytes it returns. Every write goes through the given FileWriter and is flushed before the
 * next step.
 */
#include "platform/dbase/HeaderOnlyAppend.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/FileLock.h"
#include "platform/dbase/FileWriter.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace dbf {

namespace {

// Owns the open table and gives back the advisory lock when destroyed, so a PlatformError thrown
// after open() still unlocks. It unlocks only when open() actually took the lock.
class LockedFile {
public:
    explicit LockedFile(const QString &path) : m_file(path) {}
    ~LockedFile()
    {
        if (m_locked)
            unlock(m_file);
    }
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    QFile &open()
    {
        const QString name = QFileInfo(m_file.fileName()).fileName();
        // Unbuffered, as FileWriter's positioned writes on the descriptor expect, so no QFile
        // buffer holds bytes apart from them.
        if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            throw PlatformError(QStringLiteral("Cannot open %1: %2.").arg(name, m_file.errorString()));
        // When the lock is refused, m_locked stays false, so the destructor only closes the file
        // and does not unlock.
        if (!tryLockExclusive(m_file))
            throw PlatformError(QStringLiteral("%1 is in use by another copy of the program.").arg(name));
        m_locked = true;
        return m_file;
    }

private:
    QFile m_file;
    bool m_locked = false;
};

// Only a failed seek or a device error throws; a read that stops at end of file returns fewer
// bytes, and callers must cope with that.
QByteArray readAt(QFile &file, qint64 position, qint64 length, const QString &name)
{
    if (!file.seek(position))
        throw PlatformError(QStringLiteral("Cannot read %1: %2.").arg(name, file.errorString()));
    QByteArray bytes = file.read(length);
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(QStringLiteral("Cannot read %1: %2.").arg(name, file.errorString()));
    return bytes;
}

// The header of a locked table without memo fields.
DbfHeader readHeader(QFile &file, const QString &name)
{
    QByteArray start = readAt(file, 0, 32, name);
    // The header length is a little-endian 16-bit value at offset 8. With fewer than 10 bytes read
    // it is taken as 0, and the short bytes go to parse unchanged.
    const qint64 headerLength =
        start.size() >= 10
            ? qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(start.constData()) + 8)
            : 0;
    // The first 32 bytes are enough only for the length field. A longer header, say 97 bytes, is
    // read again whole from offset 0.
    if (headerLength > start.size())
        start = readAt(file, 0, headerLength, name);
    DbfHeader header = DbfHeader::parse(start, name);
    for (const FieldDef &field : header.fields) {
        if (field.type == FieldType::Memo || field.type == FieldType::General)
            throw PlatformError(
                QStringLiteral("%1 has memo fields, which an append by header alone cannot write.")
                    .arg(name));
    }
    return header;
}

void requireRecordLength(const QByteArray &bytes, const DbfHeader &header, const QString &name)
{
    if (bytes.size() != header.recordLength)
        throw PlatformError(QStringLiteral("%1: a record of %2 bytes does not fit the record length %3.")
                                .arg(name)
                                .arg(bytes.size())
                                .arg(header.recordLength));
}

QString fileNameOf(const QString &path)
{
    if (!QFileInfo::exists(path))
        throw PlatformError(QStringLiteral("Table %1 does not exist.").arg(path));
    return QFileInfo(path).fileName();
}

} // namespace

int appendReadingHeaderOnly(const QString &path, const std::function<QByteArray(const DbfHeader &)> &record,
                            FileWriter &writer)
{
    const QString name = fileNameOf(path);
    LockedFile locked(path);
    QFile &file = locked.open();
    const DbfHeader header = readHeader(file, name);

    // The new record goes right after the counted ones, over the old end mark or over any
    // uncounted record a crash left. For example, a 97-byte header and 10 records of 20 bytes give
    // offset 297.
    const qint64 position = header.headerLength + qint64(header.recordCount) * header.recordLength;
    if (file.size() < position)
        throw PlatformError(
            QStringLiteral("%1 is damaged: the header counts %2 records but only %3 are present.")
                .arg(name)
                .arg(header.recordCount)
                .arg((file.size() - header.headerLength) / header.recordLength));
    // The callback runs only after every refusal check, so a refused table never builds a record.
    const QByteArray bytes = record(header);
    requireRecordLength(bytes, header, name);

    // The record is flushed before the header changes. A crash between the two steps leaves the
    // old count valid and the record uncounted.
    writer.write(file, position, bytes + '\x1A');
    writer.flush(file);
    // Offset 1 holds the date and record count. The returned old count is the new record's 0-based
    // row.
    writer.write(file, 1, DbfHeader::dateAndCount(QDate::currentDate(), header.recordCount + 1));
    writer.flush(file);
    return int(header.recordCount);
}

void rewriteReadingHeaderOnly(const QString &path, int row,
                              const std::function<QByteArray(const DbfHeader &)> &record, FileWriter &writer)
{
    const QString name = fileNameOf(path);
    LockedFile locked(path);
    QFile &file = locked.open();
    const DbfHeader header = readHeader(file, name);

    const qint64 position = header.headerLength + qint64(row) * header.recordLength;
    // The row must be counted and wholly present in the file. The message gives it counted from 1.
    if (row < 0 || quint32(row) >= header.recordCount || file.size() < position + header.recordLength)
        throw PlatformError(QStringLiteral("%1 holds no record %2.").arg(name).arg(row + 1));
    const QByteArray bytes = record(header);
    requireRecordLength(bytes, header, name);
    // No end mark and no header write: the record count and date stay as they were.
    writer.write(file, position, bytes);
    writer.flush(file);
}

} // namespace dbf
