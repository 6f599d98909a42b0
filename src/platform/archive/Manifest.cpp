#include "platform/archive/Manifest.h"

#include "platform/base/PlatformError.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

namespace archive {

namespace {

QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

struct Line {
    QByteArray sha256;
    qint64 size = 0;
};

[[noreturn]] void refuse(const QString &source, const QString &what)
{
    throw PlatformError(QStringLiteral("%1 is not a sound backup: %2").arg(source, what));
}

bool isLowerHex(const QByteArray &text)
{
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// name -> its line, in the manifest's order.
QList<QPair<QString, Line>> parse(const QByteArray &manifest, const QString &source)
{
    QList<QByteArray> lines = manifest.split('\n');
    if (lines.isEmpty() || lines.first() != ManifestFirstLine)
        refuse(
            source,
            QStringLiteral("its MANIFEST does not begin with \"%1\"").arg(QLatin1String(ManifestFirstLine)));
    if (!lines.last().isEmpty())
        refuse(source, QStringLiteral("its MANIFEST does not end with a line break (cut short)"));
    lines.removeLast();
    QList<QPair<QString, Line>> entries;
    for (int index = 1; index < lines.size(); ++index) {
        const QByteArray &text = lines[index];
        const qsizetype firstBlank = text.indexOf(' ');
        const qsizetype secondBlank = text.indexOf(' ', firstBlank + 1);
        Line line;
        line.sha256 = text.left(firstBlank);
        bool sizeOk = false;
        line.size = text.mid(firstBlank + 1, secondBlank - firstBlank - 1).toLongLong(&sizeOk);
        const QString name = QString::fromUtf8(text.mid(secondBlank + 1));
        if (firstBlank != 64 || secondBlank < 0 || !isLowerHex(line.sha256) || !sizeOk || line.size < 0 ||
            name.isEmpty())
            refuse(source,
                   QStringLiteral("line %1 of its MANIFEST is not \"SHA-256 size name\"").arg(index + 1));
        entries.append({name, line});
    }
    return entries;
}

} // namespace

TarMember manifestFor(const QList<TarMember> &files)
{
    QByteArray text = QByteArray(ManifestFirstLine) + '\n';
    for (const TarMember &file : files)
        text += sha256Hex(file.data) + ' ' + QByteArray::number(file.data.size()) + ' ' + file.name.toUtf8() +
                '\n';
    TarMember manifest;
    manifest.name = QLatin1String(ManifestName);
    manifest.data = text;
    manifest.mode = 0644;
    manifest.mtime = files.isEmpty() ? 0 : files.first().mtime;
    return manifest;
}

QList<TarMember> checkedFiles(const QList<TarMember> &members, const QString &source)
{
    if (members.isEmpty() || members.first().name != QLatin1String(ManifestName))
        refuse(source, QStringLiteral("it has no MANIFEST as its first member"));
    const QList<QPair<QString, Line>> entries = parse(members.first().data, source);

    QHash<QString, const TarMember *> present;
    for (qsizetype index = 1; index < members.size(); ++index) {
        const TarMember &member = members[index];
        if (present.contains(member.name) || member.name == QLatin1String(ManifestName))
            refuse(source, QStringLiteral("it holds %1 twice").arg(member.name));
        present.insert(member.name, &member);
    }
    QSet<QString> listed;
    for (const auto &[name, line] : entries) {
        if (listed.contains(name))
            refuse(source, QStringLiteral("its MANIFEST lists %1 twice").arg(name));
        listed.insert(name);
    }
    QList<TarMember> files;
    for (const auto &[name, line] : entries) {
        const TarMember *member = present.value(name);
        if (!member)
            refuse(source, QStringLiteral("%1, listed in its MANIFEST, is missing").arg(name));
        if (member->data.size() != line.size)
            refuse(source, QStringLiteral("%1 has %2 bytes where its MANIFEST says %3")
                               .arg(name)
                               .arg(member->data.size())
                               .arg(line.size));
        if (sha256Hex(member->data) != line.sha256)
            refuse(source,
                   QStringLiteral("%1 does not match its SHA-256 in the MANIFEST (damaged)").arg(name));
        files.append(*member);
    }
    for (qsizetype index = 1; index < members.size(); ++index)
        if (!listed.contains(members[index].name))
            refuse(source,
                   QStringLiteral("it holds %1, which its MANIFEST does not list").arg(members[index].name));
    return files;
}

} // namespace archive
