#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

// A model of one door reader, as the cards of this system drive it.
//
// A reader leaves the maker answering to system code 1 and without a place for its right bit. A
// configuration card (card number 0) carrying the code the reader answers to gives it a new system
// code (block 3), the address of its right bit in user cards (block 4: block 3..6, byte 1..3, mask),
// its relay time and flags (block 5: 01 PROX, 02 user's ID on COM port, 04 forget lost cards).
// A user card opens the door when it carries the reader's system code, every check byte is valid,
// its duplicate index is not below the highest index the reader has seen for that card number (an
// older duplicate counts as lost) and the reader's right bit is set.
//
// The code frame of blocks 1 and 2 is read by the simulator's own decoder, not the program's.
class DoorReader {
public:
    // Card blocks 0 to 7, four bytes each.
    using CardImage = std::array<uint8_t, 32>;

    struct BitAddress {
        int block = 0; // 3..6
        int byte = 0;  // 1..3
        uint8_t mask = 0;
    };

    static constexpr int32_t kFactorySystemCode = 1;

    // Holds a card (or nothing) to the reader and returns what the reader does, one line:
    //   "configured S=<code> addr=<block>/<byte>/<mask hex> time=<t> flags=<hex>"
    //   "granted"
    //   "denied <reason>", reason one of: no-card (nothing held or no valid code frame), system
    //   (another installation), check (a bad check byte or bit address), unconfigured (no bit
    //   address yet), lost (an older duplicate), no-right (the reader's bit is clear)
    std::string present(const std::optional<CardImage> &card);

    int32_t systemCode() const { return m_systemCode; }
    std::optional<BitAddress> bitAddress() const { return m_address; }
    int relayTime() const { return m_relayTime; }
    uint8_t flags() const { return m_flags; }

private:
    std::string configure(const CardImage &card);
    std::string admit(const CardImage &card, int cardNumber, int index);

    int32_t m_systemCode = kFactorySystemCode;
    std::optional<BitAddress> m_address;
    int m_relayTime = 0;
    uint8_t m_flags = 0;
    std::map<int, int> m_highestIndex; // card number -> highest duplicate index seen
};
