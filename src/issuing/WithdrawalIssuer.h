#pragma once

struct ProgramState;
class CardWriter;
class IssueRecorder;
class Table;

// "Delete withdrawal " on the Users page: writes the current user's own card code with every right
// cleared. No table changes and the current user stays current; the card written is recorded when a
// recorder is given.
class WithdrawalIssuer {
public:
    WithdrawalIssuer(ProgramState &state, CardWriter &writer, Table &users,
                     IssueRecorder *recorder = nullptr);
    WithdrawalIssuer(const WithdrawalIssuer &) = delete;
    WithdrawalIssuer &operator=(const WithdrawalIssuer &) = delete;

    void Button3Click();

private:
    ProgramState &m_state;
    CardWriter &m_writer;
    Table &m_users;
    IssueRecorder *m_recorder;
};
