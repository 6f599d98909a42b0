/*
 * Tests the frame helpers: appending the checksum, rendering trace text and building the block
 * write frame. Each row gives a bare frame, the same frame with its checksum, and the expected
 * trace.
 */
#include "link/Frame.h"

#include <QTest>

namespace {
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}
} // namespace

class TestFrame : public QObject {
    Q_OBJECT
private slots:
    void appendsChecksumAndTraces_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("completed");
        QTest::addColumn<QString>("trace");
        // The checksum is the XOR of all preceding bytes: 5A ^ 03 ^ 07 = 5E.
        QTest::newRow("start") << toByteArray(kStartCommandHead) << hex("5A03075E") << " 5A 03 07 5E";
        QTest::newRow("stop") << toByteArray(kStopCommandHead) << hex("5A030950") << " 5A 03 09 50";
        QTest::newRow("read") << toByteArray(kReadCommandHead) << hex("5A030851") << " 5A 03 08 51";
        QTest::newRow("block of zero bytes")
            << hex("5A0D02000000004C0000000001") << hex("5A0D02000000004C000000000118")
            << " 5A 0D 02 00 00 00 00 4C 00 00 00 00 01 18";
        // Bytes that cancel out give a checksum of 00, which must still be appended.
        QTest::newRow("checksum 00") << hex("5A0D02000000004C0000001801")
                                     << hex("5A0D02000000004C000000180100")
                                     << " 5A 0D 02 00 00 00 00 4C 00 00 00 18 01 00";
        // FF ^ AB ^ CD = 99; the trace uses upper-case hex with a space before each byte.
        QTest::newRow("high bytes upper case") << hex("FFABCD") << hex("FFABCD99") << " FF AB CD 99";
        // The second byte claims a length of 7, but the checksum covers only the three bytes
        // actually present.
        QTest::newRow("length byte not looked at") << hex("5A0707") << hex("5A07075A") << " 5A 07 07 5A";
        // An empty frame still gets a checksum of 00 and a one-byte trace.
        QTest::newRow("empty") << QByteArray() << hex("00") << " 00";
    }
    void appendsChecksumAndTraces()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, completed);
        QFETCH(QString, trace);
        QCOMPARE(AppendChecksum(frame).toHex(' '), completed.toHex(' '));
        // The trace is taken from the completed frame, so it ends with the checksum.
        QCOMPARE(TraceText(AppendChecksum(frame)), trace);
    }

    void buildsBlockWriteFrame_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("block");
        QTest::addColumn<QByteArray>("frame");
        // block 1 of system code 1, card number 1, index 0
        QTest::newRow("code frame block 1")
            << hex("11223344") << hex("FF800018") << 1 << hex("5A0D02112233444CFF800018013B");
        // Layout per both rows: 5A 0D 02, the four password bytes, 4C, the four data bytes, the
        // block number, then the checksum, 14 bytes in all.
        QTest::newRow("zero bytes") << hex("00000000") << hex("00000000") << 6
                                    << hex("5A0D02000000004C00000000061F");
    }
    void buildsBlockWriteFrame()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, data);
        QFETCH(int, block);
        QFETCH(QByteArray, frame);
        std::array<uint8_t, 4> passwordBytes{}, dataBytes{};
        for (size_t i = 0; i < 4; ++i) {
            // QByteArray indexing yields char, which is cast so that bytes above 7F keep their bit
            // pattern.
            passwordBytes[i] = static_cast<uint8_t>(password[static_cast<qsizetype>(i)]);
            dataBytes[i] = static_cast<uint8_t>(data[static_cast<qsizetype>(i)]);
        }
        const QByteArray built = BlockWriteFrame(passwordBytes, dataBytes, static_cast<uint8_t>(block));
        // The size is checked before the contents, so a wrong length fails on its own.
        QCOMPARE(built.size(), kBlockWriteFrameSize);
        QCOMPARE(built.toHex(' '), frame.toHex(' '));
    }
};

QTEST_GUILESS_MAIN(TestFrame)
#include "TestFrame.moc"
