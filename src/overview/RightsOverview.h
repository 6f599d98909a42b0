#pragma once

#include <QString>
#include <array>
#include <bitset>
#include <optional>
#include <vector>

class Table;

// Who may pass which reader, read once from the three tables: the groups with their rights P1 to
// P96 and their users, the users, and the readers' names. A user belongs to the first group, in
// table order, whose NAME equals the user's GROUP (whole text, letter case included); a user of
// no group (an empty GROUP, "Lack of assignment!", or a group renamed or removed) may pass no reader.
class RightsOverview {
public:
    static constexpr int ReaderCount = 96;
    using Rights = std::bitset<ReaderCount>; // bit n - 1 is reader n

    struct Group {
        QString name;
        Rights rights;
        std::vector<int> users; // indexes of its users, in table order
    };
    struct User {
        qint64 number = 0;
        QString surname;
        QString name;
        QString group;
        int groupIndex = -1; // -1: no group
    };

    // Reads the three open tables without moving their cursors. A missing field is the table
    // layer's error (PlatformError).
    static RightsOverview read(const Table &groups, const Table &users, const Table &readers);

    // Building by hand; assignUsers() then puts each user into its group.
    void addGroup(const QString &name, const Rights &rights);
    void addUser(qint64 number, const QString &surname, const QString &name, const QString &group);
    void setReaderName(int reader, const QString &name); // a later reader of a number replaces an earlier
    void assignUsers();

    int groupCount() const { return static_cast<int>(m_groups.size()); }
    const Group &group(int index) const { return m_groups[static_cast<size_t>(index)]; }
    int userCount() const { return static_cast<int>(m_users.size()); }
    const User &user(int index) const { return m_users[static_cast<size_t>(index)]; }
    int usersWithoutGroup() const { return m_usersWithoutGroup; }

    bool granted(int group, int reader) const
    {
        return m_groups[static_cast<size_t>(group)].rights[reader - 1];
    }
    bool readerPresent(int reader) const { return m_readerNames[reader - 1].has_value(); }
    // The reader's name, or "Lack in system" when no reader has that number.
    QString readerName(int reader) const;
    int readersPresent() const;

    // The groups that grant reader n, in table order.
    std::vector<int> groupsGranting(int reader) const;
    // The index of the first user with this number; nothing when no user has it.
    std::optional<int> findUser(qint64 number) const;
    // The readers, ascending, that the user may pass.
    std::vector<int> readersOf(int userIndex) const;

private:
    std::vector<Group> m_groups;
    std::vector<User> m_users;
    std::array<std::optional<QString>, ReaderCount> m_readerNames;
    int m_usersWithoutGroup = 0;
};

// Reader numbers as ascending ranges: "1-3,10,96"; empty for no readers.
QString readerRanges(const RightsOverview::Rights &rights);
