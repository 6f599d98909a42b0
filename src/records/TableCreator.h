#pragma once

#include "records/DbfTypes.h"

#include <QList>
#include <QString>

namespace dbf {

// Writes a new, empty table: version 8B with a dBASE IV memo file of 512-byte blocks when it has
// memo fields (03 and no memo file otherwise), language driver C8 (Windows-1250), no production
// index, the 1A end mark. Refuses to replace an existing table or memo file. Throws PlatformError.
void createTable(const QString &path, const QList<FieldDef> &fields);

// The three tables of the program in dir, each refused if already present (none is written then).
void createProgramTables(const QString &dir);

} // namespace dbf
