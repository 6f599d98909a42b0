/*
 * Lays out reader rights in a card's four payload blocks: bit positions, packing into twelve
 * bytes, the XOR check byte and unpacking.
 */
#include "issuing/RightsPayload.h"

namespace {
constexpr uint8_t kCheckSeed = 0xA5;
constexpr int kReadersPerBlock = 24;
constexpr int kFirstRightsBlock = 3;
} // namespace

uint8_t CheckByte(uint8_t byte1, uint8_t byte2, uint8_t byte3)
{
    // XOR of the three bytes with 0xA5, so an all-zero block checks as A5.
    return static_cast<uint8_t>(byte1 ^ byte2 ^ byte3 ^ kCheckSeed);
}

std::optional<ReaderBitAddress> ReaderBitAddressOf(int reader)
{
    if (reader < 1 || reader > kReaderCount)
        return std::nullopt;
    // Reader 30: offset 29 gives block 4, byte 1, mask 0x04, the same spot where PackRights and
    // RightsPayload put its right.
    const int offset = reader - 1;
    return ReaderBitAddress{
        static_cast<uint8_t>(kFirstRightsBlock + offset / kReadersPerBlock),
        static_cast<uint8_t>(offset % kReadersPerBlock / 8 + 1),
        static_cast<uint8_t>(0x80U >> (offset % 8)),
    };
}

RightsBytes PackRights(const ReaderRights &rights)
{
    RightsBytes bytes{};
    for (size_t reader = 0; reader < rights.size(); ++reader) {
        if (rights[reader])
            bytes[reader / 8] |= static_cast<uint8_t>(0x80U >> (reader % 8));
    }
    return bytes;
}

CardPayload RightsPayload(const RightsBytes &rights)
{
    CardPayload payload{};
    for (size_t block = 0; block < 4; ++block) {
        for (size_t byte = 0; byte < 3; ++byte)
            payload[block * 4 + byte] = rights[block * 3 + byte];
        payload[block * 4 + 3] =
            CheckByte(payload[block * 4], payload[block * 4 + 1], payload[block * 4 + 2]);
    }
    return payload;
}

CardPayload NoRightsPayload()
{
    return RightsPayload(RightsBytes{});
}

RightsBytes RightsOfPayload(const CardPayload &payload)
{
    RightsBytes rights{};
    // The inverse of RightsPayload: rights byte k sits at k/3*4 + k%3, so byte 4 comes from
    // payload index 5.
    for (size_t k = 0; k < rights.size(); ++k)
        rights[k] = payload[k / 3 * 4 + k % 3];
    return rights;
}
