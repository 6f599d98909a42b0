#pragma once

#include "SimCard.h"

#include <cstdint>
#include <string>
#include <vector>

// What the programmer does with one valid frame: the bytes it answers and, for a frame it
// refuses, why.
struct FrameOutcome {
    std::vector<uint8_t> reply;
    std::string refusal; // empty when the frame was carried out
};

FrameOutcome HandleFrame(SimCard &card, const std::vector<uint8_t> &frame);
