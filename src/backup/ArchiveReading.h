#pragma once

#include "platform/archive/Manifest.h"

#include <QByteArrayView>
#include <functional>

// Reads a backup archive once, in bounded pieces: the manifest first, then each member, whose bytes
// are hashed as they pass and handed on. Any fault refuses the archive with a PlatformError naming
// it: a member not listed or listed and missing, a size or SHA-256 that differs, a name that is not
// one of the program's files, no files at all.
namespace backup {

struct MemberSink {
    std::function<void(const archive::ManifestLine &)> begin;
    std::function<void(QByteArrayView)> data;
    std::function<void()> end; // after its SHA-256 was found right
};

QList<archive::ManifestLine> readCheckedArchive(const QString &archivePath, const MemberSink &sink = {});

} // namespace backup
