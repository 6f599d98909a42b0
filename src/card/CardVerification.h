#pragma once

#include "register/CardRecord.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// What the read after a card write found.
struct VerificationResult {
    Verification verification = Verification::NotVerified;
    QString codeRead; // OtherCode: "system code/card number/index", e.g. "1/7/2"

    bool operator==(const VerificationResult &) const = default;
};

// Compares the programmer's answer to the second read command with the card code just written (cut
// to the widths the card carries): Verified, NoAnswer for fewer than five bytes, or OtherCode. Bytes
// after the fifth do not matter.
VerificationResult CompareReadBack(const QByteArray &answer, int32_t systemCode, int32_t cardNumber,
                                   uint8_t index);
