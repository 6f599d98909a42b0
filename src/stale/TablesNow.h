#pragma once

#include "overview/RightsOverview.h"

#include <QString>

namespace stale {

// The rights overview of the three tables in dir, read without taking the tables' lock, so that a
// command can run while the program holds them. Throws PlatformError naming the table and the
// cause for a table that is missing, damaged or lacks a field the overview reads.
RightsOverview readTablesNow(const QString &dir);

} // namespace stale
