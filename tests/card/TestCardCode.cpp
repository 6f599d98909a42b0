/*
 * Checks the five-byte card code and its 64-bit frame from both sides. Fixed tables pin
 * MakeCardCode and EncodeCodeFrame to known bytes. A local encoder with switchable faults proves
 * those tables would catch a near-miss encoder, and a sweep checks frame invariants and decoding.
 * The frame holds nine header ones, then ten five-bit rows, each a nibble sent most significant
 * bit first followed by its even parity bit. Four column-parity bits and a zero stop bit close it.
 * Read-back checks feed raw answers of varying length to DecodeReceivedCardCode and
 * CompareReadBack.
 */
#include "card/CardCode.h"
#include "card/CardVerification.h"

#include <QTest>
#include <algorithm>
#include <bit>

Q_DECLARE_METATYPE(CardCode)
Q_DECLARE_METATYPE(CodeFrame)

namespace {
// fromHex skips characters that are not hex digits, so a mistyped row yields fewer bytes rather
// than an error.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Copies up to N bytes into a fixed array; a shorter input leaves the remaining bytes zero, and
// bytes past N are dropped.
template<size_t N> std::array<uint8_t, N> bytesOf(const QByteArray &data)
{
    std::array<uint8_t, N> bytes{};
    for (size_t i = 0; i < N && i < static_cast<size_t>(data.size()); ++i)
        bytes[i] = static_cast<uint8_t>(data[static_cast<qsizetype>(i)]);
    return bytes;
}

// Turns a fixed array back into a QByteArray so QCOMPARE can print a mismatch as spaced hex text.
template<size_t N> QByteArray toBytes(const std::array<uint8_t, N> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(N));
}

// Plausible faulty encoders: a frame table that cannot tell them from the right one catches nothing.
enum class Fault { None, BytesReversed, BitsLsbFirst, OddParity };

// Builds the frame in a 64-bit shift register, so with Fault::None it must equal EncodeCodeFrame.
// For code 00 01 00 01 00 the nibbles 0,0,0,1,0,0,0,1,0,0 become rows 00000 or 00011, and the two
// 1s cancel in the column XOR. The bytes come out FF 80 00 18 00 01 80 00.
CodeFrame faultyEncode(CardCode code, Fault fault)
{
    // Only the byte order changes; within each byte the high nibble is still sent first.
    if (fault == Fault::BytesReversed)
        std::reverse(code.begin(), code.end());
    // Nine header ones; ten rows add 50 bits, the column nibble 4 and the stop bit 1, filling
    // exactly 64 so nothing is shifted out.
    uint64_t stream = 0x1FF;
    uint8_t columns = 0;
    for (uint8_t byte : code) {
        for (int half = 0; half < 2; ++half) {
            uint8_t nibble = half == 0 ? byte >> 4 : byte & 0x0F;
            // Mirrors the four bits, e.g. 1 (0001) becomes 8 (1000) and 3 (0011) becomes C (1100).
            if (fault == Fault::BitsLsbFirst)
                nibble = static_cast<uint8_t>((nibble & 1) << 3 | (nibble & 2) << 1 | (nibble & 4) >> 1 |
                                              nibble >> 3);
            // Even parity gives each five-bit row an even count of ones; OddParity flips this bit
            // in every row.
            const unsigned parity = (std::popcount(nibble) & 1U) ^ (fault == Fault::OddParity ? 1U : 0U);
            stream = stream << 5 | static_cast<uint64_t>(nibble) << 1 | parity;
            // The columns XOR the nibbles as sent, so a bit-order fault changes the column nibble
            // too.
            columns ^= nibble;
        }
    }
    // Appends the column nibble, then shifts once more to leave a zero stop bit in the lowest
    // position.
    stream = (stream << 4 | columns) << 1;
    CodeFrame frame{};
    // Writes the register most significant byte first: frame[0] takes bits 63..56.
    for (int i = 0; i < 8; ++i)
        frame[static_cast<size_t>(i)] = static_cast<uint8_t>(stream >> (56 - 8 * i));
    return frame;
}
} // namespace

class TestCardCode : public QObject {
    Q_OBJECT
private slots:
    // Columns are ints so rows can pass values wider than the code's fields and show how
    // MakeCardCode cuts them. Bytes 0-1 hold the card number's low 16 bits big-endian, and bytes
    // 2-3 hold the system code's low 16 bits. Byte 4 holds system bits 16-19 in its high nibble
    // and the index's low four bits below them. For example, 123456 = 0x1E240 gives E2 40 and high
    // nibble 1, and index 5 makes byte 4 0x15.
    void buildsCardCodeAndFrame_data()
    {
        QTest::addColumn<int>("systemCode");
        QTest::addColumn<int>("cardNumber");
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("1/1/0") << 1 << 1 << 0 << hex("0001000100") << hex("FF80001800018000");
        QTest::newRow("configuration card") << 1 << 0 << 0 << hex("0000000100") << hex("FF80000000018002");
        QTest::newRow("123456/300/5") << 123456 << 300 << 5 << hex("012CE24015") << hex("FF8065C74A900D46");
        QTest::newRow("1000000/65535/15")
            << 1000000 << 65535 << 15 << hex("FFFF4240FF") << hex("FFFBDEF24A907BC4");
        // An empty frame column means only the code bytes are compared.
        QTest::newRow("card 255") << 1 << 255 << 0 << hex("00FF000100") << QByteArray();
        QTest::newRow("card 256") << 1 << 256 << 0 << hex("0100000100") << QByteArray();
        QTest::newRow("card 65536 wraps") << 1 << 65536 << 0 << hex("0000000100") << QByteArray();
        QTest::newRow("card 65537 wraps") << 1 << 65537 << 0 << hex("0001000100") << QByteArray();
        QTest::newRow("system 65535") << 65535 << 1 << 0 << hex("0001FFFF00") << QByteArray();
        QTest::newRow("system 65536") << 65536 << 1 << 0 << hex("0001000010") << QByteArray();
        // 2^20 needs bit 20, above the four high bits kept, so the system part of the code is all
        // zero.
        QTest::newRow("system 2^20 dropped") << 1048576 << 1 << 0 << hex("0001000000") << QByteArray();
        QTest::newRow("index 16 keeps system bits") << 1 << 7 << 16 << hex("0007000100") << QByteArray();
        QTest::newRow("index 17 keeps system bits") << 65536 << 7 << 17 << hex("0007000011") << QByteArray();
        // System 983040 is 0xF0000 and index 255 keeps only F, so the last byte reads FF.
        QTest::newRow("index 255") << 983040 << 0 << 255 << hex("00000000FF") << QByteArray();
    }
    void buildsCardCodeAndFrame()
    {
        QFETCH(int, systemCode);
        QFETCH(int, cardNumber);
        QFETCH(int, index);
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, frame);
        // The index passes through uint8_t, so a value above 255 would wrap before MakeCardCode
        // sees it; the rows stay at or below 255.
        const CardCode built = MakeCardCode(systemCode, cardNumber, static_cast<uint8_t>(index));
        QCOMPARE(toBytes(built).toHex(' '), code.toHex(' '));
        if (!frame.isEmpty())
            QCOMPARE(toBytes(EncodeCodeFrame(built)).toHex(' '), frame.toHex(' '));
    }

    void encodesFixedCodes_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("zeros") << hex("0000000000") << hex("FF80000000000000");
        QTest::newRow("ones") << hex("FFFFFFFFFF") << hex("FFFBDEF7BDEF7BC0");
        QTest::newRow("counting") << hex("123456789A") << hex("FF8CA64A98F8CA96");
        QTest::newRow("1/1/0") << hex("0001000100") << hex("FF80001800018000");
        QTest::newRow("123456/300/5") << hex("012CE24015") << hex("FF8065C74A900D46");
        QTest::newRow("1000000/65535/15") << hex("FFFF4240FF") << hex("FFFBDEF24A907BC4");
    }
    void encodesFixedCodes()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, frame);
        // bytesOf<5> passes raw bytes directly, including patterns such as 12 34 56 78 9A that no
        // system/card/index triple is asked to build here.
        QCOMPARE(toBytes(EncodeCodeFrame(bytesOf<5>(code))).toHex(' '), frame.toHex(' '));
    }

    // The expected frames above must be able to tell the right encoder from near misses.
    void fixedFramesRejectNearMisses_data() { encodesFixedCodes_data(); }
    // The Fault::None comparison ties faultyEncode to each expected frame, so a difference found
    // under a fault comes from that fault alone.
    void fixedFramesRejectNearMisses()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, frame);
        const CardCode cardCode = bytesOf<5>(code);
        QCOMPARE(toBytes(faultyEncode(cardCode, Fault::None)).toHex(' '), frame.toHex(' '));
        // Odd parity flips all ten row parity bits, so it can never match a correct frame.
        QCOMPARE(toBytes(faultyEncode(cardCode, Fault::OddParity)) == frame, false);
        QByteArray reversed = code;
        std::reverse(reversed.begin(), reversed.end());
        // A palindromic code encodes the same either way round; zeros and ones are palindromes, so
        // reversal is only checked for the other rows.
        if (reversed != code)
            QCOMPARE(toBytes(faultyEncode(cardCode, Fault::BytesReversed)) == frame, false);
        // nibbles 0, 6, 9 and F read the same in both bit orders
        const bool symmetric = code == hex("0000000000") || code == hex("FFFFFFFFFF");
        if (!symmetric)
            QCOMPARE(toBytes(faultyEncode(cardCode, Fault::BitsLsbFirst)) == frame, false);
    }

    // Each nibble is fed in the low half and again in the high half, showing RowParity gives the
    // same even-parity bit in both positions.
    void rowParityIsEvenParityOfTheNibble()
    {
        for (int nibble = 0; nibble < 16; ++nibble) {
            const int bits = (nibble & 1) + (nibble >> 1 & 1) + (nibble >> 2 & 1) + (nibble >> 3 & 1);
            QCOMPARE(int(RowParity(static_cast<uint8_t>(nibble))), bits % 2);
            QCOMPARE(int(RowParity(static_cast<uint8_t>(nibble << 4))), bits % 2);
        }
    }

    // Frame invariants and read-back over a sweep of values: header, stop bit, every row and
    // every column even, and the card code comes back from five bytes.
    void roundTripsManyValues()
    {
        // Values stay within 20-bit system codes, 16-bit card numbers and indexes 0..15, which the
        // code keeps whole, so decoding must return them exactly.
        for (int systemCode :
             {0, 1, 2, 15, 16, 255, 256, 4095, 65535, 65536, 123456, 999999, 1000000, 1048575}) {
            for (int cardNumber : {0, 1, 255, 256, 4660, 32768, 65535}) {
                for (int index = 0; index < 16; ++index) {
                    const CardCode code = MakeCardCode(systemCode, cardNumber, static_cast<uint8_t>(index));
                    const DecodedCardCode expected{cardNumber, systemCode, index};
                    QCOMPARE(DecodeCardCode(code), expected);
                    // Two bytes past the fifth must not change the decoded result.
                    QCOMPARE(DecodeReceivedCardCode(toBytes(code) + hex("AA55")), expected);

                    const CodeFrame frame = EncodeCodeFrame(code);
                    // The nine header ones fill byte 0 and the top bit of byte 1; the stop bit is
                    // the lowest bit of byte 7.
                    QCOMPARE(frame[0], uint8_t(0xFF));
                    QVERIFY(frame[1] & 0x80);
                    QCOMPARE(frame[7] & 1, 0);
                    uint64_t stream = 0;
                    for (uint8_t byte : frame)
                        stream = stream << 8 | byte;
                    unsigned columns = 0;
                    for (int row = 0; row < 10; ++row) {
                        // Row r occupies bits 54-5r down to 50-5r, right under the header; the
                        // shift brings it to the low five bits, nibble above parity.
                        const unsigned bits = static_cast<unsigned>(stream >> (50 - 5 * row)) & 0x1F;
                        QCOMPARE(std::popcount(bits) % 2, 0);
                        columns ^= bits >> 1;
                    }
                    // The column nibble sits in bits 4..1; XORed with the running column value it
                    // must cancel to zero.
                    QCOMPARE(columns ^ (static_cast<unsigned>(stream >> 1) & 0xF), 0U);
                }
            }
        }
    }

    // The read after a write against the code written: system 123456, card 300, index 5
    // (card code 01 2C E2 40 15).
    void comparesTheReadBackWithTheCodeWritten_data()
    {
        // Verified leaves codeRead empty, OtherCode reports what was read as system/card/index,
        // and fewer than five bytes is NoAnswer.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("index"); // written
        QTest::addColumn<int>("verification");
        QTest::addColumn<QString>("codeRead");
        const int verified = int(Verification::Verified);
        const int noAnswer = int(Verification::NoAnswer);
        const int otherCode = int(Verification::OtherCode);
        QTest::newRow("same code") << hex("012CE24015") << 5 << verified << QString();
        QTest::newRow("bytes after the fifth") << hex("012CE24015FF00") << 5 << verified << QString();
        QTest::newRow("nothing") << QByteArray() << 5 << noAnswer << QString();
        QTest::newRow("four bytes") << hex("012CE240") << 5 << noAnswer << QString();
        QTest::newRow("older index") << hex("012CE24014") << 5 << otherCode << "123456/300/4";
        QTest::newRow("other card number") << hex("012DE24015") << 5 << otherCode << "123456/301/5";
        // Only byte 4's high nibble differs (2 instead of 1), so the system read is 0x2E240 =
        // 188992.
        QTest::newRow("system code bits 16-19") << hex("012CE24025") << 5 << otherCode << "188992/300/5";
        QTest::newRow("blank card") << hex("0000000000") << 5 << otherCode << "0/0/0";
        // Index 16 keeps only its low nibble 0, so a read-back of index 0 counts as the code
        // written.
        QTest::newRow("index 16 is written as 0") << hex("012CE24010") << 16 << verified << QString();
    }
    void comparesTheReadBackWithTheCodeWritten()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, index);
        QFETCH(int, verification);
        QFETCH(QString, codeRead);
        // The written system code and card number are fixed; only the index differs between rows.
        const VerificationResult result = CompareReadBack(answer, 123456, 300, static_cast<uint8_t>(index));
        QCOMPARE(int(result.verification), verification);
        QCOMPARE(result.codeRead, codeRead);
    }

    void decodesReceivedBytes_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<bool>("decoded");
        QTest::addColumn<int>("cardNumber");
        QTest::addColumn<int>("systemCode");
        QTest::addColumn<int>("index");
        // Fewer than five bytes yields no value; a longer answer is decoded from its first five
        // bytes.
        QTest::newRow("empty") << QByteArray() << false << 0 << 0 << 0;
        // left(4) cuts a valid code short by its last byte.
        QTest::newRow("four bytes") << hex("0001000100").left(4) << false << 0 << 0 << 0;
        QTest::newRow("exactly five") << hex("012CE24015") << true << 300 << 123456 << 5;
        QTest::newRow("extra bytes ignored") << hex("FFFF4240FF00FF") << true << 65535 << 1000000 << 15;
        // An all-zero answer decodes as the value 0/0/0, not as a missing answer.
        QTest::newRow("zero bytes") << hex("0000000000") << true << 0 << 0 << 0;
    }
    void decodesReceivedBytes()
    {
        QFETCH(QByteArray, received);
        QFETCH(bool, decoded);
        QFETCH(int, cardNumber);
        QFETCH(int, systemCode);
        QFETCH(int, index);
        const std::optional<DecodedCardCode> result = DecodeReceivedCardCode(received);
        QCOMPARE(result.has_value(), decoded);
        if (decoded)
            QCOMPARE(*result, (DecodedCardCode{cardNumber, systemCode, index}));
    }
};

// No widgets are involved, so the run needs only a core application.
QTEST_GUILESS_MAIN(TestCardCode)
#include "TestCardCode.moc"
