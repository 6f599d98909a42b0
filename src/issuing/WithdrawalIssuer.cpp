/*
 * Writes a withdrawal card for the current user. It checks the link and the card number, takes the
 * user's stored index without raising it, builds the card record and issues it with a payload that
 * opens no reader.
 */
#include "issuing/WithdrawalIssuer.h"

#include "issuing/IssueCard.h"
#include "issuing/IssueRecorder.h"
#include "issuing/IssuingChecks.h"
#include "issuing/UserCardPayload.h"
#include "platform/dbase/Table.h"
#include "state/ProgramState.h"

WithdrawalIssuer::WithdrawalIssuer(ProgramState &state, CardWriter &writer, Table &users,
                                   IssueRecorder *recorder)
    : m_state(state), m_writer(writer), m_users(users), m_recorder(recorder)
{}

void WithdrawalIssuer::Button3Click()
{
    if (!LinkOpen(m_state.Connected, QStringLiteral("Check connection.")))
        return;
    const qint64 number = m_users.fieldByName(QStringLiteral("NUMBER")).asInteger();
    // A number that does not fit on the card ends the click without writing.
    if (!CardNumberFits(number))
        return;
    // The user's card code as it stands: the stored index, not raised.
    const std::optional<int> index =
        UserCardIndex(m_users.fieldByName(QStringLiteral("INDEX")).asInteger(), false);
    // A stored INDEX outside 0..15 reports an overflow and writes nothing.
    if (!index) {
        ShowOverflowMessage();
        return;
    }
    const CardRecord card = CurrentUserCard(CardKind::Withdrawal, m_state.SystemCode, *index, m_users);
    (void)IssueCard(m_writer, m_recorder, card, NoRightsPayload()); // the same user stays current either way
}
