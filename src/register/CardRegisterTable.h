#pragma once

#include "platform/dbase/DbfHeader.h"
#include "register/CardRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The table of the card register, karty.dbf in the working directory: one record per card
// written, in the program's own table format, without memo fields so that it needs no memo file.
namespace cardregister {

inline const QString FileName = QStringLiteral("karty.dbf");

QList<dbf::FieldDef> fields();

// The texts the table keeps for a card's kind and the read after its write.
QString kindText(CardKind kind); // "User card", "Duplicate", "Withdrawal card", "Reader card"
QString verificationText(Verification verification); // "", "Verified", "No answer", "Other code"

// Refuses a table whose fields are not the register's: "karty.dbf is damaged: ...".
void requireRegisterFields(const dbf::DbfHeader &header, const QString &fileName);

// The record bytes of a card, deletion flag included. Texts longer than their field are cut, and
// characters the code page cannot hold become '?': the card is written, its record must be too.
QByteArray encodeRecord(const CardRecord &card, const dbf::DbfHeader &header);

// A card from a record of a table that passed requireRegisterFields. row (from 1) names the record
// in the error thrown for a kind or a number that the register cannot have written.
CardRecord decodeRecord(const char *record, const dbf::DbfHeader &header, int row, const QString &fileName);

} // namespace cardregister
