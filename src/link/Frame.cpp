/*
 * Builds the byte frames sent to the programmer and renders any frame as hex trace text.
 * AppendChecksum closes every command frame, and BlockWriteFrame calls it too.
 */
#include "link/Frame.h"

QByteArray toByteArray(const FrameHead &head)
{
    return QByteArray(reinterpret_cast<const char *>(head.data()), static_cast<qsizetype>(head.size()));
}

QByteArray AppendChecksum(const QByteArray &frame)
{
    // XOR over every byte, start byte included. For example, 5A ^ 03 ^ 07 gives 5E, which matches
    // the trace example for the start command.
    uint8_t checksum = 0;
    for (char byte : frame)
        checksum ^= static_cast<uint8_t>(byte);
    return frame + static_cast<char>(checksum);
}

QByteArray BlockWriteFrame(const std::array<uint8_t, 4> &password, const std::array<uint8_t, 4> &data,
                           uint8_t blockNumber)
{
    QByteArray frame = toByteArray(kBlockWriteHead);
    for (uint8_t byte : password)
        frame += static_cast<char>(byte);
    frame += static_cast<char>(kBlockWriteMarker);
    for (uint8_t byte : data)
        frame += static_cast<char>(byte);
    frame += static_cast<char>(blockNumber);
    // Head 3 + password 4 + marker 1 + data 4 + block number 1 makes 13 bytes, and the checksum
    // makes 14, kBlockWriteFrameSize. The length byte 0x0D counts the 13 bytes after the start
    // byte.
    return AppendChecksum(frame);
}

QString TraceText(const QByteArray &frame)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(frame.size() * 3);
    for (char byte : frame) {
        const auto value = static_cast<uint8_t>(byte);
        text += QLatin1Char(' ');
        text += QLatin1Char(digits[value >> 4]);
        text += QLatin1Char(digits[value & 0x0F]);
    }
    return text;
}
