#pragma once

#include <QString>

class QTextStream;

// dorvane-tables import-users DIR FILE: the users of a CSV file appended to DIR/osoby.dbf, all or
// none. Prints every error of the file with its line and stores nothing while there is one; refuses
// while the program holds the tables. Returns the exit status: 0 when the users were added, 1
// otherwise. Throws PlatformError for a table that cannot be opened or written.
int importUsersCommand(const QString &dir, const QString &csvPath, QTextStream &out, QTextStream &err);
