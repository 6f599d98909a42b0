/*
 * Reads the frame bit by bit, most significant first, and rejects it at the first failed rule; 9 +
 * 10*5 + 4 + 1 uses all 64 bits. Column parity is checked as the XOR of all ten nibbles.
 */
#include "SimCodeFrame.h"

std::optional<std::array<uint8_t, 5>> DecodeSimCodeFrame(const std::array<uint8_t, 8> &frame)
{
    int position = 0;
    auto next = [&]() {
        const int bit = (frame[static_cast<size_t>(position / 8)] >> (7 - position % 8)) & 1;
        ++position;
        return bit;
    };
    for (int i = 0; i < 9; ++i) {
        if (next() != 1)
            return std::nullopt;
    }
    std::array<uint8_t, 5> code{};
    int columns = 0;
    for (int row = 0; row < 10; ++row) {
        int nibble = 0;
        for (int i = 0; i < 4; ++i)
            nibble = nibble << 1 | next();
        const int parity = next();
        const int ones = ((nibble >> 3) & 1) + ((nibble >> 2) & 1) + ((nibble >> 1) & 1) + (nibble & 1);
        if ((ones + parity) % 2 != 0)
            return std::nullopt;
        columns ^= nibble;
        uint8_t &byte = code[static_cast<size_t>(row / 2)];
        // Even rows give a byte's high nibble and odd rows its low one, so rows 0 and 1 make byte
        // 0.
        byte = static_cast<uint8_t>(row % 2 == 0 ? nibble << 4 : byte | nibble);
    }
    int columnParity = 0;
    for (int i = 0; i < 4; ++i)
        columnParity = columnParity << 1 | next();
    if (columnParity != columns || next() != 0)
        return std::nullopt;
    return code;
}
