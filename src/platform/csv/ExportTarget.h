#pragma once

#include <QString>

namespace csv {

// Refuses a CSV file's target that would replace a table: a name ending in .dbf or .dbt (any letter
// case), or a file that is one of the tables or memo files of tableFolder under another name (a link
// to it). Throws PlatformError saying so; nothing is written then.
void refuseTableAsTarget(const QString &target, const QString &tableFolder);

} // namespace csv
