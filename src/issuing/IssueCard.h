#pragma once

#include "issuing/RightsPayload.h"
#include "register/CardRecord.h"

#include <QString>

class CardWriter;
class IssueRecorder;
class Table;

// The record of a card for the users table's current user: its code (system code, NUMBER, index)
// and holder (number, surname, name).
CardRecord CurrentUserCard(CardKind kind, int32_t systemCode, int index, Table &users);

// Writes a card of any kind: the card code the record names (system code, card number, index),
// the card password and blocks 3 to 6, through the one card write sequence. With a recorder the
// card is in the register from before its first frame, and a register that cannot take it stops
// the write before anything is sent. True when the card was written and the read after it, if
// any, found it right. Otherwise a box says what went wrong and whose card to write again, and
// the caller keeps the same record current and stores nothing of the card.
[[nodiscard]] bool IssueCard(CardWriter &writer, IssueRecorder *recorder, CardRecord card,
                             const CardPayload &payload);

// "Write the card of Nowak Anna (7) again." / "Write the configuration card of reader 10 again."
QString WriteAgainText(const CardRecord &card);
