/*
 * Checks the serial link and the card writer against a separate simulator process. ProgramSide
 * wires a SerialComponent, a ProgrammerLink and a CardWriter together, with the link's status and
 * trace going into plain strings. Each test starts its own simulator, connects with
 * StartProgrammer, and then compares what the simulator reports with what the program sent or
 * received: the frames it logged with their millisecond stamps, and its answers to "dump" and
 * "noise". Frame gaps are measured on the simulator's clock, so the tolerances below allow for a
 * late stamp.
 */
#include "SimulatorProcess.h"
#include "card/CardCode.h"
#include "card/CardPassword.h"
#include "card/CardWriter.h"
#include "card/TForm3.h"
#include "common/TestSupport.h"
#include "link/Frame.h"
#include "link/ProgrammerLink.h"
#include "platform/serial/SerialComponent.h"
#include "state/ProgramState.h"

#include <QTest>
#include <QTimer>

namespace {
// Gaps between block frames as the simulator stamps them (whole milliseconds): a pause may
// overrun on a busy machine, never fall short.
constexpr qint64 kEarlyToleranceMs = 3;
// A gap may be up to 50 ms longer than its pause but at most 3 ms shorter.
constexpr qint64 kLateToleranceMs = 50;

// The program's side: the port control and the write sequence over the real serial port.
struct ProgramSide {
    explicit ProgramSide(const QString &device)
    {
        // Only the first of the four device paths is set, and SelectComPort(1) selects it; the
        // status then reads "COM1".
        rs.setDevicePaths({device, {}, {}, {}});
        link.SelectComPort(1);
        // Counts the port's closed signals; the tests expect one per close of an open port.
        QObject::connect(&rs, &SerialComponent::closed, [this] { ++closedEvents; });
    }
    // The password defaults to CardPassword(). The sixteen fixed data bytes are the words
    // 30313233, 40414243 and 50515253 that dumpOf expects, followed by zeros.
    void writeUserCard(int systemCode, int cardNumber, int index, std::array<uint8_t, 4> pw = CardPassword())
    {
        writer.WriteCardImage(systemCode, cardNumber, static_cast<uint8_t>(index), pw[0], pw[1], pw[2], pw[3],
                              0x30, 0x31, 0x32, 0x33, 0x40, 0x41, 0x42, 0x43, 0x50, 0x51, 0x52, 0x53, 0x00,
                              0x00, 0x00, 0x00);
    }

    ProgramState state;
    SerialComponent rs;
    QTimer Timer3;
    QTimer Timer1;
    TForm3 form3;
    QString status;
    QString trace = QStringLiteral("Memo\n1");
    int closedEvents = 0;
    // Members are built in declaration order, so state, rs and Timer3 exist before link uses them,
    // and link, form3 and Timer1 exist before writer.
    ProgrammerLink link{state, rs, Timer3,
                        LinkView{[this](const QString &text) { status = text; },
                                 [this](const QString &text) { trace += text; }, [this] { trace.clear(); },
                                 [] {}}};
    CardWriter writer{link, form3, Timer1};
};

QString dumpOf(const CodeFrame &frame)
{
    // The eight code-frame bytes fill the second and third words of the expected dump, as
    // uppercase hex. For example, bytes 01..08 would give "01020304 05060708".
    const QByteArray bytes(reinterpret_cast<const char *>(frame.data()), 8);
    return QStringLiteral("ok dump 00000000 %1 %2 30313233 40414243 50515253 00000000 00000000")
        .arg(QString::fromLatin1(bytes.left(4).toHex().toUpper()),
             QString::fromLatin1(bytes.mid(4).toHex().toUpper()));
}
} // namespace

class TestLinkEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void writesCardImageWithItsPauses()
    {
        SimulatorProcess sim;
        QVERIFY(sim.isRunning());
        QCOMPARE(sim.command("blank"), QStringLiteral("ok blank"));
        ProgramSide program(sim.devicePath());
        program.link.StartProgrammer();
        QCOMPARE(program.state.Connected, 1);
        QCOMPARE(program.status, QStringLiteral("Connect: COM1 "));
        QTRY_COMPARE(sim.loggedFrames().size(), 1); // the start command
        QCOMPARE(sim.loggedFrames()[0].bytes, QByteArray::fromHex("5A03075E"));

        // The simulator stamps a frame when it gets to read it, so on a loaded machine a frame can
        // be stamped late and the gap after it look short; a sequence is measured again (at most
        // three times) before a gap counts as wrong.
        QStringList faults;
        // A late stamp on one frame can make the next gap look short, so a failing sequence is
        // written and measured again, up to three times.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const qsizetype before = sim.loggedFrames().size();
            program.writeUserCard(123456, 300, 5);
            const CodeFrame frame = EncodeCodeFrame(MakeCardCode(123456, 300, 5));
            QCOMPARE(sim.command("dump"), dumpOf(frame));

            const QList<SimulatorProcess::LoggedFrame> frames = sim.loggedFrames().mid(before);
            QCOMPARE(frames.size(), 6);
            for (int block = 1; block <= 6; ++block) {
                QCOMPARE(frames[block - 1].bytes.size(), 14);
                // Byte 12 of each 14-byte block frame carries the block number, 1 to 6.
                QCOMPARE(int(frames[block - 1].bytes[12]), block);
            }
            faults.clear();
            // The expected pauses after blocks 1 to 5; the first gap, for example, must fall
            // between 147 and 200 ms.
            const QList<qint64> pauses{150, 150, 200, 200, 200};
            for (int i = 0; i < pauses.size(); ++i) {
                const qint64 gap = frames[i + 1].ms - frames[i].ms;
                if (gap < pauses[i] - kEarlyToleranceMs || gap > pauses[i] + kLateToleranceMs)
                    faults << QStringLiteral("gap after block %1: %2 ms").arg(i + 1).arg(gap);
            }
            if (faults.isEmpty())
                break;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));

        // The programmer reads back the card code the program encoded.
        program.state.ReceiveBuffer.clear();
        program.link.SendFrame(AppendChecksum(toByteArray(kReadCommandHead)));
        // The reply is polled until it reaches 5 bytes, then decoded back to the same numbers that
        // were written.
        QTRY_COMPARE(program.state.ReceiveBuffer.size(), 5);
        const auto decoded = DecodeReceivedCardCode(program.state.ReceiveBuffer);
        QCOMPARE(*decoded, (DecodedCardCode{300, 123456, 5}));
    }

    void wrongPasswordLeavesCardUnchanged()
    {
        SimulatorProcess sim;
        QVERIFY(sim.isRunning());
        sim.command("blank");
        ProgramSide program(sim.devicePath());
        PauseRecorder noWaiting;
        program.link.StartProgrammer();
        program.writeUserCard(1, 1, 0, {0x00, 0x00, 0x00, 0x01});
        // The start frame and the six block frames make seven; with the wrong password, each block
        // is refused, so all eight dumped words stay zero.
        QTRY_COMPARE(sim.loggedFrames().size(), 7);
        QCOMPARE(sim.command("dump"), QStringLiteral("ok dump") + QString(" 00000000").repeated(8));
        QCOMPARE(sim.logLines().filter("refused wrong password").size(), 6);
    }

    void unplugWhileConnectedClosesSilently()
    {
        MessageRecorder boxes;
        SimulatorProcess sim;
        QVERIFY(sim.isRunning());
        ProgramSide program(sim.devicePath());
        program.link.StartProgrammer();
        QCOMPARE(program.state.Connected, 1);
        // Killing the simulator drops the device: the link disconnects and the port closes once,
        // with no message box.
        sim.kill();
        QTRY_COMPARE(program.state.Connected, 0);
        QVERIFY(!program.rs.Active());
        QCOMPARE(program.closedEvents, 1);
        QVERIFY(boxes.boxes.isEmpty());
        // A timer tick after the loss reports the disconnection in the status.
        program.link.Timer3Timer();
        QCOMPARE(program.status, QStringLiteral("Disconnect..."));
    }

    void connectOnOpenLinkReopens()
    {
        SimulatorProcess sim;
        QVERIFY(sim.isRunning());
        ProgramSide program(sim.devicePath());
        program.link.StartProgrammer();
        // Starting again on an open link closes it once and reopens it, so two identical start
        // frames are logged; stopping adds a third frame and a second close.
        program.link.StartProgrammer();
        QCOMPARE(program.closedEvents, 1);
        QCOMPARE(program.state.Connected, 1);
        QTRY_COMPARE(sim.loggedFrames().size(), 2);
        for (const auto &frame : sim.loggedFrames())
            QCOMPARE(frame.bytes, QByteArray::fromHex("5A03075E"));
        program.link.StopProgrammer();
        QTRY_COMPARE(sim.loggedFrames().size(), 3);
        QCOMPARE(sim.loggedFrames().last().bytes, QByteArray::fromHex("5A030950"));
        QCOMPARE(program.closedEvents, 2);
    }

    void noiseIsAppendedInArrivalOrder()
    {
        SimulatorProcess sim;
        QVERIFY(sim.isRunning());
        ProgramSide program(sim.devicePath());
        program.link.StartProgrammer();
        // The receive buffer keeps the 3 and 4 noise bytes in the order they arrived, 7 bytes in
        // all.
        QCOMPARE(sim.command("noise 00 5A 00"), QStringLiteral("ok noise 3"));
        QTRY_COMPARE(program.state.ReceiveBuffer.size(), 3);
        QCOMPARE(sim.command("noise FF 00 07 00"), QStringLiteral("ok noise 4"));
        QTRY_COMPARE(program.state.ReceiveBuffer, QByteArray::fromHex("005A00FF000700"));
    }
};

QTEST_MAIN(TestLinkEndToEnd)
#include "TestLinkEndToEnd.moc"
