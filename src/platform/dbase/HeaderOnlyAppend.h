#pragma once

#include "platform/dbase/DbfHeader.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace dbf {

class FileWriter;

// Appends one record to a table without memo fields, reading only its header, so that the time
// does not grow with the table. The table is locked for the call. record builds the record bytes
// (deletion flag included) from the header read. The same crash-safe order as every append: the
// record with the end mark after it (one write, flushed), then the header's date and count
// (flushed); an uncounted record left by a crash is overwritten. A header that counts more
// records than the file holds, or a table with memo fields, is refused and nothing is written.
// Throws PlatformError naming the file and the cause. Returns the new record's row (from 0).
int appendReadingHeaderOnly(const QString &path, const std::function<QByteArray(const DbfHeader &)> &record,
                            FileWriter &writer);

// Stores a whole record over the counted row (from 0) of such a table, reading only its header: one
// write, flushed. The header is not touched. A row the header does not count, or that the file does
// not hold, is refused and nothing is written. Throws PlatformError naming the file and the cause.
void rewriteReadingHeaderOnly(const QString &path, int row,
                              const std::function<QByteArray(const DbfHeader &)> &record, FileWriter &writer);

} // namespace dbf
