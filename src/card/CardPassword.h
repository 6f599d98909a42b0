#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The card password sent with every block write. One value serves every kind of card; the
// programmer simulator uses the same value unless told otherwise.
inline constexpr std::array<uint8_t, 4> kCardPasswordSeed{0x3B, 0xC7, 0x52, 0xA9};

// The four password bytes, built at run time from the constant above.
inline std::array<uint8_t, 4> CardPassword()
{
    std::array<uint8_t, 4> password{};
    for (size_t i = 0; i < password.size(); ++i)
        password[i] = kCardPasswordSeed[i];
    return password;
}
