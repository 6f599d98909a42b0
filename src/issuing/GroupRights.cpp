#include "issuing/GroupRights.h"

#include "platform/dbase/Table.h"

#include <array>

namespace {
// The table gives text fields without the blanks that pad them in the file.
int groupWithName(const Table &groups, int namePosition, const QString &name)
{
    for (int row = 1; row <= groups.recordCount(); ++row) {
        if (groups.valueAt(row, namePosition).toString() == name)
            return row;
    }
    return 0;
}
} // namespace

std::optional<ReaderRights> FindGroupRights(Table &groups, const QString &name)
{
    if (!groups.isOpen() || groups.isEmpty())
        return std::nullopt;
    const int namePosition = groups.fieldPosition(QStringLiteral("NAME"));
    if (namePosition == 0)
        groups.fieldByName(QStringLiteral("NAME")); // throws the table layer's error
    std::array<int, kReaderCount> positions{};
    for (int reader = 1; reader <= kReaderCount; ++reader) {
        const QString field = QStringLiteral("P%1").arg(reader);
        positions[static_cast<size_t>(reader - 1)] = groups.fieldPosition(field);
        if (positions[static_cast<size_t>(reader - 1)] == 0)
            groups.fieldByName(field); // throws the table layer's error
    }

    // An empty GROUP (a user added while the groups table was empty) names no group, not a group
    // whose name was cleared.
    const int row = name.isEmpty() ? 0 : groupWithName(groups, namePosition, name);
    if (row == 0)
        return std::nullopt;
    ReaderRights rights{};
    for (size_t reader = 0; reader < rights.size(); ++reader)
        rights[reader] = groups.valueAt(row, positions[reader]).toBool();
    return rights;
}
