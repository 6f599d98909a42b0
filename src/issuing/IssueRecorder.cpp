/*
 * Wraps each card write in the card register. CardStarting appends a record marked being written
 * and returns its row, and CardFinished overwrites that row with the outcome and then runs the
 * listener. Register errors in these two are caught and shown in a box rather than passed on;
 * highestIndex lets them through.
 */
#include "issuing/IssueRecorder.h"

#include "platform/base/PlatformError.h"
#include "platform/ui/MessageBox.h"
#include "register/CardRegister.h"

#include <QDateTime>

IssueRecorder::IssueRecorder(CardRegister &cardRegister, std::function<QString()> role,
                             std::function<void()> recorded)
    : m_register(cardRegister), m_role(std::move(role)), m_recorded(std::move(recorded))
{}

std::optional<int> IssueRecorder::CardStarting(CardRecord &card)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Milliseconds are dropped: 12:00:05.348 becomes 12:00:05.000.
    card.when = now.addMSecs(-now.time().msec());
    card.role = m_role();
    card.outcome = CardOutcome::BeingWritten;
    try {
        // This row is what CardFinished must be handed back to overwrite the same record.
        return m_register.append(card);
    } catch (const PlatformError &error) {
        ShowErrorBox(QStringLiteral("The card was not written: the card register cannot record it. %1")
                         .arg(WithFullStop(error.message())));
        return std::nullopt;
    }
}

void IssueRecorder::CardFinished(int row, const CardRecord &card)
{
    try {
        m_register.complete(row, card);
    } catch (const PlatformError &error) {
        ShowErrorBox(QStringLiteral("The card register could not record how the write ended, so the card "
                                    "stays \"being written\" there: %1")
                         .arg(WithFullStop(error.message())));
    }
    // Told after the record is complete: a listener that cannot read the register again (an open
    // register window) says so without turning the finished write into a failed one.
    if (!m_recorded)
        return;
    try {
        m_recorded();
    } catch (const PlatformError &error) {
        ShowErrorBox(WithFullStop(error.message()));
    }
}

std::optional<int> IssueRecorder::highestIndex(int32_t systemCode, int32_t cardNumber) const
{
    // Read errors are not caught here; the caller decides what a failed read means.
    return m_register.highestIndex(systemCode, cardNumber);
}
