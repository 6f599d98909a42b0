// The status of a card code from the register: which of a holder's cards are current, superseded,
// withdrawn or unknown, and the list of the cards still out there.
#include "CardRegisterFixture.h"
#include "register/CardStatus.h"

#include <QStringList>
#include <QTest>

namespace {

CardRecord card(CardKind kind, int32_t systemCode, int32_t number, int index)
{
    // A record of the given kind at the given index, with the number used as both card number and
    // holder number.
    CardRecord record = userCard(index, kind);
    record.systemCode = systemCode;
    record.cardNumber = number;
    record.holderNumber = number;
    return record;
}

// Holder 5 of system 1: cards 0 and 1, card 1 withdrawn, card 3 (2 never written). Holder 6: card 0
// withdrawn and then written again. Holder 8: card 2 withdrawn. A reader card and another system's
// card with the codes of holder 5's missing ones. Holder 9: card 0, whose withdrawal failed once and
// was left unfinished once.
QList<CardRecord> history()
{
    CardRecord failedWithdrawal = card(CardKind::Withdrawal, 1, 9, 0);
    failedWithdrawal.outcome = CardOutcome::Failed;
    CardRecord unfinishedWithdrawal = card(CardKind::Withdrawal, 1, 9, 0);
    unfinishedWithdrawal.outcome = CardOutcome::UnknownOutcome;
    CardRecord reader = readerCard(QStringLiteral("New reader"));
    reader.systemCode = 1;
    reader.cardNumber = 5;
    reader.index = 2;
    // The list is in the order the cards were written, and the statuses depend on it: holder 6's
    // user card after its withdrawal makes card 0 current again.
    return {card(CardKind::UserCard, 1, 5, 0),
            card(CardKind::Duplicate, 1, 5, 1),
            card(CardKind::Withdrawal, 1, 6, 0),
            card(CardKind::Withdrawal, 1, 5, 1),
            reader,
            card(CardKind::UserCard, 2, 5, 4),
            card(CardKind::Duplicate, 1, 5, 3),
            card(CardKind::UserCard, 1, 6, 0),
            card(CardKind::Duplicate, 1, 8, 2),
            card(CardKind::Withdrawal, 1, 8, 2),
            card(CardKind::UserCard, 1, 9, 0),
            failedWithdrawal,
            unfinishedWithdrawal};
}

QString shown(const QList<CardOutThere> &cards, int userIndex)
{
    QStringList parts;
    // Each card is shown as its index and status text, joined by "; " in the order cardsOutThere
    // returns them.
    for (const CardOutThere &card : cards)
        parts << QStringLiteral("%1 %2").arg(card.index).arg(statusText(card.status, userIndex));
    return parts.join(QStringLiteral("; "));
}

} // namespace

class TestCardStatus : public QObject {
    Q_OBJECT

private slots:
    void statusOfACardRead_data();
    void statusOfACardRead();
    void cardsStillOutThere_data();
    void cardsStillOutThere();
};

void TestCardStatus::statusOfACardRead_data()
{
    QTest::addColumn<int>("systemCode");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("userIndex");
    QTest::addColumn<QString>("text");
    // Index 3 is holder 5's newest duplicate, so it is current when the user's index is also 3.
    QTest::newRow("current") << 1 << 5 << 3 << 3 << "current card";
    // Index 0 of holder 5 was followed by duplicate 3, so it reads as replaced by that duplicate.
    QTest::newRow("superseded") << 1 << 5 << 0 << 3 << "replaced by duplicate 3";
    QTest::newRow("withdrawn before the user's index") << 1 << 5 << 1 << 3 << "withdrawn";
    QTest::newRow("withdrawn at the user's index") << 1 << 8 << 2 << 2 << "withdrawn";
    QTest::newRow("written again after its withdrawal") << 1 << 6 << 0 << 0 << "current card";
    // Holder 5 has no card at index 2 under system 1, only a reader card with the same codes,
    // which the status does not count.
    QTest::newRow("index never written") << 1 << 5 << 2 << 3 << "not in the card register";
    QTest::newRow("only a reader card of that code") << 1 << 5 << 2 << 2 << "not in the card register";
    // System 2's only card of number 5 has index 4, so index 0 under system 2 is unknown.
    QTest::newRow("another system's card") << 2 << 5 << 0 << 0 << "not in the card register";
    QTest::newRow("holder never given a card") << 1 << 7 << 0 << 0 << "not in the card register";
    // Holder 9's two withdrawals ended as Failed and UnknownOutcome, so card 0 still counts as
    // current.
    QTest::newRow("withdrawal not known to be written") << 1 << 9 << 0 << 0 << "current card";
    // Index 3 above the user's index 1 gets its own text, which names that user's index.
    QTest::newRow("above the user's index") << 1 << 5 << 3 << 1 << "newer than the user's index 1";
}

void TestCardStatus::statusOfACardRead()
{
    QFETCH(int, systemCode);
    QFETCH(int, number);
    QFETCH(int, index);
    QFETCH(int, userIndex);
    QFETCH(QString, text);
    QCOMPARE(statusText(statusOfCard(history(), systemCode, number, index, userIndex), userIndex), text);
}

void TestCardStatus::cardsStillOutThere_data()
{
    QTest::addColumn<int>("holder");
    QTest::addColumn<int>("userIndex");
    QTest::addColumn<QString>("cards");
    QTest::newRow("every state")
        << 5 << 3 << "0 replaced by duplicate 3; 1 withdrawn; 2 not in the card register; 3 current card";
    // With the user's index at 4, never written, index 3 also reads as replaced by duplicate 4,
    // and index 4 itself as not in the register.
    QTest::newRow("user's index not yet written")
        << 5 << 4
        << "0 replaced by duplicate 4; 1 withdrawn; 2 not in the card register; 3 replaced by duplicate 4; "
           "4 not in the card register";
    QTest::newRow("user's index set back")
        << 5 << 2
        << "0 replaced by duplicate 2; 1 withdrawn; 2 not in the card register; "
           "3 newer than the user's index 2";
    // Holder 8's list starts at index 2, its first card, not at 0.
    QTest::newRow("first card not at index 0") << 8 << 2 << "2 withdrawn";
    // Holder 7 has no card, so the list and the joined text are empty.
    QTest::newRow("no card recorded") << 7 << 1 << "";
}

void TestCardStatus::cardsStillOutThere()
{
    QFETCH(int, holder);
    QFETCH(int, userIndex);
    QFETCH(QString, cards);
    // Every row asks about system code 1; only the holder and the user's index vary.
    QCOMPARE(shown(cardsOutThere(history(), 1, holder, userIndex), userIndex), cards);
}

QTEST_GUILESS_MAIN(TestCardStatus)
#include "TestCardStatus.moc"
