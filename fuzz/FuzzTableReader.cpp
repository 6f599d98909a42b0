// libFuzzer target of the table reader: any bytes as a table and memo file must give values or a
// PlatformError, never a crash, a hang or a sanitizer report. The table is also opened for
// writing and one edit is posted, which drives the memo append and record write paths.
#include "FuzzInput.h"
#include "app/PlatformError.h"
#include "records/FileWriter.h"
#include "records/Table.h"
#include "records/TableStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
