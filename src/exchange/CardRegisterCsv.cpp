/*
 * Turns the card register table into CSV: exportCardRegister opens the table read-only, refuses it
 * on an error-level finding or a missing register field, then writes cardCsvHeader followed by one
 * cardCsvRow per record that is not deleted. cardCsvRow flattens a decoded CardRecord into
 * eighteen texts in the header's column order, leaving blank the columns that do not apply to its
 * kind of card.
 */
#include "exchange/CardRegisterCsv.h"

#include "platform/base/PlatformError.h"
#include "platform/csv/CsvWriter.h"
#include "platform/dbase/DbfFile.h"
#include "records/ReaderRanges.h"
#include "register/CardRegisterTable.h"

#include <QFileInfo>

namespace exchange {

namespace {

// Rights byte k (from 0) holds readers 8k+1 (bit 7) to 8k+8 (bit 0).
QString rightsText(const QByteArray &rights)
{
    // Readers are gathered in ascending order, byte by byte and within a byte from bit 7 down.
    // Example: bytes E0 40 give readers 1, 2, 3 (bits 7 to 5 of byte 0) and 10 (bit 6 of byte 1, 8
    // + 2).
    QList<int> readers;
    for (qsizetype byte = 0; byte < rights.size(); ++byte)
        for (int bit = 7; bit >= 0; --bit)
            if (uchar(rights[byte]) & (1u << bit))
                readers.append(int(byte) * 8 + (8 - bit));
    return readerRanges(readers);
}

} // namespace

QStringList cardCsvHeader()
{
    return {QStringLiteral("Date"),       QStringLiteral("Time"),        QStringLiteral("Kind"),
            QStringLiteral("System code"), QStringLiteral("Card number"), QStringLiteral("Index"),
            QStringLiteral("Holder"),     QStringLiteral("Surname"),     QStringLiteral("Name"),
            QStringLiteral("Group"),      QStringLiteral("Rights"),      QStringLiteral("Reader"),
            QStringLiteral("Reader name"), QStringLiteral("Relay time"), QStringLiteral("Flags"),
            QStringLiteral("Mode"),       QStringLiteral("Operator"),    QStringLiteral("Verification")};
}

QStringList cardCsvRow(const CardRecord &card)
{
    // A reader card fills Reader, Relay time and Flags and leaves Holder blank; any other kind
    // does the reverse.
    const bool reader = card.kind == CardKind::ReaderCard;
    // The code read, when there is one, follows the verification text after a single space.
    const QString verification =
        card.codeRead.isEmpty() ? cardregister::verificationText(card.verification)
                                : cardregister::verificationText(card.verification) + QLatin1Char(' ') + card.codeRead;
    return {card.when.date().toString(QStringLiteral("yyyy-MM-dd")),
            card.when.time().toString(QStringLiteral("HH:mm:ss")),
            cardregister::kindText(card.kind),
            QString::number(card.systemCode),
            QString::number(card.cardNumber),
            QString::number(card.index),
            reader ? QString() : QString::number(card.holderNumber),
            card.surname,
            card.name,
            card.group,
            rightsText(card.rights),
            reader ? QString::number(card.readerNumber) : QString(),
            card.readerName,
            reader ? QString::number(card.relayTime) : QString(),
            reader ? QString::number(card.flags) : QString(),
            card.mode,
            card.role,
            verification};
}

int exportCardRegister(const QString &path, csv::Writer &writer)
{
    const QString fileName = QFileInfo(path).fileName();
    dbf::DbfFile file(path);
    file.open(dbf::DbfFile::Mode::ReadOnly);
    // Only error-level findings stop the export, and they are checked before anything is added, so
    // a damaged file leaves writer untouched.
    for (const dbf::Finding &finding : file.findings()) {
        if (finding.level == dbf::Finding::Level::Error)
            throw PlatformError(QStringLiteral("%1 is damaged: %2.").arg(fileName, finding.text));
    }
    const dbf::DbfHeader &header = file.header();
    cardregister::requireRegisterFields(header, fileName);
    cardregister::RecordDecoder decoder(header, fileName);
    writer.add(cardCsvHeader());
    int written = 0;
    for (int row = 0; row < file.rowCount(); ++row) {
        // Deleted records are neither written nor counted, so the count returned can be smaller
        // than rowCount().
        if (file.isDeleted(row))
            continue;
        // decode gets the 1-based record number along with the record's bytes.
        writer.add(cardCsvRow(decoder.decode(file.record(row), row + 1)));
        ++written;
    }
    return written;
}

} // namespace exchange
