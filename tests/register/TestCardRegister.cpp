// The card register's table: what each kind of card leaves in it, appends that survive a crash or a
// full disk, and a register damaged by another program reported and left as it is.
#include "CardRegisterFixture.h"
#include "TableFixture.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/TableCreator.h"
#include "register/CardRegister.h"
#include "register/CardRegisterSnapshot.h"

#include <QFileInfo>
#include <QTest>
#include <QtEndian>

Q_DECLARE_METATYPE(CardRecord)

namespace {

QString stored(Table &table, const char *field)
{
    return table.fieldByName(QString::fromLatin1(field)).asString();
}

QString appendError(CardRegister &cards, const CardRecord &card)
{
    try {
        cards.append(card);
    } catch (const PlatformError &error) {
        return error.message();
    }
    return {};
}

QString readError(const CardRegister &cards)
{
    try {
        cards.readAll();
    } catch (const PlatformError &error) {
        return error.message();
    }
    return {};
}

// What the register window's read of the file says.
QString snapshotError(const CardRegister &cards)
{
    try {
        CardRegisterSnapshot::read(cards.filePath());
    } catch (const PlatformError &error) {
        return error.message();
    }
    return {};
}

// A register holding a user card and its duplicate.
CardRegister registerOfTwo(const QTemporaryDir &dir)
{
    CardRegister cards(dir.path());
    cards.append(userCard(0));
    cards.append(userCard(1, CardKind::Duplicate));
    return cards;
}

} // namespace

class TestCardRegister : public QObject {
    Q_OBJECT

private slots:
    void keepsEveryKindOfCard_data();
    void keepsEveryKindOfCard();
    void madeOnFirstUseInTheProgramsFormat();
    void crashAtEachWriteKeepsEarlierCards_data();
    void crashAtEachWriteKeepsEarlierCards();
    void fullDiskNamesTheRegisterAndNextAppendTries();
    void damagedRegisterIsReportedAndLeftAsItIs_data();
    void damagedRegisterIsReportedAndLeftAsItIs();
};

void TestCardRegister::keepsEveryKindOfCard_data()
{
    QTest::addColumn<CardRecord>("card");
    QTest::addColumn<QString>("kind");     // KIND as stored
    QTest::addColumn<QString>("verified"); // VERIFIED as stored
    QTest::addColumn<QString>("rights");   // RIGHTS as stored

    CardRecord user = userCard(0);
    user.verification = Verification::Verified;
    QTest::newRow("user card, verified") << user << "User card"
                                         << "Verified"
                                         << "8001FF0000A5000000000001";

    CardRecord duplicate = userCard(15, CardKind::Duplicate);
    duplicate.holderNumber = duplicate.cardNumber = 65535;
    duplicate.verification = Verification::NoAnswer;
    duplicate.role = QStringLiteral("User");
    QTest::newRow("duplicate, no answer") << duplicate << "Duplicate"
                                          << "No answer"
                                          << "8001FF0000A5000000000001";

    CardRecord withdrawal = userCard(3, CardKind::Withdrawal);
    withdrawal.verification = Verification::OtherCode;
    withdrawal.codeRead = QStringLiteral("1048575/65535/15");
    QTest::newRow("withdrawal, other code") << withdrawal << "Withdrawal card"
                                            << "Other code"
                                            << "";

    CardRecord lackOfAssignment = userCard(2);
    lackOfAssignment.group = QStringLiteral("Lack of assignment!");
    lackOfAssignment.rights = QByteArray(12, '\0');
    lackOfAssignment.surname = QString(40, QLatin1Char('S'));
    QTest::newRow("user card without rights, longest surname") << lackOfAssignment << "User card"
                                                               << ""
                                                               << "000000000000000000000000";

    for (const char *mode : {"New reader", "Existing reader", "Change system code"})
        QTest::addRow("reader card, %s", mode) << readerCard(QString::fromLatin1(mode)) << "Reader card"
                                               << ""
                                               << "";
}

void TestCardRegister::keepsEveryKindOfCard()
{
    QFETCH(CardRecord, card);
    QFETCH(QString, kind);
    QFETCH(QString, verified);
    QFETCH(QString, rights);
    QTemporaryDir dir;
    CardRegister cards(dir.path());
    cards.append(card);

    const QList<CardRecord> found = cards.readAll();
    QCOMPARE(found.size(), 1);
    QCOMPARE(differences(found[0], card), QString());

    // As another program sees the table.
    Table table(cards.filePath());
    table.open();
    QCOMPARE(stored(table, "KIND"), kind);
    QCOMPARE(stored(table, "VERIFIED"), verified);
    QCOMPARE(stored(table, "RIGHTS"), rights);
    QCOMPARE(table.fieldByName(QStringLiteral("DATE")).isNull(), false);
    QCOMPARE(stored(table, "CLOCK"), card.when.time().toString(QStringLiteral("HH:mm:ss")));
    const bool readerKind = card.kind == CardKind::ReaderCard;
    QCOMPARE(table.fieldByName(QStringLiteral("HOLDER")).isNull(), readerKind);
    QCOMPARE(table.fieldByName(QStringLiteral("ID_CZYT")).isNull(), !readerKind);
}

void TestCardRegister::madeOnFirstUseInTheProgramsFormat()
{
    QTemporaryDir dir;
    CardRegister cards(dir.path());
    QCOMPARE(cards.readAll().size(), 0);
    QVERIFY(!QFileInfo::exists(cards.filePath()));

    cards.append(userCard(0));
    cards.append(readerCard(QStringLiteral("New reader")));
    cards.append(userCard(1, CardKind::Duplicate));
    const QByteArray bytes = fileBytes(cards.filePath());
    QCOMPARE(QFileInfo(cards.filePath()).fileName(), QStringLiteral("karty.dbf"));
    QCOMPARE(uchar(bytes[0]), uchar(0x03)); // no memo fields, no memo file
    QCOMPARE(uchar(bytes[29]), uchar(0xC8));
    QCOMPARE(bytes.back(), '\x1A');
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("karty.dbt"))));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("karty.dbf.new"))));

    const QList<CardRecord> found = cards.readAll();
    QCOMPARE(found.size(), 3);
    QCOMPARE(found[0].kind, CardKind::UserCard);
    QCOMPARE(found[1].kind, CardKind::ReaderCard);
    QCOMPARE(found[2].kind, CardKind::Duplicate);
}

void TestCardRegister::crashAtEachWriteKeepsEarlierCards_data()
{
    QTest::addColumn<int>("failAt");
    QTest::addColumn<bool>("torn");
    // The record with its end mark, its flush, the header's date and count, their flush.
    for (int failAt = 1; failAt <= 4; ++failAt) {
        QTest::addRow("step %d", failAt) << failAt << false;
        QTest::addRow("step %d torn", failAt) << failAt << true;
    }
}

void TestCardRegister::crashAtEachWriteKeepsEarlierCards()
{
    QFETCH(int, failAt);
    QFETCH(bool, torn);
    QTemporaryDir dir;
    CardRegister cards = registerOfTwo(dir);
    CountingWriter writer;
    writer.failAt = failAt;
    writer.tornWrite = torn;
    cards.setFileWriter(&writer);
    QVERIFY(
        appendError(cards, readerCard(QStringLiteral("New reader"))).startsWith(QLatin1String("injected")));
    QCOMPARE(writer.steps, failAt);

    // The program stops and starts again: the two cards are there, the third whole or not at all.
    cards.setFileWriter(nullptr);
    QList<CardRecord> found = cards.readAll();
    QVERIFY(found.size() == 2 || (found.size() == 3 && failAt > 2));
    QCOMPARE(differences(found[0], userCard(0)), QString());
    QCOMPARE(differences(found[1], userCard(1, CardKind::Duplicate)), QString());

    // The next card lands after them, over any leftover.
    const int before = int(found.size());
    cards.append(userCard(2, CardKind::Duplicate));
    found = cards.readAll();
    QCOMPARE(found.size(), before + 1);
    QCOMPARE(differences(found.last(), userCard(2, CardKind::Duplicate)), QString());
}

void TestCardRegister::fullDiskNamesTheRegisterAndNextAppendTries()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    CardRegister cards = registerOfTwo(dir);
    QString message;
    {
        const FileSizeLimit limit(QFileInfo(cards.filePath()).size() + 10);
        message = appendError(cards, userCard(2, CardKind::Duplicate));
    }
    QCOMPARE(message, QStringLiteral("Cannot write to karty.dbf: File too large."));
    QCOMPARE(cards.readAll().size(), 2);

    cards.append(userCard(2, CardKind::Duplicate));
    QCOMPARE(cards.readAll().size(), 3);
#else
    QSKIP("needs a file size limit");
#endif
}

void TestCardRegister::damagedRegisterIsReportedAndLeftAsItIs_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("appendMessage"); // empty: appends go on
    QTest::addColumn<QString>("readMessage");
    QTest::newRow("other fields")
        << "fields"
        << "karty.dbf is damaged: field 3 is KIND C 14 where the card register keeps KIND C 15."
        << "karty.dbf is damaged: field 3 is KIND C 14 where the card register keeps KIND C 15.";
    QTest::newRow("another table")
        << "table"
        << "karty.dbf is damaged: it has 1 fields where the card register keeps 19."
        << "karty.dbf is damaged: it has 1 fields where the card register keeps 19.";
    QTest::newRow("header cut short")
        << "short"
        << "karty.dbf is damaged: the file is 31 bytes long, shorter than a table header."
        << "karty.dbf is damaged: the file is 31 bytes long, shorter than a table header.";
    QTest::newRow("records cut off")
        << "count"
        << "karty.dbf is damaged: the header counts 3 records but only 2 are present."
        << "karty.dbf is damaged: the header counts 3 records but only 2 are present; 2 records are read.";
    QTest::newRow("a kind the register does not know")
        << "kind"
        << ""
        << "karty.dbf is damaged: record 2 has the kind 'Lost card', which the card register does not know.";
}

void TestCardRegister::damagedRegisterIsReportedAndLeftAsItIs()
{
    QFETCH(QString, damage);
    QFETCH(QString, appendMessage);
    QFETCH(QString, readMessage);
    QTemporaryDir dir;
    CardRegister cards = registerOfTwo(dir);
    QByteArray bytes = fileBytes(cards.filePath());
    if (damage == QLatin1String("fields")) {
        bytes[32 * 3 + 16] = char(14); // KIND one narrower
    } else if (damage == QLatin1String("table")) {
        QFile::remove(cards.filePath());
        dbf::createTable(cards.filePath(), {{QStringLiteral("NUMBER"), dbf::FieldType::Numeric, 5, 0, 0}});
        bytes = fileBytes(cards.filePath());
    } else if (damage == QLatin1String("short")) {
        bytes.truncate(31);
    } else if (damage == QLatin1String("count")) {
        qToLittleEndian<quint32>(3, bytes.data() + 4);
    } else if (damage == QLatin1String("kind")) {
        const qsizetype kind = bytes.lastIndexOf("Duplicate      ");
        bytes.replace(kind, 15, "Lost card      ");
    }
    writeFileBytes(cards.filePath(), bytes);

    QCOMPARE(readError(cards), readMessage);
    // The window reads the records when it shows them: a kind it does not know shows in its row.
    QCOMPARE(snapshotError(cards), damage == QLatin1String("kind") ? QString() : readMessage);
    QCOMPARE(appendError(cards, userCard(2, CardKind::Duplicate)), appendMessage);
    if (!appendMessage.isEmpty())
        QCOMPARE(fileBytes(cards.filePath()), bytes);
}

QTEST_GUILESS_MAIN(TestCardRegister)
#include "TestCardRegister.moc"
