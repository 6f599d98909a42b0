/*
 * Builds and reads ustar archives of regular files through fixed header slots. tarHeader,
 * tarPadding and tarEnd give the pieces a writer emits in order: header, data and padding per
 * member, then the end. TarReader consumes a device in that order: next checks and decodes a
 * header, read hands out that member's data, and the following next skips what was left and the
 * padding, with m_position, m_left and m_padding carrying the state between calls.
 */
#include "platform/archive/TarFormat.h"

#include "platform/base/PlatformError.h"

#include <QBuffer>
#include <cstring>

namespace archive {

namespace {

constexpr qsizetype RecordSize = 20 * TarBlockSize;

// Offsets and widths of the ustar header's fields.
struct Slot {
    int offset;
    int width;
};
constexpr Slot Name{0, 100};
constexpr Slot Mode{100, 8};
constexpr Slot Uid{108, 8};
constexpr Slot Gid{116, 8};
constexpr Slot Size{124, 12};
constexpr Slot Mtime{136, 12};
constexpr Slot Checksum{148, 8};
constexpr Slot TypeFlag{156, 1};
constexpr Slot Magic{257, 6};
constexpr Slot Version{263, 2};
constexpr Slot Prefix{345, 155};

// An octal number of width - 1 digits with its terminating NUL.
void putOctal(char *header, Slot slot, qint64 value)
{
    // Mode 0644 in the 8-wide Mode slot becomes "0000644" plus NUL; rightJustified does not cut,
    // so callers keep values within width - 1 digits.
    const QByteArray digits = QByteArray::number(value, 8).rightJustified(slot.width - 1, '0');
    std::memcpy(header + slot.offset, digits.constData(), size_t(slot.width - 1));
    header[slot.offset + slot.width - 1] = '\0';
}

QByteArray text(const char *header, Slot slot)
{
    const char *start = header + slot.offset;
    // strnlen stops at the first NUL or at the slot's width, so a full 100-byte name without NUL
    // is read whole.
    return QByteArray(start, qsizetype(::strnlen(start, size_t(slot.width))));
}

// Octal digits, optionally surrounded by blanks and NULs; -1 when the field holds anything else.
qint64 octal(const char *header, Slot slot)
{
    // text stops at the first NUL, so a slot starting with NUL reads as empty and yields 0.
    const QByteArray digits = text(header, slot).trimmed();
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, 8);
    // A leading minus parses but is refused here, as are digits 8 and 9, which base 8 rejects.
    return ok && value >= 0 ? value : -1;
}

// Sums of the header's bytes with the checksum field counted as blanks: tar writers differ on
// whether the bytes are signed, so both are accepted when read.
qint64 checksum(const char *header, bool signedBytes)
{
    qint64 sum = 0;
    for (int i = 0; i < TarBlockSize; ++i) {
        // The eight checksum bytes count as blanks, so the sum is the same before and after the
        // field is filled.
        const bool inChecksum = i >= Checksum.offset && i < Checksum.offset + Checksum.width;
        const char byte = inChecksum ? ' ' : header[i];
        // The two sums differ only for bytes of 0x80 and above, such as those of UTF-8 names.
        sum +=
            signedBytes ? qint64(static_cast<signed char>(byte)) : qint64(static_cast<unsigned char>(byte));
    }
    return sum;
}

bool allZero(const char *block)
{
    for (int i = 0; i < TarBlockSize; ++i)
        if (block[i] != 0)
            return false;
    return true;
}

[[noreturn]] void refuse(const QString &source, const QString &what)
{
    throw PlatformError(QStringLiteral("%1 is not a readable tar archive: %2").arg(source, what));
}

} // namespace

QByteArray tarHeader(const TarEntry &entry)
{
    const QByteArray name = entry.name.toUtf8();
    // Exactly 100 bytes fits with no NUL after it, which the reader's strnlen handles.
    if (name.isEmpty() || name.size() > Name.width)
        throw PlatformError(
            QStringLiteral("The name '%1' cannot be stored in a tar archive: it must have 1 to "
                           "100 bytes")
                .arg(entry.name));
    if (entry.size < 0 || entry.size > TarLargestMember)
        throw PlatformError(QStringLiteral("%1 cannot be stored in a tar archive: it has %2 bytes, more "
                                           "than the %3 a member may have")
                                .arg(entry.name)
                                .arg(entry.size)
                                .arg(TarLargestMember));
    QByteArray block(TarBlockSize, '\0');
    char *bytes = block.data();
    std::memcpy(bytes + Name.offset, name.constData(), size_t(name.size()));
    putOctal(bytes, Mode, entry.mode & 07777);
    putOctal(bytes, Uid, 0);
    putOctal(bytes, Gid, 0);
    putOctal(bytes, Size, entry.size);
    // Clamped to eleven octal digits so putOctal's digits fit the 12-wide slot; the size fits by
    // the check above.
    putOctal(bytes, Mtime, qBound<qint64>(0, entry.mtime, 077777777777LL));
    bytes[TypeFlag.offset] = '0';
    std::memcpy(bytes + Magic.offset, "ustar", 6);
    std::memcpy(bytes + Version.offset, "00", 2);
    // The checksum: six octal digits, a NUL and a blank.
    const QByteArray sum = QByteArray::number(checksum(bytes, false), 8).rightJustified(6, '0');
    std::memcpy(bytes + Checksum.offset, sum.constData(), 6);
    bytes[Checksum.offset + 6] = '\0';
    bytes[Checksum.offset + 7] = ' ';
    return block;
}

qsizetype tarPadding(qint64 size)
{
    // Size 700 leaves 188 bytes in the last block and needs 324 zeros; size 1024 or 0 needs none.
    return qsizetype((TarBlockSize - size % TarBlockSize) % TarBlockSize);
}

QByteArray tarEnd(qint64 written)
{
    const qint64 total = written + 2 * TarBlockSize;
    // written 1536 gives total 2560 and 7,680 extra zeros, 8,704 bytes in all, ending the archive
    // at 10,240.
    return QByteArray(qsizetype(2 * TarBlockSize + (RecordSize - total % RecordSize) % RecordSize), '\0');
}

TarReader::TarReader(QIODevice &device, QString source) : m_device(device), m_source(std::move(source)) {}

void TarReader::readExactly(char *into, qint64 length, const QString &whatIsCut)
{
    qint64 done = 0;
    while (done < length) {
        // A read may return fewer bytes than asked, hence the loop; 0 is taken as the end and
        // refused as a cut archive, and a negative count is a device error.
        const qint64 got = m_device.read(into + done, length - done);
        if (got < 0)
            throw PlatformError(QStringLiteral("Cannot read %1: %2").arg(m_source, m_device.errorString()));
        if (got == 0)
            refuse(m_source, whatIsCut);
        done += got;
    }
    m_position += length;
}

void TarReader::skip(qint64 length)
{
    // Reads and discards rather than seeking, so sequential devices work too.
    char piece[64 * 1024];
    while (length > 0) {
        const qint64 step = qMin<qint64>(length, sizeof piece);
        readExactly(piece, step,
                    QStringLiteral("member %1 (%2) is cut short").arg(m_number).arg(m_current));
        length -= step;
    }
}

bool TarReader::next(TarEntry &entry)
{
    // Whatever the caller did not read of the previous member is consumed first, so the header is
    // read at the right offset.
    skip(m_left);
    m_left = 0;
    // The padding of the last member may be missing at the very end of a cut archive.
    if (m_padding > 0) {
        const qint64 padding = m_padding;
        m_padding = 0;
        skip(padding);
    }
    const int number = m_number + 1;
    char block[TarBlockSize];
    // m_position 0 means no header was read yet, which picks the message.
    readExactly(block, TarBlockSize,
                m_position == 0 ? QStringLiteral("it is shorter than one header")
                                : QStringLiteral("it ends before its end-of-archive marker (cut short)"));
    // One zero block starts the end marker; the second must be zero too.
    if (allZero(block)) {
        char second[TarBlockSize];
        readExactly(second, TarBlockSize, QStringLiteral("its end-of-archive marker is incomplete (cut short)"));
        if (!allZero(second))
            refuse(m_source, QStringLiteral("its end-of-archive marker is incomplete (cut short)"));
        return false;
    }
    const qint64 stored = octal(block, Checksum);
    if (stored < 0 || (stored != checksum(block, false) && stored != checksum(block, true)))
        refuse(m_source,
               m_position == TarBlockSize
                   ? QStringLiteral("its first block is not a tar header")
                   : QStringLiteral("the header of member %1 is damaged (wrong checksum)").arg(number));
    const QByteArray prefix = text(block, Prefix);
    // Only ustar headers carry a prefix field, joined to the name with '/'.
    const bool ustar = text(block, Magic).startsWith("ustar");
    entry.name =
        QString::fromUtf8((ustar && !prefix.isEmpty() ? prefix + '/' : QByteArray()) + text(block, Name));
    const char type = block[TypeFlag.offset];
    if (type != '0' && type != '\0')
        refuse(m_source, QStringLiteral("member %1 (%2) is not a regular file").arg(number).arg(entry.name));
    entry.size = octal(block, Size);
    entry.mode = int(octal(block, Mode));
    entry.mtime = octal(block, Mtime);
    if (entry.size < 0 || entry.mode < 0 || entry.mtime < 0)
        refuse(m_source, QStringLiteral("the header of member %1 (%2) holds a number that is not octal")
                             .arg(number)
                             .arg(entry.name));
    // Random-access devices can be checked against the member's size now; sequential ones find a
    // cut only while reading.
    if (!m_device.isSequential() && m_device.size() - m_position < entry.size)
        refuse(m_source, QStringLiteral("member %1 (%2) needs %3 bytes but only %4 remain (cut short)")
                             .arg(number)
                             .arg(entry.name)
                             .arg(entry.size)
                             .arg(m_device.size() - m_position));
    // State changes only after every check passed, so m_number counts accepted members.
    m_number = number;
    m_current = entry.name;
    m_left = entry.size;
    m_padding = tarPadding(entry.size);
    return true;
}

void TarReader::read(QByteArray &into, qsizetype max)
{
    // At the member's end length is 0, readExactly reads nothing and into comes out empty.
    const qint64 length = qMin<qint64>(m_left, max);
    into.resize(qsizetype(length));
    readExactly(into.data(), length,
                QStringLiteral("member %1 (%2) is cut short").arg(m_number).arg(m_current));
    m_left -= length;
}

QByteArray writeTar(const QList<TarMember> &members)
{
    QByteArray archive;
    for (const TarMember &member : members) {
        archive += tarHeader({member.name, member.data.size(), member.mode, member.mtime});
        archive += member.data;
        archive.append(tarPadding(member.data.size()), '\0');
    }
    archive += tarEnd(archive.size());
    return archive;
}

QList<TarMember> readTar(const QByteArray &bytes, const QString &source)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TarReader reader(buffer, source);
    QList<TarMember> members;
    TarEntry entry;
    while (reader.next(entry)) {
        TarMember member{entry.name, {}, entry.mode, entry.mtime};
        // max is the member's full size, so one call takes all its data.
        reader.read(member.data, qsizetype(entry.size));
        members.append(std::move(member));
    }
    return members;
}

} // namespace archive
