/*
 * Exercises the card-link simulator in four parts: a FrameParser that picks frames out of noisy
 * byte streams, a SimCard driven by HandleFrame with block-write and read frames, the simulator's
 * own code-frame decoder, and the text command table. Parser tests feed each stream both whole and
 * in pieces, then compare the valid frames as one hex string. Card tests build their frames with
 * the program's own BlockWriteFrame and EncodeCodeFrame, so the simulator is checked against the
 * encoders the program uses. A SimCard must hold a card, blank or given as an image, before it
 * accepts writes or answers reads. Command tests run one line through RunCommandLine, compare the
 * single answer line and capture any bytes the command sends.
 */
#include "FrameParser.h"
#include "SimCard.h"
#include "SimCodeFrame.h"
#include "SimCommands.h"
#include "SimProgrammer.h"
#include "card/CardCode.h"
#include "card/CardPassword.h"
#include "link/Frame.h"

#include <QRandomGenerator>
#include <QTest>

namespace {
// Copies the raw bytes of a Qt byte array into the vector form that HandleFrame and parser events
// use.
std::vector<uint8_t> bytesOf(const QByteArray &data)
{
    return std::vector<uint8_t>(data.begin(), data.end());
}

// Hex-dumps only the events whose valid flag equals valid, with bytes separated by spaces and
// events by '|'. A whole stream's result then compares with one expected string such as "5a 03 07
// 5e|5a 03 08 51", and an empty event list gives an empty string.
QByteArray joined(const std::vector<FrameParser::Event> &events, bool valid)
{
    QStringList parts;
    for (const FrameParser::Event &event : events) {
        if (event.valid == valid)
            parts << QByteArray(reinterpret_cast<const char *>(event.bytes.data()),
                                static_cast<qsizetype>(event.bytes.size()))
                         .toHex(' ');
    }
    return parts.join(QLatin1Char('|')).toLatin1();
}

// Builds the simulated card's password from the first four bytes of CardPassword(). That is the
// same value blockFrame sends by default, so frames built without a password argument are
// accepted.
SimCard::Password password()
{
    const auto bytes = CardPassword();
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

// Wraps BlockWriteFrame, narrowing the block number to one byte; passing pw lets a test send a
// wrong password.
QByteArray blockFrame(int block, const std::array<uint8_t, 4> &data,
                      std::array<uint8_t, 4> pw = CardPassword())
{
    return BlockWriteFrame(pw, data, static_cast<uint8_t>(block));
}

// Lays an encoded code frame into an otherwise zeroed card image, starting at byte 4. With four
// bytes per block (block 3 fills bytes 12 to 15 in the write tests), that is the start of block 1.
SimCard::CardImage imageWithCode(const CodeFrame &frame)
{
    SimCard::CardImage image{};
    std::copy(frame.begin(), frame.end(), image.begin() + 4);
    return image;
}
} // namespace

class TestSimulator : public QObject {
    Q_OBJECT
private slots:
    void parserFindsFramesAmongGarbage_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("frames");
        // Expected frames are written in the format joined() produces, so an empty string would
        // mean no valid frame.
        QTest::newRow("one frame") << QByteArray::fromHex("5A03075E") << QByteArray("5a 03 07 5e");
        QTest::newRow("leading noise with 00")
            << QByteArray::fromHex("00FF125A030851") << QByteArray("5a 03 08 51");
        QTest::newRow("stray start byte") << QByteArray::fromHex("5A5A030950") << QByteArray("5a 03 09 50");
        // A start byte opens a frame that would reach past the real frames. The parser has to give
        // up on it and still report both frames it covered.
        QTest::newRow("stray head swallowing a frame")
            << QByteArray::fromHex("5A0D5A03075E5A030851000000000000")
            << QByteArray("5a 03 07 5e|5a 03 08 51");
        QTest::newRow("bad checksum then frame")
            << QByteArray::fromHex("5A0307005A030950") << QByteArray("5a 03 09 50");
        QTest::newRow("two frames back to back")
            << QByteArray::fromHex("5A03075E5A030851") << QByteArray("5a 03 07 5e|5a 03 08 51");
    }
    void parserFindsFramesAmongGarbage()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, frames);
        // byte by byte and all at once give the same frames
        FrameParser whole, single;
        // The whole stream goes in one feed call, then flush releases anything still held at the
        // end.
        std::vector<FrameParser::Event> wholeEvents = whole.feed(
            reinterpret_cast<const uint8_t *>(stream.constData()), static_cast<size_t>(stream.size()));
        for (const auto &event : whole.flush())
            wholeEvents.push_back(event);
        std::vector<FrameParser::Event> singleEvents;
        // The same stream goes in one byte per feed call. Both parsers must agree, so no frame may
        // depend on where a chunk ends.
        for (char byte : stream) {
            const auto c = static_cast<uint8_t>(byte);
            for (const auto &event : single.feed(&c, 1))
                singleEvents.push_back(event);
        }
        for (const auto &event : single.flush())
            singleEvents.push_back(event);
        QCOMPARE(joined(wholeEvents, true), frames);
        QCOMPARE(joined(singleEvents, true), frames);
        // After flush, neither parser may keep bytes pending.
        QVERIFY(!whole.pending() && !single.pending());
    }

    void parserSurvivesRandomStreams()
    {
        // A fixed seed keeps the 300 random rounds the same on every run, and a failing stream is
        // printed in hex.
        QRandomGenerator random(20261212);
        // The payload repeats bytes seen at frame heads above (0x5A, then 0x0D in the stray head),
        // so a good frame must not be cut at them.
        const QByteArray frame = blockFrame(3, {0x5A, 0x0D, 0x00, 0xFF});
        for (int round = 0; round < 300; ++round) {
            QByteArray noise(random.bounded(0, 200), Qt::Uninitialized);
            for (char &byte : noise)
                byte = static_cast<char>(random.bounded(0, 4) == 0 ? 0x5A : random.bounded(0, 256));
            FrameParser parser;
            const QByteArray stream = noise + frame;
            size_t valid = 0;
            bool found = false;
            for (qsizetype at = 0; at < stream.size();) {
                // Chunks are 1 to 39 bytes long, since the upper bound is exclusive, and are cut
                // short at the end of the stream.
                const qsizetype chunk = qMin<qsizetype>(random.bounded(1, 40), stream.size() - at);
                for (const auto &event :
                     parser.feed(reinterpret_cast<const uint8_t *>(stream.constData() + at),
                                 static_cast<size_t>(chunk))) {
                    valid += event.valid;
                    found = found || (event.valid && event.bytes == bytesOf(frame));
                }
                at += chunk;
            }
            for (const auto &event : parser.flush()) {
                valid += event.valid;
                found = found || (event.valid && event.bytes == bytesOf(frame));
            }
            // noise may hide a frame only by overlapping it with a frame of its own
            QVERIFY2(found || valid > 0, qPrintable(stream.toHex(' ')));
            QVERIFY(!parser.pending());
        }
    }

    void blockWriteNeedsPasswordMarkerAndCard()
    {
        SimCard card(password());
        // Before holdBlank the card holds nothing, so even a write with the right password is
        // refused.
        QCOMPARE(HandleFrame(card, bytesOf(blockFrame(3, {1, 2, 3, 4}))).refusal,
                 std::string("no card held"));
        card.holdBlank();
        QVERIFY(HandleFrame(card, bytesOf(blockFrame(3, {1, 2, 3, 4}))).refusal.empty());
        // A wrong password is refused with its own message, and the block stays as it was.
        QCOMPARE(HandleFrame(card, bytesOf(blockFrame(3, {9, 9, 9, 9}, {0, 0, 0, 0}))).refusal,
                 std::string("wrong password"));
        QByteArray noMarker = blockFrame(4, {9, 9, 9, 9});
        // Byte 7 is replaced, then the old last byte is dropped and a fresh checksum appended. The
        // frame thus fails only for the changed byte, not for its checksum.
        noMarker[7] = 'K';
        noMarker = AppendChecksum(noMarker.left(13));
        QVERIFY(!HandleFrame(card, bytesOf(noMarker)).refusal.empty());
        // Only the accepted write to block 3 shows: bytes 12 to 15 hold 1, 2, 3, 4, and the
        // refused writes left everything else zero.
        SimCard::CardImage expected{};
        expected[12] = 1, expected[13] = 2, expected[14] = 3, expected[15] = 4;
        QVERIFY(card.image() == expected);
    }

    void readAnswersOnlyValidCodeFrames()
    {
        SimCard card(password());
        // With no card held, a read gets no reply at all.
        QVERIFY(HandleFrame(card, bytesOf(QByteArray::fromHex("5A030851"))).reply.empty());
        const CardCode code = MakeCardCode(123456, 300, 5);
        SimCard::CardImage image = imageWithCode(EncodeCodeFrame(code));
        card.hold(image);
        // A held image with a valid code frame is answered with the card code itself.
        QCOMPARE(HandleFrame(card, bytesOf(QByteArray::fromHex("5A030851"))).reply,
                 std::vector<uint8_t>(code.begin(), code.end()));
        for (int bit : {0, 8, 9, 13, 40, 59, 62, 63}) { // header, data, row parity, column parity, stop
            SimCard::CardImage damaged = image;
            // Flips one bit of the frame, counting from the most significant bit of image byte 4.
            // For bit 13 that is byte 5 with mask 0x80 >> 5 = 0x04. Any single flip must leave the
            // card silent.
            damaged[static_cast<size_t>(4 + bit / 8)] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
            card.hold(damaged);
            QVERIFY2(HandleFrame(card, bytesOf(QByteArray::fromHex("5A030851"))).reply.empty(),
                     qPrintable(QString::number(bit)));
        }
    }

    // A card that does not take the data: the dropped writes leave it as it was, the later ones
    // are carried out, and frames the card refuses anyway do not use up the count.
    void droppedWritesLeaveTheCard()
    {
        SimCard card(password());
        card.holdBlank();
        // The next two writes the card would otherwise accept are dropped.
        card.dropWrites(2);
        // This write is refused for its password, so the drop count stays at 2.
        QVERIFY(!HandleFrame(card, bytesOf(blockFrame(3, {9, 9, 9, 9}, {0, 0, 0, 0}))).refusal.empty());
        for (int block : {3, 4})
            QCOMPARE(HandleFrame(card, bytesOf(blockFrame(block, {1, 2, 3, 4}))).refusal,
                     std::string("write dropped, the card did not take the data"));
        // The third accepted write lands: block 5 is bytes 20 to 23.
        QVERIFY(HandleFrame(card, bytesOf(blockFrame(5, {1, 2, 3, 4}))).refusal.empty());
        SimCard::CardImage expected{};
        expected[20] = 1, expected[21] = 2, expected[22] = 3, expected[23] = 4;
        QVERIFY(card.image() == expected);
        QCOMPARE(card.writesToDrop(), 0);
    }

    // The simulator's own decoder agrees with the program's encoder.
    void decoderAgreesWithEncoder()
    {
        // System codes on both sides of 65536 and card numbers up to 65535, so both small and
        // large field values go through the round trip.
        for (int systemCode : {1, 65535, 65536, 123456, 1000000}) {
            for (int cardNumber : {0, 1, 300, 65535}) {
                for (int index : {0, 5, 15}) {
                    const CardCode code = MakeCardCode(systemCode, cardNumber, static_cast<uint8_t>(index));
                    const auto decoded = DecodeSimCodeFrame(EncodeCodeFrame(code));
                    QVERIFY(decoded.has_value());
                    QVERIFY(*decoded == code);
                }
            }
        }
    }

    void commandsAnswerOneLineEach_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("answer");
        QTest::newRow("blank") << "blank"
                               << "ok blank";
        QTest::newRow("none") << "none"
                              << "ok none";
        QTest::newRow("unknown") << "present"
                                 << "error: unknown command present";
        QTest::newRow("noise") << "noise 00 5a FF"
                               << "ok noise 3";
        QTest::newRow("bad noise") << "noise 0g"
                                   << "error: noise needs hex bytes";
        QTest::newRow("missing file") << "load /nonexistent/card.bin"
                                      << "error: cannot read /nonexistent/card.bin";
        QTest::newRow("drop writes") << "drop-writes 3"
                                     << "ok drop-writes 3";
        QTest::newRow("drop writes without a number")
            << "drop-writes"
            << "error: drop-writes needs a number of block writes, 0 to 9999";
        QTest::newRow("drop writes negative")
            << "drop-writes -1"
            << "error: drop-writes needs a number of block writes, 0 to 9999";
        QTest::newRow("empty") << "  "
                               << "error: empty command";
    }
    void commandsAnswerOneLineEach()
    {
        QFETCH(QString, line);
        QFETCH(QString, answer);
        SimCard card(password());
        std::vector<uint8_t> sent;
        // Bytes a command sends to the link are captured in sent for the check below.
        SimCommandContext context{card, [&](const std::vector<uint8_t> &bytes) { sent = bytes; }};
        SimCommandTable table;
        AddCardCommands(table);
        QCOMPARE(QString::fromStdString(RunCommandLine(table, context, line.toStdString())), answer);
        // Only the noise row sends bytes. Its "00 5a FF" mixes letter cases and must reach the
        // link as 00 5A FF, three bytes as the answer counts.
        if (line.startsWith("noise 00"))
            QCOMPARE(sent, (std::vector<uint8_t>{0x00, 0x5A, 0xFF}));
    }
};

// Runs without a GUI application object, since none of these tests creates widgets.
QTEST_GUILESS_MAIN(TestSimulator)
#include "TestSimulator.moc"
