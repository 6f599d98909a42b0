/*
 * Tests the door reader model against card images built with the program's own code frame and
 * payload encoders. Each image is eight four-byte blocks: cardImage puts the code frame in blocks
 * 1 and 2 (bytes 4..11) and the payload in blocks 3 to 6 (bytes 12..27). Blocks 0 and 7 are left
 * zero. present answers each card with one text line, which the tests compare. Configuration cards
 * set the reader's code, address, time and flags; user cards are judged by system code, right bit,
 * check bytes and duplicate index.
 */
#include "DoorReader.h"
#include "DoorReaderCommands.h"

#include "card/CardCode.h"
#include "issuing/ReaderCardPayload.h"
#include "issuing/UserCardPayload.h"

#include <QTest>

// The door reader model against cards composed by the program's own payload and card code code.
namespace {
DoorReader::CardImage cardImage(int32_t systemCode, int cardNumber, int index, const CardPayload &payload)
{
    DoorReader::CardImage image{};
    const CodeFrame frame =
        EncodeCodeFrame(MakeCardCode(systemCode, cardNumber, static_cast<uint8_t>(index)));
    std::copy(frame.begin(), frame.end(), image.begin() + 4);
    std::copy(payload.begin(), payload.end(), image.begin() + 12);
    return image;
}

// A configuration card is card number 0, index 0, under the code it is written for, which may
// differ from the code it sets.
DoorReader::CardImage configurationCard(int32_t cardSystemCode, const ReaderSettings &settings)
{
    return cardImage(cardSystemCode, 0, 0, *ReaderCardPayload(settings));
}

// Reader numbers are 1-based: {1, 10, 96} sets rights 0, 9 and 95.
DoorReader::CardImage userCard(int32_t systemCode, int cardNumber, int index,
                               std::initializer_list<int> readers)
{
    ReaderRights rights{};
    for (int reader : readers)
        rights[static_cast<size_t>(reader - 1)] = true;
    return cardImage(systemCode, cardNumber, index, UserCardPayload(QStringLiteral("Staff"), rights));
}

// An empty optional presents no card at all.
QString line(DoorReader &reader, const std::optional<DoorReader::CardImage> &card)
{
    return QString::fromStdString(reader.present(card));
}

// A reader of installation 123456 set up as reader 10.
DoorReader configuredReader()
{
    // A factory reader takes this card under code 1. Its three booleans give flags 01, 02 and 04,
    // so this reader reports flags=02.
    DoorReader reader;
    reader.present(configurationCard(1, ReaderSettings{123456, 10, 5, false, true, false}));
    return reader;
}
} // namespace

class TestDoorReader : public QObject {
    Q_OBJECT
private slots:
    // The line echoes S, the address, time and flags. The address follows the reader number: 10
    // gives 3/2/40, 96 gives 6/3/01 and 1 gives 3/1/80.
    void newReaderTakesNewReaderCard()
    {
        DoorReader reader;
        QCOMPARE(line(reader, configurationCard(1, ReaderSettings{1, 10, 5, false, true, false})),
                 QStringLiteral("configured S=1 addr=3/2/40 time=5 flags=02"));
        QCOMPARE(line(reader, configurationCard(1, ReaderSettings{1000000, 96, 200, true, true, true})),
                 QStringLiteral("configured S=1000000 addr=6/3/01 time=200 flags=07"));
        QCOMPARE(reader.systemCode(), 1000000);
        // Now it answers only to its new code: a second "new reader" card is refused.
        QCOMPARE(line(reader, configurationCard(1, ReaderSettings{1, 1, 5, false, false, false})),
                 QStringLiteral("denied system"));
        // A card written under the new code 1000000 is taken again, now setting reader 1.
        QCOMPARE(line(reader, configurationCard(1000000, ReaderSettings{1000000, 1, 9, false, false, false})),
                 QStringLiteral("configured S=1000000 addr=3/1/80 time=9 flags=00"));
    }

    void userCards_data()
    {
        QTest::addColumn<int>("systemCode");
        QTest::addColumn<QList<int>>("readers");
        QTest::addColumn<QString>("result");
        // Reader 10 needs bit 9; a card with rights only for neighbours 9 and 11 and far readers
        // is refused.
        QTest::newRow("right for reader 10") << 123456 << QList<int>{10} << "granted";
        QTest::newRow("rights for others only") << 123456 << QList<int>{9, 11, 34, 96} << "denied no-right";
        QTest::newRow("full access") << 123456 << QList<int>{1, 10, 96} << "granted";
        QTest::newRow("other installation") << 1 << QList<int>{10} << "denied system";
        // 123456 - 65536 = 57920 clears bit 16 alone, and the reader still refuses it as another
        // system.
        QTest::newRow("differs only in bits 16..19") << 123456 - 65536 << QList<int>{10} << "denied system";
    }
    void userCards()
    {
        QFETCH(int, systemCode);
        QFETCH(QList<int>, readers);
        QFETCH(QString, result);
        DoorReader reader = configuredReader();
        DoorReader::CardImage card{};
        {
            ReaderRights rights{};
            for (int n : readers)
                rights[static_cast<size_t>(n - 1)] = true;
            card = cardImage(systemCode, 7, 0, UserCardPayload(QStringLiteral("Staff"), rights));
        }
        QCOMPARE(line(reader, card), result);
    }

    void unreadableCards_data()
    {
        QTest::addColumn<int>("damagedByte"); // image byte XORed with 0x01; -1 for no card, -2 blank card
        QTest::addColumn<QString>("result");
        QTest::newRow("no card") << -1 << "denied no-card";
        QTest::newRow("blank card") << -2 << "denied no-card";
        // Byte 6 lies in the code frame and byte 11 is the last byte of block 2. Bytes 12 and 27
        // are the first and last payload bytes. A broken code frame reads as no card, a broken
        // payload as a failed check.
        QTest::newRow("code frame bit flipped") << 6 << "denied no-card";
        QTest::newRow("stop bit set") << 11 << "denied no-card";
        QTest::newRow("rights byte flipped (block 3)") << 12 << "denied check";
        QTest::newRow("check byte of block 6 flipped") << 27 << "denied check";
        // Bytes 0 and 31 lie outside both the code frame and the payload, so the card still opens
        // reader 10.
        QTest::newRow("block 0 does not matter") << 0 << "granted";
        QTest::newRow("block 7 does not matter") << 31 << "granted";
    }
    void unreadableCards()
    {
        QFETCH(int, damagedByte);
        QFETCH(QString, result);
        DoorReader reader = configuredReader();
        std::optional<DoorReader::CardImage> card = userCard(123456, 7, 0, {10});
        // -1 presents no card and -2 a zeroed image; any other value flips the low bit of that
        // byte.
        if (damagedByte == -1)
            card.reset();
        else if (damagedByte == -2)
            card = DoorReader::CardImage{};
        else
            (*card)[static_cast<size_t>(damagedByte)] ^= 0x01;
        QCOMPARE(line(reader, card), result);
    }

    void damagedConfigurationCardChangesNothing_data()
    {
        QTest::addColumn<int>("damagedByte");
        QTest::addColumn<uint8_t>("value");
        // Byte 15 is block 3's check byte and byte 20 lies in block 5. Bytes 16 and 18 are in
        // block 4.
        QTest::newRow("block 3 check byte") << 15 << uint8_t(0x00);
        QTest::newRow("block 5 relay time") << 20 << uint8_t(0x77);
        QTest::newRow("block 4 mask with two bits, check kept") << 18 << uint8_t(0x60);
        QTest::newRow("block 4 block number 7, check kept") << 16 << uint8_t(0x07);
    }
    void damagedConfigurationCardChangesNothing()
    {
        QFETCH(int, damagedByte);
        QFETCH(uint8_t, value);
        DoorReader::CardImage card = configurationCard(1, ReaderSettings{5, 10, 5, false, false, false});
        card[static_cast<size_t>(damagedByte)] = value;
        // For bytes 16 and 18, block 4's check byte 19 is recomputed as 16 ^ 17 ^ 18 ^ 0xA5. So
        // only the content is wrong, and the reader must still answer "denied check".
        if (damagedByte == 16 || damagedByte == 18)
            card[19] = static_cast<uint8_t>(card[16] ^ card[17] ^ card[18] ^ 0xA5);
        DoorReader reader;
        QCOMPARE(line(reader, card), QStringLiteral("denied check"));
        // A refused configuration card leaves the factory system code and no bit address.
        QCOMPARE(reader.systemCode(), DoorReader::kFactorySystemCode);
        QVERIFY(!reader.bitAddress());
    }

    void unconfiguredReaderOpensNothing()
    {
        DoorReader reader;
        // Even full rights open nothing before the reader has been configured.
        QCOMPARE(line(reader, userCard(1, 7, 0, {1, 10, 96})), QStringLiteral("denied unconfigured"));
    }

    void olderDuplicateIsLostUntilMemoryCleared()
    {
        DoorReader reader = configuredReader();
        // Index 2 after index 0 makes indexes 0 and 1 lost for holder 7, while 2 keeps opening.
        QCOMPARE(line(reader, userCard(123456, 7, 0, {10})), QStringLiteral("granted"));
        QCOMPARE(line(reader, userCard(123456, 7, 2, {10})), QStringLiteral("granted"));
        QCOMPARE(line(reader, userCard(123456, 7, 0, {10})), QStringLiteral("denied lost"));
        QCOMPARE(line(reader, userCard(123456, 7, 1, {10})), QStringLiteral("denied lost"));
        QCOMPARE(line(reader, userCard(123456, 7, 2, {10})), QStringLiteral("granted"));
        // Another holder's index 0 is not affected.
        QCOMPARE(line(reader, userCard(123456, 8, 0, {10})), QStringLiteral("granted"));
        // The newest duplicate is remembered even when it opens nothing here.
        QCOMPARE(line(reader, userCard(123456, 8, 3, {11})), QStringLiteral("denied no-right"));
        QCOMPARE(line(reader, userCard(123456, 8, 0, {10})), QStringLiteral("denied lost"));

        // A configuration card without flag 04 keeps the memory, with it the memory is gone.
        line(reader, configurationCard(123456, ReaderSettings{123456, 10, 5, false, false, false}));
        QCOMPARE(line(reader, userCard(123456, 7, 0, {10})), QStringLiteral("denied lost"));
        QCOMPARE(line(reader, configurationCard(123456, ReaderSettings{123456, 10, 5, false, false, true})),
                 QStringLiteral("configured S=123456 addr=3/2/40 time=5 flags=04"));
        QCOMPARE(line(reader, userCard(123456, 7, 0, {10})), QStringLiteral("granted"));
    }

    void withdrawalCardOpensNothing()
    {
        DoorReader reader = configuredReader();
        QCOMPARE(line(reader, userCard(123456, 7, 1, {10})), QStringLiteral("granted"));
        // The same holder and index with a no-rights payload is refused as no-right, not as lost.
        QCOMPARE(line(reader, cardImage(123456, 7, 1, NoRightsPayload())), QStringLiteral("denied no-right"));
    }

    // Configuration and user cards agree on the right bit of every reader.
    void everyReaderFindsItsOwnBit()
    {
        // Each of the kReaderCount readers, configured with its own number, opens for a card
        // holding only its bit. It refuses a card holding every other bit.
        for (int number = 1; number <= kReaderCount; ++number) {
            DoorReader reader;
            reader.present(configurationCard(1, ReaderSettings{42, number, 3, false, false, false}));
            QCOMPARE(line(reader, userCard(42, 5, 0, {number})), QStringLiteral("granted"));
            ReaderRights others;
            others.fill(true);
            others[static_cast<size_t>(number - 1)] = false;
            QCOMPARE(line(reader, cardImage(42, 5, 0, UserCardPayload(QStringLiteral("Staff"), others))),
                     QStringLiteral("denied no-right"));
        }
    }

    // The simulator's "present N" command: each of the 96 readers keeps its own state.
    void presentCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer");
        QTest::newRow("no reader 0") << "present 0"
                                     << "error: present needs a reader number from 1 to 96";
        QTest::newRow("no reader 97") << "present 97"
                                      << "error: present needs a reader number from 1 to 96";
        QTest::newRow("not a number") << "present 1x"
                                      << "error: present needs a reader number from 1 to 96";
        QTest::newRow("missing number") << "present"
                                        << "error: present needs a reader number from 1 to 96";
        QTest::newRow("configured reader") << "present 10"
                                           << "granted";
        QTest::newRow("another reader still answers to code 1") << "present 11"
                                                                << "denied system";
    }
    void presentCommand()
    {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        // Each row starts fresh: a simulated card, the set of readers, and a command table with
        // the door reader commands added.
        SimCard card(SimCard::Password{});
        DoorReaders readers;
        SimCommandTable table;
        AddDoorReaderCommands(table, readers);
        SimCommandContext context{card, {}};

        // Reader 10 is configured first, under code 1. Reader 11 never is, so it still refuses
        // code 123456.
        card.hold(configurationCard(1, ReaderSettings{123456, 10, 5, false, false, false}));
        QCOMPARE(RunCommandLine(table, context, "present 10"),
                 std::string("configured S=123456 addr=3/2/40 time=5 flags=00"));
        card.hold(userCard(123456, 7, 0, {10}));
        QCOMPARE(QString::fromStdString(RunCommandLine(table, context, command.toStdString())), answer);
        // With the card removed, reader 10 answers that there is no card.
        card.remove();
        QCOMPARE(RunCommandLine(table, context, "present 10"), std::string("denied no-card"));
    }
};

QTEST_GUILESS_MAIN(TestDoorReader)
#include "TestDoorReader.moc"
