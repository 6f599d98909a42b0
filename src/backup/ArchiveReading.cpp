/*
 * Reads a backup tar archive in one pass and refuses it at the first fault. The manifest must come
 * first and within its size limit; its lines must name program files and are indexed by name. Each
 * later member is matched to its line, checked for size, streamed in pieces through one hash and
 * the caller's optional sink callbacks, and its digest compared; at the end every listed file must
 * have been seen.
 */
#include "backup/ArchiveReading.h"

#include "backup/ProgramFiles.h"
#include "platform/archive/Sha256.h"
#include "platform/base/PlatformError.h"

#include <QFile>
#include <QHash>

namespace backup {

namespace {

// 1 MiB per read, which bounds the memory one member takes however large it is.
constexpr qsizetype Piece = 1 << 20;

} // namespace

QList<archive::ManifestLine> readCheckedArchive(const QString &archivePath, const MemberSink &sink)
{
    using archive::refuseBackup;
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw PlatformError(QStringLiteral("Cannot read %1: %2").arg(archivePath, file.errorString()));
    archive::TarReader reader(file, archivePath);
    archive::TarEntry entry;
    if (!reader.next(entry) || entry.name != QLatin1String(archive::ManifestName))
        refuseBackup(archivePath, QStringLiteral("it has no MANIFEST as its first member"));
    // Checked before the read, so a manifest over the limit is never read into memory.
    if (entry.size > archive::ManifestLargest)
        refuseBackup(archivePath, QStringLiteral("its MANIFEST has %1 bytes, more than the %2 a manifest may have")
                                      .arg(entry.size)
                                      .arg(archive::ManifestLargest));
    QByteArray text;
    reader.read(text, qsizetype(entry.size));
    const QList<archive::ManifestLine> lines = archive::parseManifest(text, archivePath);
    if (lines.isEmpty())
        refuseBackup(archivePath, QStringLiteral("it holds no tables"));
    QHash<QString, qsizetype> listed;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (!isProgramFileName(lines[index].name))
            refuseBackup(archivePath, QStringLiteral("it holds %1, which is not one of the program's table "
                                                     "or memo files")
                                          .arg(lines[index].name));
        // If a name is listed twice the later index replaces the earlier, whose line is then never
        // seen and is refused as missing at the end.
        listed.insert(lines[index].name, index);
    }

    QList<bool> seen(lines.size(), false);
    archive::Sha256 sum;
    QByteArray piece;
    while (reader.next(entry)) {
        const auto found = listed.constFind(entry.name);
        // Not being in listed, a member named like the manifest is reported as held twice, the
        // first member having been the manifest.
        if (found == listed.constEnd())
            refuseBackup(archivePath,
                         entry.name == QLatin1String(archive::ManifestName)
                             ? QStringLiteral("it holds %1 twice").arg(entry.name)
                             : QStringLiteral("it holds %1, which its MANIFEST does not list").arg(entry.name));
        const archive::ManifestLine &line = lines[*found];
        if (seen[*found])
            refuseBackup(archivePath, QStringLiteral("it holds %1 twice").arg(entry.name));
        seen[*found] = true;
        if (entry.size != line.size)
            refuseBackup(archivePath, QStringLiteral("%1 has %2 bytes where its MANIFEST says %3")
                                          .arg(line.name)
                                          .arg(entry.size)
                                          .arg(line.size));
        // begin runs only after the name and size checks; data is handed on before the digest is
        // checked, so a sink must be ready to drop what it took when a refusal follows.
        if (sink.begin)
            sink.begin(line);
        while (true) {
            reader.read(piece, Piece);
            // An empty piece ends the member.
            if (piece.isEmpty())
                break;
            sum.add(piece);
            if (sink.data)
                sink.data(piece);
        }
        if (sum.hexResult() != line.sha256)
            refuseBackup(archivePath,
                         QStringLiteral("%1 does not match its SHA-256 in the MANIFEST (damaged)").arg(line.name));
        // end therefore runs only for a member whose digest matched.
        if (sink.end)
            sink.end();
    }
    // A listed member that never came is found only after the whole archive passed through the
    // sink.
    for (qsizetype index = 0; index < lines.size(); ++index)
        if (!seen[index])
            refuseBackup(archivePath, QStringLiteral("%1, listed in its MANIFEST, is missing").arg(lines[index].name));
    return lines;
}

} // namespace backup
