/*
 * Tests CardWriter's write of a card image: six 14-byte frames go out through ProgrammerLink while
 * the TForm3 gauge steps up, fixed pauses run between frames, and an optional read-back checks the
 * card. WriterFixture joins a ProgramState, a SerialComponent, two timers and the progress form
 * into a link whose trace sink records the gauge value and the window's visibility as each frame
 * leaves. A pseudo-terminal pair plays the programmer's end of the port. Tests replace the global
 * pause with setPauseFunction to record or answer during pauses, and must reset it before they
 * return.
 */
#include "../link/PtyPair.h"
#include "card/CardCode.h"
#include "card/CardPassword.h"
#include "card/CardWriter.h"
#include "card/TForm3.h"
#include "common/TestSupport.h"
#include "link/ProgrammerLink.h"
#include "platform/base/Pause.h"
#include "platform/serial/SerialComponent.h"
#include "state/ProgramState.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {
// The memo's starting text; the write clears it before tracing, so the first test expects none of
// it in the trace.
const QString kFreshTrace = QStringLiteral("Memo\n1");

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The bool adds 0 or 1 for each paint event; returning false lets the paint go through.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// The main window's parts the write uses; the trace sink notes the gauge as each frame goes out.
struct WriterFixture {
    ProgramState state;
    SerialComponent rs;
    QTimer Timer3;
    QTimer Timer1;
    TForm3 form3;
    QString trace = kFreshTrace;
    QList<int> gaugeAtFrame;
    QList<bool> visibleAtFrame;
    // The second LinkView callback is the per-frame trace sink and samples the gauge at send time;
    // the third clears the trace and is what empties the memo.
    ProgrammerLink link{state, rs, Timer3,
                        LinkView{[](const QString &) {},
                                 [this](const QString &text) {
                                     trace += text;
                                     gaugeAtFrame << form3.bar2->value();
                                     visibleAtFrame << form3.isVisible();
                                 },
                                 [this] { trace.clear(); }, [] {}}};
    CardWriter writer{link, form3, Timer1};

    // A user card of system code 1, card number 1, index 0 with a recognisable payload.
    void writeExample()
    {
        const auto pw = CardPassword();
        writer.WriteCardImage(1, 1, 0, pw[0], pw[1], pw[2], pw[3], 0x30, 0x31, 0x32, 0x33, 0x40, 0x41, 0x42,
                              0x43, 0x00, 0x00, 0x00, 0x00, 0x60, 0x61, 0x62, 0x63);
    }
};

// Each frame is 5A 0D 02, the four password bytes, 'L', four data bytes, the block number 1 to 6,
// and an XOR checksum. That is 3+4+1+4+1 = 13 bytes plus 1, so six frames are 84 bytes, the 6 * 14
// the port test reads. Blocks 3 to 6 carry the payload arguments in call order.
QByteArray expectedFrames()
{
    const auto pw = CardPassword();
    const QByteArray password(reinterpret_cast<const char *>(pw.data()), 4);
    const QList<QByteArray> data{QByteArray::fromHex("FF800018"), QByteArray::fromHex("00018000"),
                                 QByteArray::fromHex("30313233"), QByteArray::fromHex("40414243"),
                                 QByteArray::fromHex("00000000"), QByteArray::fromHex("60616263")};
    QByteArray frames;
    for (int block = 1; block <= 6; ++block) {
        QByteArray frame = QByteArray::fromHex("5A0D02") + password + 'L' + data[block - 1] + char(block);
        // Starts at zero and XORs every byte before it, so XORing a whole frame including its
        // checksum gives zero.
        char checksum = 0;
        for (char byte : frame)
            checksum ^= byte;
        frames += frame + checksum;
    }
    return frames;
}

// The command the write sends for each read-back; the pause hook looks for it at the end of what
// arrived.
const QByteArray kReadCommand = QByteArray::fromHex("5A030851");

// Plays the programmer while the write sleeps: every pause collects what reached it and answers
// each read command with the next of the given answers (an empty one: no card).
struct ProgrammerDuringPauses {
    PtyPair &pty;
    QList<QByteArray> answers;
    QByteArray received;
    QList<int> pauses;

    ProgrammerDuringPauses(PtyPair &programmer, QList<QByteArray> answersToReads)
        : pty(programmer), answers(std::move(answersToReads))
    {
        // Each pause takes whatever reached the master side since the last one. When that ends
        // with a read command, it writes the next answer. An empty answer writes nothing, so the
        // write sees no card.
        setPauseFunction([this](int ms) {
            pauses << ms;
            const QByteArray got = pty.readMaster(0, 0);
            received += got;
            if (got.endsWith(kReadCommand) && !answers.isEmpty())
                pty.writeMaster(answers.takeFirst());
            QThread::msleep(10); // the answer is at the port before the write reads it
        });
    }
    // Resets the global pause hook so nothing calls this lambda after the object and its
    // references are gone.
    ~ProgrammerDuringPauses() { setPauseFunction({}); }
};

QString traceOf(const QByteArray &bytes)
{
    // Matches the trace format: a leading space, then uppercase hex bytes split by spaces, e.g.
    // bytes 5A 0D give " 5A 0D".
    return QLatin1Char(' ') + QString::fromLatin1(bytes.toHex(' ').toUpper());
}
} // namespace

class TestCardWriter : public QObject {
    Q_OBJECT
private slots:
    void writesSixBlocksWithProgressAndPauses()
    {
        PauseRecorder pauses;
        WriterFixture f;
        // A running Timer1 stands for a card read in progress; the write must stop it, checked at
        // the end.
        f.Timer1.start(100); // a read under way is ended by the write
        f.writeExample();
        QCOMPARE(f.trace, traceOf(expectedFrames())); // whatever the memo held is gone
        // The gauge reads 10 to 50 on the first five frames and jumps to 100 on the sixth.
        QCOMPARE(f.gaugeAtFrame, (QList<int>{10, 20, 30, 40, 50, 100}));
        QCOMPARE(f.visibleAtFrame, QList<bool>(6, true));
        // The first two blocks are followed by 150 ms pauses, the other four by 200 ms.
        QCOMPARE(pauses.pauses, (QList<int>{150, 150, 200, 200, 200, 200}));
        QCOMPARE(f.form3.bar2->value(), 0);
        QVERIFY(!f.form3.isVisible());
        QVERIFY(!f.Timer1.isActive());
    }

    void framesReachTheProgrammerWhenConnected()
    {
        PauseRecorder pauses;
        PtyPair programmer;
        WriterFixture f;
        f.rs.setDevicePaths({programmer.slavePath(), {}, {}, {}});
        f.link.StartProgrammer();
        // StartProgrammer sends its start command first; reading it here keeps it out of the
        // frames compared below.
        QCOMPARE(programmer.readMaster(4), QByteArray::fromHex("5A03075E"));
        // These bytes wait at the port during the write; the write must not pull them into
        // ReceiveBuffer, and they arrive only once the event loop runs in QTRY_COMPARE.
        programmer.writeMaster(QByteArray::fromHex("0102"));
        QThread::msleep(20); // waiting at the port when the write starts
        f.writeExample();
        QCOMPARE(programmer.readMaster(6 * 14), expectedFrames());
        QCOMPARE(f.trace, traceOf(expectedFrames()));
        QCOMPARE(f.state.ReceiveBuffer, QByteArray()); // no receive event inside the write
        QTRY_COMPARE(f.state.ReceiveBuffer, QByteArray::fromHex("0102"));
    }

    // Pauses are plain sleeps: the gauge is painted by hand, and no timer fires in between.
    void gaugePaintsDuringPausesWithoutRunningEvents()
    {
        WriterFixture f;
        QList<int> gaugeAtPause;
        PaintCounter counter;
        f.form3.bar2->installEventFilter(&counter);
        int ticks = 0;
        QTimer busy;
        busy.setInterval(1);
        QObject::connect(&busy, &QTimer::timeout, [&] { ++ticks; });
        busy.start();
        // The timer is already due, so any event processing inside the write would count a tick.
        QThread::msleep(5); // the timer is due when the write starts
        setPauseFunction([&](int) {
            gaugeAtPause << f.form3.bar2->value();
            QThread::msleep(3);
        });
        f.writeExample();
        // Reset before the checks, because a failing QCOMPARE returns and would leave a hook that
        // refers to this function's locals.
        setPauseFunction({});
        QCOMPARE(gaugeAtPause, (QList<int>{10, 20, 30, 40, 50, 100}));
        QVERIFY2(counter.paints >= 6, qPrintable(QString::number(counter.paints)));
        QCOMPARE(ticks, 0);
    }

    // The card written is system code 1, card number 1, index 0: card code 00 01 00 01 00.
    void verificationReadsTheCardBackLikeRead_data()
    {
        QTest::addColumn<QByteArray>("waiting"); // at the port when the write starts
        QTest::addColumn<QByteArray>("firstAnswer");
        QTest::addColumn<QByteArray>("secondAnswer");
        QTest::addColumn<int>("verification");
        QTest::addColumn<QString>("codeRead");
        const QByteArray written = QByteArray::fromHex("0001000100");
        const QByteArray other = QByteArray::fromHex("0007000102");
        // The extra byte after the five-byte code still counts as Verified, while the four-byte
        // row below gives NoAnswer, so at least five bytes are needed.
        QTest::newRow("verified") << QByteArray() << written << written + "\x33"
                                  << int(Verification::Verified) << QString();
        QTest::newRow("no card") << QByteArray() << QByteArray() << QByteArray()
                                 << int(Verification::NoAnswer) << QString();
        QTest::newRow("only the first command answered")
            << QByteArray() << written << QByteArray() << int(Verification::NoAnswer) << QString();
        QTest::newRow("four bytes") << QByteArray() << written << written.left(4)
                                    << int(Verification::NoAnswer) << QString();
        // Bytes at the port before the write starts must be discarded rather than taken as the
        // read-back answer.
        QTest::newRow("bytes waiting before the write are not the answer")
            << written << QByteArray() << QByteArray() << int(Verification::NoAnswer) << QString();
        QTest::newRow("another code")
            << QByteArray() << written << other << int(Verification::OtherCode) << QStringLiteral("1/7/2");
    }
    void verificationReadsTheCardBackLikeRead()
    {
        QFETCH(QByteArray, waiting);
        QFETCH(QByteArray, firstAnswer);
        QFETCH(QByteArray, secondAnswer);
        QFETCH(int, verification);
        QFETCH(QString, codeRead);
        PtyPair pty;
        WriterFixture f;
        f.rs.setDevicePaths({pty.slavePath(), {}, {}, {}});
        f.link.StartProgrammer();
        QCOMPARE(pty.readMaster(4), QByteArray::fromHex("5A03075E"));
        f.writer.setVerifyAfterWrite([] { return true; });
        pty.writeMaster(waiting);
        QThread::msleep(20);
        // The start command also went through the trace sink and left one entry in each list.
        f.gaugeAtFrame.clear(); // the start command's
        f.visibleAtFrame.clear();
        {
            // The block scope runs the destructor, which resets the pause hook before the checks
            // below.
            ProgrammerDuringPauses programmer(pty, {firstAnswer, secondAnswer});
            f.writeExample();
            programmer.received += pty.readMaster(0, 0);
            QCOMPARE(programmer.received, expectedFrames() + kReadCommand + kReadCommand);
            // After the six block pauses, the first read command is followed by 250 ms and the
            // second by three 100 ms pauses, ten in all.
            QCOMPARE(programmer.pauses, (QList<int>{150, 150, 200, 200, 200, 200, 250, 100, 100, 100}));
        }
        QVERIFY(f.writer.lastVerification().has_value());
        QCOMPARE(int(f.writer.lastVerification()->verification), verification);
        QCOMPARE(f.writer.lastVerification()->codeRead, codeRead);
        QCOMPARE(f.trace, traceOf(expectedFrames() + kReadCommand + kReadCommand));
        // Both read commands are traced with the gauge left at 100.
        QCOMPARE(f.gaugeAtFrame, (QList<int>{10, 20, 30, 40, 50, 100, 100, 100}));
        QCOMPARE(f.visibleAtFrame, QList<bool>(8, true));
        QCOMPARE(f.form3.bar2->value(), 0);
        QVERIFY(!f.form3.isVisible());
        // Letting events run shows the read-back bytes were consumed by the verification and never
        // reach ReceiveBuffer.
        QTest::qWait(50); // what the read took never reaches ReceiveBuffer
        QCOMPARE(f.state.ReceiveBuffer, QByteArray());
    }

    void noReadBackWhenOffOrTheLinkIsClosed_data()
    {
        QTest::addColumn<bool>("verify");
        QTest::addColumn<bool>("connected");
        QTest::newRow("off") << false << true;
        QTest::newRow("on, link closed") << true << false;
    }
    void noReadBackWhenOffOrTheLinkIsClosed()
    {
        QFETCH(bool, verify);
        QFETCH(bool, connected);
        PtyPair pty;
        WriterFixture f;
        f.rs.setDevicePaths({pty.slavePath(), {}, {}, {}});
        if (connected) {
            f.link.StartProgrammer();
            QCOMPARE(pty.readMaster(4), QByteArray::fromHex("5A03075E"));
        }
        f.writer.setVerifyAfterWrite([verify] { return verify; });
        ProgrammerDuringPauses programmer(pty, {QByteArray::fromHex("0001000100")});
        f.writeExample();
        programmer.received += pty.readMaster(0, 0);
        // With the link closed nothing reaches the port, yet the frames are still traced and the
        // pauses still run.
        QCOMPARE(programmer.received, connected ? expectedFrames() : QByteArray());
        QCOMPARE(programmer.pauses, (QList<int>{150, 150, 200, 200, 200, 200}));
        QCOMPARE(f.trace, traceOf(expectedFrames()));
        // No verification result is stored when read-back is off or the link is closed.
        QVERIFY(!f.writer.lastVerification().has_value());
    }

    void progressWindowLooksAsSpecified()
    {
        TForm3 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Read/write  card"));
        QCOMPARE(form.Label1->text(), QStringLiteral("Transmit"));
        QVERIFY(form.Label1->font().bold());
        QCOMPARE(form.bar2->value(), 0);
        QCOMPARE(form.bar2->maximum(), 100);
        // The form is a non-modal dialog, so the write can run and update it without a modal loop.
        QVERIFY(form.windowFlags() & Qt::Dialog);
        QVERIFY(!form.isModal());
    }
};

QTEST_MAIN(TestCardWriter)
#include "TestCardWriter.moc"
