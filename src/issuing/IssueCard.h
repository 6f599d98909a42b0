#pragma once

#include "issuing/RightsPayload.h"

#include <cstdint>

class CardWriter;

// Writes a card of any kind: its card code (system code, card number, duplicate index), the card
// password and blocks 3 to 6, through the one card write sequence. When the link to the programmer
// was lost during the write, a box says that the card was not written completely and the result
// is false: the caller then stores nothing of the card.
[[nodiscard]] bool IssueCard(CardWriter &writer, int32_t systemCode, int32_t cardNumber, int index,
                             const CardPayload &payload);
