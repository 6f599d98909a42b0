#pragma once

#include "records/NewUserNumbers.h"

#include <QString>
#include <cstdint>

// The numbers a new user must not take: those whose card, by the card register of workingDirectory,
// is still out there for this system code. A folder without a register passes every number; so does
// a register that cannot be read, with a note saying so.
NumberCheck outstandingCardCheck(const QString &workingDirectory, int32_t systemCode);
