/*
 * Unit tests for the card payload builders: the check byte, the bit address of each reader's
 * right, the user, withdrawal and reader card payloads, the user card index and the system code a
 * configuration card carries. Most cases are data-driven: a _data slot fills rows, and the slot of
 * the same name fetches each row and compares. Payloads are compared as spaced hex strings, so a
 * failure shows which byte differs. The helpers turn grouped hex text into bytes and build
 * ReaderRights arrays from 1-based reader numbers.
 */
#include "issuing/ReaderCardPayload.h"
#include "issuing/RightsPayload.h"
#include "issuing/UserCardPayload.h"

#include <QTest>

namespace {
// "A0 40 01 44 ..." -> bytes
QByteArray hex(const char *text)
{
    // Removes the spaces that group bytes before decoding, so "A0 40 01 44" becomes four bytes and
    // payloads can be written one card block per group.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QByteArray bytes(const CardPayload &payload)
{
    // Copies the payload into a QByteArray so QCOMPARE can print both sides as hex.
    return QByteArray(reinterpret_cast<const char *>(payload.data()), static_cast<qsizetype>(payload.size()));
}

ReaderRights rightsOf(std::initializer_list<int> readers)
{
    // Value-initialised so every reader not listed stays false.
    ReaderRights rights{};
    for (int reader : readers)
        rights[static_cast<size_t>(reader - 1)] = true;
    return rights;
}

ReaderRights allRights()
{
    // Not value-initialised here; fill sets every entry explicitly.
    ReaderRights rights;
    rights.fill(true);
    return rights;
}
} // namespace

using OptionalRights = std::optional<ReaderRights>;
// Registering the optional rights and the mode enum lets them serve as QTest data columns.
Q_DECLARE_METATYPE(OptionalRights)
Q_DECLARE_METATYPE(ConfigurationMode)

class TestPayloads : public QObject {
    Q_OBJECT
private slots:
    void checkByte_data()
    {
        QTest::addColumn<int>("b1");
        QTest::addColumn<int>("b2");
        QTest::addColumn<int>("b3");
        QTest::addColumn<int>("check");
        // Each expected value is the XOR of the three bytes and 0xA5: for the worked row, A0 ^ 40
        // ^ 01 = E1 and E1 ^ A5 = 44.
        QTest::newRow("zeros") << 0x00 << 0x00 << 0x00 << 0xA5;
        QTest::newRow("all set") << 0xFF << 0xFF << 0xFF << 0x5A;
        QTest::newRow("worked example block 3") << 0xA0 << 0x40 << 0x01 << 0x44;
        // A first byte of A5 cancels the seed, which leaves 00.
        QTest::newRow("cancels seed") << 0xA5 << 0x00 << 0x00 << 0x00;
        // Three disjoint bits combine to 07, so the check is 07 ^ A5 = A2.
        QTest::newRow("order free") << 0x01 << 0x02 << 0x04 << (0x07 ^ 0xA5);
    }
    void checkByte()
    {
        QFETCH(int, b1);
        QFETCH(int, b2);
        QFETCH(int, b3);
        QFETCH(int, check);
        // The columns are int to keep the rows readable and are narrowed to uint8_t only at the
        // call.
        QCOMPARE(CheckByte(uint8_t(b1), uint8_t(b2), uint8_t(b3)), uint8_t(check));
    }

    void readerBitAddress_data()
    {
        QTest::addColumn<int>("reader");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("mask");
        // All valid rows follow one rule: with i = reader - 1, block = 3 + i / 24, byte = 1 + (i %
        // 24) / 8, mask = 0x80 >> (i % 8). Reader 10 gives i = 9, block 3, byte 2, mask 0x40;
        // reader 96 gives i = 95, block 6, byte 3, mask 0x01.
        QTest::newRow("1") << 1 << true << 3 << 1 << 0x80;
        QTest::newRow("8") << 8 << true << 3 << 1 << 0x01;
        QTest::newRow("9") << 9 << true << 3 << 2 << 0x80;
        QTest::newRow("10") << 10 << true << 3 << 2 << 0x40;
        QTest::newRow("24") << 24 << true << 3 << 3 << 0x01;
        QTest::newRow("25") << 25 << true << 4 << 1 << 0x80;
        QTest::newRow("49") << 49 << true << 5 << 1 << 0x80;
        QTest::newRow("73") << 73 << true << 6 << 1 << 0x80;
        QTest::newRow("96") << 96 << true << 6 << 3 << 0x01;
        // Readers outside 1 to 96 must give an empty optional.
        QTest::newRow("0 (empty readers table)") << 0 << false << 0 << 0 << 0;
        QTest::newRow("97") << 97 << false << 0 << 0 << 0;
        QTest::newRow("negative") << -1 << false << 0 << 0 << 0;
    }
    void readerBitAddress()
    {
        QFETCH(int, reader);
        QFETCH(bool, valid);
        const auto address = ReaderBitAddressOf(reader);
        QCOMPARE(address.has_value(), valid);
        // Invalid rows stop after the has_value check, so their zero address columns are never
        // compared.
        if (!valid)
            return;
        QFETCH(int, block);
        QFETCH(int, byte);
        QFETCH(int, mask);
        QCOMPARE(*address, (ReaderBitAddress{uint8_t(block), uint8_t(byte), uint8_t(mask)}));
    }

    // The configuration card tells reader n where its bit lies; a user card must put it exactly there.
    void everyReadersRightLiesAtItsBitAddress()
    {
        // Sets one reader at a time, so a stray bit anywhere else in the payload fails the
        // comparison.
        for (int reader = 1; reader <= kReaderCount; ++reader) {
            const CardPayload payload = RightsPayload(PackRights(rightsOf({reader})));
            const ReaderBitAddress address = *ReaderBitAddressOf(reader);
            // The payload holds card blocks 3 to 6 as four 4-byte groups; only the three data
            // bytes of each group are checked, because the fourth is the check byte and changes
            // with them.
            for (size_t block = 0; block < 4; ++block) {
                for (size_t byte = 0; byte < 3; ++byte) {
                    // Payload group 0 is card block 3 and address bytes are 1-based, so group g,
                    // byte b matches block g + 3, byte b + 1.
                    const bool here = block + 3 == address.block && byte + 1 == address.byte;
                    QCOMPARE(payload[block * 4 + byte], here ? address.mask : uint8_t(0));
                }
            }
        }
    }

    void userCardPayload_data()
    {
        QTest::addColumn<QString>("userGroup");
        QTest::addColumn<OptionalRights>("groupRights");
        QTest::addColumn<QByteArray>("payload");
        // With no right set, every group is three zero bytes followed by the check byte A5.
        const QByteArray none = hex("000000A5 000000A5 000000A5 000000A5");
        // Readers 1 and 3 share block 3 byte 1 (0x80 | 0x20 = A0), reader 10 gives 40 and reader
        // 24 gives 01, so the check is 44; reader 96 puts 01 in the last group, whose check is 01
        // ^ A5 = A4.
        QTest::newRow("worked example") << "Staff" << OptionalRights(rightsOf({1, 3, 10, 24, 96}))
                                        << hex("A04001 44 000000A5 000000A5 000001A4");
        QTest::newRow("no rights") << "Staff" << OptionalRights(ReaderRights{}) << none;
        QTest::newRow("all rights") << "Staff" << OptionalRights(allRights())
                                    << hex("FFFFFF5A FFFFFF5A FFFFFF5A FFFFFF5A");
        QTest::newRow("reader 8") << "Staff" << OptionalRights(rightsOf({8}))
                                  << hex("010000A4 000000A5 000000A5 000000A5");
        QTest::newRow("reader 9") << "Staff" << OptionalRights(rightsOf({9}))
                                  << hex("008000 25 000000A5 000000A5 000000A5");
        QTest::newRow("reader 25") << "Staff" << OptionalRights(rightsOf({25}))
                                   << hex("000000A5 80000025 000000A5 000000A5");
        QTest::newRow("reader 96") << "Staff" << OptionalRights(rightsOf({96}))
                                   << hex("000000A5 000000A5 000000A5 000001A4");
        // This exact group name yields no rights even when rights are supplied for it.
        QTest::newRow("lack of assignment beats group rights")
            << "Lack of assignment!" << OptionalRights(allRights()) << none;
        // The name match is case-sensitive: the lowercase name counts as an ordinary group and its
        // rights are written.
        QTest::newRow("lack of assignment, other case is a group name")
            << "lack of assignment!" << OptionalRights(rightsOf({1}))
            << hex("800000 25 000000A5 000000A5 000000A5");
        // A group with no rights entry (nullopt) gives the same payload as a group with no rights.
        QTest::newRow("group named by nobody") << "Gone" << OptionalRights() << none;
    }
    void userCardPayload()
    {
        QFETCH(QString, userGroup);
        QFETCH(OptionalRights, groupRights);
        QFETCH(QByteArray, payload);
        QCOMPARE(bytes(UserCardPayload(userGroup, groupRights)).toHex(' '), payload.toHex(' '));
    }

    void withdrawalPayloadOpensNoReader()
    {
        // The withdrawal payload must equal the no-rights user payload above, clearing every
        // reader bit.
        QCOMPARE(bytes(NoRightsPayload()), hex("000000A5 000000A5 000000A5 000000A5"));
    }

    void userCardIndex_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<int>("index"); // -1: no card
        // The index is stored plus one for a duplicate and is kept only within 0 to 15: 14 with a
        // duplicate gives 15, while 15 with a duplicate would give 16 and is refused.
        QTest::newRow("first card") << qint64(0) << false << 0;
        QTest::newRow("first duplicate") << qint64(0) << true << 1;
        QTest::newRow("duplicate of 3") << qint64(3) << true << 4;
        QTest::newRow("duplicate of 14 is the last") << qint64(14) << true << 15;
        QTest::newRow("same card again at 15") << qint64(15) << false << 15;
        QTest::newRow("duplicate of 15 overflows") << qint64(15) << true << -1;
        QTest::newRow("stored 16 without duplicate") << qint64(16) << false << -1;
        QTest::newRow("stored 16 with duplicate") << qint64(16) << true << -1;
        QTest::newRow("negative stored") << qint64(-1) << false << -1;
        QTest::newRow("negative stored, duplicate") << qint64(-1) << true << -1;
        // The largest qint64 must be refused as well.
        QTest::newRow("huge stored") << std::numeric_limits<qint64>::max() << false << -1;
    }
    void userCardIndex()
    {
        QFETCH(qint64, stored);
        QFETCH(bool, duplicate);
        QFETCH(int, index);
        const auto result = UserCardIndex(stored, duplicate);
        // value_or(-1) folds an empty result into the -1 of the index column.
        QCOMPARE(result.value_or(-1), index);
    }

    void readerCardPayload_data()
    {
        QTest::addColumn<int>("systemCode");
        QTest::addColumn<int>("reader");
        QTest::addColumn<int>("relayTime");
        QTest::addColumn<int>("flags"); // 1 prox, 2 emulation, 4 clear lost cards
        QTest::addColumn<QByteArray>("payload");
        // Group 0 holds the system code, group 1 the reader's bit address (reader 10: block 03,
        // byte 02, mask 40), and group 2 the relay time, the flag bits and a zero byte. Each of
        // these ends with CheckByte of the three bytes before it, e.g. 05 ^ 02 ^ 00 ^ A5 = A2.
        // Group 3 stays all zero, with no check byte.
        QTest::newRow("worked example") << 1 << 10 << 5 << 2 << hex("000100A4 030240E4 050200A2 00000000");
        QTest::newRow("code 1,000,000, reader 96, all flags")
            << 1000000 << 96 << 200 << 7 << hex("4240F057 060301A1 C807006A 00000000");
        QTest::newRow("reader 1") << 1 << 1 << 5 << 0 << hex("000100A4 03018027 050000A0 00000000");
        QTest::newRow("reader 8") << 1 << 8 << 5 << 0 << hex("000100A4 030101A6 050000A0 00000000");
        QTest::newRow("reader 24") << 1 << 24 << 5 << 0 << hex("000100A4 030301A4 050000A0 00000000");
        QTest::newRow("reader 25") << 1 << 25 << 5 << 0 << hex("000100A4 04018020 050000A0 00000000");
        QTest::newRow("system code 7") << 7 << 1 << 0 << 0 << hex("000700A2 03018027 000000A5 00000000");
        QTest::newRow("system code 65536")
            << 65536 << 1 << 0 << 0 << hex("000010B5 03018027 000000A5 00000000");
        // Relay time 300 is 0x12C; only 0x2C is written, so the check becomes 2C ^ A5 = 89.
        QTest::newRow("TIME above 255 keeps low 8 bits")
            << 1 << 1 << 300 << 0 << hex("000100A4 03018027 2C000089 00000000");
        // The flags appear in group 2 byte 2 as given: prox 01, emulation 02, clear lost cards 04,
        // and all three together 07.
        QTest::newRow("prox only") << 1 << 1 << 0 << 1 << hex("000100A4 03018027 000100A4 00000000");
        QTest::newRow("clear lost cards only")
            << 1 << 1 << 0 << 4 << hex("000100A4 03018027 000400A1 00000000");
    }
    void readerCardPayload()
    {
        QFETCH(int, systemCode);
        QFETCH(int, reader);
        QFETCH(int, relayTime);
        QFETCH(int, flags);
        QFETCH(QByteArray, payload);
        // The three bits of the flags column become the three bools, in ReaderSettings order.
        const ReaderSettings settings{systemCode,       reader,           relayTime,
                                      (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
        const auto result = ReaderCardPayload(settings);
        // Every row here has a reader in range and must yield a payload; QVERIFY stops the row
        // before an empty result is dereferenced.
        QVERIFY(result);
        QCOMPARE(bytes(*result).toHex(' '), payload.toHex(' '));
    }

    void readerCardPayloadRefusesReaderOutsideRange_data()
    {
        QTest::addColumn<int>("reader");
        QTest::newRow("0 (empty readers table)") << 0;
        QTest::newRow("97") << 97;
        QTest::newRow("negative") << -5;
    }
    void readerCardPayloadRefusesReaderOutsideRange()
    {
        QFETCH(int, reader);
        // Readers outside 1 to 96 have no bit address, so no reader card payload can be built for
        // them.
        QVERIFY(!ReaderCardPayload(ReaderSettings{1, reader, 5, false, false, false}));
    }

    void configurationCardSystemCode_data()
    {
        QTest::addColumn<ConfigurationMode>("mode");
        QTest::addColumn<int>("systemCode");
        QTest::addColumn<int>("oldCode");
        QTest::addColumn<int>("cardCode");
        // A new reader's card carries code 1 whatever code is asked for, an existing reader's card
        // carries the requested code, and a change of system code writes the old code.
        QTest::newRow("new reader") << ConfigurationMode::NewReader << 1000000 << 5 << 1;
        QTest::newRow("existing reader") << ConfigurationMode::ExistingReader << 123456 << 5 << 123456;
        QTest::newRow("change system code") << ConfigurationMode::ChangeSystemCode << 7 << 5 << 5;
    }
    void configurationCardSystemCode()
    {
        QFETCH(ConfigurationMode, mode);
        QFETCH(int, systemCode);
        QFETCH(int, oldCode);
        QFETCH(int, cardCode);
        QCOMPARE(ConfigurationCardSystemCode(mode, systemCode, oldCode), cardCode);
    }
};

QTEST_GUILESS_MAIN(TestPayloads)
#include "TestPayloads.moc"
