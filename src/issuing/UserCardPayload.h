#pragma once

#include "issuing/RightsPayload.h"
#include "records/TableSchemas.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// The GROUP of a user whose group was removed (one text for the writer and the card).
inline const QString &kLackOfAssignment = schemas::LackOfAssignment;

// Blocks 3 to 6 of a user card. groupRights are the rights of the group the user's GROUP names,
// nothing when no group has that name. A user marked "Lack of assignment!" (whole text, letter
// case included) and a user without a group get a card that opens no reader.
CardPayload UserCardPayload(const QString &userGroup, const std::optional<ReaderRights> &groupRights);

// The card code keeps 4 bits of duplicate index, so an index stays within 0..15.
inline constexpr int kHighestDuplicateIndex = 15;

// The duplicate index a user card is written with: the stored INDEX, one above it for a
// duplicate. Nothing when that index would lie outside 0..15; no card may be written then.
std::optional<int> UserCardIndex(qint64 storedIndex, bool duplicate);
