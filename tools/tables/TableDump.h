#pragma once

#include <QString>
#include <cstdio>

// Prints a table as JSON lines: one line of header facts, then one line per record, deleted ones
// included and marked. Memo fields give their text; a memo that cannot be read gives null and its
// error under "errors". Throws PlatformError when the table cannot be read at all or the lines
// cannot be written.
void dumpTable(const QString &path, std::FILE *out);
