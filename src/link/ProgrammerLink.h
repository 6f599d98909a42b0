#pragma once

#include "link/LinkView.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>

struct ProgramState;
class SerialComponent;
class QTimer;

// Port control: opens and closes the link to the programmer, sends the start and stop commands,
// keeps Connected, collects received bytes into ReceiveBuffer and drives the connection
// indicator in the status bar.
//
// The constructor connects rs's afterReceive and closed signals and Timer3's timeout to
// rsAfterReceive, rsClose and Timer3Timer (through the handler guard); the owner connects only
// its menu items. Timer3 gets its 50 ms interval here; the owner starts it.
class ProgrammerLink {
public:
    ProgrammerLink(ProgramState &state, SerialComponent &rs, QTimer &Timer3, LinkView view);
    ~ProgrammerLink();
    ProgrammerLink(const ProgrammerLink &) = delete;
    ProgrammerLink &operator=(const ProgrammerLink &) = delete;

    // Sends the frame while Connected is 1 and always appends its trace.
    void SendFrame(const QByteArray &frame);
    void ClearTrace();

    void OpenLink(); // may throw PlatformError from opening the port
    void CloseLink();
    void StartProgrammer(); // "Connect"
    void StopProgrammer();  // "Disconnect"
    void SelectPort(int n); // "COM1".."COM4": disconnect, choose, store the port
    // Start-up's port selection: gives rs the port and sets PortLabel, for 1..4 only; stores nothing.
    void SelectComPort(int n);

    // Whether the link is still open after a stretch without the event loop: a port lost meanwhile
    // is noticed now, closed, and Connected drops to 0.
    bool LinkHeld();

    SerialComponent &rs() const { return m_rs; }

    void Timer3Timer();
    void rsAfterReceive(const QByteArray &bytes);
    void rsClose();

private:
    ProgramState &m_state;
    SerialComponent &m_rs;
    QTimer &m_timer3;
    LinkView m_view;
    QList<QMetaObject::Connection> m_connections;
};
