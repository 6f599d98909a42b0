#pragma once

#include "card/CardVerification.h"
#include "register/CardRecord.h"

#include <QString>
#include <functional>
#include <optional>

class CardRegister;

// Records every card that reached the programmer in the card register, with the operator's role and
// what the read after the write found, and tells a failed verification.
class IssueRecorder {
public:
    // role gives "Administrator" or "User" at the time of each card; recorded, when given, runs after
    // each record that reached the register (an open register window reads it again).
    IssueRecorder(CardRegister &cardRegister, std::function<QString()> role,
                  std::function<void()> recorded = {});
    IssueRecorder(const IssueRecorder &) = delete;
    IssueRecorder &operator=(const IssueRecorder &) = delete;

    // The card was written: it is appended to the register (the time, the role and the verification
    // filled in here), then a verification that failed is told and, last, a register that could not
    // be written, in the error box naming the file and the cause. Nothing is thrown: the card counts
    // as written whatever becomes of its record, and the next card tries the register again.
    void CardWritten(CardRecord card, const std::optional<VerificationResult> &verification);

private:
    CardRegister &m_register;
    std::function<QString()> m_role;
    std::function<void()> m_recorded;
};
