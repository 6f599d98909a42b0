/*
 * Builds the field lists of the program's three tables through a small helper that takes ASCII
 * names as Latin-1 and sets the last FieldDef member to zero; groups() adds its logical fields in
 * a loop, boundFields filters a schema's names, and createProgramTables passes all three schemas
 * to dbf::createTables.
 */
#include "records/TableSchemas.h"

namespace schemas {

namespace {

constexpr int kNameWidth = 40;

dbf::FieldDef field(const char *name, dbf::FieldType type, int length, int decimals = 0)
{
    return dbf::FieldDef{QString::fromLatin1(name), type, length, decimals, 0};
}

} // namespace

TableSchema users()
{
    using dbf::FieldType;
    return {QStringLiteral("osoby.dbf"),
            {field("NUMBER", FieldType::Numeric, 5), field("SURNAME", FieldType::Character, kNameWidth),
             field("NAME", FieldType::Character, kNameWidth),
             field("GROUP", FieldType::Character, kNameWidth), field("INDEX", FieldType::Numeric, 3),
             field("INFO", FieldType::Memo, 10)}};
}

TableSchema groups()
{
    using dbf::FieldType;
    TableSchema schema{QStringLiteral("grupa.dbf"),
                       {field("ID_GRUPY", FieldType::Numeric, 6),
                        field("NAME", FieldType::Character, kNameWidth),
                        field("NOTES", FieldType::Memo, 10)}};
    // Names come from arg without padding, P1 to P96, each a logical field one character wide
    // appended after the three fixed fields.
    for (int right = 1; right <= 96; ++right)
        schema.fields.append(dbf::FieldDef{QStringLiteral("P%1").arg(right), FieldType::Logical, 1, 0, 0});
    return schema;
}

TableSchema readers()
{
    using dbf::FieldType;
    return {QStringLiteral("sprzet.dbf"),
            {field("ID_CZYT", FieldType::Numeric, 3), field("NAME", FieldType::Character, kNameWidth),
             field("TIME", FieldType::Numeric, 3), field("MIEJSCE", FieldType::Memo, 10),
             field("PROX", FieldType::Logical, 1), field("EMULACJA", FieldType::Logical, 1)}};
}

QList<TableSchema> all()
{
    // Always in the order users, groups, readers.
    return {users(), groups(), readers()};
}

QStringList boundFields(const TableSchema &schema)
{
    QStringList names;
    for (const dbf::FieldDef &field : schema.fields) {
        // Compared case-insensitively, so ID_GRUPY is dropped whatever its case and the other
        // fields keep schema order.
        if (field.name.compare(QLatin1String("ID_GRUPY"), Qt::CaseInsensitive) != 0)
            names.append(field.name);
    }
    return names;
}

void createProgramTables(const QString &dir)
{
    dbf::createTables(dir, all());
}

} // namespace schemas
