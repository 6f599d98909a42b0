/*
 * Builds the test folder used by the backup tests, and gives helpers for card registers and tar
 * archives. The BackupFolder constructor adds two users to the inherited users table and writes a
 * three-card register. It also adds an upper-case KARTY.DBF and a text file that are not the
 * program's. snapshot() and programFiles() read the folder back so tests can compare it before and
 * after. writeRegister() and registerCards() convert between "HH:MM:SS/number" strings and
 * register rows. readArchive() and writeArchive() move whole archives between disk and
 * archive::TarMember lists in memory.
 */
#include "backup/BackupFixture.h"

#include "platform/dbase/Field.h"
#include "platform/dbase/TableCreator.h"
#include "records/TableSchemas.h"
#include "register/CardRegisterTable.h"

#include <QDate>
#include <QDir>
#include <QFile>

BackupFolder::BackupFolder()
{
    // The users table is opened once for both inserts and closed before any other file is written.
    Table users(this->users());
    users.open();
    addUser(users, {1, QStringLiteral("Kowalski"), QStringLiteral("Jan"), QStringLiteral("Group 1"), 0,
                    QStringLiteral("night shift")});
    addUser(users, {2, QStringLiteral("Łódzka"), QStringLiteral("Ewa"), QStringLiteral("Group 1"), 1,
                    QString(900, QLatin1Char('m'))});
    users.close();
    writeRegister(cardRegister(), {QStringLiteral("08:00:00/1"), QStringLiteral("08:01:00/2"),
                                   QStringLiteral("08:02:00/3")});
    // A real table with the readers' layout, under an upper-case name that the case-sensitive
    // patterns of programFiles() do not match.
    dbf::createTable(path(QStringLiteral("KARTY.DBF")), schemas::readers().fields);
    writeFileBytes(path(QStringLiteral("notes.txt")), "not a table");
}

QMap<QString, QByteArray> BackupFolder::snapshot() const
{
    QMap<QString, QByteArray> files;
    // Hidden and system files are listed too, so no file in the folder escapes a comparison;
    // QDir::Files lists only plain files directly in the folder, never the backups subfolder.
    for (const QString &name : QDir(dir().path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, fileBytes(path(name)));
    return files;
}

QStringList BackupFolder::programFiles() const
{
    // The patterns are matched case-sensitively, so KARTY.DBF and notes.txt are left out; the list
    // is sorted so it compares equal to the sorted lists of a backup result.
    QStringList names = QDir(dir().path())
                            .entryList({QStringLiteral("osoby.*"), QStringLiteral("grupa.*"),
                                        QStringLiteral("sprzet.*"), QStringLiteral("karty.*")},
                                       QDir::Files | QDir::CaseSensitive);
    names.sort();
    return names;
}

void writeRegister(const QString &path, const QStringList &cards, bool withOutcome, const QString &outcome)
{
    QList<dbf::FieldDef> fields = cardregister::fields();
    // OUTCOME is appended after the register's own fields, so the register's layout comes first
    // and is unchanged.
    if (withOutcome)
        fields.append(dbf::FieldDef{QStringLiteral("OUTCOME"), dbf::FieldType::Character, 15, 0, 0});
    // Any register already at path is removed, so createTable starts from an empty file and the
    // call replaces the register's contents.
    QFile::remove(path);
    dbf::createTable(path, fields);
    Table table(path);
    table.open();
    for (const QString &card : cards) {
        table.insert();
        // For "08:01:00/2", the text before the slash ("08:01:00") goes into CLOCK and the number
        // after it (2) into CARD_NR; KIND, SYS_CODE and CARD_INDEX get the same values on every
        // row.
        table.fieldByName(QStringLiteral("CLOCK")).setAsString(card.section(QLatin1Char('/'), 0, 0));
        table.fieldByName(QStringLiteral("KIND")).setAsString(QStringLiteral("User card"));
        table.fieldByName(QStringLiteral("SYS_CODE")).setAsInteger(4711);
        table.fieldByName(QStringLiteral("CARD_NR")).setAsInteger(card.section(QLatin1Char('/'), 1).toInt());
        table.fieldByName(QStringLiteral("CARD_INDEX")).setAsInteger(0);
        if (withOutcome)
            table.fieldByName(QStringLiteral("OUTCOME")).setAsString(outcome);
        table.post();
    }
}

QStringList registerCards(const QString &path, QStringList *outcomes)
{
    Table table(path);
    table.open();
    QStringList cards;
    // A field position above zero is taken to mean the register has an OUTCOME field.
    const bool hasOutcome = table.fieldPosition(QStringLiteral("OUTCOME")) > 0;
    // Rows are read in table order, so the cards come out in the order they are stored. An outcome
    // is appended only when both the list and the field exist, so outcomes stays parallel to
    // cards.
    for (table.first(); !table.eof(); table.next()) {
        cards.append(table.fieldByName(QStringLiteral("CLOCK")).asString() + QLatin1Char('/') +
                     table.fieldByName(QStringLiteral("CARD_NR")).asString());
        if (outcomes && hasOutcome)
            outcomes->append(table.fieldByName(QStringLiteral("OUTCOME")).asString());
    }
    return cards;
}

QList<archive::TarMember> readArchive(const QString &path)
{
    // The whole archive is read into memory before it is parsed.
    return archive::readTar(fileBytes(path), path);
}

void writeArchive(const QString &path, const QList<archive::TarMember> &members)
{
    writeFileBytes(path, archive::writeTar(members));
}
