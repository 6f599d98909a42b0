/*
 * Encodes a reader configuration card and chooses the system code its own card code carries.
 */
#include "issuing/ReaderCardPayload.h"

std::optional<CardPayload> ReaderCardPayload(const ReaderSettings &settings)
{
    const std::optional<ReaderBitAddress> address = ReaderBitAddressOf(settings.reader);
    if (!address)
        return std::nullopt;

    const auto code = static_cast<uint32_t>(settings.systemCode);
    uint8_t flags = 0;
    if (settings.prox)
        flags |= kFlagProx;
    if (settings.emulation)
        flags |= kFlagEmulation;
    if (settings.clearLostCards)
        flags |= kFlagClearLostCards;

    // For system code 74565 (0x12345) block 3 is 23 45 10; bits above 19 are lost.
    const std::array<uint8_t, 3> block3{static_cast<uint8_t>((code >> 8) & 0xFF),
                                        static_cast<uint8_t>(code & 0xFF),
                                        static_cast<uint8_t>(((code >> 16) & 0x0F) << 4)};
    const std::array<uint8_t, 3> block4{address->block, address->byte, address->mask};
    const std::array<uint8_t, 3> block5{
        static_cast<uint8_t>(static_cast<uint32_t>(settings.relayTime) & 0xFF), flags, 0};

    CardPayload payload{};
    size_t at = 0;
    // Each block's three bytes are followed by their check byte, filling payload indexes 0 to 11.
    for (const auto &block : {block3, block4, block5}) {
        for (uint8_t byte : block)
            payload[at++] = byte;
        payload[at++] = CheckByte(block[0], block[1], block[2]);
    }
    return payload; // block 6 stays zero
}

int32_t ConfigurationCardSystemCode(ConfigurationMode mode, int32_t systemCode, int32_t oldCode)
{
    switch (mode) {
    case ConfigurationMode::NewReader:
        return kNewReaderSystemCode;
    case ConfigurationMode::ExistingReader:
        return systemCode;
    case ConfigurationMode::ChangeSystemCode:
        return oldCode;
    }
    // Reached only for a value outside the three named modes; it falls back to the current code.
    return systemCode;
}
