/*
 * Runs the stale subcommand: it parses the arguments and reads the folder's tables. It then
 * compares them with the card register and writes the resulting lists as CSV to a file or to
 * standard output. A note and a summary line go to the error stream, and the exit status comes
 * from the lists themselves.
 */
#include "StaleCommand.h"

#include "overview/RightsOverview.h"
#include "platform/base/PlatformError.h"
#include "platform/csv/CsvWriter.h"
#include "platform/csv/ExportTarget.h"
#include "stale/RegisterCards.h"
#include "stale/StaleCards.h"
#include "stale/StaleReport.h"
#include "stale/TablesNow.h"

#include <QDateTime>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

struct Arguments {
    QString dir;
    QString out;
    // Left empty when --system-code is not given; it is passed on to compareWithRegister as is.
    std::optional<int32_t> systemCode;
};

std::optional<Arguments> parse(const QStringList &args)
{
    Arguments parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // An option has a value only when a non-empty argument follows; without one it falls to
        // the last branch and the whole line is wrong.
        const bool hasValue = i + 1 < args.size() && !args[i + 1].isEmpty();
        // Each option may appear once; a second --out or --system-code is refused the same way.
        if (arg == QLatin1String("--out") && hasValue && parsed.out.isEmpty()) {
            parsed.out = args[++i];
        } else if (arg == QLatin1String("--system-code") && hasValue && !parsed.systemCode) {
            bool ok = false;
            const int code = args[++i].toInt(&ok);
            // Accepts 0 to 0xFFFFF (1048575); e.g. 1048576, -1 or text that is not a number makes
            // the line wrong.
            if (!ok || code < 0 || code > 0xFFFFF)
                return std::nullopt;
            parsed.systemCode = code;
        } else if (parsed.dir.isEmpty() && !arg.isEmpty() && !arg.startsWith(QLatin1Char('-'))) {
            parsed.dir = arg;
        } else {
            return std::nullopt;
        }
    }
    if (parsed.dir.isEmpty())
        return std::nullopt;
    return parsed;
}

void writeStandardOutput(const QByteArray &bytes)
{
    // A short write or a failed flush becomes a PlatformError carrying errno's text.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0)
        throw PlatformError(QStringLiteral("Cannot write to standard output: %1.")
                                .arg(QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

int staleCommand(const QStringList &args, QTextStream &err)
{
    // -1 lets the caller try its other commands; 2 marks a stale line with wrong arguments.
    if (args.isEmpty() || args[0] != QLatin1String("stale"))
        return -1;
    const std::optional<Arguments> parsed = parse(args.mid(1));
    if (!parsed)
        return 2;

    const RightsOverview now = stale::readTablesNow(parsed->dir);
    const stale::RegisterLists cards = stale::compareWithRegister(now, parsed->dir, parsed->systemCode);
    const stale::Lists &lists = cards.lists;

    csv::Writer writer;
    stale::addCsvRecords(lists, now, QDateTime::currentDateTime(), writer);
    if (parsed->out.isEmpty())
        writeStandardOutput(writer.bytes());
    else {
        // The target is checked against the folder before the file is written.
        csv::refuseTableAsTarget(parsed->out, parsed->dir);
        writer.save(parsed->out);
    }

    if (!lists.note.isEmpty())
        err << "dorvane-tables: " << lists.note << '\n';
    // Counts the holders with any reader set in opensDenied, for the summary line.
    int opening = 0;
    for (const stale::StaleHolder &holder : lists.holders)
        opening += holder.opensDenied.any() ? 1 : 0;
    err << lists.holders.size() << " cards to rewrite (" << opening << " open readers the tables deny), "
        << lists.gone.size() << " cards of people who are gone";
    if (cards.systemCode)
        err << ", system code " << *cards.systemCode;
    err << '\n';
    err.flush();
    // By now any write failure has already thrown, so the status reflects only the lists.
    return lists.exitStatus();
}
