/*
 * Records, reads and settles the journal a restore keeps in the working directory. writeJournal
 * turns the state, the two paths and each target and staged name pair into lines of words after a
 * fixed first line, and stores them through the atomic writer; readJournal parses them back and
 * rejects any line it does not know. settleInterruptedRestore reads the journal and lists the
 * staged leftovers. In the "switching" state it renames every staged file that still exists over
 * its target; otherwise it changes nothing. In both cases it then deletes the leftovers and the
 * journal and syncs the folder.
 */
#include "backup/RestoreJournal.h"

#include "platform/base/PlatformError.h"
#include "platform/files/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace backup {

namespace {

const QString JournalName = QStringLiteral(".dorvane-restore");
const QString StagedPrefix = QStringLiteral(".dorvane-restore-");
constexpr char FirstLine[] = "dorvane-restore 1";

QByteArray encoded(const QString &text)
{
    // Percent-encoding turns spaces and newlines into escapes, so a path can never add words or
    // lines when readJournal splits on ' ' and '\n'. Only '/' and ':' are kept as they are.
    return QUrl::toPercentEncoding(text, "/:");
}

QString decoded(const QByteArray &text)
{
    return QUrl::fromPercentEncoding(text);
}

[[noreturn]] void unreadable(const QString &path, const QString &what)
{
    throw PlatformError(QStringLiteral("Cannot read the restore journal %1: %2").arg(path, what));
}

QStringList stagedLeftovers(const QString &workingDirectory)
{
    QStringList names;
    // Hidden is needed because every name looked for begins with '.'.
    for (const QString &name : QDir(workingDirectory).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (isStagedName(name) || (name.startsWith(QLatin1Char('.') + JournalName + QLatin1Char('.')) &&
                                   files::isWriterTemporaryName(QFile::encodeName(name))))
            names.append(name); // staged files, and a journal cut off while it was written
    return names;
}

void renameInto(const QDir &dir, const QString &staged, const QString &target)
{
    // On POSIX, rename replaces an existing target in one step, so each target is either the old
    // file or the new one. errno is read straight after the failure.
    if (std::rename(QFile::encodeName(dir.filePath(staged)).constData(),
                    QFile::encodeName(dir.filePath(target)).constData()) != 0)
        throw PlatformError(QStringLiteral("Cannot put %1 in place: %2")
                                .arg(dir.filePath(target), QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

QString journalPath(const QString &workingDirectory)
{
    return QDir(workingDirectory).filePath(JournalName);
}

QString stagedNameFor(const QString &name, const QString &kind)
{
    // Gives ".dorvane-restore-osoby.dbf" for "osoby.dbf", or ".dorvane-restore-old-osoby.dbf" when
    // kind is "old".
    return StagedPrefix + (kind.isEmpty() ? QString() : kind + QLatin1Char('-')) + name;
}

bool isStagedName(const QString &name)
{
    // The journal's own name lacks the trailing '-', so the journal is never taken for a staged
    // file.
    return name.startsWith(StagedPrefix);
}

void writeJournal(const QString &workingDirectory, const RestoreJournal &journal)
{
    QByteArray text = QByteArray(FirstLine) + '\n';
    text += QByteArray("state ") + (journal.state == RestoreJournal::State::Switching ? "switching" : "staging") +
            '\n';
    text += "archive " + encoded(journal.archivePath) + '\n';
    text += "backup " + encoded(journal.automaticBackupPath) + '\n';
    for (const auto &[target, staged] : journal.files)
        text += "file " + encoded(target) + ' ' + encoded(staged) + '\n';
    // Written with mode 0600 through the atomic writer, so a crash leaves either the previous
    // journal or this one.
    files::writeFileAtomically(journalPath(workingDirectory), text, 0600);
}

std::optional<RestoreJournal> readJournal(const QString &workingDirectory)
{
    const QString path = journalPath(workingDirectory);
    QFile file(path);
    // A missing journal means no restore is in progress. Only a journal that exists but cannot be
    // parsed throws.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        unreadable(path, file.errorString());
    // At most 1 MiB is read. Because the text ends in '\n', the split leaves a last empty element,
    // which the loop skips.
    const QList<QByteArray> lines = file.read(1 << 20).split('\n');
    // An empty file gives an empty first element, so it fails here as well.
    if (lines.value(0) != FirstLine)
        unreadable(path, QStringLiteral("it does not begin with \"%1\"").arg(QLatin1String(FirstLine)));
    RestoreJournal journal;
    for (const QByteArray &line : lines.mid(1)) {
        const QList<QByteArray> words = line.split(' ');
        if (line.isEmpty())
            continue;
        // Any state word other than "switching" is read as Staging.
        if (words.size() == 2 && words[0] == "state")
            journal.state = words[1] == "switching" ? RestoreJournal::State::Switching : RestoreJournal::State::Staging;
        else if (words.size() == 2 && words[0] == "archive")
            journal.archivePath = decoded(words[1]);
        else if (words.size() == 2 && words[0] == "backup")
            journal.automaticBackupPath = decoded(words[1]);
        else if (words.size() == 3 && words[0] == "file" && isStagedName(decoded(words[2])) &&
                 !decoded(words[1]).contains(QLatin1Char('/')) && !decoded(words[2]).contains(QLatin1Char('/')))
            journal.files.append({decoded(words[1]), decoded(words[2])});
        else
            unreadable(path, QStringLiteral("the line \"%1\" is not one of its own").arg(QString::fromUtf8(line)));
    }
    return journal;
}

QString settleInterruptedRestore(const QString &workingDirectory)
{
    const std::optional<RestoreJournal> journal = readJournal(workingDirectory);
    // Leftovers are looked for even without a journal: a restore killed before it wrote the
    // journal can still leave staged files.
    const QStringList leftovers = stagedLeftovers(workingDirectory);
    if (!journal && leftovers.isEmpty())
        return {};
    const QDir dir(workingDirectory);
    QString message;
    // In Switching every staged file is complete, so the restore goes forward. Pairs already
    // renamed no longer exist under their staged name and are skipped, so running this again after
    // another interruption only finishes the rest.
    if (journal && journal->state == RestoreJournal::State::Switching) {
        for (const auto &[target, staged] : journal->files)
            if (QFileInfo::exists(dir.filePath(staged)))
                renameInto(dir, staged, target);
        // The renames are made durable before the journal that permits them is removed.
        files::syncFolder(workingDirectory);
        message = QStringLiteral("A restore of the tables from\n%1\nwas interrupted while it replaced them. It has "
                                 "now been finished: the tables are those of the archive.")
                      .arg(QDir::toNativeSeparators(journal->archivePath));
        if (!journal->automaticBackupPath.isEmpty())
            message += QStringLiteral("\nThe tables as they were before are in\n%1")
                           .arg(QDir::toNativeSeparators(journal->automaticBackupPath));
    } else {
        // In the Staging state, or with no journal, no target was touched, so rolling back only
        // means deleting the staged files below.
        message = journal ? QStringLiteral("A restore of the tables from\n%1\nwas interrupted before it replaced "
                                           "any table. It has been rolled back: the tables are as they were.")
                                .arg(QDir::toNativeSeparators(journal->archivePath))
                          : QStringLiteral("A restore of the tables was interrupted before it replaced any "
                                           "table. It has been rolled back: the tables are as they were.");
    }
    // The list is taken again because the renames above have moved some staged files away.
    for (const QString &name : stagedLeftovers(workingDirectory))
        QFile::remove(dir.filePath(name));
    // The journal is removed after the staged files. A crash in between leaves the journal, and
    // the next run settles again with nothing left to delete.
    QFile::remove(journalPath(workingDirectory));
    files::syncFolder(workingDirectory);
    return message;
}

} // namespace backup
