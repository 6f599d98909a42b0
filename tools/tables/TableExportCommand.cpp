/*
 * Exports a table as CSV, into a file or, with no output path, to standard output. A given target
 * is checked against the table's own folder before the export is built.
 */
#include "TableExportCommand.h"

#include "exchange/TableExport.h"
#include "platform/base/PlatformError.h"
#include "platform/csv/CsvWriter.h"
#include "platform/csv/ExportTarget.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

void exportTableCommand(const QString &tablePath, const QString &outPath)
{
    // Checked first, so a refused target costs no export work.
    if (!outPath.isEmpty())
        csv::refuseTableAsTarget(outPath, QFileInfo(tablePath).absolutePath());
    csv::Writer writer;
    exchange::exportTable(tablePath, writer);
    if (!outPath.isEmpty()) {
        writer.save(outPath);
        return;
    }
    const QByteArray &bytes = writer.bytes();
    // A short write or a failed flush throws with errno's text.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0)
        throw PlatformError(QStringLiteral("Cannot write to standard output: %1.")
                                .arg(QString::fromLocal8Bit(std::strerror(errno))));
}
