#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The one way this program writes a file: the bytes go to a temporary file beside the target and
// reach the target's name by one rename, so that a crash, a kill or a full disk at any moment leaves
// the old file or the new one, never a part.
//
// - The temporary file is made with O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC and mode 0600, and gets the
//   caller's mode (umask left out) only when it is complete. Its name is
//       .<target's name>.dorvane-write-<process id>-<six letters or digits>
//   (the target's name cut short where the whole would pass the folder's name limit).
// - A symbolic link at the target is never followed: the rename replaces the link itself, and a
//   writer that refuses existing targets refuses a link like any other file.
// - Before each new temporary file, files of exactly that naming in the same folder are removed when
//   they are stale: their process is gone and they are older than the running process. Nothing else
//   is ever removed; files staged under a name of the caller's choice (see the constructor) are never
//   touched by this cleaning, their owner keeps its own record of them.
// - Every failure is a PlatformError naming the file, the step and the system's cause; the target is
//   then as it was and the temporary file gone (the destructor removes one never committed).
namespace files {

enum class ExistingTarget {
    Replace, // a file (or link) at the target is replaced
    Refuse,  // nothing at the target is ever replaced: commit() fails when the name is taken
};

class SafeFile {
public:
    // Opens a temporary file for target; mode is what the target gets (e.g. 0600). With a
    // stagedName the temporary file is that name in the target's folder instead of the writer's own
    // naming (made with the same flags; a taken name is an error) and is left out of the cleaning.
    SafeFile(const QString &target, int mode, ExistingTarget existing = ExistingTarget::Replace,
             const QString &stagedName = {});
    ~SafeFile();
    SafeFile(const SafeFile &) = delete;
    SafeFile &operator=(const SafeFile &) = delete;

    // Appends bytes to the temporary file (the whole of them, or a PlatformError).
    void write(QByteArrayView bytes);
    // Sets the mode, flushes the file to the disk and closes it, without moving it: the caller may
    // stage several files and switch them later. Once finished, write() is an error.
    void finish();
    // finish() if not done, then the rename (or a link that never replaces, for Refuse) and the
    // flush of the folder. After it the object owns no file.
    void commit();
    // Keeps the finished temporary file on the disk when the object goes (its owner moves it).
    void release();

    const QString &target() const { return m_target; }
    const QString &temporaryPath() const { return m_temporaryPath; }

private:
    void removeTemporary() noexcept;

    QString m_target;
    QString m_temporaryPath;
    QByteArray m_encodedTarget;
    QByteArray m_encodedTemporary; // empty once committed or released
    int m_mode;
    ExistingTarget m_existing;
    int m_fd = -1;
};

// The whole contents of a file written through SafeFile in one call.
void writeFileAtomically(const QString &path, QByteArrayView bytes, int mode,
                         ExistingTarget existing = ExistingTarget::Replace);

// Flushes a folder's entries (a rename or a new file in it) to the disk.
void syncFolder(const QString &folder);

// Makes a folder with exactly this mode (e.g. 0700) unless it is there already (its mode is then left
// as it is); the folder above must exist. Throws PlatformError naming the folder and the cause.
void makeFolder(const QString &path, int mode);

// Whether a file name is a temporary file of SafeFile's own naming.
bool isWriterTemporaryName(QByteArrayView fileName);

// Failure injection for the tests: the next time the given step runs in this process it fails with
// the given errno instead of calling the system. Error 0 clears it.
enum class Step { Create, Write, SetMode, Flush, Close, Rename, FlushFolder };
void failNextStepForTesting(Step step, int error);

} // namespace files
