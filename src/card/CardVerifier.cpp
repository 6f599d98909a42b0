#include "card/CardVerifier.h"

#include "link/Frame.h"
#include "link/ProgrammerLink.h"
#include "platform/base/Pause.h"
#include "platform/serial/SerialComponent.h"

namespace {
constexpr int kFirstAnswerPause = 250; // ms after the first read command
constexpr int kTick = 100;             // ms, as the read timer of "Read"
} // namespace

CardVerifier::CardVerifier(ProgrammerLink &link) : m_link(link) {}

VerificationResult CardVerifier::ReadBack(int32_t systemCode, int32_t cardNumber, uint8_t index)
{
    const SerialComponent::ReceiveHold hold(m_link.rs());
    const QByteArray readCommand = AppendChecksum(toByteArray(kReadCommandHead));
    m_link.SendFrame(readCommand);
    Pause(kFirstAnswerPause);
    (void)m_link.rs().takeReceived(); // what came before the read and the first answer
    Pause(kTick);
    Pause(kTick);
    (void)m_link.rs().takeReceived();
    m_link.SendFrame(readCommand);
    Pause(kTick);
    return CompareReadBack(m_link.rs().takeReceived(), systemCode, cardNumber, index);
}
