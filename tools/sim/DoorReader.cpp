#include "DoorReader.h"

#include <cstdio>

namespace {
constexpr uint8_t kFlagClearLostCards = 0x04;

struct CardCodeRead {
    int cardNumber = 0;
    int32_t systemCode = 0;
    int index = 0;
};

int bitAt(const DoorReader::CardImage &card, int streamBit)
{
    // The 64-bit code frame fills blocks 1 and 2 (image bytes 4..11), most significant bit first.
    const uint8_t byte = card[static_cast<size_t>(4 + streamBit / 8)];
    return (byte >> (7 - streamBit % 8)) & 1;
}

// Nine header bits, ten rows of four data bits and an even parity bit, four even column parity
// bits, a stop bit 0. Nothing when any of it is wrong.
std::optional<CardCodeRead> readCodeFrame(const DoorReader::CardImage &card)
{
    for (int bit = 0; bit < 9; ++bit) {
        if (!bitAt(card, bit))
            return std::nullopt;
    }
    std::array<int, 10> nibbles{};
    int columns = 0;
    for (int row = 0; row < 10; ++row) {
        int nibble = 0;
        int ones = 0;
        for (int bit = 0; bit < 5; ++bit) {
            const int value = bitAt(card, 9 + row * 5 + bit);
            ones += value;
            if (bit < 4)
                nibble = nibble << 1 | value;
        }
        if (ones % 2 != 0)
            return std::nullopt;
        nibbles[static_cast<size_t>(row)] = nibble;
        columns ^= nibble;
    }
    for (int bit = 0; bit < 4; ++bit)
        columns ^= bitAt(card, 59 + bit) << (3 - bit);
    if (columns != 0 || bitAt(card, 63) != 0)
        return std::nullopt;

    auto byte = [&](int n) {
        return nibbles[static_cast<size_t>(2 * n)] << 4 | nibbles[static_cast<size_t>(2 * n + 1)];
    };
    CardCodeRead code;
    code.cardNumber = byte(0) << 8 | byte(1);
    code.systemCode = (nibbles[8] << 16) | byte(2) << 8 | byte(3);
    code.index = nibbles[9];
    return code;
}

const uint8_t *block(const DoorReader::CardImage &card, int number)
{
    return card.data() + 4 * number;
}

bool checkByteValid(const DoorReader::CardImage &card, int number)
{
    const uint8_t *data = block(card, number);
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

    int &highest = m_highestIndex.try_emplace(cardNumber, index).first->second;
    if (index < highest)
        return "denied lost";
    highest = index;

    const uint8_t rights = block(card, m_address->block)[m_address->byte - 1];
    return (rights & m_address->mask) ? "granted" : "denied no-right";
}
