#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The record a restore keeps in the working directory while it replaces the tables, the file
// ".dorvane-restore": the archive, the automatic backup taken before, and each file with the name it
// is staged under (".dorvane-restore-<name>" beside it). Written through the one file writer, so it is
// there whole or not at all. While it says "staging" no table has been touched; once it says
// "switching" every new file is complete on the disk and the switch can always be finished.
namespace backup {

struct RestoreJournal {
    enum class State { Staging, Switching };
    State state = State::Staging;
    QString archivePath;
    QString automaticBackupPath;
    QList<QPair<QString, QString>> files; // target name, staged name
};

QString journalPath(const QString &workingDirectory);
QString stagedNameFor(const QString &name, const QString &kind = {});
bool isStagedName(const QString &name);

void writeJournal(const QString &workingDirectory, const RestoreJournal &journal);
// Throws PlatformError when it is there but cannot be read.
std::optional<RestoreJournal> readJournal(const QString &workingDirectory);

// Finishes or rolls back a restore that was interrupted (a kill, a crash, a power cut) while the
// caller holds the folder's lock. Returns what was done in the words of a message to the operator,
// empty when there was nothing to do.
QString settleInterruptedRestore(const QString &workingDirectory);

// The test builds stop or slow a restore at its steps when the environment asks
// (DORVANE_RESTORE_KILL_AT_STEP=N kills the process at step N, DORVANE_RESTORE_STEP_MS=M waits M
// milliseconds at each step); the installed program never reads these.
void restoreStep();

} // namespace backup
