/*
 * Drives the serial link to the programmer. Opening and closing the port set Connected and the
 * status bar. Start reopens the port and then sends its frame; stop sends its frame and then
 * closes. Timer3 cycles the indicator text. Received bytes only pile up in ReceiveBuffer, and the
 * port's closed signal just clears Connected. Every frame is traced, whether or not it went out.
 */
#include "link/ProgrammerLink.h"

#include "link/Frame.h"
#include "link/IndicatorText.h"
#include "platform/serial/SerialComponent.h"
#include "platform/ui/HandlerGuard.h"
#include "state/ProgramState.h"

#include <QTimer>

namespace {
constexpr int kIndicatorIntervalMs = 50;
}

ProgrammerLink::ProgrammerLink(ProgramState &state, SerialComponent &rs, QTimer &Timer3, LinkView view)
    : m_state(state), m_rs(rs), m_timer3(Timer3), m_view(std::move(view))
{
    m_timer3.setInterval(kIndicatorIntervalMs);
    // Each handler runs through guarded. The three connections are stored for the destructor.
    m_connections << QObject::connect(&m_rs, &SerialComponent::afterReceive, &m_rs,
                                      guarded([this](const QByteArray &bytes) { rsAfterReceive(bytes); }))
                  << QObject::connect(&m_rs, &SerialComponent::closed, &m_rs, guarded([this] { rsClose(); }))
                  << QObject::connect(&m_timer3, &QTimer::timeout, &m_timer3,
                                      guarded([this] { Timer3Timer(); }));
}

ProgrammerLink::~ProgrammerLink()
{
    // rs and Timer3 belong to the main window and may outlive the port control.
    for (const QMetaObject::Connection &connection : m_connections)
        QObject::disconnect(connection);
}

void ProgrammerLink::SendFrame(const QByteArray &frame)
{
    // While disconnected, the frame still reaches the trace, so the trace lists what would have
    // been sent.
    if (m_state.Connected == 1)
        m_rs.send(frame);
    m_view.appendTrace(TraceText(frame));
}

void ProgrammerLink::ClearTrace()
{
    m_view.clearTrace();
}

bool ProgrammerLink::LinkHeld()
{
    // checkLine lets a lost line be noticed now, through rsClose, so Connected is read only after
    // it.
    m_rs.checkLine();
    return m_state.Connected == 1;
}

void ProgrammerLink::OpenLink()
{
    m_rs.setActive(true);
    if (m_rs.Active()) {
        m_view.setStatusText(kConnectedStatus + m_state.PortLabel);
        m_state.Connected = 1;
    } else {
        m_view.setStatusText(kDisconnectedStatus);
        m_state.Connected = 0;
    }
}

void ProgrammerLink::CloseLink()
{
    m_rs.setActive(false);
    m_view.setStatusText(kDisconnectedStatus);
    m_state.Connected = 0;
}

void ProgrammerLink::StartProgrammer()
{
    if (!m_timer3.isActive())
        m_timer3.start();
    // Closing first makes Connect reopen a port that was already open. The start frame goes out
    // only if the reopen set Connected to 1.
    CloseLink();
    OpenLink();
    SendFrame(AppendChecksum(toByteArray(kStartCommandHead)));
}

void ProgrammerLink::StopProgrammer()
{
    SendFrame(AppendChecksum(toByteArray(kStopCommandHead)));
    CloseLink();
    m_timer3.stop();
}

void ProgrammerLink::SelectPort(int n)
{
    // The programmer is stopped and the port closed before rs gets the new number. The link stays
    // closed until the next Connect.
    StopProgrammer();
    SelectComPort(n);
    m_state.PortNumber = n;
    m_view.savePortSetting();
}

void ProgrammerLink::SelectComPort(int n)
{
    if (n < 1 || n > 4)
        return;
    m_rs.setComPort(n);
    m_state.PortLabel = PortLabelFor(n);
}

void ProgrammerLink::Timer3Timer()
{
    // Ticks show phases 1..5 in turn. After 5 the phase returns to 0, so the next tick shows phase
    // 1 again.
    ++m_state.IndicatorPhase;
    const int phase = m_state.IndicatorPhase;
    if (phase >= 1 && phase <= 5) {
        if (m_state.Connected == 1)
            m_view.setStatusText(kConnectedStatus + m_state.PortLabel + IndicatorText(phase));
        else
            m_view.setStatusText(kDisconnectedStatus);
    }
    if (phase == 5)
        m_state.IndicatorPhase = 0;
}

void ProgrammerLink::rsAfterReceive(const QByteArray &bytes)
{
    m_state.ReceiveBuffer.append(bytes);
}

void ProgrammerLink::rsClose()
{
    m_state.Connected = 0;
}
