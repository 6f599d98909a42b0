/*
 * Writes a table as JSON lines. headerLine puts the file's header, memo, field and finding facts
 * into one object. dumpTable then appends one object per record with its values in field order,
 * and writes out its buffer whenever it passes 64 KiB. A value that throws while read is written
 * as null and its message kept under that record's errors, so one bad field does not stop the
 * dump.
 */
#include "TableDump.h"

#include "JsonText.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/TableStore.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace {

QByteArray headerLine(const dbf::TableStore &store)
{
    const dbf::DbfHeader &header = store.header();
    QByteArray line = "{\"file\":" + jsonString(store.fileName());
    line += ",\"version\":" +
            jsonString(QStringLiteral("%1").arg(header.version, 2, 16, QLatin1Char('0')).toUpper());
    line += ",\"format\":" + jsonString(header.versionName());
    line += ",\"lastUpdate\":" +
            jsonValue(header.lastUpdate().isValid() ? QVariant(header.lastUpdate()) : QVariant());
    line += ",\"recordCount\":" + QByteArray::number(header.recordCount);
    // recordCount is what the header claims and recordsRead the rows the store holds, so a
    // mismatch between them shows in the dump.
    line += ",\"recordsRead\":" + QByteArray::number(store.rowCount());
    line += ",\"headerLength\":" + QByteArray::number(header.headerLength);
    line += ",\"recordLength\":" + QByteArray::number(header.recordLength);
    line += ",\"languageDriver\":" +
            jsonString(QStringLiteral("%1").arg(header.languageDriver, 2, 16, QLatin1Char('0')).toUpper());
    if (header.isLevel7())
        line += ",\"driverName\":" + jsonString(QString::fromLatin1(header.driverName));
    line += ",\"codePage\":" + jsonString(store.codePage().name());
    // Without a memo file, memoFile appears as null only alongside a memoProblem; otherwise
    // neither key is written.
    if (const dbf::MemoFile *memo = store.memoFile()) {
        line += ",\"memoFile\":" + jsonString(memo->fileName());
        line += ",\"memoBlockSize\":" + QByteArray::number(memo->blockSize());
    } else if (!store.memoProblem().isEmpty()) {
        line += ",\"memoFile\":null,\"memoProblem\":" + jsonString(store.memoProblem());
    }
    line += ",\"fields\":[";
    for (int position = 1; position <= store.fieldCount(); ++position) {
        const dbf::FieldDef &field = store.field(position);
        if (position > 1)
            line += ',';
        line += "{\"name\":" + jsonString(field.name) +
                ",\"type\":" + jsonString(QString(QLatin1Char(static_cast<char>(field.type)))) +
                ",\"length\":" + QByteArray::number(field.length) +
                ",\"decimals\":" + QByteArray::number(field.decimals) + '}';
    }
    line += "],\"findings\":[";
    bool firstFinding = true;
    for (const dbf::Finding &finding : store.file().findings()) {
        if (!firstFinding)
            line += ',';
        firstFinding = false;
        // Each finding becomes one string prefixed by its level.
        line += jsonString((finding.level == dbf::Finding::Level::Error ? QStringLiteral("error: ")
                                                                        : QStringLiteral("note: ")) +
                           finding.text);
    }
    line += "]}";
    return line;
}

} // namespace

void dumpTable(const QString &path, std::FILE *out)
{
    dbf::TableStore store(path);
    // Opened read-only with the Tolerate memo policy; headerLine reports the outcome through
    // memoFile() and memoProblem().
    store.open(dbf::DbfFile::Mode::ReadOnly, dbf::TableStore::MemoPolicy::Tolerate);
    // The lines are gathered in one buffer and written a piece at a time.
    constexpr qsizetype kPiece = 64 * 1024;
    QByteArray lines = headerLine(store) + '\n';
    // Room for a full piece plus the record that pushes past it.
    lines.reserve(2 * kPiece);
    QByteArray errors;
    // A short write throws with errno's text, and nothing after it is written.
    const auto write = [out](const QByteArray &bytes) {
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out) != size_t(bytes.size()))
            throw PlatformError(QStringLiteral("Cannot write the dump: %1.").arg(QString::fromLocal8Bit(strerror(errno))));
    };
    for (int row = 0; row < store.rowCount(); ++row) {
        const char *record = store.record(row);
        lines += "{\"record\":";
        // Records are numbered from 1.
        appendJsonInteger(lines, row + 1);
        lines += store.isDeleted(row) ? ",\"deleted\":true,\"values\":[" : ",\"deleted\":false,\"values\":[";
        // Cleared for each record, so errors never carry over from the one before.
        errors.resize(0);
        for (int position = 1; position <= store.fieldCount(); ++position) {
            if (position > 1)
                lines += ',';
            try {
                appendJsonValue(lines, store.value(record, position));
            } catch (const PlatformError &error) {
                // The slot still gets null, so the values array keeps one entry per field; the
                // failure is added to errors as a "field name":"message" pair.
                lines += "null";
                if (!errors.isEmpty())
                    errors += ',';
                appendJsonString(errors, store.field(position).name);
                errors += ':';
                appendJsonString(errors, error.message());
            }
        }
        lines += ']';
        if (!errors.isEmpty())
            lines += ",\"errors\":{" + errors + '}';
        lines += "}\n";
        // Once at least kPiece bytes are gathered they are written and the buffer emptied; what is
        // left goes out after the loop.
        if (lines.size() >= kPiece) {
            write(lines);
            lines.resize(0);
        }
    }
    // Also covers a table with no rows, where only the header line is written.
    write(lines);
    // fwrite may leave bytes buffered, so failures to write them surface only at this flush.
    if (std::fflush(out) != 0)
        throw PlatformError(QStringLiteral("Cannot write the dump: %1.").arg(QString::fromLocal8Bit(strerror(errno))));
}
