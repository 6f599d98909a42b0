#pragma once

#include "platform/dbase/DbfTypes.h"

#include <QList>
#include <QString>

namespace dbf {

// Writes a new, empty table: version 8B with a dBASE IV memo file of 512-byte blocks when it has
// memo fields (03 and no memo file otherwise), language driver C8 (Windows-1250), no production
// index, the 1A end mark. Refuses to replace an existing table or memo file. Each file is written
// whole through the platform's file writer with mode 0600 (the tables hold personal data), so a crash
// leaves it complete or missing. Throws PlatformError.
constexpr int NewTableMode = 0600;
void createTable(const QString &path, const QList<FieldDef> &fields);

struct NewTable {
    QString fileName; // e.g. "osoby.dbf", in the folder given
    QList<FieldDef> fields;
};

// New, empty tables in dir, each refused if it or its memo file is already present (none is written
// then).
void createTables(const QString &dir, const QList<NewTable> &tables);

} // namespace dbf
