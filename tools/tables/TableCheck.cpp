#include "TableCheck.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/TableStore.h"

bool checkTable(const QString &path, QTextStream &out)
{
    dbf::TableStore store(path);
    try {
        store.open(dbf::DbfFile::Mode::ReadOnly, dbf::TableStore::MemoPolicy::Tolerate);
    } catch (const PlatformError &error) {
        out << "error: " << error.message() << '\n';
        return false;
    }
    bool sound = true;
    for (const dbf::Finding &finding : store.file().findings()) {
        const bool isError = finding.level == dbf::Finding::Level::Error;
        sound = sound && !isError;
        out << (isError ? "error: " : "note: ") << store.fileName() << ": " << finding.text << '\n';
    }
    if (!store.memoProblem().isEmpty()) {
        sound = false;
        out << "error: " << store.memoProblem() << '\n';
    }
    int deleted = 0;
    for (int row = 0; row < store.rowCount(); ++row) {
        const char *record = store.record(row);
        if (store.isDeleted(row))
            ++deleted;
        else if (*record != ' ')
            out << "note: " << store.fileName() << ", record " << row + 1 << ": unusual deletion flag byte "
                << QString::number(static_cast<uchar>(*record), 16).toUpper() << '\n';
        for (int position = 1; position <= store.fieldCount(); ++position) {
            try {
                store.value(record, position);
            } catch (const PlatformError &error) {
                // Memo problems already reported once for the whole file.
                if (!store.memoProblem().isEmpty() && store.memoFile() == nullptr)
                    continue;
                sound = false;
                out << "error: record " << row + 1 << ": " << error.message() << '\n';
            }
        }
    }
    out << (sound ? "ok: " : "damaged: ") << store.fileName() << ", " << store.header().versionName() << ", "
        << store.rowCount() << " records (" << deleted << " deleted), " << store.fieldCount() << " fields\n";
    return sound;
}
