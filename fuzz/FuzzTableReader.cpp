// libFuzzer target of the table reader: any bytes as a table and memo file must give values or a
// PlatformError, never a crash, a hang or a sanitizer report. The table is also opened for
// writing and one edit is posted, which drives the memo append and record write paths; a refresh
// then must leave the table showing exactly what a fresh reader finds in the files.
#include "FuzzInput.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/FileWriter.h"
#include "platform/dbase/Table.h"
#include "platform/dbase/TableStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

namespace {

// Writes without waiting for the disk: durability is not what is fuzzed, speed is.
class NoSyncWriter : public dbf::FileWriter {
public:
    void flush(QFile &file) override { file.flush(); }
};

QString g_table;
QString g_memo;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

void readEverything()
{
    dbf::TableStore store(g_table);
    store.open(dbf::DbfFile::Mode::ReadOnly, dbf::TableStore::MemoPolicy::Tolerate);
    for (int row = 0; row < store.rowCount(); ++row) {
        for (int position = 1; position <= store.fieldCount(); ++position) {
            try {
                store.value(store.record(row), position);
            } catch (const PlatformError &) {
            }
        }
    }
}

QString shown(const std::function<QVariant()> &read)
{
    try {
        return read().toString();
    } catch (const PlatformError &error) {
        return QStringLiteral("error: ") + error.message();
    }
}

// The table's records after a refresh against a reader that opens the files anew.
void checkAgainstFreshReader(const Table &table)
{
    dbf::TableStore store(g_table);
    store.open(dbf::DbfFile::Mode::ReadOnly, dbf::TableStore::MemoPolicy::Tolerate);
    int recNo = 0;
    for (int row = 0; row < store.rowCount(); ++row) {
        if (store.isDeleted(row))
            continue;
        ++recNo;
        if (recNo > table.recordCount())
            break;
        for (int position = 1; position <= store.fieldCount(); ++position) {
            if (shown([&] { return table.valueAt(recNo, position); }) !=
                shown([&] { return store.value(store.record(row), position); }))
                qFatal("refresh left record %d, field %d unlike the file", recNo, position);
        }
    }
    if (recNo != table.recordCount())
        qFatal("refresh left %d records, the file holds %d", table.recordCount(), recNo);
}

void editThroughTable()
{
    static NoSyncWriter writer;
    Table table(g_table);
    table.setFileWriter(&writer);
    table.open();
    for (int recNo = 1; recNo <= table.recordCount(); ++recNo) {
        for (int position = 1; position <= table.fieldCount(); ++position) {
            try {
                table.valueAt(recNo, position);
            } catch (const PlatformError &) {
            }
        }
    }
    table.last();
    table.edit();
    for (int position = 1; position <= table.fieldCount(); ++position) {
        Field field = table.fields(position);
        try {
            field.setAsString(QStringLiteral("1"));
        } catch (const PlatformError &) {
        }
    }
    table.post();
    table.insert();
    table.post();
    table.first();
    table.deleteRecord();
    table.refresh();
    checkAgainstFreshReader(table);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static QTemporaryDir dir;
    g_table = dir.filePath(QStringLiteral("fuzz.dbf"));
    g_memo = dir.filePath(QStringLiteral("fuzz.dbt"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput input = splitFuzzInput(QByteArrayView(data, qsizetype(size)));
    writeFile(g_table, input.table);
    QFile::remove(g_memo);
    if (input.hasMemo)
        writeFile(g_memo, input.memo);
    try {
        readEverything();
    } catch (const PlatformError &) {
        return 0; // refused as a whole: fine
    }
    try {
        editThroughTable();
    } catch (const PlatformError &) {
    }
    return 0;
}
