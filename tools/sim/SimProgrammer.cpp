/*
 * Turns one valid frame into what the programmer does with it. The command byte at offset 2 picks
 * a case, and each case checks the frame's exact length. A read copies the card's answer into the
 * reply. A block write hands the frame's fields to the card, whose returned text becomes the
 * refusal.
 */
#include "SimProgrammer.h"

namespace {
constexpr uint8_t kWriteBlock = 0x02;
constexpr uint8_t kStart = 0x07;
constexpr uint8_t kRead = 0x08;
constexpr uint8_t kStop = 0x09;
constexpr size_t kShortFrameSize = 4;
constexpr size_t kBlockWriteFrameSize = 14;
} // namespace

FrameOutcome HandleFrame(SimCard &card, const std::vector<uint8_t> &frame)
{
    FrameOutcome outcome;
    // A frame of two bytes or fewer gets command 0, which matches no case and is refused as
    // unknown.
    const uint8_t command = frame.size() > 2 ? frame[2] : 0;
    switch (command) {
    case kStart:
    // Start and stop leave the card as it is: a right-length frame gives an outcome with neither
    // reply nor refusal.
    case kStop:
        if (frame.size() != kShortFrameSize)
            outcome.refusal = "wrong length for command";
        break;
    case kRead:
        if (frame.size() != kShortFrameSize) {
            outcome.refusal = "wrong length for command";
        } else if (const auto answer = card.readAnswer()) {
            outcome.reply.assign(answer->begin(), answer->end());
        } else {
            // An empty answer is explained by whether any image is held at all.
            outcome.refusal = card.image() ? "no valid code frame on the card" : "no card held";
        }
        break;
    case kWriteBlock: {
        if (frame.size() != kBlockWriteFrameSize) {
            outcome.refusal = "wrong length for command";
            break;
        }
        // Fields as read here: password in bytes 3 to 6, data in 8 to 11, and bytes 7 and 12
        // passed on to writeBlock; bytes 0, 1 and 13 are not looked at.
        const SimCard::Password password{frame[3], frame[4], frame[5], frame[6]};
        const std::array<uint8_t, 4> data{frame[8], frame[9], frame[10], frame[11]};
        outcome.refusal = card.writeBlock(password, frame[7], data, frame[12]);
        break;
    }
    default:
        outcome.refusal = "unknown command";
    }
    return outcome;
}
