#pragma once

#include <QStringList>
#include <QTextStream>

// The backup commands of dorvane-tables, called with the words after the tool's name:
//   backup DIR [ARCHIVE]   prints the archive's path and nothing else (quiet enough for cron)
//   restore ARCHIVE DIR    refuses while the program holds the tables
// Returns the exit status, or -1 when the words are not one of these commands. Failures throw
// PlatformError.
int runBackupCommand(const QStringList &args, QTextStream &out);

// Finishes or rolls back a restore cut off in the folder and says so in one line on err. Throws
// PlatformError when the journal cannot be read or the switch cannot be finished.
void settleRestoreIn(const QString &workingDirectory, QTextStream &err);
