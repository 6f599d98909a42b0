#include "app/TForm1.h"
#include "app/TForm2.h"
#include "card/TForm3.h"
#include "card/TForm4.h"
#include "platform/base/PlatformError.h"
#include "platform/registry/RegFileSettingsStore.h"
#include "platform/ui/FontConfiguration.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SessionBus.h"
#include "platform/ui/WindowFont.h"
#include "state/ProgramState.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>

namespace {

constexpr int NoAnswer = -1;
constexpr int UsageError = 2;

constexpr const char *Usage =
    "usage: dorvane [--help | --version]\n"
    "Starts the Dorvane administration program in the current working directory, which holds the\n"
    "tables osoby.dbf, grupa.dbf and sprzet.dbf and the help file gatrix.chm. The settings are kept\n"
    "in $XDG_CONFIG_HOME/dorvane/SoftwareRegQ5.reg. dorvane-launch starts the program in\n"
    "$XDG_DATA_HOME/dorvane and makes the tables there on first use.\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n";

// The program takes no arguments besides these two; anything else is refused, not ignored. This
// runs before the application exists, so that it needs no display.
int answerCommandLine(int argc, char *argv[])
{
    if (argc < 2)
        return NoAnswer;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("dorvane %s\n", DORVANE_VERSION);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "--version") != 0) {
            std::fprintf(stderr, "dorvane: unknown argument '%s'\n%s", argv[i], Usage);
            return UsageError;
        }
    }
    std::fprintf(stderr, "dorvane: --help and --version are given alone\n%s", Usage);
    return UsageError;
}

} // namespace

// Program entry: creates the main window (which opens the tables and loads the settings) and the
// three other windows, hidden, then runs the event loop. The main window's pages that the start
// screen does not show are made once the start screen is on the screen. A table that cannot be
// opened ends the program before any window is shown.
int main(int argc, char *argv[])
{
    if (const int status = answerCommandLine(argc, argv); status != NoAnswer)
        return status;
    // Blocks of a quarter megabyte and more (the card register's cards and search text) are
    // mapped from the system and given back when freed, whatever was freed before: reopening a large
    // window then leaves nothing of the first one behind.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Read while the application object is made and the tables are opened; the start screen's
    // password box waits for it, and its first control for the message bus.
    startReadingFontConfiguration();
    KeepPixelLayout();
    QApplication application(argc, argv);
    startOpeningSessionBus();
    QApplication::setApplicationName(applicationTitle());
    QApplication::setDesktopFileName(QStringLiteral("org.dorvane.Admin"));
    QApplication::setFont(WindowFont(13));

    ProgramState state;
    RegFileSettingsStore settings(RegFileSettingsStore::defaultFolder());
    std::unique_ptr<TForm1> form1;
    try {
        form1 = std::make_unique<TForm1>(state, settings, QDir::currentPath(), nullptr,
                                         TForm1::Construction::StartScreenFirst);
    } catch (const PlatformError &error) {
        waitForFontConfiguration();
        waitForSessionBus();
        ShowErrorBox(error.message());
        return 1;
    }
    TForm2 form2;
    TForm3 form3;
    TForm4 form4;
    form1->attachWindows(&form2, &form3, &form4);
    form1->FollowEndOfSession();
    QObject::connect(form1.get(), &TForm1::closed, &application, &QApplication::quit);

    form1->show();
    return application.exec();
}
