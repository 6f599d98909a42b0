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
//
// A row is stored exactly as typed or not at all. The file is UTF-8 when all of it is, else
// Windows-1250, and the preview says which and why; in a Windows-1250 file a byte that has no
// character there, or a row that is UTF-8 (a file of mixed encodings), is an error. So are control
// characters in a field (NUL, TAB and the like; INFO may hold line breaks), a row without SURNAME
// and NAME, and an empty GROUP. The apostrophe an export puts before a text a spreadsheet would take
// for a formula comes off again (csv::withoutFormulaGuard). Files are read in bounded pieces and
// must be regular files of at most LargestImportFile bytes.
namespace exchange {

// The card carries the user's number in 16 bits.
constexpr qint64 LargestUserNumber = 65535;
// The most an import reads: 65,535 users with long notes fit many times over.
constexpr qint64 LargestImportFile = 64 * 1024 * 1024;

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

// What a file holds, without its rows.
struct ImportSummary {
    QString encoding;     // "UTF-8" or "Windows-1250"
    QString encodingNote; // why not UTF-8: "line 7 is not UTF-8"; empty for UTF-8
    QChar separator;
    QStringList ignoredColumns;
    int rowCount = 0;              // rows with something in them
    qint64 firstNumber = 0;        // the number the first of them is given
    QList<ImportProblem> problems; // every error, in line order
    bool canImport() const { return problems.isEmpty() && rowCount > 0; }
    QString encodingText() const; // "UTF-8", "Windows-1250 (line 7 is not UTF-8)"
    QString numbering;            // the numbers passed over and why (NewUserNumbers::report)
};

struct ImportPreview : ImportSummary {
    QList<ImportRow> rows; // every row with something in it, in file order
};

// The NAME of every group.
QSet<QString> groupNames(const Table &groups);
// The largest NUMBER in the users table; 0 when it is empty. A table opened for appending alone is
// read from its file piece by piece.
qint64 largestNumber(const Table &users);

// The preview of a CSV file's bytes against the users table (field widths, code page, largest
// NUMBER) and the groups' names; numbers the check turns down are passed over. Throws PlatformError
// when the users table lacks one of its fields.
ImportPreview previewUserImport(QByteArrayView csv, const Table &users, const QSet<QString> &groups,
                                const NumberCheck &check = {});
// The same for a file; throws PlatformError naming the file when it cannot be read, is no regular
// file or is larger than LargestImportFile.
ImportPreview previewUserImportFile(const QString &path, const Table &users, const QSet<QString> &groups,
                                    const NumberCheck &check = {});
// The same check of a file without keeping its rows (the command line's): memory stays the same
// whatever the file's length.
ImportSummary checkUserImportFile(const QString &path, const Table &users, const QSet<QString> &groups,
                                  const NumberCheck &check = {});

// Appends every row of an error-free preview to the users table at once (a pending edit is stored
// first), numbered as the preview numbers them, and returns how many. Throws PlatformError, the table
// then being as it was.
int importUsers(Table &users, const ImportPreview &preview, const NumberCheck &check = {});
// The same for a file that checkUserImportFile passed, read again row by row; a file that no longer
// holds what the check saw is refused, the table then being as it was.
int importUsersFromFile(Table &users, const QString &path, const QSet<QString> &groups,
                        const ImportSummary &checked, const NumberCheck &check = {});

} // namespace exchange
