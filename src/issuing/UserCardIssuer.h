#pragma once

struct ProgramState;
class CardWriter;
class QCheckBox;
class Table;

// "Program" on the Users page: writes the current user's card with the rights of the user's group
// and, with " Duplicate card" set, a duplicate with the next index, stored in INDEX once the card
// is written. The users table then moves on to the next user.
class UserCardIssuer {
public:
    UserCardIssuer(ProgramState &state, CardWriter &writer, Table &users, Table &groups, QCheckBox &CBox2);
    UserCardIssuer(const UserCardIssuer &) = delete;
    UserCardIssuer &operator=(const UserCardIssuer &) = delete;

    void Button4Click();

private:
    ProgramState &m_state;
    CardWriter &m_writer;
    Table &m_users;
    Table &m_groups;
    QCheckBox &m_duplicate;
};
