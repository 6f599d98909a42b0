#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The card held to the simulated programmer (or none) and the programmer's card password.
class SimCard {
public:
    // Blocks 0 to 7, four bytes each, block 0 first.
    using CardImage = std::array<uint8_t, 32>;
    using Password = std::array<uint8_t, 4>;
    using CardCodeBytes = std::array<uint8_t, 5>;

    explicit SimCard(const Password &password) : m_password(password) {}

    const std::optional<CardImage> &image() const { return m_image; }
    void hold(const CardImage &image) { m_image = image; }
    void holdBlank() { m_image = CardImage{}; }
    void remove() { m_image.reset(); }

    // The next n block writes that would be carried out leave the card as it is, as a card moved
    // during the write or one that does not take the data.
    void dropWrites(int n) { m_writesToDrop = n; }
    int writesToDrop() const { return m_writesToDrop; }

    // Writes one block when a card is held, the password matches and the marker is "L";
    // returns why not otherwise (empty when written).
    std::string writeBlock(const Password &password, uint8_t marker, const std::array<uint8_t, 4> &data,
                           int blockNumber);

    // The answer to the read command: the five card code bytes of a valid code frame in blocks
    // 1 and 2; nothing without a card or with a damaged frame.
    std::optional<CardCodeBytes> readAnswer() const;

private:
    Password m_password;
    std::optional<CardImage> m_image;
    int m_writesToDrop = 0;
};
