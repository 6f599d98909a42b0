#pragma once

#include "card/CardVerification.h"

#include <cstdint>
#include <functional>
#include <optional>

class ProgrammerLink;
class TForm3;
class QTimer;

// Writes a card image, blocks 1 to 6, through the programmer: the code frame of the card code in
// blocks 1 and 2, the caller's payload in blocks 3 to 6, one block write frame each with a fixed
// pause after it, while the progress window shows how far the write has come. No answer of the
// programmer is awaited, but a link lost on the way is told: the card then did not get every block.
// With verification on, a write that reached the programmer is followed by a read of the card's code
// (CardVerifier) while the progress window stays up at 100; with it off nothing else is sent.
class CardWriter {
public:
    CardWriter(ProgrammerLink &link, TForm3 &form3, QTimer &Timer1);

    // True when the link stayed open to the end of the write, so every frame reached the programmer.
    bool WriteCardImage(int32_t systemCode, int32_t cardNumber, uint8_t index, //
                        uint8_t password1, uint8_t password2, uint8_t password3, uint8_t password4,
                        uint8_t block3Byte1, uint8_t block3Byte2, uint8_t block3Byte3, uint8_t block3Byte4,
                        uint8_t block4Byte1, uint8_t block4Byte2, uint8_t block4Byte3, uint8_t block4Byte4,
                        uint8_t block5Byte1, uint8_t block5Byte2, uint8_t block5Byte3, uint8_t block5Byte4,
                        uint8_t block6Byte1, uint8_t block6Byte2, uint8_t block6Byte3, uint8_t block6Byte4);

    // Asked at each write whether to read the card back; unset means never.
    void setVerifyAfterWrite(std::function<bool()> verifyAfterWrite);
    // The read after the last write; nullopt when that write was not read back.
    const std::optional<VerificationResult> &lastVerification() const { return m_lastVerification; }

private:
    ProgrammerLink &m_link;
    TForm3 &m_form3;
    QTimer &m_timer1;
    std::function<bool()> m_verifyAfterWrite;
    std::optional<VerificationResult> m_lastVerification;
};
