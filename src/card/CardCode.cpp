/*
 * Packs a system code, card number and duplicate index into the five-byte card code and unpacks it
 * again. It also spreads the code into the 64-bit frame for blocks 1 and 2, built through a
 * private bit stream with RowParity for each row.
 */
#include "card/CardCode.h"

#include <bit>

CardCode MakeCardCode(int32_t systemCode, int32_t cardNumber, uint8_t index)
{
    // Unsigned casts keep the shifts defined for negative input; system code 0x12345, card 7 and
    // index 2 give 00 07 23 45 12.
    const auto number = static_cast<uint32_t>(cardNumber);
    const auto system = static_cast<uint32_t>(systemCode);
    return {
        static_cast<uint8_t>((number >> 8) & 0xFF),
        static_cast<uint8_t>(number & 0xFF),
        static_cast<uint8_t>((system >> 8) & 0xFF),
        static_cast<uint8_t>(system & 0xFF),
        static_cast<uint8_t>(((system >> 16) & 0x0F) << 4 | (index & 0x0F)),
    };
}

uint8_t RowParity(uint8_t group)
{
    return static_cast<uint8_t>(std::popcount(group) & 1);
}

namespace {
// Appends bits to a 64-bit stream, most significant first.
class BitStream {
public:
    void append(uint32_t value, int width)
    {
        // The caller must keep the total at 64 bits or fewer; EncodeCodeFrame appends exactly 9 +
        // 10×5 + 4 + 1.
        for (int bit = width - 1; bit >= 0; --bit) {
            if ((value >> bit) & 1U)
                m_bytes[static_cast<size_t>(m_length / 8)] |= static_cast<uint8_t>(0x80U >> (m_length % 8));
            ++m_length;
        }
    }
    const CodeFrame &bytes() const { return m_bytes; }

private:
    CodeFrame m_bytes{};
    int m_length = 0;
};
} // namespace

CodeFrame EncodeCodeFrame(const CardCode &code)
{
    BitStream stream;
    stream.append(0x1FF, 9);
    uint8_t columns = 0;
    for (uint8_t byte : code) {
        for (uint8_t nibble : {static_cast<uint8_t>(byte >> 4), static_cast<uint8_t>(byte & 0x0F)}) {
            // Each row is the nibble followed by its parity bit: nibble 0111 becomes 01111.
            stream.append(static_cast<uint32_t>(nibble << 1 | RowParity(nibble)), 5);
            // The XOR of every nibble gives each column's even parity bit.
            columns ^= nibble;
        }
    }
    stream.append(columns, 4);
    stream.append(0, 1);
    return stream.bytes();
}

DecodedCardCode DecodeCardCode(const CardCode &code)
{
    DecodedCardCode decoded;
    decoded.cardNumber = code[0] * 256 + code[1];
    decoded.systemCode = (code[4] >> 4) * 65536 + code[2] * 256 + code[3];
    decoded.index = code[4] & 0x0F;
    return decoded;
}

std::optional<DecodedCardCode> DecodeReceivedCardCode(const QByteArray &received)
{
    if (received.size() < 5)
        return std::nullopt;
    CardCode code;
    for (size_t i = 0; i < code.size(); ++i)
        code[i] = static_cast<uint8_t>(received[static_cast<qsizetype>(i)]);
    return DecodeCardCode(code);
}
