#include "issuing/UserCardIssuer.h"

#include "issuing/GroupRights.h"
#include "issuing/IssueCard.h"
#include "issuing/IssueRecorder.h"
#include "issuing/IssuingChecks.h"
#include "issuing/UserCardPayload.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/Table.h"
#include "platform/ui/MessageBox.h"
#include "state/ProgramState.h"

#include <QCheckBox>
#include <algorithm>

UserCardIssuer::UserCardIssuer(ProgramState &state, CardWriter &writer, Table &users, Table &groups,
                               QCheckBox &CBox2, IssueRecorder *recorder)
    : m_state(state), m_writer(writer), m_users(users), m_groups(groups), m_duplicate(CBox2),
      m_recorder(recorder)
{}

void UserCardIssuer::Button4Click()
{
    if (!LinkOpen(m_state.Connected, QStringLiteral("Check connection ")))
        return;
    const qint64 number = m_users.fieldByName(QStringLiteral("NUMBER")).asInteger();
    if (!CardNumberFits(number))
        return;
    const bool duplicate = m_duplicate.isChecked();
    qint64 storedIndex = m_users.fieldByName(QStringLiteral("INDEX")).asInteger();
    if (duplicate && m_recorder) {
        // Above every index already issued for this code, so that neither a restore nor an edit of
        // INDEX gives a lost card's code again.
        std::optional<int> highest;
        try {
            highest = m_recorder->highestIndex(m_state.SystemCode, static_cast<int32_t>(number));
        } catch (const PlatformError &error) {
            // Its record could not be appended either.
            ShowErrorBox(QStringLiteral("The card was not written: the card register cannot record it. %1")
                             .arg(WithFullStop(error.message())));
            return;
        }
        storedIndex = std::max<qint64>(storedIndex, highest.value_or(0));
    }
    const std::optional<int> index = UserCardIndex(storedIndex, duplicate);
    if (!index) {
        ShowOverflowMessage();
        return;
    }
    const QString group = m_users.fieldByName(QStringLiteral("GROUP")).asString();
    const std::optional<ReaderRights> rights =
        group == kLackOfAssignment ? std::nullopt : FindGroupRights(m_groups, group);
    const CardPayload payload = UserCardPayload(group, rights);

    CardRecord card = CurrentUserCard(duplicate ? CardKind::Duplicate : CardKind::UserCard,
                                      m_state.SystemCode, *index, m_users);
    card.group = group;
    const RightsBytes written = RightsOfPayload(payload);
    card.rights = QByteArray(reinterpret_cast<const char *>(written.data()), qsizetype(written.size()));
    if (!IssueCard(m_writer, m_recorder, card, payload))
        return; // the same user stays current, the index unraised, for the card to be written again

    // The raised index is stored only now that its card is written; the note stays.
    if (duplicate) {
        m_users.edit();
        m_users.fieldByName(QStringLiteral("INDEX")).setAsInteger(*index);
        m_users.post();
    }
    m_users.next();
}
