// The progress window as the operator sees it on a real X display: screenshots taken by another
// process while the card write and the start of a card read sleep must show the label and the
// gauge at its current value. Run by progress-window-x11.sh, which provides the display, a window
// manager or none, and a load on every core.

#include "card/CardPassword.h"
#include "card/CardReader.h"
#include "card/CardWriter.h"
#include "card/TForm3.h"
#include "card/TForm4.h"
#include "link/ProgrammerLink.h"
#include "platform/dbase/Table.h"
#include "platform/serial/SerialComponent.h"
#include "platform/ui/WindowOnScreen.h"
#include "state/ProgramState.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <thread>
#include <utility>

namespace {
qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// How long after a paint the screen may still show what was there before.
constexpr qint64 kScreenLagMs = 50;
// Share of the window's pixels that may differ from the reference rendering.
constexpr double kMaxDifferentShare = 0.005;

struct Grab {
    QString name;
    qint64 before = 0;
    qint64 after = 0;
    QImage image;
};

// The screenshot helper, started and connected before the window shows.
class Grabber {
public:
    Grabber()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(DORVANE_BIN_DIR "/dorvane-screen-grab"), {m_dir.path()});
        if (!m_process.waitForReadyRead(30000) || m_process.readLine().trimmed() != "ready")
            qFatal("the screenshot helper did not start");
    }

    // Asks for screenshots at the given moments (monotonic ms); writes and returns at once.
    void request(const QList<std::pair<QString, qint64>> &moments)
    {
        for (const auto &[name, at] : moments)
            m_process.write(name.toUtf8() + ' ' + QByteArray::number(at) + '\n');
        m_process.waitForBytesWritten(1000);
    }

    QList<Grab> finish()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000) || m_process.exitCode() != 0)
            qFatal("the screenshot helper failed");
        QList<Grab> grabs;
        for (const QByteArray &line : m_process.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 3)
                continue;
            const QString name = QString::fromUtf8(fields[0]);
            grabs.append({name, fields[1].toLongLong(), fields[2].toLongLong(),
                          QImage(m_dir.filePath(name + QStringLiteral(".png")))
                              .convertToFormat(QImage::Format_RGB32)});
        }
        return grabs;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// When each gauge value was painted, as the toolkit reports it.
class GaugeTimeline : public QObject {
public:
    explicit GaugeTimeline(QProgressBar *bar) : m_bar(bar) { bar->installEventFilter(this); }

    // The values the screen may show during [from, to].
    QList<int> valuesDuring(qint64 from, qint64 to) const
    {
        QList<int> values;
        for (const auto &[at, value] : m_paints) {
            if (at <= from - kScreenLagMs)
                values = {value};
            else if (at <= to && !values.contains(value))
                values.append(value);
        }
        return values;
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_paints.append({monotonicMs(), m_bar->value()});
        return false;
    }

private:
    QProgressBar *m_bar;
    QList<std::pair<qint64, int>> m_paints;
};

int differentPixels(const QImage &a, const QImage &b)
{
    int different = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = lineA[x], q = lineB[x];
            different += std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                         std::abs(qBlue(p) - qBlue(q)) > 8;
        }
    }
    return different;
}

// The window as it should look at the given gauge value, rendered without the display.
QImage reference(TForm3 &form, int value)
{
    const int kept = form.bar2->value();
    form.bar2->setValue(value);
    const QImage image = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    form.bar2->setValue(kept);
    return image;
}

// Each screenshot taken while the window was up shows it as the reference rendering of a gauge
// value current at that moment. Screenshots that overlap the window's hiding are left out.
void verifyGrabs(TForm3 &form, const GaugeTimeline &timeline, const QList<Grab> &grabs, qint64 hiddenAt,
                 int minimumChecked)
{
    QCoreApplication::processEvents(); // the window system's last word on where the window was
    const QRect where = form.geometry();
    int checked = 0;
    QStringList failures;
    for (const Grab &grab : grabs) {
        if (grab.after >= hiddenAt) {
            qInfo("%s: taken as the window was hidden, not checked", qPrintable(grab.name));
            continue;
        }
        ++checked;
        const QImage seen = grab.image.copy(where);
        const QList<int> values = timeline.valuesDuring(grab.before, grab.after);
        QStringList tried;
        bool matched = false;
        for (int value : values) {
            const int different = differentPixels(seen, reference(form, value));
            tried << QStringLiteral("%1%: %2 px differ").arg(value).arg(different);
            matched = matched || different <= kMaxDifferentShare * seen.width() * seen.height();
        }
        qInfo("%s at +%lld ms, taking %lld ms: %s", qPrintable(grab.name), grab.before - grabs.first().before,
              grab.after - grab.before, qPrintable(tried.join(QStringLiteral(", "))));
        if (!matched) {
            const QString kept = QDir::temp().filePath(QStringLiteral("dorvane-%1.png").arg(grab.name));
            grab.image.save(kept);
            const QString rect = QStringLiteral("%1x%2+%3+%4")
                                     .arg(where.width())
                                     .arg(where.height())
                                     .arg(where.x())
                                     .arg(where.y());
            failures << grab.name + QStringLiteral(" (kept as ") + kept +
                            QStringLiteral(") does not show the window at ") + rect +
                            QStringLiteral(" as any of ") +
                            (values.isEmpty() ? QStringLiteral("its gauge values (none painted)")
                                              : tried.join(QStringLiteral("; ")));
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QVERIFY2(checked >= minimumChecked,
             qPrintable(QStringLiteral("only %1 screenshots checked").arg(checked)));
}

// Shows a button, clicks it through the window system as the operator would, and returns once
// its action has run.
void clickAsTheOperator(const QString &caption, const std::function<void()> &action)
{
    QPushButton button(caption);
    bool started = false;
    bool done = false;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        if (std::exchange(started, true))
            return; // a click repeated below while the first one was on its way
        action();
        done = true;
    });
    button.setGeometry(20, 20, 120, 40);
    button.show();
    QTRY_VERIFY_WITH_TIMEOUT(isOnScreen(button), 10000);
    // xdotool finds the window where the window manager has put it at the time of the click.
    const QStringList click{
        QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(button.winId()),
        QStringLiteral("60"),        QStringLiteral("20"),       QStringLiteral("click"),
        QStringLiteral("1")};
    for (int attempt = 0; attempt < 10 && !started; ++attempt) {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), click), 0);
        started = QTest::qWaitFor([&] { return started; }, 2000);
    }
    QVERIFY2(started, "the click did not reach the button");
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
}

// Holds the process that puts windows on the screen (the X server, or the window manager when
// there is one) for a while, as a busy machine would; resumed from a thread of its own, since the
// caller sleeps meanwhile.
class LateWindowSystem {
public:
    explicit LateWindowSystem(int lateMs)
    {
        if (lateMs == 0)
            return;
        const pid_t pid = qEnvironmentVariableIntValue("DORVANE_WINDOW_SYSTEM_PID");
        if (pid <= 0 || ::kill(pid, SIGSTOP) != 0)
            qFatal("cannot hold the window system (DORVANE_WINDOW_SYSTEM_PID)");
        m_resume = std::thread([pid, lateMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
            ::kill(pid, SIGCONT);
        });
    }
    ~LateWindowSystem()
    {
        if (m_resume.joinable())
            m_resume.join();
    }
    LateWindowSystem(const LateWindowSystem &) = delete;
    LateWindowSystem &operator=(const LateWindowSystem &) = delete;

private:
    std::thread m_resume;
};

// The parts of the main window a card write and a card read use, with the port closed: frames
// are only traced, and the progress window and the pauses are the same as with a programmer.
struct CardStation {
    QTemporaryDir dir;
    ProgramState state;
    SerialComponent rs;
    QTimer Timer3;
    QTimer Timer1;
    TForm3 form3;
    TForm4 form4;
    Table users{dir.filePath(QStringLiteral("osoby.dbf"))};
    std::function<void()> onFrame;
    ProgrammerLink link{
        state, rs, Timer3,
        LinkView{[](const QString &) {}, [this](const QString &) { onFrame(); }, [] {}, [] {}}};
    CardWriter writer{link, form3, Timer1};
    CardReader reader{state, link, form3, form4, Timer1, users};

    CardStation() { form3.winId(); } // as after the program's first card, the native window exists
};

void windowSystemRows()
{
    QTest::addColumn<int>("lateMs");
    QTest::newRow("prompt window system") << 0;
    QTest::newRow("window system late by 0.8 s") << 800;
}
} // namespace

class TestProgressWindowOnScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "needs an X display");
    }

    void writeShowsLabelAndGaugeThroughout_data() { windowSystemRows(); }

    // One screenshot in the middle of each block's pause, when the gauge stands at the block's value.
    void writeShowsLabelAndGaugeThroughout()
    {
        QFETCH(int, lateMs);
        const QList<int> pauses{150, 150, 200, 200, 200, 200};
        Grabber grabber;
        CardStation station;
        GaugeTimeline timeline(station.form3.bar2);
        int frames = 0;
        station.onFrame = [&] {
            grabber.request({{QStringLiteral("write-block%1").arg(frames + 1),
                              monotonicMs() + pauses.value(frames) / 2}});
            ++frames;
        };
        qint64 hiddenAt = 0;
        clickAsTheOperator(QStringLiteral("Program"), [&] {
            const LateWindowSystem late(lateMs);
            const auto pw = CardPassword();
            station.writer.WriteCardImage(1, 1, 0, pw[0], pw[1], pw[2], pw[3], 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                          11, 12, 13, 14, 15, 16);
            hiddenAt = monotonicMs();
        });
        QCOMPARE(frames, 6);
        verifyGrabs(station.form3, timeline, grabber.finish(), hiddenAt, 5);
    }

    void readStartShowsLabelAndGauge_data() { windowSystemRows(); }

    // The window shows before the first read command and stays painted through the 250 ms pause
    // after it.
    void readStartShowsLabelAndGauge()
    {
        QFETCH(int, lateMs);
        Grabber grabber;
        CardStation station;
        station.state.Connected = 1;
        GaugeTimeline timeline(station.form3.bar2);
        bool commandSent = false;
        station.onFrame = [&] {
            if (!std::exchange(commandSent, true)) {
                const qint64 sentAt = monotonicMs();
                grabber.request({{QStringLiteral("read-pause-early"), sentAt + 60},
                                 {QStringLiteral("read-pause-middle"), sentAt + 125}});
            }
        };
        qint64 sleptUntil = 0;
        clickAsTheOperator(QStringLiteral("Read"), [&] {
            const LateWindowSystem late(lateMs);
            station.reader.Button2Click();
            sleptUntil = monotonicMs();
            station.Timer1.stop();
        });
        station.form3.hide();
        verifyGrabs(station.form3, timeline, grabber.finish(), sleptUntil, 1);
    }
};

QTEST_MAIN(TestProgressWindowOnScreen)
#include "TestProgressWindowOnScreen.moc"
