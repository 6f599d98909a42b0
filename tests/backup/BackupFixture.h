#pragma once

#include "platform/archive/TarFormat.h"
#include "platform/dbase/TableFixture.h"

#include <QMap>

// A working directory with the program's tables holding users with memos, groups and readers, a
// fourth table in upper case, and a file that is no table.
class BackupFolder : public TableFolder {
public:
    BackupFolder();
    // Every file directly in the folder with its bytes (backups/ left out).
    QMap<QString, QByteArray> snapshot() const;
    // The table and memo files among them, as a backup holds them.
    QStringList tableFiles() const;
};

QList<archive::TarMember> readArchive(const QString &path);
void writeArchive(const QString &path, const QList<archive::TarMember> &members);
