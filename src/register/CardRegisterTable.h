#pragma once

#include "platform/dbase/DbfFile.h"
#include "platform/dbase/DbfHeader.h"
#include "register/CardRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The table of the card register, karty.dbf in the working directory: one record per card
// written, in the program's own table format, without memo fields so that it needs no memo file.
namespace cardregister {

inline const QString FileName = QStringLiteral("karty.dbf");

QList<dbf::FieldDef> fields();

// The texts the table keeps for a card's kind and the read after its write.
QString kindText(CardKind kind); // "User card", "Duplicate", "Withdrawal card", "Reader card"
QString verificationText(Verification verification); // "", "Verified", "No answer", "Other code"
// "Written", "Failed", "Being written", "Unknown outcome"
QString outcomeText(CardOutcome outcome);

// A register made before records carried their outcome (the field OUTCOME is missing). It is read
// as it is, each record as completed (the outcome its verification gives); the first append moves
// it to the present layout, whose records of that time keep OUTCOME blank and read the same.
bool isOlderLayout(const dbf::DbfHeader &header);
CardOutcome outcomeOfOlderRecord(Verification verification);

// Refuses a table whose fields are not the register's, present or older layout: "karty.dbf is
// damaged: ...".
void requireRegisterFields(const dbf::DbfHeader &header, const QString &fileName);

// No register yet at path: no file, or an empty one (no byte of it was ever written, so none can
// be lost).
bool notMadeYet(const QString &path);
// Opens a register in mode and refuses a damaged one, or one without the register's fields:
// "<fileName> is damaged: ...".
void openChecked(dbf::DbfFile &file, dbf::DbfFile::Mode mode, const QString &fileName = FileName);

// The record bytes of a card, deletion flag included. Texts longer than their field are cut, and
// characters the code page cannot hold become '?': the card is written, its record must be too.
QByteArray encodeRecord(const CardRecord &card, const dbf::DbfHeader &header);

// Reads cards from the records of a table that passed requireRegisterFields.
class RecordDecoder {
public:
    RecordDecoder(const dbf::DbfHeader &header, QString fileName);

    // row (from 1) names the record in the error thrown for a kind, a verification or a number
    // that the register cannot have written.
    CardRecord decode(const char *record, int row);
    const dbf::CodePage &codePage() const { return m_codePage; }

private:
    QDateTime localDateTime(QDate date, QTime time);

    const dbf::DbfHeader &m_header;
    dbf::CodePage m_codePage;
    QString m_fileName;
    // The offset from UTC of the last date read when it has one all day long: records come in the
    // order of time, and asking the system for each one's offset would cost more than the rest.
    QDate m_date;
    std::optional<int> m_offset;
};

} // namespace cardregister
