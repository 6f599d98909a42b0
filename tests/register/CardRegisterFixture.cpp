/*
 * Builds the sample cards and byte layouts that the card register tests compare against. Two card
 * makers fill fixed field values, and a field-by-field comparison names whatever differs. A
 * converter rewrites a present-layout register file into the older layout, which lacks the last
 * field.
 */
#include "CardRegisterFixture.h"

#include <QStringList>
#include <QtEndian>

// Every call gives the same fields apart from index and kind, so a test can rebuild the expected
// card and compare it with what was read back.
CardRecord userCard(int index, CardKind kind)
{
    CardRecord card;
    card.when = QDateTime(QDate(2025, 3, 3), QTime(12, 0, 7));
    card.kind = kind;
    card.systemCode = 1;
    card.cardNumber = 5;
    card.index = index;
    card.holderNumber = 5;
    card.surname = QStringLiteral("Żółkiewski");
    card.name = QStringLiteral("Łukasz");
    // Withdrawal cards keep group and rights at their defaults, which the table test expects to be
    // stored as an empty RIGHTS field.
    if (kind != CardKind::Withdrawal) {
        card.group = QStringLiteral("Group 1");
        card.rights = QByteArray::fromHex("8001ff0000a5000000000001");
    }
    card.role = QStringLiteral("Administrator");
    return card;
}

CardRecord readerCard(const QString &mode)
{
    CardRecord card;
    card.when = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59));
    card.kind = CardKind::ReaderCard;
    card.systemCode = 1000000;
    card.cardNumber = 65535;
    card.index = 15;
    card.readerNumber = 96;
    card.readerName = QStringLiteral("Brama główna");
    card.relayTime = 200;
    card.flags = 0xA5;
    card.mode = mode;
    card.role = QStringLiteral("Administrator");
    return card;
}

QString differences(const CardRecord &found, const CardRecord &expected)
{
    QStringList out;
    // This needs only operator== on each field type. Names collect in the fixed order below, so
    // two differing fields give, for example, "surname, role".
    const auto check = [&](const char *name, const auto &a, const auto &b) {
        if (!(a == b))
            out << QString::fromLatin1(name);
    };
    check("when", found.when, expected.when);
    check("kind", found.kind, expected.kind);
    check("systemCode", found.systemCode, expected.systemCode);
    check("cardNumber", found.cardNumber, expected.cardNumber);
    check("index", found.index, expected.index);
    check("holderNumber", found.holderNumber, expected.holderNumber);
    check("surname", found.surname, expected.surname);
    check("name", found.name, expected.name);
    check("group", found.group, expected.group);
    check("rights", found.rights, expected.rights);
    check("readerNumber", found.readerNumber, expected.readerNumber);
    check("readerName", found.readerName, expected.readerName);
    check("relayTime", found.relayTime, expected.relayTime);
    check("flags", found.flags, expected.flags);
    check("mode", found.mode, expected.mode);
    check("role", found.role, expected.role);
    check("verification", found.verification, expected.verification);
    check("codeRead", found.codeRead, expected.codeRead);
    check("outcome", found.outcome, expected.outcome);
    return out.join(QStringLiteral(", "));
}

// This assumes the outcome field is the last descriptor and is 15 bytes wide. With 20 fields the
// header is 32 + 20 * 32 + 1 = 673 bytes; the older header keeps the first 640 bytes plus a new
// 0x0D terminator, making it 641 = 673 - 32 bytes.
QByteArray olderRegisterLayout(const QByteArray &bytes)
{
    const int headerLength = qFromLittleEndian<quint16>(bytes.constData() + 8);
    const int recordLength = qFromLittleEndian<quint16>(bytes.constData() + 10);
    const quint32 count = qFromLittleEndian<quint32>(bytes.constData() + 4);
    constexpr int kOutcomeLength = 15;
    QByteArray older = bytes.left(headerLength - 33) + '\x0D';
    qToLittleEndian<quint16>(quint16(headerLength - 32), older.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength - kOutcomeLength), older.data() + 10);
    // Each record keeps its leading bytes, deletion flag included, and loses its last 15. The
    // record count at offset 4 is left as it was.
    for (quint32 row = 0; row < count; ++row)
        older += bytes.mid(headerLength + qsizetype(row) * recordLength, recordLength - kOutcomeLength);
    return older + '\x1A';
}
