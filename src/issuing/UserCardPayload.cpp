/*
 * Chooses a user card's rights blocks and its duplicate index.
 */
#include "issuing/UserCardPayload.h"

CardPayload UserCardPayload(const QString &userGroup, const std::optional<ReaderRights> &groupRights)
{
    if (!groupRights || userGroup == kLackOfAssignment)
        return NoRightsPayload();
    return RightsPayload(PackRights(*groupRights));
}

std::optional<int> UserCardIndex(qint64 storedIndex, bool duplicate)
{
    const qint64 index = duplicate ? storedIndex + 1 : storedIndex;
    // A stored 15 with a duplicate gives 16, which is past 15, so the result is nothing. A
    // negative stored index fails either way.
    if (storedIndex < 0 || index > kHighestDuplicateIndex)
        return std::nullopt;
    return static_cast<int>(index);
}
