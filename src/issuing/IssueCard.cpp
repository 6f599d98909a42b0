#include "issuing/IssueCard.h"

#include "card/CardPassword.h"
#include "card/CardWriter.h"
#include "platform/ui/MessageBox.h"

bool IssueCard(CardWriter &writer, int32_t systemCode, int32_t cardNumber, int index,
               const CardPayload &payload)
{
    const std::array<uint8_t, 4> password = CardPassword();
    const CardPayload &p = payload;
    const bool written =
        writer.WriteCardImage(systemCode, cardNumber, static_cast<uint8_t>(index), password[0], password[1],
                              password[2], password[3], p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8],
                              p[9], p[10], p[11], p[12], p[13], p[14], p[15]);
    if (!written)
        ShowMessage(QStringLiteral("The connection to the programmer was lost during the write: the card "
                                   "was not written completely. Connect again and write the card again."),
                    QStringLiteral("No connection"));
    return written;
}
