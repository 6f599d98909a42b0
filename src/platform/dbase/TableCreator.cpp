/*
 * Creates empty dBASE tables and, for a table with memo fields, the memo file beside it.
 * createTable checks that neither file exists, builds a header stamped with today's date from the
 * field list and checks every field, then writes the memo file before the table. createTables
 * first checks every target in the folder, so an existing file stops the batch before any table is
 * written, and then creates each table in turn.
 */
#include "platform/dbase/TableCreator.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/DbfHeader.h"
#include "platform/dbase/MemoFile.h"
#include "platform/files/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dbf {

namespace {

bool hasMemo(const QList<FieldDef> &fields)
{
    for (const FieldDef &field : fields) {
        if (field.type == FieldType::Memo)
            return true;
    }
    return false;
}

QString memoPath(const QString &tablePath)
{
    const QFileInfo info(tablePath);
    // The memo file shares the table's folder and its name up to the last suffix: /data/osoby.dbf
    // gives /data/osoby.dbt.
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".dbt");
}

void refuseExisting(const QString &path)
{
    if (QFileInfo::exists(path))
        throw PlatformError(QStringLiteral("%1 already exists; it is left as it is.").arg(path));
}

} // namespace

void createTable(const QString &path, const QList<FieldDef> &fields)
{
    const bool memo = hasMemo(fields);
    refuseExisting(path);
    if (memo)
        refuseExisting(memoPath(path));

    DbfHeader header;
    header.version = memo ? 0x8B : 0x03;
    const QDate today = QDate::currentDate();
    // The header keeps the year as an offset from 1900, so a year Y is stored as Y - 1900.
    header.updateYear = today.year() - 1900;
    header.updateMonth = today.month();
    header.updateDay = today.day();
    header.languageDriver = 0xC8;
    header.fields = fields;
    for (const FieldDef &field : fields) {
        // Names longer than ten characters and lengths outside 1 to 254 are refused before either
        // file is written.
        if (field.name.size() > 10 || field.length < 1 || field.length > 254)
            throw PlatformError(
                QStringLiteral("Field %1 cannot be stored in a dBASE table.").arg(field.name));
    }

    // The memo file first: a table never exists without the memo file it needs.
    if (memo)
        MemoFile::create(memoPath(path), MemoKind::Dbase4);
    files::writeFileAtomically(path, header.serialize() + '\x1A', NewTableMode, files::ExistingTarget::Refuse);
}

void createTables(const QString &dir, const QList<NewTable> &tables)
{
    if (!QFileInfo(dir).isDir())
        throw PlatformError(QStringLiteral("The folder %1 does not exist.").arg(dir));
    for (const NewTable &table : tables) {
        const QString path = QDir(dir).filePath(table.fileName);
        refuseExisting(path);
        refuseExisting(memoPath(path));
    }
    for (const NewTable &table : tables)
        createTable(QDir(dir).filePath(table.fileName), table.fields);
}

} // namespace dbf
