#pragma once

#include "platform/dbase/DbfTypes.h"

#include <QByteArray>
#include <QString>

class Table;

// A light handle to one field of a table's current record (the edit buffer while editing).
// It stays valid as long as its table does; it always acts on whatever record is current.
class Field {
public:
    Field(Table *table, int position) : m_table(table), m_position(position) {}

    QString name() const;
    dbf::FieldType type() const;
    int position() const { return m_position; } // 1-based

    // An empty field reads as 0, as empty text or as false.
    qint64 asInteger() const; // throws PlatformError when the text is not a whole number
    QString asString() const; // trailing blanks removed; memo text; logicals "True"/"False"
    bool asBoolean() const;
    bool isNull() const;

    // Writes need the table in Edit or Insert state; a value that does not fit is refused with a
    // PlatformError naming the field, and nothing is changed.
    void setAsInteger(qint64 value);
    void setAsString(const QString &value); // numeric field: "'%s' is not a valid integer value."
    void setAsBoolean(bool value);

private:
    struct Current {
        const char *record; // nullptr when the table has no current record
        const dbf::FieldDef &def;
    };
    Current current() const;
    const dbf::FieldDef &writableDef() const; // throws unless the table is in Edit or Insert
    void store(const QByteArray &bytes);      // into the edit buffer; marks a change

    Table *m_table;
    int m_position;
};
