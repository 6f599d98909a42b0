/*
 * Checks a table file and reports as text lines starting with "error: " or "note: ", followed by a
 * closing summary line starting with "ok: " or "damaged: ". The store is opened in Scan mode with
 * memo problems tolerated; the file's findings are copied, then every row is read in pieces of
 * 4096 rows, counting deleted ones, noting odd flag bytes and reading each memo pointed at. Any
 * error finding, memo file problem or unreadable memo makes the table unsound. firstError gives
 * the text of the first error line without its prefix.
 */
#include "platform/dbase/TableCheck.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/TableStore.h"

namespace dbf {

QString TableCheck::firstError() const
{
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("error: ")))
            return line.mid(7);
    return {};
}

TableCheck checkTable(const QString &path)
{
    TableCheck check;
    QStringList &out = check.lines;
    TableStore store(path);
    try {
        store.open(DbfFile::Mode::Scan, TableStore::MemoPolicy::Tolerate);
    } catch (const PlatformError &error) {
        // A failed open gives a single error line and no summary line.
        out << QStringLiteral("error: ") + error.message();
        return check;
    }
    bool sound = true;
    for (const Finding &finding : store.file().findings()) {
        const bool isError = finding.level == Finding::Level::Error;
        // Notes are reported but leave the table sound; any error finding makes it damaged.
        sound = sound && !isError;
        out << (isError ? QStringLiteral("error: ") : QStringLiteral("note: ")) + store.fileName() +
                   QStringLiteral(": ") + finding.text;
    }
    if (!store.memoProblem().isEmpty()) {
        sound = false;
        out << QStringLiteral("error: ") + store.memoProblem();
    }
    // Only memo pointers can be damaged beyond reading: every other field reads as some value (text,
    // a number, or what is stored when it is none), so they are the fields looked at.
    QList<int> pointers;
    for (int position = 1; position <= store.fieldCount(); ++position)
        if (store.field(position).type == FieldType::Memo || store.field(position).type == FieldType::General)
            pointers.append(position);
    constexpr int PieceRows = 4096;
    const int length = store.header().recordLength;
    int deleted = 0;
    QByteArray piece;
    for (int first = 0; first < store.rowCount(); first += PieceRows) {
        const int count = store.readRows(first, PieceRows, piece);
        for (int i = 0; i < count; ++i) {
            const int row = first + i;
            const char *record = piece.constData() + qsizetype(i) * length;
            // '*' marks a deleted row and a space a live one; any other byte is noted in hex and
            // the row is still treated as live.
            if (*record == '*')
                ++deleted;
            else if (*record != ' ')
                out << QStringLiteral("note: %1, record %2: unusual deletion flag byte %3")
                           .arg(store.fileName())
                           .arg(row + 1)
                           .arg(QString::number(static_cast<uchar>(*record), 16).toUpper());
            for (const int position : pointers) {
                try {
                    // Memos are read and not kept: a large memo file costs no memory.
                    if (const quint32 block = store.memoBlock(record, position))
                        store.memoBytes(block, position);
                } catch (const PlatformError &error) {
                    // Memo problems already reported once for the whole file.
                    if (!store.memoProblem().isEmpty() && store.memoFile() == nullptr)
                        continue;
                    sound = false;
                    out << QStringLiteral("error: record %1: %2").arg(row + 1).arg(error.message());
                }
            }
        }
    }
    // The record count includes deleted rows, e.g. "ok: people.dbf, <version name>, 120 records (3
    // deleted), 8 fields".
    out << QStringLiteral("%1%2, %3, %4 records (%5 deleted), %6 fields")
               .arg(sound ? QStringLiteral("ok: ") : QStringLiteral("damaged: "), store.fileName(),
                    store.header().versionName())
               .arg(store.rowCount())
               .arg(deleted)
               .arg(store.fieldCount());
    check.sound = sound;
    return check;
}

} // namespace dbf
