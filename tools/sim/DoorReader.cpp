/*
 * Decides a reader's answer to a presented card image and keeps the reader's state between
 * presentations. present decodes the code frame and checks the system code. Card number 0 then
 * goes to configure, which replaces the system code, right-bit address, relay time and flags.
 * Other numbers go to admit, which checks check bytes, the duplicate index against m_highestIndex
 * and the right bit. A user card is denied until a configuration card has set the bit address.
 */
#include "DoorReader.h"

#include "SimCodeFrame.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr uint8_t kFlagClearLostCards = 0x04;

struct CardCodeRead {
    int cardNumber = 0;
    int32_t systemCode = 0;
    int index = 0;
};

// The code frame fills blocks 1 and 2 (image bytes 4..11).
std::optional<CardCodeRead> readCodeFrame(const DoorReader::CardImage &card)
{
    std::array<uint8_t, 8> frame{};
    std::copy(card.begin() + 4, card.begin() + 12, frame.begin());
    const std::optional<std::array<uint8_t, 5>> code = DecodeSimCodeFrame(frame);
    if (!code)
        return std::nullopt;
    const auto &bytes = *code;
    CardCodeRead read;
    read.cardNumber = bytes[0] << 8 | bytes[1];
    // Byte 4's high nibble becomes bits 16..19 and its low nibble the index: bytes 2, 3, 4 = 12 67
    // 32 give code 0x31267 and index 2.
    read.systemCode = (bytes[4] >> 4) << 16 | bytes[2] << 8 | bytes[3];
    read.index = bytes[4] & 0x0F;
    return read;
}

const uint8_t *block(const DoorReader::CardImage &card, int number)
{
    return card.data() + 4 * number;
}

bool checkByteValid(const DoorReader::CardImage &card, int number)
{
    const uint8_t *data = block(card, number);
    // The fourth byte must equal the XOR of the first three with 0xA5.
    return (data[0] ^ data[1] ^ data[2] ^ 0xA5) == data[3];
}

bool singleBit(uint8_t mask)
{
    return mask != 0 && (mask & (mask - 1)) == 0;
}

std::string hex2(unsigned value)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFU);
    return text;
}
} // namespace

std::string DoorReader::present(const std::optional<CardImage> &card)
{
    const std::optional<CardCodeRead> code = card ? readCodeFrame(*card) : std::nullopt;
    if (!code)
        return "denied no-card";
    // Configuration cards too must carry the code the reader currently answers to.
    if (code->systemCode != m_systemCode)
        return "denied system";
    if (code->cardNumber == 0)
        return configure(*card);
    return admit(*card, code->cardNumber, code->index);
}

std::string DoorReader::configure(const CardImage &card)
{
    for (int number = 3; number <= 5; ++number) {
        if (!checkByteValid(card, number))
            return "denied check";
    }
    const uint8_t *address = block(card, 4);
    if (address[0] < 3 || address[0] > 6 || address[1] < 1 || address[1] > 3 || !singleBit(address[2]))
        return "denied check";

    const uint8_t *code = block(card, 3);
    m_systemCode = (code[2] >> 4) << 16 | code[0] << 8 | code[1];
    m_address = BitAddress{address[0], address[1], address[2]};
    m_relayTime = block(card, 5)[0];
    m_flags = block(card, 5)[1];
    if (m_flags & kFlagClearLostCards)
        m_highestIndex.clear();

    return "configured S=" + std::to_string(m_systemCode) + " addr=" + std::to_string(m_address->block) +
           "/" + std::to_string(m_address->byte) + "/" + hex2(m_address->mask) +
           " time=" + std::to_string(m_relayTime) + " flags=" + hex2(m_flags);
}

std::string DoorReader::admit(const CardImage &card, int cardNumber, int index)
{
    for (int number = 3; number <= 6; ++number) {
        if (!checkByteValid(card, number))
            return "denied check";
    }
    if (!m_address)
        return "denied unconfigured";

    // A first sight records the index; an equal index passes, a higher one raises the mark, and a
    // lower one is an older duplicate.
    int &highest = m_highestIndex.try_emplace(cardNumber, index).first->second;
    if (index < highest)
        return "denied lost";
    highest = index;

    // byte is numbered 1..3, so the check byte at offset 3 is never read as rights.
    const uint8_t rights = block(card, m_address->block)[m_address->byte - 1];
    return (rights & m_address->mask) ? "granted" : "denied no-right";
}
