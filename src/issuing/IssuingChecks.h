#pragma once

#include <QString>
#include <QtGlobal>

// Checks shared by the card issuing handlers; each shows its own message when it refuses.

// Whether a card can be written for this card number: the card code carries 1..65535. Card number
// 0 (an empty users table reads as 0) is refused without a message; other numbers outside the range
// with a message, since such a card would carry another user's number.
bool CardNumberFits(qint64 number);

// The duplicate index would leave 0..15.
void ShowOverflowMessage();

// "Check connection" refusals: false with the message when the link is closed.
bool LinkOpen(int connected, const QString &text);
