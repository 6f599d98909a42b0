#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Tar archives in the POSIX ustar format, without compression, holding regular files only.
namespace archive {

struct TarMember {
    QString name; // a path of at most 100 bytes in UTF-8, '/' between folders
    QByteArray data;
    int mode = 0644;  // permission bits
    qint64 mtime = 0; // seconds since 1970
};

// The whole archive: each member's 512-byte header and its data padded to 512 bytes, then the two
// zero blocks that end an archive, padded to a 10,240-byte record as tar writes it. Throws
// PlatformError when a name is empty or too long for the header.
QByteArray writeTar(const QList<TarMember> &members);

// The members of an archive in stored order. Every header's checksum is verified; a file that is
// cut short, is no tar at all, or holds anything but regular files is refused with a PlatformError
// naming `source` and what is wrong.
QList<TarMember> readTar(const QByteArray &bytes, const QString &source);

} // namespace archive
