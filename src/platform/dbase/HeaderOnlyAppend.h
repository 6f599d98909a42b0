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
// Throws PlatformError naming the file and the cause.
void appendReadingHeaderOnly(const QString &path, const std::function<QByteArray(const DbfHeader &)> &record,
                             FileWriter &writer);

} // namespace dbf
