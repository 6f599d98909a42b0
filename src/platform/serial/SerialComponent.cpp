/*
 * Drives one QSerialPort at 19200 baud, 8N1, on a chosen COM number. It delivers received bytes
 * through afterReceive and reports each close of an open port through closed(). Delivery can be
 * held: ReceiveHold counts holders in m_receiveHolds, and readAvailable ignores readyRead while
 * any hold exists. releaseReceive restarts delivery through a zero-interval single-shot timer, so
 * the bytes arrive from the event loop. send and takeReceived work synchronously for callers that
 * run no event loop, and checkLine and handleError close a port whose device went away.
 */
#include "platform/serial/SerialComponent.h"

#include "platform/base/PlatformError.h"
#include "platform/serial/ComDevices.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace {
constexpr int kPortCount = 4;
constexpr int kWriteTimeoutMs = 2000;
} // namespace

SerialComponent::SerialComponent(QObject *parent) : QObject(parent)
{
    // The list always holds four entries, so setDevicePaths and devicePath can index it by n - 1.
    for (int n = 1; n <= kPortCount; ++n)
        m_devicePaths.append(ComDevices::defaultPath(n));
    connect(&m_port, &QSerialPort::readyRead, this, &SerialComponent::readAvailable);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialComponent::handleError);
    // Zero interval: the timer fires on the next turn of the event loop, after the handler that
    // held the bytes has returned.
    m_deferredReceive.setSingleShot(true);
    m_deferredReceive.setInterval(0);
    connect(&m_deferredReceive, &QTimer::timeout, this, &SerialComponent::readAvailable);
}

SerialComponent::~SerialComponent()
{
    // Closing at the end of the run sends nothing and tells no one.
    const QSignalBlocker blocker(this);
    m_port.close();
}

bool SerialComponent::Active() const
{
    return m_port.isOpen();
}

void SerialComponent::setActive(bool active)
{
    if (active == m_port.isOpen())
        return;
    if (active)
        openPort();
    else
        closePort();
}

void SerialComponent::setComPort(int n)
{
    if (n >= 1 && n <= kPortCount)
        m_comPort = n;
}

void SerialComponent::setDevicePaths(const QStringList &fourPaths)
{
    for (int n = 1; n <= kPortCount; ++n) {
        // Missing or empty entries fall back: {"", "/dev/ttyUSB0"} gives COM1 /dev/ttyS0, COM2
        // /dev/ttyUSB0, and COM3 and COM4 their defaults.
        const QString path = n <= fourPaths.size() ? fourPaths[n - 1] : QString();
        m_devicePaths[n - 1] = path.isEmpty() ? ComDevices::defaultPath(n) : path;
    }
}

QString SerialComponent::devicePath(int n) const
{
    return n >= 1 && n <= kPortCount ? m_devicePaths[n - 1] : QString();
}

void SerialComponent::send(const QByteArray &bytes)
{
    if (!m_port.isOpen() || bytes.isEmpty())
        return;
    // The hold keeps bytes read during waitForBytesWritten from being emitted from inside this
    // call.
    const ReceiveHold hold(*this);
    if (m_port.write(bytes) != bytes.size())
        return;
    // Waits until the output buffer is empty; a timeout, or a port closed by an error during the
    // wait, ends the loop silently.
    while (m_port.isOpen() && m_port.bytesToWrite() > 0) {
        if (!m_port.waitForBytesWritten(kWriteTimeoutMs))
            return;
    }
}

void SerialComponent::checkLine()
{
    if (!m_port.isOpen())
        return;
#ifdef Q_OS_UNIX
    pollfd line{static_cast<int>(m_port.handle()), POLLIN, 0};
    // Zero timeout: this only asks for the current state and never blocks; a hang-up or error on
    // the descriptor closes the port.
    if (::poll(&line, 1, 0) == 1 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        closePort();
#endif
}

QByteArray SerialComponent::takeReceived()
{
    if (!m_port.isOpen())
        return {};
    // Each wait with no time reads what the device holds now; readyRead meets the hold and is left.
    while (m_port.isOpen() && m_port.waitForReadyRead(0)) {
    }
    // A wait that finds nothing ends in TimeoutError, which is cleared so it is not left behind as
    // the port's error.
    if (m_port.error() == QSerialPort::TimeoutError)
        m_port.clearError();
    return m_port.readAll();
}

SerialComponent::ReceiveHold::ReceiveHold(SerialComponent &component) : m_component(component)
{
    ++m_component.m_receiveHolds;
}

SerialComponent::ReceiveHold::~ReceiveHold()
{
    m_component.releaseReceive();
}

void SerialComponent::releaseReceive()
{
    // Only the last hold to end starts delivery, and only when bytes are waiting; nested holds
    // just count down.
    if (--m_receiveHolds == 0 && m_port.isOpen() && m_port.bytesAvailable() > 0)
        m_deferredReceive.start();
}

void SerialComponent::openPort()
{
    const QString device = devicePath(m_comPort);
    m_port.setPortName(device);
    m_port.setBaudRate(QSerialPort::Baud19200);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        // The message is built before clearError, since openFailureMessage reads m_port.error().
        const QString message = openFailureMessage(device);
        m_port.clearError();
        throw PlatformError(message);
    }
    m_port.clearError();
}

void SerialComponent::closePort()
{
    m_port.close();
    m_port.clearError();
    emit closed();
}

void SerialComponent::readAvailable()
{
    if (m_receiveHolds > 0)
        return; // delivered by m_deferredReceive once the last hold ends
    const QByteArray bytes = m_port.readAll();
    if (!bytes.isEmpty())
        emit afterReceive(bytes);
}

void SerialComponent::handleError(QSerialPort::SerialPortError error)
{
    // A port lost while open (adapter unplugged, other end gone) keeps reporting the error, with
    // a stale text, until it is closed: close at the first report and tell nobody but closed().
    const bool portLost = error == QSerialPort::ReadError || error == QSerialPort::ResourceError ||
                          error == QSerialPort::WriteError;
    // The isOpen check keeps repeated reports of the same failure from closing the port and firing
    // closed() twice.
    if (portLost && m_port.isOpen())
        closePort();
}

QString SerialComponent::openFailureMessage(const QString &device) const
{
    const QString port = QStringLiteral("COM%1 (%2)").arg(m_comPort).arg(device);
    switch (m_port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("Cannot open %1: no such device").arg(port);
    case QSerialPort::PermissionError: {
        const QFileInfo info(device);
        // A device that exists but that this user cannot both read and write points to missing
        // group rights; otherwise the permission failure is taken as another program holding the
        // port.
        if (info.exists() && !(info.isReadable() && info.isWritable()))
            return QStringLiteral("Cannot open %1: permission denied; the user must be a member of "
                                  "the 'dialout' group (log in again after joining it)")
                .arg(port);
        return QStringLiteral("Cannot open %1: the port is in use by another program").arg(port);
    }
    default:
        return QStringLiteral("Cannot open %1: %2").arg(port, m_port.errorString());
    }
}
