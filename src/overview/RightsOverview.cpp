/*
 * Turns the groups, users and readers tables into an in-memory overview. read() fills the groups,
 * the users and the reader names record by record through addGroup, addUser and setReaderName, and
 * only then does assignUsers() link each user to a group by name. The hand-building methods feed
 * the same vectors, so assignUsers must run after the last addGroup or addUser. The queries below
 * work from group and user indexes and from reader numbers 1 to 96, where each reader number is
 * one more than its slot in the bitset and in the names array.
 */
#include "overview/RightsOverview.h"

#include "overview/TableColumns.h"
#include "platform/dbase/Table.h"
#include "records/ReaderRanges.h"

#include <QHash>
#include <QStringList>

RightsOverview RightsOverview::read(const Table &groups, const Table &users, const Table &readers)
{
    RightsOverview overview;

    // Field positions are resolved once per table, before the record loops, so a missing field
    // fails before any record is read.
    const int groupName = columns::requiredPosition(groups, QStringLiteral("NAME"));
    std::array<int, ReaderCount> rightPositions{};
    for (int reader = 1; reader <= ReaderCount; ++reader)
        rightPositions[reader - 1] = columns::requiredPosition(groups, QStringLiteral("P%1").arg(reader));
    overview.m_groups.reserve(static_cast<size_t>(groups.recordCount()));
    // Records are numbered from 1, so the loop runs up to recordCount inclusive.
    for (int recNo = 1; recNo <= groups.recordCount(); ++recNo) {
        Rights rights;
        for (int reader = 1; reader <= ReaderCount; ++reader)
            rights[reader - 1] = columns::flagAt(groups, recNo, rightPositions[reader - 1]);
        overview.addGroup(columns::textAt(groups, recNo, groupName), rights);
    }

    const int number = columns::requiredPosition(users, QStringLiteral("NUMBER"));
    const int surname = columns::requiredPosition(users, QStringLiteral("SURNAME"));
    const int name = columns::requiredPosition(users, QStringLiteral("NAME"));
    const int group = columns::requiredPosition(users, QStringLiteral("GROUP"));
    overview.m_users.reserve(static_cast<size_t>(users.recordCount()));
    for (int recNo = 1; recNo <= users.recordCount(); ++recNo) {
        overview.addUser(columns::numberAt(users, recNo, number), columns::textAt(users, recNo, surname),
                         columns::textAt(users, recNo, name), columns::textAt(users, recNo, group));
    }

    const int readerNumber = columns::requiredPosition(readers, QStringLiteral("ID_CZYT"));
    const int readerName = columns::requiredPosition(readers, QStringLiteral("NAME"));
    for (int recNo = 1; recNo <= readers.recordCount(); ++recNo) {
        const qint64 reader = columns::numberAt(readers, recNo, readerNumber);
        // Reader numbers outside 1 to 96, such as 0 or 97, have no slot and are skipped, so they
        // neither name a reader nor count as present.
        if (reader >= 1 && reader <= ReaderCount)
            overview.setReaderName(static_cast<int>(reader), columns::textAt(readers, recNo, readerName));
    }

    // Users are linked only after every group is in, since a user may name a group that comes
    // later in the table.
    overview.assignUsers();
    return overview;
}

void RightsOverview::addGroup(const QString &name, const Rights &rights)
{
    m_groups.push_back({name, rights, {}});
}

void RightsOverview::addUser(qint64 number, const QString &surname, const QString &name, const QString &group)
{
    m_users.push_back({number, surname, name, group, -1});
}

void RightsOverview::setReaderName(int reader, const QString &name)
{
    m_readerNames[reader - 1] = name;
}

void RightsOverview::assignUsers()
{
    QHash<QString, int> firstGroupNamed;
    firstGroupNamed.reserve(static_cast<qsizetype>(m_groups.size()));
    // Walking the groups backwards lets an earlier group overwrite a later one of the same name:
    // with "Staff" at indexes 0 and 2, index 2 is inserted first and then replaced by 0, so users
    // land in the first.
    for (int index = groupCount() - 1; index >= 0; --index)
        firstGroupNamed.insert(m_groups[static_cast<size_t>(index)].name, index);
    // Clearing first lets assignUsers run again after more adds without listing a user twice; the
    // no-group count restarts from zero for the same reason.
    for (Group &group : m_groups)
        group.users.clear();
    m_usersWithoutGroup = 0;
    for (int index = 0; index < userCount(); ++index) {
        User &user = m_users[static_cast<size_t>(index)];
        const auto found = firstGroupNamed.constFind(user.group);
        // An empty GROUP counts as no group even when some group has an empty NAME.
        user.groupIndex = found == firstGroupNamed.cend() || user.group.isEmpty() ? -1 : found.value();
        if (user.groupIndex < 0)
            ++m_usersWithoutGroup;
        else
            m_groups[static_cast<size_t>(user.groupIndex)].users.push_back(index);
    }
}

QString RightsOverview::readerName(int reader) const
{
    // reader must be 1 to 96, because the array is indexed by reader - 1.
    return m_readerNames[reader - 1].value_or(QStringLiteral("Lack in system"));
}

int RightsOverview::readersPresent() const
{
    int count = 0;
    for (const auto &name : m_readerNames)
        count += name.has_value() ? 1 : 0;
    return count;
}

std::vector<int> RightsOverview::groupsGranting(int reader) const
{
    std::vector<int> granting;
    for (int index = 0; index < groupCount(); ++index) {
        if (granted(index, reader))
            granting.push_back(index);
    }
    return granting;
}

std::optional<int> RightsOverview::findUser(qint64 number) const
{
    // A linear scan in table order, so among users sharing a number the first one wins.
    for (int index = 0; index < userCount(); ++index) {
        if (m_users[static_cast<size_t>(index)].number == number)
            return index;
    }
    return std::nullopt;
}

std::vector<int> RightsOverview::readersOf(int userIndex) const
{
    std::vector<int> readers;
    const int group = user(userIndex).groupIndex;
    // A user of no group gets an empty list before any reader is checked.
    if (group < 0)
        return readers;
    for (int reader = 1; reader <= ReaderCount; ++reader) {
        if (granted(group, reader))
            readers.push_back(reader);
    }
    return readers;
}

// Collects the set bits as reader numbers 1 to 96 and hands them to the list overload from
// ReaderRanges.h, which forms the ranges.
QString readerRanges(const RightsOverview::Rights &rights)
{
    QList<int> readers;
    for (int reader = 1; reader <= RightsOverview::ReaderCount; ++reader) {
        if (rights[reader - 1])
            readers.append(reader);
    }
    return readerRanges(readers);
}
