/*
 * Turns SIGTERM and SIGHUP into a Qt signal: the handler writes one byte per signal into a
 * nonblocking socket pair, a socket notifier on the other end wakes the event loop, and readPipe
 * emits requested for each byte. The pair and the earlier handlers are file-level state, set up by
 * the constructor and undone by the destructor.
 */
#include "platform/base/TerminationRequests.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
struct sigaction g_previous[2];
constexpr int kSignals[2] = {SIGTERM, SIGHUP};

void onSignal(int signalNumber)
{
    // write can change errno, and the code the signal interrupted would see that change.
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationRequests::TerminationRequests(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return; // the signals keep their standard effect
    // The handler never waits, and the reader stops at an empty pipe.
    for (const int end : g_pipe)
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationRequests::readPipe);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

TerminationRequests::~TerminationRequests()
{
    if (!m_notifier)
        return;
    // The earlier handlers come back before the pair is closed, so a late signal does not write to
    // a closed descriptor.
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationRequests::readPipe()
{
    char byte = 0;
    // Drains every pending byte, one per signal received; the nonblocking read returns -1 once the
    // pair is empty.
    while (::read(g_pipe[1], &byte, 1) == 1)
        emit requested(int(static_cast<unsigned char>(byte)));
}

#else

TerminationRequests::TerminationRequests(QObject *parent) : QObject(parent) {}
TerminationRequests::~TerminationRequests() = default;
void TerminationRequests::readPipe() {}

#endif
