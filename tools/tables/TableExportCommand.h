#pragma once

#include <QString>

// dorvane-tables export: the table at tablePath as CSV into the file outPath (replaced whole, or
// left as it was when anything fails), or onto standard output when outPath is empty. Throws
// PlatformError naming the file and the cause.
void exportTableCommand(const QString &tablePath, const QString &outPath);
