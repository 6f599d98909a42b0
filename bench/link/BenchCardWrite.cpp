// Timing of the card write sequence at the programmer: the arrival of each block write frame
// at the simulator against its ideal offset (0, 150, 300, 500, 700, 900 ms after block 1) and
// the whole sequence against its floor (1,100 ms of pauses plus 84 bytes at 19200 baud, 8N1:
// about 1,144 ms on a real line; a pseudo-terminal has no baud rate, so ~1,100 ms there).
// The program's side is timed too: when each frame was handed to the port, how far each sleep
// overshot and how long the work between a pause and the next send took (gauge repaint, send,
// trace), so a late frame shows whether the program or the simulator was late.
//
//   bench_link_card_write [writes]     (default 5)

#include "SimulatorProcess.h"
#include "card/CardPassword.h"
#include "card/CardWriter.h"
#include "card/TForm3.h"
#include "link/ProgrammerLink.h"
#include "platform/base/Pause.h"
#include "platform/serial/SerialComponent.h"
#include "state/ProgramState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr qint64 kIdealOffsets[6] = {0, 150, 300, 500, 700, 900};
constexpr int kPauses[6] = {150, 150, 200, 200, 200, 200};
constexpr double kLineFloorMs = 1100.0 + 6 * 14 * 10 * 1000.0 / 19200.0;
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int writes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    SimulatorProcess sim;
    if (!sim.isRunning()) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    sim.command(QStringLiteral("blank"));

    ProgramState state;
    SerialComponent rs;
    QTimer Timer3, Timer1;
    TForm3 form3;
    // The program's side: the moment each frame has been handed to the port (SendFrame traces it
    // right after the send), to tell the program's lateness from the simulator's.
    QElapsedTimer clock;
    clock.start();
    QList<double> sentMs;
    ProgrammerLink link(state, rs, Timer3,
                        LinkView{[](const QString &) {},
                                 [&](const QString &) { sentMs.append(clock.nsecsElapsed() / 1e6); }, [] {},
                                 [] {}});
    CardWriter writer(link, form3, Timer1);
    rs.setDevicePaths({sim.devicePath(), {}, {}, {}});
    link.SelectComPort(1);
    link.StartProgrammer();
    if (state.Connected != 1)
        return 1;
    for (int tries = 0; tries < 100 && sim.loggedFrames().isEmpty(); ++tries)
        QThread::msleep(10); // the start command is logged before the first write begins

    // The pauses stay plain sleeps, timed on the way, so the lateness splits into the sleeps'
    // overshoot and the program's own work between them (gauge repaint, send, trace).
    QList<double> pauseStartMs, pauseEndMs;
    setPauseFunction([&](int ms) {
        pauseStartMs.append(clock.nsecsElapsed() / 1e6);
        QThread::msleep(static_cast<unsigned long>(ms));
        pauseEndMs.append(clock.nsecsElapsed() / 1e6);
    });

    // The gauge's repaint alone, as WriteCardImage does it before each frame (window shown).
    {
        form3.showNow();
        QElapsedTimer repaint;
        repaint.start();
        constexpr int kRepaints = 50;
        for (int i = 0; i < kRepaints; ++i)
            form3.setProgressNow(10 * (i % 10 + 1));
        std::printf("gauge repaint: %.3f ms each\n", repaint.nsecsElapsed() / 1e6 / kRepaints);
        form3.setVisible(false);
    }

    const auto pw = CardPassword();
    qint64 worstDeviation = 0;
    qint64 worstTotal = 0;
    qint64 worstGapExcess = 0;
    double worstSentDeviation = 0;
    double worstOvershoot = 0;
    double worstWork = 0;
    std::printf("write  offsets of blocks 1-6 at the simulator (ms)  worst dev  gap excess  call total"
                "   sent by the program (ms)                 worst dev  sleep over  work\n");
    for (int round = 0; round < writes; ++round) {
        const qsizetype before = sim.loggedFrames().size();
        sentMs.clear();
        pauseStartMs.clear();
        pauseEndMs.clear();
        QElapsedTimer call;
        call.start();
        writer.WriteCardImage(123456, round + 1, 0, pw[0], pw[1], pw[2], pw[3], 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                              11, 12, 13, 14, 15, 16);
        const qint64 total = call.elapsed();
        application.processEvents();

        QList<SimulatorProcess::LoggedFrame> frames;
        for (int tries = 0; tries < 100 && frames.size() < 6; ++tries) {
            frames = sim.loggedFrames().mid(before);
            if (frames.size() < 6)
                QThread::msleep(10);
        }
        if (frames.size() < 6) {
            std::fprintf(stderr, "only %lld frames arrived\n", static_cast<long long>(frames.size()));
            return 1;
        }
        qint64 deviation = 0;
        qint64 gapExcess = 0;
        std::printf("%5d ", round + 1);
        // A late frame delays the ones after it (each pause is a plain sleep after the send, so a
        // gap never falls below its pause); the gap column shows the most one pause overran.
        for (int block = 0; block < 6; ++block) {
            const qint64 offset = frames[block].ms - frames[0].ms;
            deviation = std::max(deviation, std::abs(offset - kIdealOffsets[block]));
            if (block > 0) {
                const qint64 gap = frames[block].ms - frames[block - 1].ms;
                gapExcess = std::max(gapExcess, gap - (kIdealOffsets[block] - kIdealOffsets[block - 1]));
            }
            std::printf(" %5lld", static_cast<long long>(offset));
        }
        std::printf("  %9lld  %9lld  %10lld  ", static_cast<long long>(deviation),
                    static_cast<long long>(gapExcess), static_cast<long long>(total));
        double sentDeviation = 0;
        for (int block = 0; block < 6 && sentMs.size() == 6; ++block) {
            const double offset = sentMs[block] - sentMs[0];
            sentDeviation = std::max(sentDeviation, std::abs(offset - double(kIdealOffsets[block])));
            std::printf(" %6.1f", offset);
        }
        std::printf("  %8.1f", sentDeviation);
        // After each pause but the last: the work up to the next frame's send; and each overshoot.
        double overshoot = 0, work = 0;
        for (int block = 0; block < 6 && pauseEndMs.size() == 6 && sentMs.size() == 6; ++block) {
            overshoot = std::max(overshoot, pauseEndMs[block] - pauseStartMs[block] - kPauses[block]);
            if (block < 5)
                work = std::max(work, sentMs[block + 1] - pauseEndMs[block]);
        }
        std::printf("   %6.2f  %6.2f\n", overshoot, work);
        worstOvershoot = std::max(worstOvershoot, overshoot);
        worstWork = std::max(worstWork, work);
        worstSentDeviation = std::max(worstSentDeviation, sentDeviation);
        worstDeviation = std::max(worstDeviation, deviation);
        worstGapExcess = std::max(worstGapExcess, gapExcess);
        worstTotal = std::max(worstTotal, total);
    }
    std::printf("\nworst frame deviation from its ideal offset: %lld ms (aim: 5 ms)\n",
                static_cast<long long>(worstDeviation));
    std::printf("worst deviation of the program's sends from their ideal offsets: %.1f ms\n",
                worstSentDeviation);
    std::printf(
        "worst overshoot of one sleep: %.2f ms; most work between a pause and the next send: %.2f ms\n",
        worstOvershoot, worstWork);
    std::printf("worst gap beyond its pause: %lld ms (a gap is never shorter than its pause)\n",
                static_cast<long long>(worstGapExcess));
    std::printf("longest sequence: %lld ms (floor on a real line: %.0f ms; pauses alone: 1100 ms)\n",
                static_cast<long long>(worstTotal), kLineFloorMs);
    link.StopProgrammer();
    return 0;
}
