#pragma once

#include <QByteArray>
#include <QString>

namespace backup {

// A file written beside its target under a temporary name and flushed to the disk, then moved into
// place by a rename, so that a crash or a full disk leaves either no file or a complete one. The
// temporary file is removed when the object goes without having been committed. Every failure is a
// PlatformError naming the target and the system's cause.
class StagedFile {
public:
    StagedFile(const QString &target, const QByteArray &data, int mode);
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    void replaceTarget(); // renames over whatever the target is
    void createTarget();  // refuses when the target exists: nothing is ever overwritten

private:
    QString m_target;
    QByteArray m_temporary; // encoded path; empty once committed
};

// Flushes a folder's entries (a rename into it) to the disk.
void syncFolder(const QString &folder);

// A whole file's bytes; throws PlatformError naming the file and the cause.
QByteArray readWholeFile(const QString &path);

} // namespace backup
