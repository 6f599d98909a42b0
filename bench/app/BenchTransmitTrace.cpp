// The cost of tracing one frame as the transmit trace grows: the main window over empty tables sends
// read command frames with the link closed (so they are only traced), and whenever the trace has
// doubled from 12,000 characters up to LARGEST, prints the mean time per frame of the last 100 frames.
// Time per frame that stays flat as the trace grows makes tracing linear in all.
//   bench_transmit_trace [LARGEST]   (default 96,000 characters; QT_QPA_PLATFORM=offscreen unless set)
#include "app/TForm1.h"
#include "link/ProgrammerLink.h"
#include "platform/base/PlatformError.h"
#include "platform/registry/RegFileSettingsStore.h"
#include "platform/ui/MessageBox.h"
#include "records/TableSchemas.h"
#include "state/ProgramState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int largest = argc > 1 ? std::max(12000, std::atoi(argv[1])) : 96000;
    setMessageBoxInterceptor([](const ShownBox &box) {
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(box.caption), qPrintable(box.text));
    });
    QTemporaryDir tables;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    try {
        schemas::createProgramTables(tables.path());
        ProgramState state;
        RegFileSettingsStore settings(RegFileSettingsStore::defaultFolder());
        TForm1 form(state, settings, tables.path());

        const QByteArray readCommand("\x5A\x03\x08\x51", 4);
        constexpr int CharactersPerFrame = 12;
        constexpr int FramesPerStretch = 100;
        int characters = 0;
        for (int report = 12000; report <= largest; report *= 2) {
            double ms = 0;
            while (characters < report) {
                QElapsedTimer timer;
                timer.start();
                for (int frame = 0; frame < FramesPerStretch; ++frame)
                    form.link().SendFrame(readCommand);
                ms = double(timer.nsecsElapsed()) / 1e6;
                characters += FramesPerStretch * CharactersPerFrame;
            }
            std::printf("trace of %8d characters: %9.4f ms per frame\n", characters, ms / FramesPerStretch);
            std::fflush(stdout);
        }
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
