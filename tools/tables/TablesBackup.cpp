/*
 * Turns the tool's backup and restore words into calls on the backup module and prints what those
 * calls return. It also reports, in one line, how a restore that was cut off got settled.
 * PlatformError from the module passes through to the caller.
 */
#include "TablesBackup.h"

#include "backup/TableBackup.h"
#include "backup/TableRestore.h"

int runBackupCommand(const QStringList &args, QTextStream &out)
{
    const QString command = args.value(0);
    if (command == QLatin1String("backup") && (args.size() == 2 || args.size() == 3)) {
        out << backup::backupTables(args[1], args.value(2)).archivePath << '\n';
        return 0;
    }
    if (command == QLatin1String("restore") && args.size() == 3) {
        const backup::RestoreResult result = backup::restoreTables(args[1], args[2]);
        out << "restored " << result.files.join(QLatin1String(", ")) << " from " << args[1] << '\n';
        if (result.registerCardsKept > 0)
            out << "kept " << result.registerCardsKept
                << " cards of the current card register that the archive's lacks\n";
        if (!result.automaticBackupPath.isEmpty())
            out << "the tables before the restore are in " << result.automaticBackupPath << '\n';
        return 0;
    }
    return -1;
}

void settleRestoreIn(const QString &workingDirectory, QTextStream &err)
{
    const QString settled = backup::finishInterruptedRestore(workingDirectory);
    if (!settled.isEmpty())
        err << "dorvane-tables: " << QString(settled).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
    err.flush();
}
