#pragma once

#include <array>
#include <cstdint>
#include <optional>

// Reads a 64-bit code frame (nine header 1 bits, ten rows of a nibble and its even parity bit,
// four even column parity bits, stop bit 0; most significant bit of byte 0 first) back into its
// five card code bytes. Written apart from the program's encoder so that it checks it.
std::optional<std::array<uint8_t, 5>> DecodeSimCodeFrame(const std::array<uint8_t, 8> &frame);
