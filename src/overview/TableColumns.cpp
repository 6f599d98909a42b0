/*
 * Finds a field's position by name and reads one record's value at a position through the table's
 * valueAt, as text, a 64-bit number or a flag.
 */
#include "overview/TableColumns.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/Table.h"

namespace columns {

int requiredPosition(const Table &table, const QString &field)
{
    const int position = table.fieldPosition(field);
    // fieldPosition answers 0 for an unknown field, so callers of this function never receive 0.
    if (position == 0)
        throw PlatformError(QStringLiteral("%1: Field '%2' not found.").arg(table.tableName(), field));
    return position;
}

QString textAt(const Table &table, int recNo, int position)
{
    return table.valueAt(recNo, position).toString();
}

qint64 numberAt(const Table &table, int recNo, int position)
{
    return table.valueAt(recNo, position).toLongLong();
}

bool flagAt(const Table &table, int recNo, int position)
{
    return table.valueAt(recNo, position).toBool();
}

} // namespace columns
