// dorvane-tables: makes the program's three empty tables, and prints or checks any dBASE table.
//   dorvane-tables create DIR   osoby.dbf, grupa.dbf, sprzet.dbf with their memo files in DIR
//   dorvane-tables dump FILE    header facts and every record as JSON lines
//   dorvane-tables check FILE   reports damage; exit status 1 when any is found
//   dorvane-tables import-users DIR FILE.csv   users from a CSV file appended to DIR/osoby.dbf
//   dorvane-tables --help | --version
#include "ImportUsersCommand.h"
#include "TableCheck.h"
#include "TableDump.h"
#include "platform/base/PlatformError.h"
#include "records/TableSchemas.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

constexpr const char *Usage =
    "usage: dorvane-tables create DIR | dump FILE | check FILE | import-users DIR FILE.csv | --help | "
    "--version\n";

constexpr const char *Help =
    "  create DIR   make the program's three empty tables osoby.dbf, grupa.dbf and sprzet.dbf with\n"
    "               their memo files in the folder DIR; existing files are left as they are\n"
    "  dump FILE    print a dBASE table's header facts and every record as JSON lines\n"
    "  check FILE   report damage of a dBASE table; exit status 1 when any is found\n"
    "  import-users DIR FILE.csv\n"
    "               append the users of a CSV file (header row with SURNAME, NAME, GROUP and\n"
    "               optionally INFO; comma or semicolon; UTF-8 or Windows-1250) to DIR/osoby.dbf,\n"
    "               numbered after the largest NUMBER; every error is printed with its line and\n"
    "               nothing is stored while there is one; refused while the program holds the\n"
    "               tables\n"
    "  --help       print this text\n"
    "  --version    print the version\n"
    "Errors go to standard error with exit status 1; a wrong command line exits with 2.\n";

int usage(QTextStream &err)
{
    err << Usage;
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args == QStringList{QStringLiteral("--help")}) {
        out << Usage << Help;
        return 0;
    }
    if (args == QStringList{QStringLiteral("--version")}) {
        out << "dorvane-tables " << DORVANE_VERSION << '\n';
        return 0;
    }
    if (args.size() == 3 && args[0] == QLatin1String("import-users")) {
        try {
            return importUsersCommand(args[1], args[2], out, err);
        } catch (const PlatformError &error) {
            out.flush();
            err << "dorvane-tables: " << WithFullStop(error.message()) << " No user was imported.\n";
            return 1;
        }
    }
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
            dumpTable(target, out);
            return 0;
        }
        if (command == QLatin1String("check"))
            return checkTable(target, out) ? 0 : 1;
    } catch (const PlatformError &error) {
        out.flush();
        err << "dorvane-tables: " << error.message() << '\n';
        return 1;
    }
    return usage(err);
}
