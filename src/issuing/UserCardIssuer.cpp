#include "issuing/UserCardIssuer.h"

#include "issuing/GroupRights.h"
#include "issuing/IssueCard.h"
#include "issuing/IssuingChecks.h"
#include "issuing/UserCardPayload.h"
#include "platform/dbase/Table.h"
#include "state/ProgramState.h"

#include <QCheckBox>

UserCardIssuer::UserCardIssuer(ProgramState &state, CardWriter &writer, Table &users, Table &groups,
                               QCheckBox &CBox2)
    : m_state(state), m_writer(writer), m_users(users), m_groups(groups), m_duplicate(CBox2)
{}

void UserCardIssuer::Button4Click()
{
    if (!LinkOpen(m_state.Connected, QStringLiteral("Check connection ")))
        return;
    const qint64 number = m_users.fieldByName(QStringLiteral("NUMBER")).asInteger();
    if (!CardNumberFits(number))
        return;
    const bool duplicate = m_duplicate.isChecked();
    const std::optional<int> index =
        UserCardIndex(m_users.fieldByName(QStringLiteral("INDEX")).asInteger(), duplicate);
    if (!index) {
        ShowOverflowMessage();
        return;
    }
    const QString group = m_users.fieldByName(QStringLiteral("GROUP")).asString();
    const std::optional<ReaderRights> rights =
        group == kLackOfAssignment ? std::nullopt : FindGroupRights(m_groups, group);

    if (!IssueCard(m_writer, m_state.SystemCode, static_cast<int32_t>(number), *index,
                   UserCardPayload(group, rights)))
        return; // the same user stays current, the index unraised, for the card to be written again

    // The raised index is stored only now that its card is written; the note stays.
    if (duplicate) {
        m_users.edit();
        m_users.fieldByName(QStringLiteral("INDEX")).setAsInteger(*index);
        m_users.post();
    }
    m_users.next();
}
