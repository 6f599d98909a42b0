#include "platform/archive/TarFormat.h"

#include "platform/base/PlatformError.h"

#include <cstring>

namespace archive {

namespace {

constexpr qsizetype BlockSize = 512;
constexpr qsizetype RecordSize = 20 * BlockSize;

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

qsizetype padded(qsizetype size)
{
    return (size + BlockSize - 1) / BlockSize * BlockSize;
}

// An octal number of width - 1 digits with its terminating NUL.
void putOctal(char *header, Slot slot, qint64 value)
{
    const QByteArray digits = QByteArray::number(value, 8).rightJustified(slot.width - 1, '0');
    std::memcpy(header + slot.offset, digits.constData(), size_t(slot.width - 1));
    header[slot.offset + slot.width - 1] = '\0';
}

QByteArray text(const char *header, Slot slot)
{
    const char *start = header + slot.offset;
    return QByteArray(start, qsizetype(::strnlen(start, size_t(slot.width))));
}

// Octal digits, optionally surrounded by blanks and NULs; -1 when the field holds anything else.
qint64 octal(const char *header, Slot slot)
{
    const QByteArray digits = text(header, slot).trimmed();
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, 8);
    return ok && value >= 0 ? value : -1;
}

// Sums of the header's bytes with the checksum field counted as blanks: tar writers differ on
// whether the bytes are signed, so both are accepted when read.
qint64 checksum(const char *header, bool signedBytes)
{
    qint64 sum = 0;
    for (int i = 0; i < BlockSize; ++i) {
        const bool inChecksum = i >= Checksum.offset && i < Checksum.offset + Checksum.width;
        const char byte = inChecksum ? ' ' : header[i];
        sum +=
            signedBytes ? qint64(static_cast<signed char>(byte)) : qint64(static_cast<unsigned char>(byte));
    }
    return sum;
}

bool allZero(const char *block)
{
    for (int i = 0; i < BlockSize; ++i)
        if (block[i] != 0)
            return false;
    return true;
}

QByteArray header(const TarMember &member)
{
    const QByteArray name = member.name.toUtf8();
    if (name.isEmpty() || name.size() > Name.width)
        throw PlatformError(
            QStringLiteral("The name '%1' cannot be stored in a tar archive: it must have 1 to "
                           "100 bytes")
                .arg(member.name));
    QByteArray block(BlockSize, '\0');
    char *bytes = block.data();
    std::memcpy(bytes + Name.offset, name.constData(), size_t(name.size()));
    putOctal(bytes, Mode, member.mode & 07777);
    putOctal(bytes, Uid, 0);
    putOctal(bytes, Gid, 0);
    putOctal(bytes, Size, member.data.size());
    putOctal(bytes, Mtime, qMax<qint64>(0, member.mtime));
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

[[noreturn]] void refuse(const QString &source, const QString &what)
{
    throw PlatformError(QStringLiteral("%1 is not a readable tar archive: %2").arg(source, what));
}

} // namespace

QByteArray writeTar(const QList<TarMember> &members)
{
    qsizetype total = 2 * BlockSize;
    for (const TarMember &member : members)
        total += BlockSize + padded(member.data.size());
    QByteArray archive;
    archive.reserve(padded(total) + RecordSize);
    for (const TarMember &member : members) {
        archive += header(member);
        archive += member.data;
        archive.append(padded(member.data.size()) - member.data.size(), '\0');
    }
    archive.append(2 * BlockSize, '\0');
    archive.append((RecordSize - archive.size() % RecordSize) % RecordSize, '\0');
    return archive;
}

QList<TarMember> readTar(const QByteArray &bytes, const QString &source)
{
    QList<TarMember> members;
    qsizetype position = 0;
    while (true) {
        const int number = int(members.size()) + 1;
        if (bytes.size() - position < BlockSize)
            refuse(source, position == 0
                               ? QStringLiteral("it is shorter than one header")
                               : QStringLiteral("it ends before its end-of-archive marker (cut short)"));
        const char *block = bytes.constData() + position;
        if (allZero(block)) {
            if (bytes.size() - position < 2 * BlockSize || !allZero(block + BlockSize))
                refuse(source, QStringLiteral("its end-of-archive marker is incomplete (cut short)"));
            return members;
        }
        const qint64 stored = octal(block, Checksum);
        if (stored < 0 || (stored != checksum(block, false) && stored != checksum(block, true)))
            refuse(source,
                   position == 0
                       ? QStringLiteral("its first block is not a tar header")
                       : QStringLiteral("the header of member %1 is damaged (wrong checksum)").arg(number));
        TarMember member;
        const QByteArray prefix = text(block, Prefix);
        const bool ustar = text(block, Magic).startsWith("ustar");
        member.name =
            QString::fromUtf8((ustar && !prefix.isEmpty() ? prefix + '/' : QByteArray()) + text(block, Name));
        const char type = block[TypeFlag.offset];
        if (type != '0' && type != '\0')
            refuse(source,
                   QStringLiteral("member %1 (%2) is not a regular file").arg(number).arg(member.name));
        const qint64 size = octal(block, Size);
        member.mode = int(octal(block, Mode));
        member.mtime = octal(block, Mtime);
        if (size < 0 || member.mode < 0 || member.mtime < 0)
            refuse(source, QStringLiteral("the header of member %1 (%2) holds a number that is not octal")
                               .arg(number)
                               .arg(member.name));
        position += BlockSize;
        if (bytes.size() - position < size)
            refuse(source, QStringLiteral("member %1 (%2) needs %3 bytes but only %4 remain (cut short)")
                               .arg(number)
                               .arg(member.name)
                               .arg(size)
                               .arg(bytes.size() - position));
        member.data = bytes.mid(position, qsizetype(size));
        position += qMin(padded(qsizetype(size)), bytes.size() - position);
        members.append(std::move(member));
    }
}

} // namespace archive
