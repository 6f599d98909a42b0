/*
 * Writes one card through CardWriter and turns the write's result into an outcome. IssueCard asks
 * the recorder for a register row first, writes the code, password and 16-byte payload in one
 * call, and copies any verification the writer kept into the record. It then completes the row and
 * only after that explains a failure in a message box. WriteAgainText names the card to write
 * again in that box, and CurrentUserCard builds a record from the users table's current record.
 */
#include "issuing/IssueCard.h"

#include "card/CardPassword.h"
#include "card/CardWriter.h"
#include "issuing/IssueRecorder.h"
#include "platform/dbase/Table.h"
#include "platform/ui/MessageBox.h"

namespace {

// Failed when the link dropped, or when the read after the write got no answer or another code; a
// write with no verification at all counts as Written.
CardOutcome outcomeOf(bool linkHeld, const std::optional<VerificationResult> &verification)
{
    if (!linkHeld)
        return CardOutcome::Failed;
    if (verification && (verification->verification == Verification::NoAnswer ||
                         verification->verification == Verification::OtherCode))
        return CardOutcome::Failed;
    return CardOutcome::Written;
}

void tellFailure(const CardRecord &card, bool linkHeld)
{
    const QString again = WriteAgainText(card);
    // A lost link is told on its own, and whatever verification came back is not reported.
    if (!linkHeld) {
        ShowMessage(QStringLiteral("The connection to the programmer was lost during the write: the card "
                                   "was not written completely. Connect again. ") +
                        again,
                    QStringLiteral("No connection"));
        return;
    }
    const QString caption = QStringLiteral("Verification");
    // Only reached with the link held, where outcomeOf failed the card only on NoAnswer or
    // OtherCode, so exactly one of the two boxes below is shown.
    if (card.verification == Verification::NoAnswer)
        ShowMessage(QStringLiteral("No card answered after the write: the card was not verified. Hold the "
                                   "card still on the programmer. ") +
                        again,
                    caption);
    if (card.verification == Verification::OtherCode)
        ShowMessage(
            QStringLiteral("The card answered with another code: the card did not take the data. "
                           "Hold the card still on the programmer. ") +
                again +
                QStringLiteral("\n\nCode read (system code/card number/index): %1").arg(card.codeRead),
            caption);
}

} // namespace

QString WriteAgainText(const CardRecord &card)
{
    if (card.kind == CardKind::ReaderCard)
        return QStringLiteral("Write the configuration card of reader %1 again.").arg(card.readerNumber);
    // Each part is trimmed and then the join, so surname "Nowak" with an empty name gives "Nowak"
    // rather than "Nowak ", and two blank parts give an empty holder.
    const QString holder = QStringLiteral("%1 %2").arg(card.surname.trimmed(), card.name.trimmed()).trimmed();
    if (holder.isEmpty())
        return QStringLiteral("Write the card of number %1 again.").arg(card.holderNumber);
    return QStringLiteral("Write the card of %1 (%2) again.").arg(holder).arg(card.holderNumber);
}

bool IssueCard(CardWriter &writer, IssueRecorder *recorder, CardRecord card, const CardPayload &payload)
{
    std::optional<int> row;
    // A register that refuses the record stops here, before the password is fetched or a frame is
    // sent; CardStarting has already shown why.
    if (recorder) {
        row = recorder->CardStarting(card);
        if (!row)
            return false;
    }
    const std::array<uint8_t, 4> password = CardPassword();
    const CardPayload &p = payload;
    // The index is narrowed to one byte; card is a copy, so the time, role and outcome set in this
    // function never reach the caller's record.
    const bool linkHeld =
        writer.WriteCardImage(card.systemCode, card.cardNumber, static_cast<uint8_t>(card.index), password[0],
                              password[1], password[2], password[3], p[0], p[1], p[2], p[3], p[4], p[5], p[6],
                              p[7], p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]);
    // Read straight after the write, so it describes this write.
    const std::optional<VerificationResult> &verification = writer.lastVerification();
    if (verification) {
        card.verification = verification->verification;
        card.codeRead = verification->codeRead;
    }
    card.outcome = outcomeOf(linkHeld, verification);
    // The row is completed before any failure is told, so the register holds the outcome first.
    if (recorder)
        recorder->CardFinished(*row, card);
    if (card.outcome != CardOutcome::Written)
        tellFailure(card, linkHeld);
    return card.outcome == CardOutcome::Written;
}

CardRecord CurrentUserCard(CardKind kind, int32_t systemCode, int index, Table &users)
{
    // NUMBER feeds both the card code and the holder: NUMBER 7 gives card number 7 and holder
    // number 7.
    const qint64 number = users.fieldByName(QStringLiteral("NUMBER")).asInteger();
    CardRecord card;
    card.kind = kind;
    card.systemCode = systemCode;
    card.cardNumber = static_cast<int32_t>(number);
    card.index = index;
    card.holderNumber = number;
    card.surname = users.fieldByName(QStringLiteral("SURNAME")).asString();
    card.name = users.fieldByName(QStringLiteral("NAME")).asString();
    return card;
}
