#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// Frames to the programmer: start byte "Z", length (the bytes after the start byte), command,
// payload, XOR checksum of every byte before it.

inline constexpr uint8_t kFrameStart = 0x5A;

using FrameHead = std::array<uint8_t, 3>;
inline constexpr FrameHead kStartCommandHead{kFrameStart, 0x03, 0x07};
inline constexpr FrameHead kStopCommandHead{kFrameStart, 0x03, 0x09};
inline constexpr FrameHead kReadCommandHead{kFrameStart, 0x03, 0x08};
inline constexpr FrameHead kBlockWriteHead{kFrameStart, 0x0D, 0x02};

// The byte that selects the block write in the programmer, sent after the card password.
inline constexpr uint8_t kBlockWriteMarker = 0x4C; // "L"
inline constexpr int kBlockWriteFrameSize = 14;

QByteArray toByteArray(const FrameHead &head);

// The frame followed by the XOR of all its bytes; the length byte is not looked at.
QByteArray AppendChecksum(const QByteArray &frame);

// Block write frame of one card block: head, password, "L", the four data bytes, the block
// number, checksum.
QByteArray BlockWriteFrame(const std::array<uint8_t, 4> &password, const std::array<uint8_t, 4> &data,
                           uint8_t blockNumber);

// Trace text of a frame: one blank and two upper-case hex digits per byte, e.g. " 5A 03 07 5E".
QString TraceText(const QByteArray &frame);
