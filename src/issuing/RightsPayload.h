#pragma once

#include <array>
#include <cstdint>
#include <optional>

// Blocks 3 to 6 of a card, four data bytes each, block 3 byte 1 first.
using CardPayload = std::array<uint8_t, 16>;

// The 96 reader rights of a group, reader 1 first.
using ReaderRights = std::array<bool, 96>;

// R1..R12: rights byte k holds readers 8k-7 (bit 7) to 8k (bit 0).
using RightsBytes = std::array<uint8_t, 12>;

inline constexpr int kReaderCount = 96;

// The fourth byte of every checked payload block.
uint8_t CheckByte(uint8_t byte1, uint8_t byte2, uint8_t byte3);

// Where reader n's right lies in a user card: card block 3..6, data byte 1..3 and the bit mask.
// The reader configuration card hands exactly these three values to reader n.
struct ReaderBitAddress {
    uint8_t block = 0;
    uint8_t byte = 0;
    uint8_t mask = 0;

    bool operator==(const ReaderBitAddress &) const = default;
};

// Nothing for a reader number outside 1..96.
std::optional<ReaderBitAddress> ReaderBitAddressOf(int reader);

RightsBytes PackRights(const ReaderRights &rights);

// Blocks 3 to 6 of a user card: three rights bytes and a check byte in each block.
CardPayload RightsPayload(const RightsBytes &rights);

// R1..R12 as a user card's payload carries them (the check bytes left out).
RightsBytes RightsOfPayload(const CardPayload &payload);

// A card of this installation that opens no reader: every block 00 00 00 A5. Withdrawal cards and
// users without a group carry it.
CardPayload NoRightsPayload();
