#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>

// The card code names the installation (system code, 20 bits), the holder (card number, 16 bits)
// and the copy of the holder's card (duplicate index, 4 bits) in five bytes:
//   byte 0..1  card number, big-endian
//   byte 2..3  system code bits 15..0, big-endian
//   byte 4     system code bits 19..16 in the high nibble, duplicate index in the low nibble
using CardCode = std::array<uint8_t, 5>;

// The card code in the EM4100 64-bit layout (header, ten rows with even parity, even column
// parity, stop bit), most significant bit of byte 0 first. Bytes 0..3 go to card block 1,
// bytes 4..7 to block 2.
using CodeFrame = std::array<uint8_t, 8>;

// Builds the card code; bits above the carried widths are dropped. The index keeps only its low
// four bits, so an index of 16 or more can never change the system code nibble.
CardCode MakeCardCode(int32_t systemCode, int32_t cardNumber, uint8_t index);

// Even parity bit of a 4-bit group held in one nibble of the byte: 1 when an odd number of bits
// is set.
uint8_t RowParity(uint8_t group);

CodeFrame EncodeCodeFrame(const CardCode &code);

struct DecodedCardCode {
    int32_t cardNumber = 0; // 0..65535
    int32_t systemCode = 0; // 0..1,048,575
    int32_t index = 0;      // 0..15

    bool operator==(const DecodedCardCode &) const = default;
};

DecodedCardCode DecodeCardCode(const CardCode &code);

// Decodes the first five of the bytes received from the programmer; nothing when fewer arrived.
// Bytes after the fifth do not matter.
std::optional<DecodedCardCode> DecodeReceivedCardCode(const QByteArray &received);
