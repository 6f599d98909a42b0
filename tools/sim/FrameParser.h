#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Cuts the byte stream from the program into frames: start byte 5A, length (the bytes after the
// start byte), command, payload, XOR checksum. Garbage is skipped one byte at a time, so a frame
// that follows noise is still found; a frame left incomplete for too long is given up.
class FrameParser {
public:
    using Bytes = std::vector<uint8_t>;

    struct Event {
        bool valid = false;
        Bytes bytes;        // the frame, or the bytes given up
        std::string reason; // why the bytes were given up
    };

    static constexpr size_t kMaxFrameSize = 64;

    // Adds received bytes and returns the frames and rejections they complete, in order.
    std::vector<Event> feed(const uint8_t *data, size_t size);
    // Gives up an incomplete frame (called when the line has been quiet for a while).
    std::vector<Event> flush();
    bool pending() const { return !m_buffer.empty(); }

private:
    std::vector<Event> parse(bool giveUpIncomplete);
    Bytes m_buffer;
};
