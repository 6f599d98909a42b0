/*
 * Tests ProgrammerLink against pseudo-terminals that stand in for the programmer. A LinkFixture
 * owns the program state, serial component and timer, plus the status, trace and port-save
 * callbacks the link reports through, and it counts closed signals. Tests map one COM number to a
 * PtyPair's slave path, drive the link's connect, disconnect, port selection, timer tick and
 * receive entry points, and read or write the master side to see what crossed the line.
 * QTRY_COMPARE spins the event loop where delivery depends on it; the ReceiveHold cases check
 * reception without it.
 */
#include "PtyPair.h"
#include "common/TestSupport.h"
#include "link/IndicatorText.h"
#include "link/ProgrammerLink.h"
#include "platform/serial/SerialComponent.h"
#include "platform/ui/HandlerGuard.h"
#include "state/ProgramState.h"

#include <QTest>
#include <QThread>
#include <QTimer>

namespace {
// Trace text before any frame; tests compare against it to see exactly what a call appended.
const QString kFreshTrace = QStringLiteral("Memo\n1");
// Start and stop frames as they appear on the wire, checksums included.
const QByteArray kStart = QByteArray::fromHex("5A03075E");
const QByteArray kStop = QByteArray::fromHex("5A030950");

// The parts of the main window the port control works with.
struct LinkFixture {
    LinkFixture()
    {
        // Counts closed signals, so tests can tell whether the port was closed and how often.
        QObject::connect(&rs, &SerialComponent::closed, [this] { ++closedEvents; });
    }
    void mapPort(int n, const PtyPair &pty)
    {
        QStringList paths;
        // Keeps the other three device paths and swaps in the pty for port n, so tests can map
        // several ports one after another.
        for (int i = 1; i <= 4; ++i)
            paths << (i == n ? pty.slavePath() : rs.devicePath(i));
        rs.setDevicePaths(paths);
    }

    ProgramState state;
    SerialComponent rs;
    QTimer Timer3;
    QString status;
    QString trace = kFreshTrace;
    int portSaves = 0;
    bool failPortSave = false;
    int closedEvents = 0;
    // The callbacks set the status, append to or clear the trace, and count port saves; the save
    // callback throws PlatformError instead when failPortSave is set.
    ProgrammerLink link{state, rs, Timer3,
                        LinkView{[this](const QString &text) { status = text; },
                                 [this](const QString &text) { trace += text; }, [this] { trace.clear(); },
                                 [this] {
                                     if (failPortSave)
                                         throw PlatformError(QStringLiteral("Failed to set data for 'Port'"));
                                     ++portSaves;
                                 }}};
};
} // namespace

class TestProgrammerLink : public QObject {
    Q_OBJECT
private slots:
    void disconnectWithLinkClosedOnlyTraces()
    {
        LinkFixture f;
        f.Timer3.start();
        f.link.StopProgrammer();
        // With the port closed, stopping still traces the stop frame, sets the status and stops
        // the timer, but emits no closed signal because nothing was open.
        QCOMPARE(f.trace, kFreshTrace + " 5A 03 09 50");
        QCOMPARE(f.status, QStringLiteral("Disconnect..."));
        QCOMPARE(f.state.Connected, 0);
        QVERIFY(!f.Timer3.isActive());
        QCOMPARE(f.closedEvents, 0);
    }

    void portChoiceWhileConnectedThenConnect()
    {
        PtyPair com1, com3;
        QVERIFY(com1.isValid() && com3.isValid());
        LinkFixture f;
        f.mapPort(1, com1);
        f.mapPort(3, com3);
        // SelectComPort is the start-up choice and saves nothing; SelectPort, used below, saves
        // once.
        f.link.SelectComPort(1);
        f.link.StartProgrammer();
        QCOMPARE(f.state.Connected, 1);
        QCOMPARE(f.status, QStringLiteral("Connect: COM1 "));
        QCOMPARE(com1.readMaster(4), kStart);
        // Resets the trace so the later check sees only what the port change and the reconnect
        // add.
        f.trace = kFreshTrace;

        // Changing port while connected sends the stop frame on the old port first, then closes it
        // and stops the timer.
        f.link.SelectPort(3);
        QCOMPARE(com1.readMaster(4), kStop);
        QCOMPARE(f.state.Connected, 0);
        QVERIFY(!f.rs.Active());
        QVERIFY(!f.Timer3.isActive());
        QCOMPARE(f.status, QStringLiteral("Disconnect..."));
        QCOMPARE(f.state.PortNumber, 3);
        QCOMPARE(f.state.PortLabel, QStringLiteral("COM3 "));
        QCOMPARE(f.portSaves, 1);

        f.link.StartProgrammer();
        QCOMPARE(com3.readMaster(4), kStart);
        // A short wait on COM1 that finds nothing proves the start frame went only to the new
        // port.
        QCOMPARE(com1.readMaster(1, 50), QByteArray());
        QCOMPARE(f.status, QStringLiteral("Connect: COM3 "));
        QVERIFY(f.Timer3.isActive());
        // The port change did not clear the trace: the stop and start frames appear in that order.
        QCOMPARE(f.trace, kFreshTrace + " 5A 03 09 50 5A 03 07 5E");
        f.link.Timer3Timer();
        // The first tick after connecting shows indicator phase 1.
        QCOMPARE(f.status, "Connect: COM3 " + IndicatorText(1));
    }

    void failedPortSaveKeepsChoiceInMemory()
    {
        MessageRecorder boxes;
        LinkFixture f;
        f.failPortSave = true;
        // guarded turns the thrown PlatformError into a message box, adding a full stop to the
        // text.
        guarded([&] { f.link.SelectPort(2); })();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Failed to set data for 'Port'."));
        // The selection stands in memory and on the serial component although saving it failed.
        QCOMPARE(f.state.PortNumber, 2);
        QCOMPARE(f.state.PortLabel, QStringLiteral("COM2 "));
        QCOMPARE(f.rs.ComPort(), 2);
    }

    void startUpSelectionIgnoresPortsOutsideOneToFour_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("comPort");
        QTest::addColumn<QString>("label");
        QTest::newRow("4") << 4 << 4 << "COM4 ";
        // Numbers outside 1 to 4 change nothing: COM1 stays selected and the label stays empty.
        QTest::newRow("0") << 0 << 1 << "";
        QTest::newRow("5") << 5 << 1 << "";
        QTest::newRow("-1") << -1 << 1 << "";
    }
    void startUpSelectionIgnoresPortsOutsideOneToFour()
    {
        QFETCH(int, n);
        QFETCH(int, comPort);
        QFETCH(QString, label);
        LinkFixture f;
        f.link.SelectComPort(n);
        QCOMPARE(f.rs.ComPort(), comPort);
        QCOMPARE(f.state.PortLabel, label);
        QCOMPARE(f.portSaves, 0);
    }

    void connectToMissingDeviceShowsErrorNamingIt()
    {
        MessageRecorder boxes;
        LinkFixture f;
        const QString missing = QStringLiteral("/dev/dorvane-no-such-port");
        f.rs.setDevicePaths({missing, {}, {}, {}});
        guarded([&] { f.link.StartProgrammer(); })();
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(boxes.boxes[0].text.contains(missing), qPrintable(boxes.boxes[0].text));
        // The message names both the device path and the COM number.
        QVERIFY(boxes.boxes[0].text.contains(QStringLiteral("COM1")));
        QCOMPARE(boxes.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(f.state.Connected, 0);
        QCOMPARE(f.trace, kFreshTrace); // no start command
        // Timer3 runs even though the open failed, and its tick shows the disconnected status.
        QVERIFY(f.Timer3.isActive());
        f.link.Timer3Timer();
        QCOMPARE(f.status, QStringLiteral("Disconnect..."));
    }

    void connectToPortInUseSaysSo()
    {
        MessageRecorder boxes;
        PtyPair com1;
        SerialComponent otherProgram;
        // A second SerialComponent holds the pty open first, so the link's open fails as in use.
        otherProgram.setDevicePaths({com1.slavePath(), {}, {}, {}});
        otherProgram.setActive(true);
        QVERIFY(otherProgram.Active());
        LinkFixture f;
        f.mapPort(1, com1);
        guarded([&] { f.link.StartProgrammer(); })();
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(boxes.boxes[0].text.contains(com1.slavePath()) && boxes.boxes[0].text.contains("in use"),
                 qPrintable(boxes.boxes[0].text));
        QCOMPARE(f.state.Connected, 0);
        QVERIFY(otherProgram.Active()); // the other opener keeps its port
    }

    void connectOnOpenLinkReopensWithOneCloseEvent()
    {
        PtyPair com1;
        LinkFixture f;
        f.mapPort(1, com1);
        f.link.SelectComPort(1);
        f.link.StartProgrammer();
        QCOMPARE(f.closedEvents, 0);
        // Starting on an open link closes and reopens it: one closed signal, and a second start
        // frame on the wire.
        f.link.StartProgrammer();
        QCOMPARE(f.closedEvents, 1);
        QCOMPARE(f.state.Connected, 1);
        QVERIFY(f.rs.Active());
        // Both start frames, 8 bytes in all, arrive on the same pty.
        QCOMPARE(com1.readMaster(8), kStart + kStart);
    }

    void connectWithoutPortLabel()
    {
        PtyPair com1;
        LinkFixture f;
        f.mapPort(1, com1);
        // Port 7 is outside 1 to 4, so the label stays empty and COM1 remains the port opened.
        f.state.PortNumber = 7;
        f.link.SelectComPort(f.state.PortNumber);
        f.link.StartProgrammer();
        QCOMPARE(f.status, QStringLiteral("Connect: "));
        QCOMPARE(com1.readMaster(4), kStart); // COM1 is the port opened
        f.link.Timer3Timer();
        // The status is the bare prefix followed by the indicator text.
        QCOMPARE(f.status, QStringLiteral("Connect:   [>   oo  oo  oo  oo <]"));
    }

    void indicatorCyclesAndContinuesAfterReconnect()
    {
        PtyPair com2;
        LinkFixture f;
        f.mapPort(2, com2);
        f.link.SelectComPort(2);
        f.link.StartProgrammer();
        const QStringList texts{"  [>   oo  oo  oo  oo <]", "  [>  oo  oo  oo  oo  <]",
                                "  [> oo  oo  oo  oo   <]", "  [> o  oo  oo  oo   o<]",
                                "  [>   oo  oo  oo   oo<]"};
        // Six ticks wrap the five texts once, so the sixth tick shows texts[0] again.
        for (int tick = 0; tick < 6; ++tick) {
            f.link.Timer3Timer();
            QCOMPARE(f.status, "Connect: COM2 " + texts[tick % 5]);
            // 14 characters of prefix plus a 24-character indicator: every phase keeps the same
            // width.
            QCOMPARE(f.status.size(), 14 + 24);
        }
        f.link.Timer3Timer(); // text 2 shown: the cycle stands at phase 2
        f.link.StopProgrammer();
        // The phase lives in ProgramState and survives the disconnect, so the first tick after
        // reconnecting moves on to texts[2].
        QCOMPARE(f.state.IndicatorPhase, 2);
        f.link.StartProgrammer();
        f.link.Timer3Timer();
        QCOMPARE(f.status, "Connect: COM2 " + texts[2]);
    }

    void receivedBytesAppendInArrivalOrder()
    {
        PtyPair com1;
        LinkFixture f;
        f.mapPort(1, com1);
        f.link.SelectComPort(1);
        f.link.StartProgrammer();
        f.state.ReceiveBuffer = QByteArray::fromHex("AA");
        // An empty delivery leaves the buffer unchanged.
        f.link.rsAfterReceive(QByteArray());
        QCOMPARE(f.state.ReceiveBuffer, QByteArray::fromHex("AA"));
        com1.writeMaster(QByteArray::fromHex("0001"));
        // QTRY_COMPARE runs the event loop until the data is delivered; new bytes go after the
        // existing AA.
        QTRY_COMPARE(f.state.ReceiveBuffer.size(), 3);
        com1.writeMaster(QByteArray::fromHex("00FF00"));
        QTRY_COMPARE(f.state.ReceiveBuffer, QByteArray::fromHex("AA000100FF00"));
    }

    // Inside a handler that sleeps: what the programmer sent so far is taken without the event
    // loop, and only what came after the take reaches ReceiveBuffer once the hold ends.
    void receivedBytesTakenWithoutEventLoop()
    {
        PtyPair com1;
        LinkFixture f;
        f.mapPort(1, com1);
        f.link.SelectComPort(1);
        // Taking from a closed port yields nothing.
        QCOMPARE(f.rs.takeReceived(), QByteArray()); // closed
        f.link.StartProgrammer();
        QCOMPARE(com1.readMaster(4), kStart);
        {
            // While the hold exists, reception does not go through the event loop: the sleeps let
            // bytes arrive and takeReceived collects them directly.
            const SerialComponent::ReceiveHold hold(f.rs);
            QCOMPARE(f.rs.takeReceived(), QByteArray());
            com1.writeMaster(QByteArray::fromHex("00"));
            QThread::msleep(50);
            com1.writeMaster(QByteArray::fromHex("0102030405"));
            QThread::msleep(50);
            // Both writes, made 50 ms apart, come back in order in one take, and a second take
            // finds nothing left.
            QCOMPARE(f.rs.takeReceived(), QByteArray::fromHex("000102030405"));
            QCOMPARE(f.rs.takeReceived(), QByteArray());
            com1.writeMaster(QByteArray::fromHex("AA"));
            QThread::msleep(50);
        }
        // Nothing has reached ReceiveBuffer when the hold ends; only the AA written after the take
        // arrives through the event loop, and the taken bytes are not delivered again.
        QCOMPARE(f.state.ReceiveBuffer, QByteArray());
        QTRY_COMPARE(f.state.ReceiveBuffer, QByteArray::fromHex("AA"));
        QCOMPARE(f.state.Connected, 1);
    }

    void takeOnLostPortClosesIt()
    {
        auto com1 = std::make_unique<PtyPair>();
        LinkFixture f;
        f.mapPort(1, *com1);
        f.link.SelectComPort(1);
        f.link.StartProgrammer();
        const SerialComponent::ReceiveHold hold(f.rs);
        // Destroying the PtyPair closes both sides, so the device hangs up under the held port.
        com1.reset();
        QThread::msleep(20);
        // The take finds the device gone: it returns nothing, closes the port, emits one closed
        // signal and clears Connected.
        QCOMPARE(f.rs.takeReceived(), QByteArray());
        QVERIFY(!f.rs.Active());
        QCOMPARE(f.closedEvents, 1);
        QCOMPARE(f.state.Connected, 0);
    }

    void sendFrameSendsZeroBytesAndTracesThem()
    {
        PtyPair com1;
        LinkFixture f;
        f.mapPort(1, com1);
        f.link.SelectComPort(1);
        f.link.StartProgrammer();
        QCOMPARE(com1.readMaster(4), kStart);
        const QByteArray frame = QByteArray::fromHex("5A0D02000000004C000000180100");
        f.link.SendFrame(frame);
        // All 14 bytes arrive, including the zero bytes and the final 00 checksum.
        QCOMPARE(com1.readMaster(14), frame);
        QVERIFY(f.trace.endsWith(" 5A 0D 02 00 00 00 00 4C 00 00 00 18 01 00"));
    }

    void portLostWhileOpenClosesSilently()
    {
        MessageRecorder boxes;
        auto com1 = std::make_unique<PtyPair>();
        LinkFixture f;
        f.mapPort(1, *com1);
        f.link.SelectComPort(1);
        f.link.StartProgrammer();
        QCOMPARE(f.state.Connected, 1);
        com1.reset(); // device gone
        // The loss is noticed through the event loop; the port closes with one closed signal and
        // no message box.
        QTRY_COMPARE(f.state.Connected, 0);
        QVERIFY(!f.rs.Active());
        QCOMPARE(f.closedEvents, 1);
        // The timer keeps running, so the status can show the disconnect on the next tick.
        QVERIFY(f.Timer3.isActive());
        f.link.Timer3Timer();
        QCOMPARE(f.status, QStringLiteral("Disconnect..."));
        const QString traceBefore = f.trace;
        f.link.SendFrame(kStop); // traced, not sent
        QCOMPARE(f.trace, traceBefore + " 5A 03 09 50");
        QVERIFY(boxes.boxes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestProgrammerLink)
#include "TestProgrammerLink.moc"
