/*
 * Implements the pseudo-terminal pair. The constructor opens and unlocks a master and opens its
 * slave in raw mode; readMaster and writeMaster work on the master descriptor; hangUp closes both
 * descriptors and serves both the tests and the destructor.
 */
#include "PtyPair.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    // Any failure here closes whatever was opened and leaves both descriptors at -1, so isValid
    // reports false.
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        hangUp();
        return;
    }
    m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
    m_slave = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
    termios raw{};
    if (m_slave >= 0 && tcgetattr(m_slave, &raw) == 0) {
        // Raw mode turns off line editing and echo, so bytes pass unchanged in both directions.
        cfmakeraw(&raw);
        tcsetattr(m_slave, TCSANOW, &raw);
    }
}

PtyPair::~PtyPair()
{
    hangUp();
}

QByteArray PtyPair::readMaster(int minBytes, int timeoutMs)
{
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    while (m_master >= 0) {
        // After the timeout, left goes negative and is clamped to 0 below, so poll returns at
        // once.
        const qint64 left = timeoutMs - clock.elapsed();
        pollfd poller{m_master, POLLIN, 0};
        // Once enough bytes are in, only collect what follows right behind them.
        const int wait = bytes.size() >= minBytes ? 20 : static_cast<int>(qMax<qint64>(left, 0));
        const int ready = ::poll(&poller, 1, wait);
        // A poll timeout or error ends the read; the bytes gathered so far are returned, even if
        // they are fewer than minBytes.
        if (ready <= 0)
            break;
        char chunk[256];
        const ssize_t got = ::read(m_master, chunk, sizeof chunk);
        if (got <= 0)
            break;
        bytes.append(chunk, got);
    }
    return bytes;
}

void PtyPair::writeMaster(const QByteArray &bytes)
{
    if (m_master >= 0 && ::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size())) < 0)
        qWarning("writing to the pseudo-terminal failed");
}

void PtyPair::hangUp()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    // Resetting to -1 means a later call, such as the destructor's after a test's own hangUp,
    // closes nothing twice.
    m_slave = m_master = -1;
}
