/*
 * Writes one dBASE table to a CSV writer. The card register is recognised by its file name and
 * handed to its own exporter. Any other table is opened in Scan mode. A full set of logical fields
 * P1..P96 is folded into a single RIGHTS column placed at P1's position. A header row of field
 * names is written first. Live records follow, read and emitted in pieces of about 256 KiB, and
 * deleted records are skipped. The function returns the number of records written.
 */
#include "exchange/TableExport.h"

#include "exchange/CardRegisterCsv.h"
#include "exchange/FieldToCsv.h"
#include "platform/csv/CsvWriter.h"
#include "platform/dbase/FieldCodec.h"
#include "platform/dbase/TableStore.h"
#include "records/ReaderRanges.h"
#include "register/CardRegisterTable.h"

#include <QFileInfo>
#include <QList>

namespace exchange {

namespace {

// The number of reader right fields, P1 to P96.
constexpr int kReaders = 96;

// The positions of P1..P96 when the table has all of them as logicals, else nothing.
QList<int> rightsPositions(const dbf::TableStore &store)
{
    QList<int> positions;
    for (int reader = 1; reader <= kReaders; ++reader) {
        const int position = store.fieldPosition(QStringLiteral("P%1").arg(reader));
        if (position == 0 || store.field(position).type != dbf::FieldType::Logical)
            return {};
        positions.append(position);
    }
    return positions;
}

// Collects the reader numbers whose P field decodes to true. A value that does not decode counts
// as not granted.
QList<int> grantedReaders(const dbf::TableStore &store, const char *record, const QList<int> &rights)
{
    QList<int> readers;
    for (int reader = 1; reader <= rights.size(); ++reader) {
        const auto raw = dbf::TableStore::fieldBytes(record, store.field(rights[reader - 1]));
        if (dbf::codec::decodeLogical(raw).value_or(false))
            readers.append(reader);
    }
    return readers;
}

} // namespace

int exportTable(const QString &path, csv::Writer &writer)
{
    // The name is compared case-insensitively on the base name only, so the directory does not
    // matter.
    if (QFileInfo(path).fileName().compare(cardregister::FileName, Qt::CaseInsensitive) == 0)
        return exportCardRegister(path, writer);
    dbf::TableStore store(path);
    store.open(dbf::DbfFile::Mode::Scan);
    const QList<int> rights = rightsPositions(store);
    // The columns: each field's position, with 0 standing for RIGHTS.
    QList<int> columns;
    // Example: fields ID(1), NAME(2), P1..P96(3..98), NOTE(99) give columns [1, 2, 0, 99]. P2..P96
    // are dropped and P1's place becomes 0. With no rights set, every field is kept.
    for (int position = 1; position <= store.fieldCount(); ++position) {
        if (!rights.contains(position))
            columns.append(position);
        else if (position == rights.first())
            columns.append(0);
    }

    const FieldToCsv fields(store);
    CsvBuffer out;
    for (const int position : columns) {
        if (out.size() > 0)
            out.append(',');
        // The header names go through the same appendText as the values, so they are quoted in the
        // same way.
        fields.appendText(out, position == 0 ? QByteArray("RIGHTS") : store.field(position).name.toLatin1());
    }
    out.append(QByteArrayView("\r\n"));
    // A size guess of half a record per row; for example, 1000 rows of 200 bytes reserve 100000
    // bytes.
    writer.reserve(qsizetype(store.rowCount()) * store.header().recordLength / 2);

    // Read and written in pieces that stay in the processor's cache.
    constexpr qsizetype kPiece = 256 * 1024;
    const int recordLength = store.header().recordLength;
    // Example: 200-byte records give 1310 rows per piece. A record longer than 256 KiB still gives
    // one row per piece.
    const int rowsPerPiece = int(qMax<qsizetype>(1, kPiece / recordLength));
    QByteArray rows;
    int written = 0;
    for (int first = 0; first < store.rowCount(); first += rowsPerPiece) {
        const int count = store.readRows(first, rowsPerPiece, rows);
        for (int row = 0; row < count; ++row) {
            const char *record = rows.constData() + qsizetype(row) * recordLength;
            // The first byte of each dBASE record is its deletion flag.
            if (*record == '*') // deleted
                continue;
            for (qsizetype column = 0; column < columns.size(); ++column) {
                if (column > 0)
                    out.append(',');
                // Column 0 is the RIGHTS text; for example, granted readers 1, 2, 3 and 10 give
                // "1-3,10".
                if (columns[column] == 0)
                    fields.appendText(out, readerRanges(grantedReaders(store, record, rights)).toLatin1());
                else
                    fields.append(out, record, columns[column]);
            }
            out.append(QByteArrayView("\r\n"));
            ++written;
        }
        writer.addRecords(out.view());
        out.clear();
    }
    // With no rows the loop never runs, so this writes the header row alone. Otherwise out is
    // already empty here.
    writer.addRecords(out.view());
    return written;
}

} // namespace exchange
