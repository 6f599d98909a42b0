#pragma once

#include <QtGlobal>

class QFile;

namespace dbf {

// What the file system says about an open file without reading it: size, modification and status
// change times (to the nanosecond where the file system keeps them), device and inode. A later write
// by anyone changes the size or the times, unless it lands in the same clock tick as the stamp: a
// stamp whose times are not yet a safe margin older than the clock reading taken with it is racy,
// and then only a comparison of the contents proves the file unchanged.
class FileStamp {
public:
    // The stamp of an open file; an invalid stamp when the platform cannot tell (it matches nothing).
    static FileStamp of(const QFile &file);

    bool isValid() const { return m_valid; }
    // Same size, times, device and inode. Invalid stamps are never the same.
    bool sameFileState(const FileStamp &other) const;
    // No later write can leave this stamp's times unchanged.
    bool isSettled() const { return m_settled; }
    // Taken after the holder's own write: the contents are known only from what was written, and a
    // write by someone else just before it would hide behind the new times, so the stamp is racy.
    void distrust() { m_settled = false; }

private:
    bool m_valid = false;
    bool m_settled = false;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_size = 0;
    qint64 m_modifiedNs = 0;
    qint64 m_changedNs = 0;
};

} // namespace dbf
