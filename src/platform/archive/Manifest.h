#pragma once

#include "platform/archive/TarFormat.h"

// The manifest that makes a tar archive a checked backup: a text member MANIFEST stored first,
//   dorvane-backup 1
//   <SHA-256 in lower-case hex> <size in bytes> <name>
// one line per other member, in the archive's order, lines ended by LF, names in UTF-8. Sizes may
// carry leading zeros, so that a writer can leave room for the lines before it knows the sums.
namespace archive {

inline constexpr char ManifestName[] = "MANIFEST";
inline constexpr char ManifestFirstLine[] = "dorvane-backup 1";
// A manifest is read whole: larger ones are refused rather than read.
inline constexpr qint64 ManifestLargest = 1 << 20;

struct ManifestLine {
    QString name;
    qint64 size = 0;
    QByteArray sha256; // lower-case hex
};

// The manifest's text; sizeWidth > 0 writes every size with that many digits.
QByteArray manifestText(const QList<ManifestLine> &lines, int sizeWidth = 0);
// The lines of a manifest; refuses, with a PlatformError naming `source`, text that is not a
// manifest of this format or lists a name twice.
QList<ManifestLine> parseManifest(const QByteArray &text, const QString &source);
[[noreturn]] void refuseBackup(const QString &source, const QString &what);

// The manifest member describing these files (archives built in memory).
TarMember manifestFor(const QList<TarMember> &files);

// Checks an archive's members against its manifest and returns the files it lists (the manifest
// itself left out). Refuses, with a PlatformError naming `source` and what is wrong, an archive
// whose first member is no manifest of this format, a file missing, one whose size or SHA-256 differs
// from its line, a file the manifest does not list, or a name given twice.
QList<TarMember> checkedFiles(const QList<TarMember> &members, const QString &source);

} // namespace archive
