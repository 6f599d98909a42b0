#include "register/CardStatus.h"

#include <optional>

namespace {

// A withdrawal card counts only once it is known to be written: a failed or unfinished one may
// have left the card as it was. Every user card and duplicate counts, whatever its outcome: a card
// that carries its code may be out there.
bool isHolderCard(const CardRecord &record)
{
    return record.kind != CardKind::ReaderCard &&
           (record.kind != CardKind::Withdrawal || record.countsAsWritten());
}

// The kind of the last card written with this code, if any.
std::optional<CardKind> lastKindWritten(const QList<CardRecord> &records, int32_t systemCode,
                                        int32_t cardNumber, int index)
{
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        if (isHolderCard(*it) && it->systemCode == systemCode && it->cardNumber == cardNumber &&
            it->index == index)
            return it->kind;
    }
    return std::nullopt;
}

CardStatus statusOf(std::optional<CardKind> lastKind, int index, int userIndex)
{
    if (!lastKind)
        return CardStatus::Unknown;
    if (*lastKind == CardKind::Withdrawal)
        return CardStatus::Withdrawn;
    if (index < userIndex)
        return CardStatus::Superseded;
    return index == userIndex ? CardStatus::Current : CardStatus::Newer;
}

} // namespace

CardStatus statusOfCard(const QList<CardRecord> &records, int32_t systemCode, int32_t cardNumber, int index,
                        int userIndex)
{
    return statusOf(lastKindWritten(records, systemCode, cardNumber, index), index, userIndex);
}

QString statusText(CardStatus status, int userIndex)
{
    switch (status) {
    case CardStatus::Unknown:
        return QStringLiteral("not in the card register");
    case CardStatus::Withdrawn:
        return QStringLiteral("withdrawn");
    case CardStatus::Superseded:
        return QStringLiteral("replaced by duplicate %1").arg(userIndex);
    case CardStatus::Current:
        return QStringLiteral("current card");
    case CardStatus::Newer:
        return QStringLiteral("newer than the user's index %1").arg(userIndex);
    }
    return {};
}

QList<CardOutThere> cardsOutThere(const QList<CardRecord> &records, int32_t systemCode, qint64 holderNumber,
                                  int userIndex)
{
    // The last kind written for each index of this holder's cards.
    std::optional<int> first;
    int last = userIndex;
    QList<std::optional<CardKind>> lastKind;
    for (const CardRecord &record : records) {
        if (!isHolderCard(record) || record.systemCode != systemCode || record.holderNumber != holderNumber ||
            record.index < 0)
            continue;
        first = first ? qMin(*first, record.index) : record.index;
        last = qMax(last, record.index);
        if (lastKind.size() <= record.index)
            lastKind.resize(record.index + 1);
        lastKind[record.index] = record.kind;
    }
    QList<CardOutThere> cards;
    if (!first)
        return cards;
    for (int index = *first; index <= last; ++index) {
        const std::optional<CardKind> kind = index < lastKind.size() ? lastKind[index] : std::nullopt;
        cards.append({index, statusOf(kind, index, userIndex)});
    }
    return cards;
}
