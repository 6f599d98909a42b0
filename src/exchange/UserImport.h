#pragma once

#include "records/NewUserNumbers.h"

#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class Table;

// Users brought in from a CSV file: a header row naming the columns SURNAME, NAME, GROUP and, if
// wanted, INFO (in any order, letter case ignored; other columns are ignored and named in the
// preview), then one user a row. The preview shows every row as it would be stored and every error
// with its line; only a preview without errors is imported, all rows at once, numbered as "Add"
// numbers a user: from one more than the largest NUMBER onwards, INDEX 0.
namespace exchange {

// The card carries the user's number in 16 bits.
constexpr qint64 LargestUserNumber = 65535;

struct ImportRow {
    int line = 0;      // where the row starts in the file
    qint64 number = 0; // the NUMBER it is given
    QString surname;   // blanks around SURNAME, NAME and GROUP are dropped
    QString name;
    QString group;
    QString info;       // as it stands, line breaks included
    QStringList errors; // empty when the row can be stored
};

struct ImportProblem {
    int line = 0;
    QString text;
};

struct ImportPreview {
    QString encoding;
    QChar separator;
    QStringList ignoredColumns;
    QList<ImportRow> rows;         // every row with something in it, in file order
    QList<ImportProblem> problems; // every error, in line order
    QString numbering;             // the numbers passed over and why (NewUserNumbers::report)
    bool canImport() const { return problems.isEmpty() && !rows.isEmpty(); }
};

// The NAME of every group.
QSet<QString> groupNames(const Table &groups);
// The largest NUMBER in the users table; 0 when it is empty.
qint64 largestNumber(const Table &users);

// The preview of a CSV file's bytes against the users table (field widths, code page, largest
// NUMBER) and the groups' names; numbers the check turns down are passed over. Throws PlatformError
// when the users table lacks one of its fields.
ImportPreview previewUserImport(QByteArrayView csv, const Table &users, const QSet<QString> &groups,
                                const NumberCheck &check = {});
// The same for a file; throws PlatformError naming the file when it cannot be read.
ImportPreview previewUserImportFile(const QString &path, const Table &users, const QSet<QString> &groups,
                                    const NumberCheck &check = {});

// Appends every row of an error-free preview to the users table at once (a pending edit is stored
// first), numbered as the preview numbers them, and returns how many. Throws PlatformError, the table then
// being as it was.
int importUsers(Table &users, const ImportPreview &preview, const NumberCheck &check = {});

} // namespace exchange
