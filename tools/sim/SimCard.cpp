/*
 * writeBlock checks in turn that a card is held, the password matches, the marker is 'L' and the
 * block is 1..7. Only a write that passes all of these uses up a dropped write. readAnswer decodes
 * image bytes 4..11.
 */
#include "SimCard.h"

#include "SimCodeFrame.h"

std::string SimCard::writeBlock(const Password &password, uint8_t marker, const std::array<uint8_t, 4> &data,
                                int blockNumber)
{
    if (!m_image)
        return "no card held";
    if (password != m_password)
        return "wrong password";
    if (marker != 'L')
        return "no \"L\" before the data";
    if (blockNumber < 1 || blockNumber > 7)
        return "block " + std::to_string(blockNumber) + " cannot be written";
    if (m_writesToDrop > 0) {
        --m_writesToDrop;
        return "write dropped, the card did not take the data";
    }
    for (size_t i = 0; i < data.size(); ++i)
        (*m_image)[static_cast<size_t>(4 * blockNumber) + i] = data[i];
    return {};
}

std::optional<SimCard::CardCodeBytes> SimCard::readAnswer() const
{
    if (!m_image)
        return std::nullopt;
    std::array<uint8_t, 8> frame{};
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = (*m_image)[4 + i];
    return DecodeSimCodeFrame(frame);
}
