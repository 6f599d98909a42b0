#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The files a backup holds and a restore may put back: the program's tables (users, groups,
// readers), their memo files and the card register, under exactly these names.
namespace backup {

const QStringList &programFileNames(); // osoby.dbf, osoby.dbt, grupa.dbf, ..., karty.dbf, karty.dbt
bool isProgramFileName(const QString &name);
bool isTableName(const QString &name); // *.dbf
QString memoNameOf(const QString &tableName);  // osoby.dbf -> osoby.dbt
QString tableNameOf(const QString &memoName);  // osoby.dbt -> osoby.dbf
inline const QString RegisterName = QStringLiteral("karty.dbf");

// The program's files present in a folder, in the order of programFileNames().
QStringList presentProgramFiles(const QString &folder);

// Advisory locks, as the program holds them while it runs, on every table of a folder (*.dbf in any
// letter case, the register included): while they are held no copy of the program has the tables
// open. Throws PlatformError naming a table held elsewhere.
class FolderLock {
public:
    explicit FolderLock(const QString &folder);
    // false instead of the error when a table is held elsewhere.
    static std::unique_ptr<FolderLock> tryTake(const QString &folder);

private:
    FolderLock() = default;
    bool take(const QString &folder, QString &heldBy);
    std::vector<std::unique_ptr<QFile>> m_tables;
};

} // namespace backup
