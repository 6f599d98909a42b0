#pragma once

#include "platform/dbase/TableCreator.h"

#include <QList>
#include <QString>
#include <QStringList>

// The fields of the program's three tables. The widths hold every value the program writes:
// NUMBER up to 65535, INDEX up to 16, ID_CZYT up to 96, TIME up to 200, "Group "/"Reader " with
// a number, "Lack of assignment!" in GROUP, and names of real length.
namespace schemas {

using TableSchema = dbf::NewTable;

// The GROUP of a user whose group was removed: removing a group writes it, and a user card
// for such a user carries no rights.
inline const QString LackOfAssignment = QStringLiteral("Lack of assignment!");

TableSchema users();   // osoby.dbf
TableSchema groups();  // grupa.dbf: ID_GRUPY, NAME, NOTES, then P1..P96 at positions 4..99
TableSchema readers(); // sprzet.dbf
QList<TableSchema> all();

// The three tables, empty, in dir; refused whole if any of them is already there.
void createProgramTables(const QString &dir);

// The fields of a table that the pages' controls are bound to when the main window is made: every
// field but the group number, which only the Groups page's "Add" names.
QStringList boundFields(const TableSchema &schema);

} // namespace schemas
