/*
 * Makes names for new backup archives and orders the automatic ones by age. A new name's number is
 * one above the highest found in the folder, and the sort puts the earlier minute-stamped form
 * before the numbered one.
 */
#include "backup/ArchiveNames.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <tuple>

namespace backup {

namespace {

const QRegularExpression &numberedForm()
{
    static const QRegularExpression form(
        QStringLiteral("^(auto-)?dorvane-\\d{4}-\\d\\d-\\d\\d-\\d{6}-(\\d{1,9})\\.tar$"));
    return form;
}

const QRegularExpression &earlierAutomaticForm()
{
    static const QRegularExpression form(
        QStringLiteral("^auto-dorvane-(\\d{4}-\\d\\d-\\d\\d-\\d{4})(?:-(\\d+))?\\.tar$"));
    return form;
}

} // namespace

QString backupFolder(const QString &workingDirectory)
{
    return QDir(workingDirectory).filePath(QStringLiteral("backups"));
}

QString nextArchivePath(const QString &folder, bool automatic, const QDateTime &when)
{
    int highest = 0;
    // Archives taken by hand and automatic ones share one count, hidden and system files included:
    // with '...-7.tar' and 'auto-...-8.tar' present, the next name ends in 9.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = numberedForm().match(name);
        if (match.hasMatch())
            highest = std::max(highest, match.captured(2).toInt());
    }
    const QString name = QStringLiteral("%1dorvane-%2-%3.tar")
                             .arg(automatic ? QStringLiteral("auto-") : QString(),
                                  when.toString(QStringLiteral("yyyy-MM-dd-HHmmss")))
                             .arg(highest + 1);
    return QDir(folder).filePath(name);
}

QStringList automaticArchivesOldestFirst(const QStringList &names)
{
    struct Entry {
        int era; // 0: an earlier release's name, 1: a numbered one
        QString stamp;
        int number;
        QString name;
    };
    QList<Entry> entries;
    for (const QString &name : names) {
        const QRegularExpressionMatch numbered = numberedForm().match(name);
        // A numbered name without the prefix was taken by hand and is skipped, since the earlier
        // form also needs the prefix.
        if (numbered.hasMatch() && !numbered.captured(1).isEmpty()) {
            entries.append({1, {}, numbered.captured(2).toInt(), name});
            continue;
        }
        const QRegularExpressionMatch earlier = earlierAutomaticForm().match(name);
        if (earlier.hasMatch())
            entries.append({0, earlier.captured(1),
                            earlier.captured(2).isEmpty() ? 1 : earlier.captured(2).toInt(), name});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        // Era first, so every earlier name comes before every numbered one; earlier names then
        // order by stamp as text, which suits the fixed-width date, then by number; numbered ones
        // have an empty stamp and order by number alone.
        return std::tie(a.era, a.stamp, a.number) < std::tie(b.era, b.stamp, b.number);
    });
    QStringList sorted;
    for (const Entry &entry : entries)
        sorted.append(entry.name);
    return sorted;
}

} // namespace backup
