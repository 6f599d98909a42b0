#pragma once

#include <QString>

class Table;

// Reading whole columns of an open table without moving its cursor.
namespace columns {

// The position of a field, matched without regard to case; a missing field is the table layer's
// error (PlatformError naming the table and the field).
int requiredPosition(const Table &table, const QString &field);

// A field of record recNo (1-based) as text without trailing blanks, or as a whole number; an
// empty field reads as empty text or 0.
QString textAt(const Table &table, int recNo, int position);
qint64 numberAt(const Table &table, int recNo, int position);
bool flagAt(const Table &table, int recNo, int position);

} // namespace columns
