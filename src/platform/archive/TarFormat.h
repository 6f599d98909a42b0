#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// Tar archives in the POSIX ustar format, without compression, holding regular files only. Written
// and read member by member in pieces, so that an archive of any size needs a bounded memory.
namespace archive {

inline constexpr qsizetype TarBlockSize = 512;
// The largest member a ustar header can state: eleven octal digits.
inline constexpr qint64 TarLargestMember = 077777777777LL;

struct TarMember {
    QString name; // a path of at most 100 bytes in UTF-8, '/' between folders
    QByteArray data;
    int mode = 0644;  // permission bits
    qint64 mtime = 0; // seconds since 1970
};

struct TarEntry {
    QString name;
    qint64 size = 0;
    int mode = 0644;
    qint64 mtime = 0;
};

// A member's 512-byte header. Throws PlatformError when the name is empty or too long for the
// header, or the size too large for it.
QByteArray tarHeader(const TarEntry &entry);
// The zero bytes that pad a member's data of this size to whole blocks.
qsizetype tarPadding(qint64 size);
// The two zero blocks that end an archive, padded to a 10,240-byte record as tar writes it, for an
// archive of written bytes so far.
QByteArray tarEnd(qint64 written);

// Reads an archive's members in stored order from a device opened for reading. Every header's
// checksum is verified; an archive that is cut short, is no tar at all, or holds anything but
// regular files is refused with a PlatformError naming `source` and what is wrong.
class TarReader {
public:
    TarReader(QIODevice &device, QString source);

    // The next member's header, skipping what was not read of the one before; false at the
    // archive's end-of-archive marker.
    bool next(TarEntry &entry);
    // Up to max bytes of the current member's data into into; an empty into at the member's end.
    void read(QByteArray &into, qsizetype max);

private:
    void readExactly(char *into, qint64 length, const QString &whatIsCut);
    void skip(qint64 length);

    QIODevice &m_device;
    QString m_source;
    int m_number = 0;      // members read so far
    qint64 m_position = 0; // bytes consumed
    qint64 m_left = 0;     // data of the current member not read yet
    qint64 m_padding = 0;  // zero bytes after it
    QString m_current;
};

// The whole archive in memory (for small archives and tests). Throws as tarHeader does.
QByteArray writeTar(const QList<TarMember> &members);
QList<TarMember> readTar(const QByteArray &bytes, const QString &source);

} // namespace archive
