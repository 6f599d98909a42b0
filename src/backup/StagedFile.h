#pragma once

#include "platform/files/SafeFile.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace backup {

// A file written whole beside its target through the platform's file writer, then moved into place
// by replaceTarget(), so that several files can be staged before the first one takes its place. The
// temporary file is removed when the object goes without having been committed. Every failure is a
// PlatformError naming the target, the step and the system's cause.
class StagedFile {
public:
    StagedFile(const QString &target, const QByteArray &data, int mode);
    void replaceTarget(); // renames over whatever the target is (a link is replaced, never followed)

private:
    std::unique_ptr<files::SafeFile> m_file;
};

using files::syncFolder;

// A whole file's bytes; throws PlatformError naming the file and the cause.
QByteArray readWholeFile(const QString &path);

} // namespace backup
