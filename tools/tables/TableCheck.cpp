/*
 * Prints every line of the table check and returns whether it found the table sound.
 */
#include "TableCheck.h"

#include "platform/dbase/TableCheck.h"

bool checkTable(const QString &path, QTextStream &out)
{
    const dbf::TableCheck check = dbf::checkTable(path);
    for (const QString &line : check.lines)
        out << line << '\n';
    return check.sound;
}
