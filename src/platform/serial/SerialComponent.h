#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QStringList>
#include <QTimer>

// The serial component the port control drives (`rs`): 19200 baud, 8 data bits, no parity, one
// stop bit, no flow control, on one of the ports COM1..COM4, each mapped to a device path.
class SerialComponent : public QObject {
    Q_OBJECT
public:
    explicit SerialComponent(QObject *parent = nullptr);
    ~SerialComponent() override;

    bool Active() const;
    // Opening a port that cannot be opened throws PlatformError naming the device and the
    // reason; closing an open port fires closed(); either on a port in that state does nothing.
    void setActive(bool active);

    // Port number 1..4; other numbers are ignored. Only set while the port is closed.
    void setComPort(int n);
    int ComPort() const { return m_comPort; }

    // The devices of COM1..COM4 (defaults /dev/ttyS0../dev/ttyS3); an empty entry keeps the default.
    void setDevicePaths(const QStringList &fourPaths);
    QString devicePath(int n) const;

    // Writes all bytes and waits until they have left, since the caller may sleep right after and
    // run no event loop. Nothing happens when closed or empty; write failures are not reported.
    void send(const QByteArray &bytes);

    // While a hold exists, received bytes stay in the port and are delivered from the event loop
    // after the last hold ends, never inside the handler that holds them (a send holds them too,
    // since QSerialPort reads while waiting for a write to leave).
    // Notices a port whose other end went away while the thread ran no event loop (a hang-up during
    // a card write's pauses): such a port is closed and fires closed(), as a failure seen by the
    // event loop does. Received bytes stay in the port.
    void checkLine();

    // The bytes received so far, taken without the event loop (for a read inside a handler that
    // sleeps, such as the check after a card write); empty when closed. Use it under a
    // ReceiveHold, so that nothing it takes is also delivered by afterReceive.
    QByteArray takeReceived();

    class ReceiveHold {
    public:
        explicit ReceiveHold(SerialComponent &component);
        ~ReceiveHold();
        ReceiveHold(const ReceiveHold &) = delete;
        ReceiveHold &operator=(const ReceiveHold &) = delete;

    private:
        SerialComponent &m_component;
    };

signals:
    void afterReceive(const QByteArray &bytes);
    // After an open port was closed, by setActive(false) or after a failure of the port.
    void closed();

private:
    void openPort();
    void closePort();
    void readAvailable();
    void handleError(QSerialPort::SerialPortError error);
    QString openFailureMessage(const QString &device) const;

    QSerialPort m_port;
    void releaseReceive();

    QTimer m_deferredReceive;
    int m_receiveHolds = 0;
    int m_comPort = 1;
    QStringList m_devicePaths;
};
