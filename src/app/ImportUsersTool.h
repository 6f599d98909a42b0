#pragma once

#include <QString>

class QMenu;
class TForm1;

// Tools > "Import users...": a CSV file chosen in a file dialog, its preview, and on "Import" its
// users appended to the program's open users table, where the Users page shows them at once.
void addImportUsersItem(QMenu &menu, TForm1 &form);
// The preview window of the file at path (nothing when path is empty); throws PlatformError when
// the file cannot be read.
void importUsersFrom(TForm1 &form, const QString &path);
