// dorvane-tables: makes the program's three empty tables, and prints or checks any dBASE table.
//   dorvane-tables create DIR   osoby.dbf, grupa.dbf, sprzet.dbf with their memo files in DIR
//   dorvane-tables dump FILE    header facts and every record as JSON lines
//   dorvane-tables check FILE   reports damage; exit status 1 when any is found
//   dorvane-tables backup DIR [ARCHIVE] | restore ARCHIVE DIR   (TablesBackup.h)
//   dorvane-tables export FILE [--out CSV]   the table as CSV, on standard output or into CSV
//   dorvane-tables import-users DIR FILE.csv   users from a CSV file appended to DIR/osoby.dbf
//   dorvane-tables stale DIR [--out CSV] [--system-code N]   cards to rewrite (StaleCommand.h)
//   dorvane-tables --help | --version
#include "ImportUsersCommand.h"
#include "StaleCommand.h"
#include "TableCheck.h"
#include "TableDump.h"
#include "TableExportCommand.h"
#include "TablesBackup.h"
#include "platform/base/PlatformError.h"
#include "records/TableSchemas.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

namespace {

// Printed on --help and, on its own, with exit status 2 whenever the command line is not
// understood.
constexpr const char *Usage =
    "usage: dorvane-tables create DIR | dump FILE | check FILE | export FILE [--out CSV]\n"
    "                      | import-users DIR FILE.csv | backup DIR [ARCHIVE] | restore ARCHIVE DIR\n"
    "                      | stale DIR [--out CSV] [--system-code N]\n"
    "                      | --help | --version\n";

// Printed only after Usage on --help, so the long descriptions never appear on a wrong command
// line.
constexpr const char *Help =
    "  create DIR   make the program's three empty tables osoby.dbf, grupa.dbf and sprzet.dbf with\n"
    "               their memo files in the folder DIR; existing files are left as they are\n"
    "  dump FILE    print a dBASE table's header facts and every record as JSON lines\n"
    "  check FILE   report damage of a dBASE table; exit status 1 when any is found\n"
    "  backup DIR [ARCHIVE]\n"
    "               write the program's tables, memo files and card register of the folder DIR into\n"
    "               a new tar archive with a manifest of sizes and SHA-256 sums, read it back and\n"
    "               check it, and print its path; ARCHIVE is the file to make (never overwritten) or\n"
    "               a folder for it; without it the archive is\n"
    "               DIR/backups/dorvane-YYYY-MM-DD-HHMMSS-N.tar (N one above the highest there)\n"
    "  restore ARCHIVE DIR\n"
    "               check ARCHIVE against its manifest and its tables as check does, back up the\n"
    "               files it replaces into DIR/backups/ (auto-dorvane-...tar), then put the archive's\n"
    "               files in place, keeping the cards of the current card register that the\n"
    "               archive's lacks; refused while the program holds any table of DIR, and nothing\n"
    "               changes when a check fails. A restore cut off is finished or rolled back at the\n"
    "               next start of the tool in DIR, with one line on standard error\n"
    "  export FILE [--out CSV]\n"
    "               write a dBASE table as CSV (UTF-8 with a byte order mark, a header row, CR LF)\n"
    "               on standard output or into the file CSV; a groups table's P1..P96 become one\n"
    "               column RIGHTS listing the reader numbers (\"1-3,10,96\"); works while the\n"
    "               program holds the table\n"
    "  import-users DIR FILE.csv\n"
    "               append the users of a CSV file (header row with SURNAME, NAME, GROUP and\n"
    "               optionally INFO; comma or semicolon; UTF-8 or Windows-1250) to DIR/osoby.dbf,\n"
    "               numbered after the largest NUMBER; every error is printed with its line and\n"
    "               nothing is stored while there is one; refused while the program holds the\n"
    "               tables\n"
    "  stale DIR [--out CSV] [--system-code N]\n"
    "               list the cards out there whose rights differ from what the tables of DIR give\n"
    "               their holders now, and the cards of people who are gone (number removed or\n"
    "               now another person's), as CSV (the columns of the export of \"Cards to rewrite\") on\n"
    "               standard output or into the file CSV; the cards are those the card register\n"
    "               DIR/karty.dbf holds for system code N (without it: that of the newest card\n"
    "               written for a person); a summary on standard error; exit status 0 when both\n"
    "               lists are empty, 3 when any card opens a reader the tables deny, 4 when only\n"
    "               \"should open but does not\" rows remain; a folder without a register lists\n"
    "               nothing, with a note\n"
    "  --help       print this text\n"
    "  --version    print the version\n"
    "Errors go to standard error with exit status 1; a wrong command line exits with 2.\n";

// Writes the short usage to err and returns 2, the status the help text promises for a wrong
// command line; callers return this value directly.
int usage(QTextStream &err)
{
    err << Usage;
    return 2;
}

// The arguments after "export": the table and optionally --out with its file, in either order.
// False when they are anything else.
bool parseExport(const QStringList &args, QString &table, QString &outPath)
{
    // Each word is either --out followed by a non-empty file, taken once, or the table, taken once
    // and never starting with '-'. For example "t.dbf --out x.csv" and "--out x.csv t.dbf" both
    // give table t.dbf and outPath x.csv. "t.dbf --out" fails, because --out has no following word
    // and is then read as a table name starting with '-'.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--out") && i + 1 < args.size() && outPath.isEmpty() &&
            !args[i + 1].isEmpty())
            outPath = args[++i];
        else if (table.isEmpty() && !args[i].startsWith(QLatin1Char('-')) && !args[i].isEmpty())
            table = args[i];
        else
            return false;
    }
    // Refuses no words at all, and "--out x.csv" alone, because neither names a table.
    return !table.isEmpty();
}

} // namespace

// Exit statuses: 0 on success, 1 on PlatformError or on damage found by check, 2 for a wrong
// command line, and otherwise whatever runBackupCommand, staleCommand or importUsersCommand
// return.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Drops the program's own name, so args[0] is the command word.
    const QStringList args = QCoreApplication::arguments().mid(1);
    // --help and --version count only when they are the whole command line; with more words they
    // end in usage.
    if (args == QStringList{QStringLiteral("--help")}) {
        out << Usage << Help;
        return 0;
    }
    if (args == QStringList{QStringLiteral("--version")}) {
        out << "dorvane-tables " << DORVANE_VERSION << '\n';
        return 0;
    }
    // A restore cut off in the folder a command works on is finished or rolled back first.
    try {
        // The folder settled is args[1] for create, backup and import-users, args[2] for restore,
        // and the folder holding the file for dump, check and export. This happens only when that
        // word names an existing folder or file. Other commands, including stale, settle nothing
        // here.
        const QString command = args.value(0);
        if ((command == QLatin1String("create") || command == QLatin1String("backup") ||
             command == QLatin1String("import-users")) &&
            args.size() >= 2 && QFileInfo(args[1]).isDir())
            settleRestoreIn(args[1], err);
        else if (command == QLatin1String("restore") && args.size() == 3 && QFileInfo(args[2]).isDir())
            settleRestoreIn(args[2], err);
        else if ((command == QLatin1String("dump") || command == QLatin1String("check") ||
                  command == QLatin1String("export")) &&
                 args.size() >= 2 && QFileInfo(args[1]).isFile())
            settleRestoreIn(QFileInfo(args[1]).absolutePath(), err);
    } catch (const PlatformError &error) {
        // When the cut-off restore cannot be settled, the tool stops here and the command does not
        // run.
        err << "dorvane-tables: " << error.message() << '\n';
        return 1;
    }
    try {
        // runBackupCommand returns -1 for anything but a well-formed backup or restore command,
        // and the words then go on to the other commands.
        if (const int status = runBackupCommand(args, out); status >= 0)
            return status;
        const int status = staleCommand(args, err);
        // A status of 2 from staleCommand means its own command line was wrong, so the common
        // usage text is printed. Negative statuses fall through to the commands below.
        if (status == 2)
            return usage(err);
        if (status >= 0)
            return status;
    } catch (const PlatformError &error) {
        // Text already written to out is pushed out before the error line, so the two streams
        // appear in the order they were written when both go to one terminal.
        out.flush();
        err << "dorvane-tables: " << error.message() << '\n';
        return 1;
    }
    // export is handled before the size test below because it takes one to three words.
    if (args.size() >= 2 && args[0] == QLatin1String("export")) {
        QString table;
        QString outPath;
        // parseExport gets only the words after "export"; on failure the tool exits with 2 without
        // exporting anything.
        if (!parseExport(args.mid(1), table, outPath))
            return usage(err);
        try {
            exportTableCommand(table, outPath);
            return 0;
        } catch (const PlatformError &error) {
            err << "dorvane-tables: " << error.message() << '\n';
            return 1;
        }
    }
    // import-users takes exactly two words; any other count falls to the size test below and ends
    // in usage.
    if (args.size() == 3 && args[0] == QLatin1String("import-users")) {
        try {
            return importUsersCommand(args[1], args[2], out, err);
        } catch (const PlatformError &error) {
            out.flush();
            // import-users stores nothing while an error exists, so the message is followed by a
            // sentence saying so.
            err << "dorvane-tables: " << WithFullStop(error.message()) << " No user was imported.\n";
            return 1;
        }
    }
    // Only create, dump and check remain, each with exactly one word after the command.
    if (args.size() != 2)
        return usage(err);
    const QString &command = args[0];
    const QString &target = args[1];
    try {
        if (command == QLatin1String("create")) {
            schemas::createProgramTables(target);
            out << "created osoby.dbf, grupa.dbf, sprzet.dbf with their memo files in " << target << '\n';
            return 0;
        }
        if (command == QLatin1String("dump")) {
            // dumpTable writes to the C stream directly, bypassing out's buffer, so out is flushed
            // first to keep earlier output ahead of the dump.
            out.flush();
            dumpTable(target, stdout);
            return 0;
        }
        if (command == QLatin1String("check"))
            return checkTable(target, out) ? 0 : 1;
    } catch (const PlatformError &error) {
        out.flush();
        err << "dorvane-tables: " << error.message() << '\n';
        return 1;
    }
    // A two-word command that is none of the above, such as a misspelt one.
    return usage(err);
}
