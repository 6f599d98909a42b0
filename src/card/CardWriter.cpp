/*
 * Writes the six blocks of a card image one frame at a time, painting the progress window before
 * each frame. If the link held and the caller asks, it then reads the code back through
 * CardVerifier. Blocks 1 and 2 carry the code frame and blocks 3 to 6 the caller's bytes, and
 * every frame uses the same four password bytes.
 */
#include "card/CardWriter.h"

#include "card/CardCode.h"
#include "card/CardVerifier.h"
#include "card/TForm3.h"
#include "link/Frame.h"
#include "link/ProgrammerLink.h"
#include "platform/base/Pause.h"
#include "platform/serial/SerialComponent.h"

#include <QTimer>

namespace {
// One block's gauge value and the pause in ms after its frame; the pauses add up to 1100 ms.
struct BlockStep {
    int progress;
    int pauseMs;
};
// Blocks 1 to 6: gauge value set before the frame, pause after it.
constexpr std::array<BlockStep, 6> kSteps{
    {{10, 150}, {20, 150}, {30, 200}, {40, 200}, {50, 200}, {100, 200}}};
} // namespace

CardWriter::CardWriter(ProgrammerLink &link, TForm3 &form3, QTimer &Timer1)
    : m_link(link), m_form3(form3), m_timer1(Timer1)
{}

void CardWriter::setVerifyAfterWrite(std::function<bool()> verifyAfterWrite)
{
    m_verifyAfterWrite = std::move(verifyAfterWrite);
}

bool CardWriter::WriteCardImage(int32_t systemCode, int32_t cardNumber, uint8_t index, //
                                uint8_t password1, uint8_t password2, uint8_t password3, uint8_t password4,
                                uint8_t block3Byte1, uint8_t block3Byte2, uint8_t block3Byte3,
                                uint8_t block3Byte4, uint8_t block4Byte1, uint8_t block4Byte2,
                                uint8_t block4Byte3, uint8_t block4Byte4, uint8_t block5Byte1,
                                uint8_t block5Byte2, uint8_t block5Byte3, uint8_t block5Byte4,
                                uint8_t block6Byte1, uint8_t block6Byte2, uint8_t block6Byte3,
                                uint8_t block6Byte4)
{
    // Cleared first, so a write that is not read back leaves nullopt rather than the previous
    // result.
    m_lastVerification.reset();
    m_link.ClearTrace();
    const CodeFrame codeFrame = EncodeCodeFrame(MakeCardCode(systemCode, cardNumber, index));
    const std::array<uint8_t, 4> password{password1, password2, password3, password4};
    const std::array<std::array<uint8_t, 4>, 6> blocks{{
        {codeFrame[0], codeFrame[1], codeFrame[2], codeFrame[3]},
        {codeFrame[4], codeFrame[5], codeFrame[6], codeFrame[7]},
        {block3Byte1, block3Byte2, block3Byte3, block3Byte4},
        {block4Byte1, block4Byte2, block4Byte3, block4Byte4},
        {block5Byte1, block5Byte2, block5Byte3, block5Byte4},
        {block6Byte1, block6Byte2, block6Byte3, block6Byte4},
    }};

    {
        // Showing the window handles window-system events; received bytes wait for the event loop.
        const SerialComponent::ReceiveHold hold(m_link.rs());
        m_form3.showNow();
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        m_form3.setProgressNow(kSteps[i].progress);
        // Block numbers run from 1 to 6, i + 1 for the array index.
        m_link.SendFrame(BlockWriteFrame(password, blocks[i], static_cast<uint8_t>(i + 1)));
        Pause(kSteps[i].pauseMs);
    }
    const bool linkHeld = m_link.LinkHeld();
    // The callback is asked only after a write whose link held; a lost link skips both it and the
    // read-back.
    if (linkHeld && m_verifyAfterWrite && m_verifyAfterWrite())
        m_lastVerification = CardVerifier(m_link).ReadBack(systemCode, cardNumber, index);
    // Reset and hidden only after any read-back, so the window stays at 100 throughout it.
    m_form3.setProgressNow(0);
    m_timer1.stop();
    m_form3.setVisible(false);
    return linkHeld;
}
