#pragma once

#include <QString>
#include <QTextStream>

// Prints a table as JSON lines: one line of header facts, then one line per record, deleted ones
// included and marked. Memo fields give their text; a memo that cannot be read gives null and its
// error under "errors". Throws PlatformError when the table cannot be read at all.
void dumpTable(const QString &path, QTextStream &out);
