#include "backup/ArchiveNames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <tuple>

namespace backup {

namespace {

const QString Prefix = QStringLiteral("dorvane-");
const QString AutomaticPrefix = QStringLiteral("auto-");
const QString Extension = QStringLiteral(".tar");

QString stamp(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd-HHmm"));
}

} // namespace

QString backupFolder(const QString &workingDirectory)
{
    return QDir(workingDirectory).filePath(QStringLiteral("backups"));
}

QString datedArchiveName(const QDateTime &when)
{
    return Prefix + stamp(when) + Extension;
}

QString automaticArchiveName(const QDateTime &when)
{
    return AutomaticPrefix + datedArchiveName(when);
}

QString unusedPath(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    QString path = dir.filePath(name);
    const QString base = name.endsWith(Extension) ? name.chopped(Extension.size()) : name;
    for (int suffix = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++suffix)
        path = dir.filePath(QStringLiteral("%1-%2%3").arg(base).arg(suffix).arg(Extension));
    return path;
}

QStringList automaticArchivesOldestFirst(const QStringList &names)
{
    static const QRegularExpression form(
        QStringLiteral("^auto-dorvane-(\\d{4}-\\d\\d-\\d\\d-\\d{4})(?:-(\\d+))?\\.tar$"));
    struct Entry {
        QString stamp;
        int suffix;
        QString name;
    };
    QList<Entry> entries;
    for (const QString &name : names) {
        const QRegularExpressionMatch match = form.match(name);
        if (match.hasMatch())
            entries.append(
                {match.captured(1), match.captured(2).isEmpty() ? 1 : match.captured(2).toInt(), name});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return std::tie(a.stamp, a.suffix) < std::tie(b.stamp, b.suffix);
    });
    QStringList sorted;
    for (const Entry &entry : entries)
        sorted.append(entry.name);
    return sorted;
}

} // namespace backup
