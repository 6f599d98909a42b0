#include "issuing/WithdrawalIssuer.h"

#include "issuing/IssueCard.h"
#include "issuing/IssuingChecks.h"
#include "issuing/UserCardPayload.h"
#include "platform/dbase/Table.h"
#include "state/ProgramState.h"

WithdrawalIssuer::WithdrawalIssuer(ProgramState &state, CardWriter &writer, Table &users)
    : m_state(state), m_writer(writer), m_users(users)
{}

void WithdrawalIssuer::Button3Click()
{
    if (!LinkOpen(m_state.Connected, QStringLiteral("Check connection.")))
        return;
    const qint64 number = m_users.fieldByName(QStringLiteral("NUMBER")).asInteger();
    if (!CardNumberFits(number))
        return;
    // The user's card code as it stands: the stored index, not raised.
    const std::optional<int> index =
        UserCardIndex(m_users.fieldByName(QStringLiteral("INDEX")).asInteger(), false);
    if (!index) {
        ShowOverflowMessage();
        return;
    }
    (void)IssueCard(m_writer, m_state.SystemCode, static_cast<int32_t>(number), *index, NoRightsPayload());
}
