#pragma once

#include <QString>

namespace dbf {

// Field types of dBASE III, IV and level 7 tables, by their type letter in the field descriptor.
enum class FieldType : char {
    Character = 'C',
    Numeric = 'N',
    Float = 'F',
    Logical = 'L',
    Date = 'D',
    Memo = 'M',
    Integer = 'I',
    AutoIncrement = '+',
    Timestamp = '@',
    General = 'G' // OLE object kept in the memo file (level 7)
};

// One field of a table: name, type, width and decimals as stored, and its byte offset in the
// record (the deletion flag is byte 0, so the first field starts at offset 1).
struct FieldDef {
    QString name;
    FieldType type = FieldType::Character;
    int length = 0;
    int decimals = 0;
    int offset = 0;
};

} // namespace dbf
