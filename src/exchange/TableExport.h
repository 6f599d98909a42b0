#pragma once

#include <QString>

namespace csv {
class Writer;
}

namespace exchange {

// Adds a dBASE table to writer as CSV: a header row of the field names, then every live record in
// stored order (see FieldToCsv for how values are written). A groups table, one with the logical
// fields P1 to P96, gets its rights as one column RIGHTS in P1's place, the granted readers as
// readerRanges() writes them. The card register (karty.dbf) is written in its own one format (see
// CardRegisterCsv.h). The table is read as it is on disk without taking its lock, so the
// export works while the program holds it. Returns the number of records written; throws
// PlatformError naming the file when the table or its memo file cannot be read.
int exportTable(const QString &path, csv::Writer &writer);

} // namespace exchange
