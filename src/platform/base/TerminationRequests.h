#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGHUP (a logout, a closed terminal, a service stop) as an event of the user-interface
// thread: the signal handler only writes the signal's number into a pipe, and a socket notifier
// reads it between the other events, so that the program can end by its normal close. One instance
// at a time; the signals' earlier handling comes back when it is destroyed. Elsewhere than on POSIX
// systems it does nothing.
class TerminationRequests : public QObject {
    Q_OBJECT
public:
    explicit TerminationRequests(QObject *parent = nullptr);
    ~TerminationRequests() override;

signals:
    void requested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
