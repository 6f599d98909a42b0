#pragma once

#include "platform/archive/TarFormat.h"

// The manifest that makes a tar archive a checked backup: a text member MANIFEST stored first,
//   dorvane-backup 1
//   <SHA-256 in lower-case hex> <size in bytes> <name>
// one line per other member, in the archive's order, lines ended by LF, names in UTF-8.
namespace archive {

inline constexpr char ManifestName[] = "MANIFEST";
inline constexpr char ManifestFirstLine[] = "dorvane-backup 1";

// The manifest member describing these files.
TarMember manifestFor(const QList<TarMember> &files);

// Checks an archive's members against its manifest and returns the files it lists (the manifest
// itself left out). Refuses, with a PlatformError naming `source` and what is wrong, an archive
// whose first member is no manifest of this format, a file missing, one whose size or SHA-256 differs
// from its line, a file the manifest does not list, or a name given twice.
QList<TarMember> checkedFiles(const QList<TarMember> &members, const QString &source);

} // namespace archive
