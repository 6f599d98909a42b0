/*
 * Judges a card's read-back by decoding both the answer and the code the write would have made.
 */
#include "card/CardVerification.h"

#include "card/CardCode.h"

VerificationResult CompareReadBack(const QByteArray &answer, int32_t systemCode, int32_t cardNumber,
                                   uint8_t index)
{
    const std::optional<DecodedCardCode> read = DecodeReceivedCardCode(answer);
    if (!read)
        return {Verification::NoAnswer, {}};
    // Round-tripping cuts the expected values to the carried widths: card number 65543 matches a
    // read of 7.
    if (*read == DecodeCardCode(MakeCardCode(systemCode, cardNumber, index)))
        return {Verification::Verified, {}};
    return {Verification::OtherCode,
            QStringLiteral("%1/%2/%3").arg(read->systemCode).arg(read->cardNumber).arg(read->index)};
}
