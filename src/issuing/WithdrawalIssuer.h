#pragma once

struct ProgramState;
class CardWriter;
class Table;

// "Delete withdrawal " on the Users page: writes the current user's own card code with every right
// cleared. No table changes and the current user stays current.
class WithdrawalIssuer {
public:
    WithdrawalIssuer(ProgramState &state, CardWriter &writer, Table &users);
    WithdrawalIssuer(const WithdrawalIssuer &) = delete;
    WithdrawalIssuer &operator=(const WithdrawalIssuer &) = delete;

    void Button3Click();

private:
    ProgramState &m_state;
    CardWriter &m_writer;
    Table &m_users;
};
