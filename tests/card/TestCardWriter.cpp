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
const QString kFreshTrace = QStringLiteral("Memo\n1");

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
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
        char checksum = 0;
        for (char byte : frame)
            checksum ^= byte;
        frames += frame + checksum;
    }
    return frames;
}

QString traceOf(const QByteArray &bytes)
{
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
        f.Timer1.start(100); // a read under way is ended by the write
        f.writeExample();
        QCOMPARE(f.trace, traceOf(expectedFrames())); // whatever the memo held is gone
        QCOMPARE(f.gaugeAtFrame, (QList<int>{10, 20, 30, 40, 50, 100}));
        QCOMPARE(f.visibleAtFrame, QList<bool>(6, true));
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
        QCOMPARE(programmer.readMaster(4), QByteArray::fromHex("5A03075E"));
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
        QThread::msleep(5); // the timer is due when the write starts
        setPauseFunction([&](int) {
            gaugeAtPause << f.form3.bar2->value();
            QThread::msleep(3);
        });
        f.writeExample();
        setPauseFunction({});
        QCOMPARE(gaugeAtPause, (QList<int>{10, 20, 30, 40, 50, 100}));
        QVERIFY2(counter.paints >= 6, qPrintable(QString::number(counter.paints)));
        QCOMPARE(ticks, 0);
    }

    void progressWindowLooksAsSpecified()
    {
        TForm3 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Read/write  card"));
        QCOMPARE(form.Label1->text(), QStringLiteral("Transmit"));
        QVERIFY(form.Label1->font().bold());
        QCOMPARE(form.bar2->value(), 0);
        QCOMPARE(form.bar2->maximum(), 100);
        QVERIFY(form.windowFlags() & Qt::Dialog);
        QVERIFY(!form.isModal());
    }
};

QTEST_MAIN(TestCardWriter)
#include "TestCardWriter.moc"
