#pragma once

#include "platform/dbase/TableFixture.h"

#include <QList>
#include <QString>
#include <QStringList>

// The program's three tables and one table of another kind (a date, decimals, an unset logical),
// filled with Polish letters, quotes, commas, leading blanks, line breaks in memos and texts a
// spreadsheet would take for formulas, with a deleted user between live ones.
class ExportSamples {
public:
    ExportSamples();
    const TableFolder &folder() const { return m_folder; }
    QString other() const { return m_folder.path(QStringLiteral("visits.dbf")); }

    // What each table's export holds, header row first.
    static QList<QStringList> usersRows();
    static QList<QStringList> groupsRows();
    static QList<QStringList> readersRows();
    static QList<QStringList> otherRows();

private:
    TableFolder m_folder;
};

// The records of a CSV file as Python's csv module reads it (empty and the error on failure), and
// whether the file starts with a UTF-8 byte order mark.
struct PythonCsv {
    bool byteOrderMark = false;
    QList<QStringList> rows;
    QString error;
};
// anyLineEnd: lines may end with LF alone, as other programs write them.
PythonCsv readWithPython(const QString &csvPath, bool anyLineEnd = false);
