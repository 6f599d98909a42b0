#include "TableDump.h"

#include "JsonText.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/TableStore.h"

#include <QFileInfo>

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
    line += ",\"recordsRead\":" + QByteArray::number(store.rowCount());
    line += ",\"headerLength\":" + QByteArray::number(header.headerLength);
    line += ",\"recordLength\":" + QByteArray::number(header.recordLength);
    line += ",\"languageDriver\":" +
            jsonString(QStringLiteral("%1").arg(header.languageDriver, 2, 16, QLatin1Char('0')).toUpper());
    if (header.isLevel7())
        line += ",\"driverName\":" + jsonString(QString::fromLatin1(header.driverName));
    line += ",\"codePage\":" + jsonString(store.codePage().name());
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
        line += jsonString((finding.level == dbf::Finding::Level::Error ? QStringLiteral("error: ")
                                                                        : QStringLiteral("note: ")) +
                           finding.text);
    }
    line += "]}";
    return line;
}

} // namespace

void dumpTable(const QString &path, QTextStream &out)
{
    dbf::TableStore store(path);
    store.open(dbf::DbfFile::Mode::ReadOnly, dbf::TableStore::MemoPolicy::Tolerate);
    out << headerLine(store) << '\n';
    for (int row = 0; row < store.rowCount(); ++row) {
        const char *record = store.record(row);
        QByteArray values;
        QByteArray errors;
        for (int position = 1; position <= store.fieldCount(); ++position) {
            if (position > 1)
                values += ',';
            try {
                values += jsonValue(store.value(record, position));
            } catch (const PlatformError &error) {
                values += "null";
                errors += (errors.isEmpty() ? "" : ",") + jsonString(store.field(position).name) + ':' +
                          jsonString(error.message());
            }
        }
        out << "{\"record\":" << (row + 1) << ",\"deleted\":" << (store.isDeleted(row) ? "true" : "false")
            << ",\"values\":[" << values << ']';
        if (!errors.isEmpty())
            out << ",\"errors\":{" << errors << '}';
        out << "}\n";
    }
}
