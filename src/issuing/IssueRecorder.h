#pragma once

#include "register/CardRecord.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class CardRegister;

// Keeps every card the program writes in the card register: a record "being written" before the
// first frame, completed with the outcome once the write and the read after it have ended.
class IssueRecorder {
public:
    // role gives "Administrator" or "User" at the time of each card; recorded, when given, runs after
    // each record completed (an open register window reads it again).
    IssueRecorder(CardRegister &cardRegister, std::function<QString()> role,
                  std::function<void()> recorded = {});
    IssueRecorder(const IssueRecorder &) = delete;
    IssueRecorder &operator=(const IssueRecorder &) = delete;

    // Before the first frame: fills in the time and the role and appends the card being written.
    // Its row, or nothing when the register cannot take it; the error box then says why, and the
    // card must not be written.
    std::optional<int> CardStarting(CardRecord &card);
    // After the write: stores the card, its outcome and verification filled in, over its record.
    // Nothing is thrown: a record that cannot be completed stays "being written" (the error box says
    // so) and is told at the next start as of unknown outcome.
    void CardFinished(int row, const CardRecord &card);

    // The highest index the register holds for this card code; nothing when it holds none. Throws
    // PlatformError for a register that cannot be read.
    std::optional<int> highestIndex(int32_t systemCode, int32_t cardNumber) const;

private:
    CardRegister &m_register;
    std::function<QString()> m_role;
    std::function<void()> m_recorded;
};
