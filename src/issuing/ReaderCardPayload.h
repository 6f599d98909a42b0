#pragma once

#include "issuing/RightsPayload.h"

#include <cstdint>
#include <optional>

// What a reader configuration card tells one reader.
struct ReaderSettings {
    int32_t systemCode = 0;      // the installation's current code, carried in block 3
    int reader = 0;              // ID_CZYT, 1..96
    int relayTime = 0;           // TIME; the card keeps its low 8 bits
    bool prox = false;           // PROX: flag 01
    bool emulation = false;      // EMULACJA: flag 02
    bool clearLostCards = false; // "Clear memory of lost cards": flag 04
};

inline constexpr uint8_t kFlagProx = 0x01;
inline constexpr uint8_t kFlagEmulation = 0x02;
inline constexpr uint8_t kFlagClearLostCards = 0x04;

// Blocks 3 to 6 of a reader configuration card:
//   block 3  system code bits 15..8, bits 7..0, bits 19..16 in the high nibble, check byte
//   block 4  the reader's bit address in user cards (block, byte, mask), check byte
//   block 5  relay time, flags, 0, check byte
//   block 6  four zero bytes (no check byte)
// Nothing for a reader number outside 1..96: such a reader has no place in a user card.
std::optional<CardPayload> ReaderCardPayload(const ReaderSettings &settings);

// The three ways of choosing the system code in the configuration card's own card code.
enum class ConfigurationMode {
    NewReader,        // a reader fresh from the maker answers to code 1
    ExistingReader,   // a reader of this installation answers to SystemCode
    ChangeSystemCode, // a reader still set to the installation's old code
};

inline constexpr int32_t kNewReaderSystemCode = 1;

int32_t ConfigurationCardSystemCode(ConfigurationMode mode, int32_t systemCode, int32_t oldCode);
