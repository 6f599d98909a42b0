// Timing of the card write sequence at the programmer: the arrival of each block write frame
// at the simulator against its ideal offset (0, 150, 300, 500, 700, 900 ms after block 1) and
// the whole sequence against its floor (1,100 ms of pauses plus 84 bytes at 19200 baud, 8N1:
// about 1,144 ms on a real line; a pseudo-terminal has no baud rate, so ~1,100 ms there).
//
//   bench_link_card_write [writes]     (default 5)

#include "SimulatorProcess.h"
#include "app/ProgramState.h"
#include "card/CardPassword.h"
#include "card/CardWriter.h"
#include "card/TForm3.h"
#include "link/ProgrammerLink.h"
#include "link/SerialComponent.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr qint64 kIdealOffsets[6] = {0, 150, 300, 500, 700, 900};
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
    ProgrammerLink link(state, rs, Timer3,
                        LinkView{[](const QString &) {}, [](const QString &) {}, [] {}, [] {}});
    CardWriter writer(link, form3, Timer1);
    rs.setDevicePaths({sim.devicePath(), {}, {}, {}});
    link.SelectComPort(1);
    link.StartProgrammer();
    if (state.Connected != 1)
        return 1;
    for (int tries = 0; tries < 100 && sim.loggedFrames().isEmpty(); ++tries)
        QThread::msleep(10); // the start command is logged before the first write begins

    const auto pw = CardPassword();
    qint64 worstDeviation = 0;
    qint64 worstTotal = 0;
    qint64 worstGapExcess = 0;
    std::printf("write  offsets of blocks 1-6 at the simulator (ms)  worst dev  gap excess  call total\n");
    for (int round = 0; round < writes; ++round) {
        const qsizetype before = sim.loggedFrames().size();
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
        std::printf("  %9lld  %9lld  %10lld\n", static_cast<long long>(deviation),
                    static_cast<long long>(gapExcess), static_cast<long long>(total));
        worstDeviation = std::max(worstDeviation, deviation);
        worstGapExcess = std::max(worstGapExcess, gapExcess);
        worstTotal = std::max(worstTotal, total);
    }
    std::printf("\nworst frame deviation from its ideal offset: %lld ms (aim: 5 ms)\n",
                static_cast<long long>(worstDeviation));
    std::printf("worst gap beyond its pause: %lld ms (a gap is never shorter than its pause)\n",
                static_cast<long long>(worstGapExcess));
    std::printf("longest sequence: %lld ms (floor on a real line: %.0f ms; pauses alone: 1100 ms)\n",
                static_cast<long long>(worstTotal), kLineFloorMs);
    link.StopProgrammer();
    return 0;
}
