#pragma once

#include "card/CardVerification.h"

#include <cstdint>

class ProgrammerLink;

// Reads back the code of the card just written, with the frames and pauses of "Read": the read
// command, 250 ms, two ticks of 100 ms, the read command again, one tick of 100 ms, then the first
// five bytes that answered the second command. It runs inside the write, without the event loop: the
// bytes are taken from the port directly and never reach ReceiveBuffer.
class CardVerifier {
public:
    explicit CardVerifier(ProgrammerLink &link);

    VerificationResult ReadBack(int32_t systemCode, int32_t cardNumber, uint8_t index);

private:
    ProgrammerLink &m_link;
};
