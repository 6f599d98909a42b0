/*
 * Writes and reads the MANIFEST member and checks an archive against it. manifestFor hashes
 * in-memory files into lines and manifestText renders them; checkedFiles parses the first member
 * with parseManifest, indexes the other members by name, then compares size and SHA-256 line by
 * line. Every refusal goes through refuseBackup, which throws a PlatformError naming the source.
 */
#include "platform/archive/Manifest.h"

#include "platform/archive/Sha256.h"
#include "platform/base/PlatformError.h"

#include <QHash>
#include <QSet>

namespace archive {

namespace {

bool isLowerHex(const QByteArray &text)
{
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool isDigits(const QByteArray &text)
{
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    // At most 18 decimal digits always fit in a qint64, so toLongLong cannot overflow; an empty
    // size is refused.
    return !text.isEmpty() && text.size() <= 18;
}

} // namespace

void refuseBackup(const QString &source, const QString &what)
{
    throw PlatformError(QStringLiteral("%1 is not a sound backup: %2").arg(source, what));
}

QByteArray manifestText(const QList<ManifestLine> &lines, int sizeWidth)
{
    QByteArray text = QByteArray(ManifestFirstLine) + '\n';
    for (const ManifestLine &line : lines)
        text += line.sha256 + ' ' + QByteArray::number(line.size).rightJustified(sizeWidth, '0') + ' ' +
                line.name.toUtf8() + '\n';
    return text;
}

QList<ManifestLine> parseManifest(const QByteArray &manifest, const QString &source)
{
    // Text ending in a line break splits with a last empty element, e.g. "dorvane-backup 1\n" into
    // the first line and "", which the check below requires.
    QList<QByteArray> lines = manifest.split('\n');
    if (lines.isEmpty() || lines.first() != ManifestFirstLine)
        refuseBackup(
            source,
            QStringLiteral("its MANIFEST does not begin with \"%1\"").arg(QLatin1String(ManifestFirstLine)));
    if (!lines.last().isEmpty())
        refuseBackup(source, QStringLiteral("its MANIFEST does not end with a line break (cut short)"));
    // With the trailing empty element gone, an empty line inside the text stays and fails the
    // format check below.
    lines.removeLast();
    QList<ManifestLine> entries;
    QSet<QString> listed;
    for (int index = 1; index < lines.size(); ++index) {
        const QByteArray &text = lines[index];
        const qsizetype firstBlank = text.indexOf(' ');
        const qsizetype secondBlank = text.indexOf(' ', firstBlank + 1);
        ManifestLine line;
        line.sha256 = text.left(firstBlank);
        const QByteArray size = text.mid(firstBlank + 1, secondBlank - firstBlank - 1);
        line.size = size.toLongLong();
        // Only the first two blanks split the line, so a name may itself hold blanks.
        line.name = QString::fromUtf8(text.mid(secondBlank + 1));
        // The fields are cut before being checked; 64 is the length of a SHA-256 in hex, and a
        // missing second blank gives secondBlank -1.
        if (firstBlank != 64 || secondBlank < 0 || !isLowerHex(line.sha256) || !isDigits(size) ||
            line.name.isEmpty())
            refuseBackup(source,
                         QStringLiteral("line %1 of its MANIFEST is not \"SHA-256 size name\"").arg(index + 1));
        if (listed.contains(line.name))
            refuseBackup(source, QStringLiteral("its MANIFEST lists %1 twice").arg(line.name));
        listed.insert(line.name);
        entries.append(line);
    }
    return entries;
}

TarMember manifestFor(const QList<TarMember> &files)
{
    QList<ManifestLine> lines;
    for (const TarMember &file : files)
        lines.append({file.name, file.data.size(), Sha256::hexOf(file.data)});
    TarMember manifest;
    manifest.name = QLatin1String(ManifestName);
    manifest.data = manifestText(lines);
    manifest.mode = 0644;
    manifest.mtime = files.isEmpty() ? 0 : files.first().mtime;
    return manifest;
}

QList<TarMember> checkedFiles(const QList<TarMember> &members, const QString &source)
{
    if (members.isEmpty() || members.first().name != QLatin1String(ManifestName))
        refuseBackup(source, QStringLiteral("it has no MANIFEST as its first member"));
    const QList<ManifestLine> entries = parseManifest(members.first().data, source);

    QHash<QString, const TarMember *> present;
    // Starts after the manifest; a later member named MANIFEST also counts as given twice.
    for (qsizetype index = 1; index < members.size(); ++index) {
        const TarMember &member = members[index];
        if (present.contains(member.name) || member.name == QLatin1String(ManifestName))
            refuseBackup(source, QStringLiteral("it holds %1 twice").arg(member.name));
        present.insert(member.name, &member);
    }
    QSet<QString> listed;
    QList<TarMember> files;
    // Files come out in the manifest's order; the size is compared before the costlier hash.
    for (const ManifestLine &line : entries) {
        listed.insert(line.name);
        const TarMember *member = present.value(line.name);
        if (!member)
            refuseBackup(source, QStringLiteral("%1, listed in its MANIFEST, is missing").arg(line.name));
        if (member->data.size() != line.size)
            refuseBackup(source, QStringLiteral("%1 has %2 bytes where its MANIFEST says %3")
                                     .arg(line.name)
                                     .arg(member->data.size())
                                     .arg(line.size));
        if (Sha256::hexOf(member->data) != line.sha256)
            refuseBackup(source,
                         QStringLiteral("%1 does not match its SHA-256 in the MANIFEST (damaged)").arg(line.name));
        files.append(*member);
    }
    // This second pass catches members the manifest never lists, which the loop above cannot see.
    for (qsizetype index = 1; index < members.size(); ++index)
        if (!listed.contains(members[index].name))
            refuseBackup(source,
                         QStringLiteral("it holds %1, which its MANIFEST does not list").arg(members[index].name));
    return files;
}

} // namespace archive
