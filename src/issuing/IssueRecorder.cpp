#include "issuing/IssueRecorder.h"

#include "platform/base/PlatformError.h"
#include "platform/ui/MessageBox.h"
#include "register/CardRegister.h"

#include <QDateTime>

namespace {
const QString kVerificationCaption = QStringLiteral("Verification");

void tellFailedVerification(const VerificationResult &result)
{
    if (result.verification == Verification::NoAnswer)
        ShowMessage(QStringLiteral("No card answered after the write: the card was not verified. Hold the "
                                   "card still on the programmer and write it again."),
                    kVerificationCaption);
    if (result.verification == Verification::OtherCode)
        ShowMessage(
            QStringLiteral("The card answered with another code: the card did not take the data. "
                           "Hold the card still on the programmer and write it again.") +
                QStringLiteral("\n\nCode read (system code/card number/index): %1").arg(result.codeRead),
            kVerificationCaption);
}
} // namespace

IssueRecorder::IssueRecorder(CardRegister &cardRegister, std::function<QString()> role,
                             std::function<void()> recorded)
    : m_register(cardRegister), m_role(std::move(role)), m_recorded(std::move(recorded))
{}

void IssueRecorder::CardWritten(CardRecord card, const std::optional<VerificationResult> &verification)
{
    const QDateTime now = QDateTime::currentDateTime();
    card.when = now.addMSecs(-now.time().msec());
    card.role = m_role();
    if (verification) {
        card.verification = verification->verification;
        card.codeRead = verification->codeRead;
    }
    QString registerFailure;
    try {
        m_register.append(card);
        if (m_recorded)
            m_recorded();
    } catch (const PlatformError &error) {
        registerFailure = error.message();
    }
    if (verification)
        tellFailedVerification(*verification);
    if (!registerFailure.isEmpty())
        ShowErrorBox(QStringLiteral("The card was written, but the card register could not record it: %1")
                         .arg(WithFullStop(registerFailure)));
}
