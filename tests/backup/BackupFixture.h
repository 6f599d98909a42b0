#pragma once

#include "platform/archive/TarFormat.h"
#include "platform/dbase/TableFixture.h"

#include <QMap>

// A working directory with the program's tables holding users with memos, groups and readers, a
// card register of three cards, a table that is not the program's (KARTY.DBF in upper case), and a
// file that is no table.
class BackupFolder : public TableFolder {
public:
    BackupFolder();
    // Every file directly in the folder with its bytes (backups/ left out).
    QMap<QString, QByteArray> snapshot() const;
    // The program's files among them, as a backup holds them.
    QStringList programFiles() const;
    QString cardRegister() const { return path(QStringLiteral("karty.dbf")); }
};

// A card register at path with the register's fields (and an OUTCOME field after them when
// withOutcome), holding one card per entry: "HH:MM:SS/number".
void writeRegister(const QString &path, const QStringList &cards, bool withOutcome = false,
                   const QString &outcome = QStringLiteral("written"));
// The cards of a register, as writeRegister takes them, and their OUTCOME values when it has one.
QStringList registerCards(const QString &path, QStringList *outcomes = nullptr);

QList<archive::TarMember> readArchive(const QString &path);
void writeArchive(const QString &path, const QList<archive::TarMember> &members);
