/*
 * Generates a synthetic card register for the register benchmarks. registerCard builds every field
 * of card i from i alone, so the same i always gives the same card. generateCardRegister takes a
 * fresh table's header, patches its record count and appends cards 0 to count-1 encoded against
 * that header.
 */
#include "FullSizeRegister.h"

#include "platform/dbase/DbfHeader.h"
#include "platform/dbase/TableCreator.h"
#include "register/CardRegisterTable.h"

#include <QFile>
#include <iterator>

namespace fullsize {

namespace {
// Eighteen surnames and eight names, picked by i modulo each array's size.
const char *const kSurnames[] = {"Kowalski",  "Nowak",       "Wiśniewski", "Wójcik",    "Kowalczyk",
                                 "Kamiński",  "Lewandowski", "Zieliński",  "Szymański", "Woźniak",
                                 "Dąbrowski", "Kozłowski",   "Jankowski",  "Mazur",     "Kwiatkowski",
                                 "Krawczyk",  "Piotrowski",  "Grabowski"};
const char *const kNames[] = {"Anna", "Piotr", "Katarzyna", "Tomasz", "Agnieszka", "Paweł", "Ewa", "Łukasz"};

} // namespace

CardRecord registerCard(int i)
{
    CardRecord card;
    // Two hundred cards a day, one minute apart from 08:00. For example, i = 450 gives 2020-01-03
    // 08:50.
    card.when = QDateTime(QDate(2020, 1, 1).addDays(i / 200), QTime(8, 0).addSecs((i % 200) * 60));
    card.systemCode = 4711;
    // Card 49, 99, 149 and so on is a reader card, with reader number i % 96 + 1 in the range
    // 1..96.
    if (i % 50 == 49) {
        card.kind = CardKind::ReaderCard;
        card.readerNumber = i % 96 + 1;
        card.readerName = QStringLiteral("Reader %1").arg(i % 96 + 1);
        card.relayTime = 50;
        card.flags = 3;
        card.mode = QStringLiteral("Existing reader");
    } else {
        // The duplicate test comes first. i = 3 gives a duplicate, i = 5 gives a withdrawal, and i
        // = 36 (36 % 7 = 1, 36 % 31 = 5) also gives a withdrawal.
        card.kind =
            i % 7 == 3 ? CardKind::Duplicate : (i % 31 == 5 ? CardKind::Withdrawal : CardKind::UserCard);
        // Numbers cycle through 1..65535, and index counts completed cycles. For example, i =
        // 65535 gives number 1 with index 1.
        card.holderNumber = card.cardNumber = i % 65535 + 1;
        card.index = i / 65535;
        card.surname = QString::fromUtf8(kSurnames[i % std::size(kSurnames)]) + QString::number(i % 1000);
        card.name = QString::fromUtf8(kNames[i % std::size(kNames)]);
        card.group = QStringLiteral("Group %1").arg(i % 1000 + 1);
        card.rights = QByteArray(12, char(i));
    }
    card.role = QStringLiteral("Administrator");
    card.verification = Verification::Verified;
    return card;
}

// The register written in one go: header, every record, end mark.
void generateCardRegister(const QString &path, int count)
{
    dbf::createTable(path, cardregister::fields());
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    QByteArray bytes = file.readAll();
    bytes.chop(1);
    const dbf::DbfHeader header = dbf::DbfHeader::parse(bytes, QStringLiteral("karty.dbf"));
    // Overwrites the header bytes from offset 1 to 7 with today's date and count. Without this,
    // the header would still give the empty table's count.
    bytes.replace(1, 7, dbf::DbfHeader::dateAndCount(QDate::currentDate(), quint32(count)));
    bytes.reserve(bytes.size() + qsizetype(count) * header.recordLength + 1);
    for (int i = 0; i < count; ++i)
        bytes += cardregister::encodeRecord(registerCard(i), header);
    bytes += '\x1A';
    file.seek(0);
    file.write(bytes);
}

} // namespace fullsize
