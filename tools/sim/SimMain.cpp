// dorvane-programmer-sim: the card programmer on a pseudo-terminal, for tests and the demo.
//
//   dorvane-programmer-sim [--log FILE] [--card FILE] [--password HEX]
//   dorvane-programmer-sim --help | --version
//
// Prints the device path (the pseudo-terminal's slave) as the first line of standard output,
// then reads commands from standard input (see SimCommands.h) and answers each with one line.
// A blank card lies on the programmer at start (or the image given with --card); end of input
// leaves the simulator running until it is killed.
// With --log, every frame received is logged as "<monotonic ms> <hex bytes>" and every
// rejected or refused frame as "<ms> rejected <why>: <hex bytes>" / "<ms> refused <why>: ...".

#include "DoorReaderCommands.h"
#include "FrameParser.h"
#include "SimCard.h"
#include "SimCommands.h"
#include "SimProgrammer.h"
#include "card/CardPassword.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {
// An incomplete frame is given up after the line has been quiet this long; the program sends
// every frame in one write and pauses at least 150 ms between frames.
constexpr int kQuietGiveUpMs = 100;

long long monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct Options {
    std::string logPath;
    std::string cardPath;
    SimCard::Password password{};
};

constexpr const char *Usage = "usage: dorvane-programmer-sim [--log FILE] [--card FILE] [--password HEX]\n"
                              "       dorvane-programmer-sim --help | --version\n";

constexpr const char *Help =
    "Plays the card programmer on a pseudo-terminal and prints the device path as its first line.\n"
    "  --log FILE      write one line per frame received, rejected or refused\n"
    "  --card FILE     start with this 32-byte card image on the programmer (default: a blank card)\n"
    "  --password HEX  the card password, four bytes in hex\n"
    "  --help          print this text\n"
    "  --version       print the version\n"
    "Commands on standard input, each answered by one line: blank, none, load FILE, save FILE, dump,\n"
    "noise HEX, drop-writes N (the next N block writes leave the card as it is), present N (hold\n"
    "the card to door reader N of 96), quit.\n";

[[noreturn]] void usage(const std::string &problem)
{
    std::cerr << "dorvane-programmer-sim: " << problem << "\n" << Usage;
    std::exit(2);
}

Options parseOptions(int argc, char **argv)
{
    Options options;
    const auto password = CardPassword();
    std::copy(password.begin(), password.end(), options.password.begin());
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::cout << Usage << Help;
        std::exit(0);
    }
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << "dorvane-programmer-sim " << DORVANE_VERSION << "\n";
        std::exit(0);
    }
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option != "--log" && option != "--card" && option != "--password")
            usage("unknown option " + option);
        if (i + 1 >= argc)
            usage(option + " needs a value");
        const std::string value = argv[++i];
        if (option == "--log") {
            options.logPath = value;
        } else if (option == "--card") {
            options.cardPath = value;
        } else if (option == "--password") {
            std::vector<uint8_t> bytes;
            if (!ParseHex(value, bytes) || bytes.size() != options.password.size())
                usage("--password needs four bytes in hex, e.g. 3BC752A9");
            std::copy(bytes.begin(), bytes.end(), options.password.begin());
        }
    }
    return options;
}

void writeAll(int fd, const uint8_t *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

class Simulator {
public:
    Simulator(const Options &options) : m_card(options.password)
    {
        if (!options.logPath.empty()) {
            m_log.open(options.logPath, std::ios::out | std::ios::trunc);
            if (!m_log)
                usage("cannot write the log " + options.logPath);
        }
        if (!options.cardPath.empty()) {
            SimCard::CardImage image{};
            std::string error;
            if (!LoadCardImage(options.cardPath, image, error))
                usage(error);
            m_card.hold(image);
        } else {
            m_card.holdBlank();
        }
        AddCardCommands(m_commands);
        AddDoorReaderCommands(m_commands, m_doorReaders);
    }

    SimCommandTable &commands() { return m_commands; }

    bool openTerminal()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return false;
        const char *slaveName = ptsname(m_master);
        if (!slaveName)
            return false;
        m_slavePath = slaveName;
        // Held open for the whole run, so the master never sees a hang-up when the program
        // closes its side; raw, so nothing is echoed or translated.
        m_slave = ::open(slaveName, O_RDWR | O_NOCTTY);
        termios raw{};
        if (m_slave < 0 || tcgetattr(m_slave, &raw) != 0)
            return false;
        cfmakeraw(&raw);
        return tcsetattr(m_slave, TCSANOW, &raw) == 0;
    }
    const std::string &slavePath() const { return m_slavePath; }

    int run()
    {
        std::string input;
        bool stdinOpen = true;
        long long lastByteMs = 0;
        SimCommandContext context{m_card, [this](const std::vector<uint8_t> &bytes) {
                                      writeAll(m_master, bytes.data(), bytes.size());
                                  }};
        while (!context.quit) {
            pollfd fds[2] = {{m_master, POLLIN, 0}, {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
            const int timeout = m_parser.pending() ? kQuietGiveUpMs : -1;
            const int ready = ::poll(fds, 2, timeout);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                return 1;
            }
            if (ready == 0 || (m_parser.pending() && monotonicMs() - lastByteMs >= kQuietGiveUpMs))
                handle(m_parser.flush());
            if (fds[0].revents & POLLIN) {
                uint8_t chunk[512];
                const ssize_t got = ::read(m_master, chunk, sizeof chunk);
                if (got > 0) {
                    lastByteMs = monotonicMs();
                    handle(m_parser.feed(chunk, static_cast<size_t>(got)));
                }
            }
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                char chunk[512];
                const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
                if (got <= 0) {
                    stdinOpen = false; // keep simulating without commands
                    continue;
                }
                input.append(chunk, static_cast<size_t>(got));
                for (size_t end; !context.quit && (end = input.find('\n')) != std::string::npos;) {
                    const std::string line = input.substr(0, end);
                    input.erase(0, end + 1);
                    std::cout << RunCommandLine(m_commands, context, line) << std::endl;
                }
            }
        }
        return 0;
    }

private:
    void handle(const std::vector<FrameParser::Event> &events)
    {
        for (const FrameParser::Event &event : events) {
            const std::string bytes = HexBytes(event.bytes.data(), event.bytes.size());
            if (!event.valid) {
                log("rejected " + event.reason + ": " + bytes);
                continue;
            }
            log(bytes);
            const FrameOutcome outcome = HandleFrame(m_card, event.bytes);
            if (!outcome.refusal.empty())
                log("refused " + outcome.refusal + ": " + bytes);
            if (!outcome.reply.empty())
                writeAll(m_master, outcome.reply.data(), outcome.reply.size());
        }
    }

    void log(const std::string &text)
    {
        if (m_log.is_open())
            m_log << monotonicMs() << ' ' << text << std::endl;
    }

    SimCard m_card;
    DoorReaders m_doorReaders; // "present N" holds the card to door reader N
    SimCommandTable m_commands;
    FrameParser m_parser;
    std::ofstream m_log;
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};
} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    Simulator simulator(parseOptions(argc, argv));
    if (!simulator.openTerminal()) {
        std::cerr << "dorvane-programmer-sim: cannot open a pseudo-terminal: " << std::strerror(errno)
                  << "\n";
        return 1;
    }
    std::cout << simulator.slavePath() << std::endl;
    return simulator.run();
}
