/*
 * Range and link checks that return false after telling the user why, plus the index overflow
 * message.
 */
#include "issuing/IssuingChecks.h"

#include "platform/ui/MessageBox.h"

namespace {
constexpr qint64 kHighestCardNumber = 65535;
}

bool CardNumberFits(qint64 number)
{
    if (number == 0)
        return false;
    // Negative numbers are refused here with the message.
    if (number < 0 || number > kHighestCardNumber) {
        ShowMessage(QStringLiteral("Number in database out of range 1...65535 "), QStringLiteral("Error"));
        return false;
    }
    return true;
}

void ShowOverflowMessage()
{
    ShowMessage(QStringLiteral("Programed card whit index 16! "), QStringLiteral("Overflow range"));
}

bool LinkOpen(int connected, const QString &text)
{
    if (!connected)
        ShowMessage(text, QStringLiteral("No connection"));
    // Any nonzero connected value counts as open.
    return connected != 0;
}
