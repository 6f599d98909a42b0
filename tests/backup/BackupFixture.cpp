#include "backup/BackupFixture.h"

#include "platform/dbase/TableCreator.h"
#include "records/TableSchemas.h"

#include <QDir>
#include <QFile>

BackupFolder::BackupFolder()
{
    Table users(this->users());
    users.open();
    addUser(users, {1, QStringLiteral("Kowalski"), QStringLiteral("Jan"), QStringLiteral("Group 1"), 0,
                    QStringLiteral("night shift")});
    addUser(users, {2, QStringLiteral("Łódzka"), QStringLiteral("Ewa"), QStringLiteral("Group 1"), 1,
                    QString(900, QLatin1Char('m'))});
    users.close();
    dbf::createTable(path(QStringLiteral("KARTY.DBF")), schemas::readers().fields);
    writeFileBytes(path(QStringLiteral("notes.txt")), "not a table");
}

QMap<QString, QByteArray> BackupFolder::snapshot() const
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(dir().path()).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, fileBytes(path(name)));
    return files;
}

QStringList BackupFolder::tableFiles() const
{
    QStringList names =
        QDir(dir().path()).entryList({QStringLiteral("*.dbf"), QStringLiteral("*.dbt")}, QDir::Files);
    names.sort();
    return names;
}

QList<archive::TarMember> readArchive(const QString &path)
{
    return archive::readTar(fileBytes(path), path);
}

void writeArchive(const QString &path, const QList<archive::TarMember> &members)
{
    writeFileBytes(path, archive::writeTar(members));
}
