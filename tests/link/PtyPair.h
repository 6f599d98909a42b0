#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal standing in for the programmer: the code under test opens slavePath() like
// a serial device, the test reads and writes the master side. The slave stays open here too,
// so the master keeps working while the code under test closes and reopens its side.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }

    // Bytes that reached the master, waiting up to timeoutMs for at least minBytes of them.
    QByteArray readMaster(int minBytes, int timeoutMs = 2000);
    void writeMaster(const QByteArray &bytes);
    // Closes both sides: the device is gone for whoever still has the slave open.
    void hangUp();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};
