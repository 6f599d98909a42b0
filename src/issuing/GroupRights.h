#pragma once

#include "issuing/RightsPayload.h"

#include <QString>
#include <optional>

class Table;

// The rights P1..P96 of the first group, in table order, whose NAME equals name (whole text,
// letter case included). Nothing when no group bears that name. The groups table's current record
// does not move. A missing rights field is the table layer's error (PlatformError).
std::optional<ReaderRights> FindGroupRights(Table &groups, const QString &name);
