#pragma once

#include <QString>
#include <cstdint>

// Converts a decimal whole number with an optional minus sign, within the 32-bit signed range, to
// its value. Anything else (empty text, blanks, a plus sign, other characters, a number out of
// range) throws PlatformError "'<text>' is not a valid integer value.".
int32_t StrToInt(const QString &text);
