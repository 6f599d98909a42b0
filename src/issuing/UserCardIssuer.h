#pragma once

struct ProgramState;
class CardWriter;
class IssueRecorder;
class QCheckBox;
class Table;

// "Program" on the Users page: writes the current user's card with the rights of the user's group
// and, with " Duplicate card" set, a duplicate with the next index (above INDEX and every index the
// register holds for the code), stored in INDEX once the card is written. Each card is recorded
// (when a recorder is given) from before its first frame; only a card written and not found wrong
// moves the users table on to the next user.
class UserCardIssuer {
public:
    UserCardIssuer(ProgramState &state, CardWriter &writer, Table &users, Table &groups, QCheckBox &CBox2,
                   IssueRecorder *recorder = nullptr);
    UserCardIssuer(const UserCardIssuer &) = delete;
    UserCardIssuer &operator=(const UserCardIssuer &) = delete;

    void Button4Click();

private:
    ProgramState &m_state;
    CardWriter &m_writer;
    Table &m_users;
    Table &m_groups;
    QCheckBox &m_duplicate;
    IssueRecorder *m_recorder;
};
