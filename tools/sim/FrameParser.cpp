/*
 * Buffers bytes across feed calls and parses from the start of the buffer each time. flush parses
 * the same buffer but turns a trailing partial frame into rejections instead of waiting. Only
 * consumed bytes are erased, so a partial frame stays for the next call.
 */
#include "FrameParser.h"

std::vector<FrameParser::Event> FrameParser::feed(const uint8_t *data, size_t size)
{
    m_buffer.insert(m_buffer.end(), data, data + size);
    return parse(false);
}

std::vector<FrameParser::Event> FrameParser::flush()
{
    return parse(true);
}

std::vector<FrameParser::Event> FrameParser::parse(bool giveUpIncomplete)
{
    std::vector<Event> events;
    size_t start = 0;
    Bytes garbage;
    auto reportGarbage = [&]() {
        if (!garbage.empty()) {
            events.push_back({false, garbage, "no start byte"});
            garbage.clear();
        }
    };
    while (start < m_buffer.size()) {
        if (m_buffer[start] != 0x5A) {
            garbage.push_back(m_buffer[start++]);
            continue;
        }
        reportGarbage();
        const size_t available = m_buffer.size() - start;
        if (available < 2) {
            if (!giveUpIncomplete)
                break;
            events.push_back({false, {m_buffer[start]}, "incomplete frame"});
            ++start;
            continue;
        }
        // The length byte counts the bytes after 5A, so 5A 03 07 5E is 4 bytes; sizes below 4 or
        // above 64 are rejected.
        const size_t frameSize = static_cast<size_t>(m_buffer[start + 1]) + 1;
        if (frameSize < 4 || frameSize > kMaxFrameSize) {
            events.push_back({false, {m_buffer[start], m_buffer[start + 1]}, "bad length byte"});
            ++start; // resynchronise on the next byte
            continue;
        }
        if (available < frameSize) {
            if (!giveUpIncomplete)
                break;
            events.push_back({false, {m_buffer[start]}, "incomplete frame"});
            ++start;
            continue;
        }
        uint8_t checksum = 0;
        // XOR of every byte but the last, start byte included: 5A ^ 03 ^ 07 = 5E.
        for (size_t i = 0; i + 1 < frameSize; ++i)
            checksum ^= m_buffer[start + i];
        const auto first = m_buffer.begin() + static_cast<std::ptrdiff_t>(start);
        Bytes frame(first, first + static_cast<std::ptrdiff_t>(frameSize));
        // Rejections step on by one byte only, so a good frame that starts inside rejected bytes
        // is still found.
        if (checksum != m_buffer[start + frameSize - 1]) {
            events.push_back({false, frame, "bad checksum"});
            ++start;
            continue;
        }
        events.push_back({true, frame, {}});
        start += frameSize;
    }
    reportGarbage();
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(start));
    return events;
}
