#include "stale/StaleCards.h"

#include <QHash>
#include <algorithm>

namespace stale {

bool countsAsWritten(const CardRecord &card)
{
    return card.countsAsWritten() && card.verification != Verification::NoAnswer &&
           card.verification != Verification::OtherCode;
}

Rights rightsOfCard(const QByteArray &rightsBytes)
{
    Rights rights;
    const int bytes = std::min<int>(int(rightsBytes.size()), ReaderCount / 8);
    for (int k = 0; k < bytes; ++k) {
        const auto byte = uchar(rightsBytes[k]);
        for (int bit = 0; bit < 8; ++bit) {
            if (byte & (0x80 >> bit))
                rights.set(size_t(k * 8 + bit));
        }
    }
    return rights;
}

bool samePerson(const QString &surnameA, const QString &nameA, const QString &surnameB, const QString &nameB)
{
    return surnameA.trimmed().compare(surnameB.trimmed(), Qt::CaseInsensitive) == 0 &&
           nameA.trimmed().compare(nameB.trimmed(), Qt::CaseInsensitive) == 0;
}

std::vector<int> cardsOutThere(const std::vector<CardKey> &cards, int32_t systemCode,
                               const std::function<bool(int, int)> &samePerson)
{
    // For each number, the newest card of each person who held it.
    QHash<qint64, std::vector<int>> held;
    for (int i = 0; i < int(cards.size()); ++i) {
        const CardKey &card = cards[size_t(i)];
        if (card.kind == CardKind::ReaderCard || card.systemCode != systemCode || card.holder <= 0 ||
            !card.written)
            continue;
        std::vector<int> &ofNumber = held[card.holder];
        if (card.kind == CardKind::Withdrawal) {
            std::erase_if(ofNumber, [&](int earlier) { return cards[size_t(earlier)].index <= card.index; });
            continue;
        }
        std::erase_if(ofNumber, [&](int earlier) { return samePerson(earlier, i); });
        ofNumber.push_back(i);
    }
    std::vector<int> out;
    for (const std::vector<int> &ofNumber : std::as_const(held))
        out.insert(out.end(), ofNumber.begin(), ofNumber.end());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<int> cardsOutThere(const QList<CardRecord> &cards, int32_t systemCode)
{
    std::vector<CardKey> keys;
    keys.reserve(size_t(cards.size()));
    for (const CardRecord &card : cards)
        keys.push_back({card.kind, card.systemCode, card.holderNumber, card.index, countsAsWritten(card)});
    return cardsOutThere(keys, systemCode, [&](int a, int b) {
        return samePerson(cards[a].surname, cards[a].name, cards[b].surname, cards[b].name);
    });
}

bool Lists::anyDeniedOpening() const
{
    return std::any_of(deniedOpenings.begin(), deniedOpenings.end(), [](int count) { return count > 0; });
}

int Lists::exitStatus() const
{
    if (anyDeniedOpening())
        return 3;
    return empty() ? 0 : 4;
}

Lists compare(const RightsOverview &now, const QList<CardRecord> &cardsOut)
{
    QHash<qint64, int> userOfNumber; // the first user with each number, as the overview finds one
    userOfNumber.reserve(now.userCount());
    for (int u = now.userCount() - 1; u >= 0; --u)
        userOfNumber.insert(now.user(u).number, u);

    Lists lists;
    for (const CardRecord &card : cardsOut) {
        if (card.holderNumber <= 0)
            continue;
        const Rights onCard = rightsOfCard(card.rights);
        const auto found = userOfNumber.constFind(card.holderNumber);
        const RightsOverview::User *user = found == userOfNumber.cend() ? nullptr : &now.user(found.value());
        if (!user || !samePerson(user->surname, user->name, card.surname, card.name)) {
            if (onCard.none())
                continue;
            GoneCard gone{card.holderNumber, card.surname, card.name, card.group, card.when,
                          card.index,        onCard,       {},        {}};
            if (user) {
                gone.nowSurname = user->surname;
                gone.nowName = user->name;
            }
            lists.gone.push_back(std::move(gone));
            continue;
        }
        const Rights tables = user->groupIndex < 0 ? Rights() : now.group(user->groupIndex).rights;
        if (tables == onCard)
            continue;
        lists.holders.push_back({card.holderNumber, user->surname, user->name, user->group, user->groupIndex,
                                 card.group, card.when, card.index, onCard & ~tables, tables & ~onCard});
    }

    std::stable_sort(lists.holders.begin(), lists.holders.end(),
                     [](const StaleHolder &a, const StaleHolder &b) {
                         if (a.opensDenied.any() != b.opensDenied.any())
                             return a.opensDenied.any();
                         return a.number < b.number;
                     });
    std::stable_sort(lists.gone.begin(), lists.gone.end(),
                     [](const GoneCard &a, const GoneCard &b) { return a.number < b.number; });
    for (const StaleHolder &holder : lists.holders) {
        for (int r = 0; r < ReaderCount; ++r)
            lists.deniedOpenings[size_t(r)] += holder.opensDenied[size_t(r)] ? 1 : 0;
    }
    for (const GoneCard &gone : lists.gone) {
        for (int r = 0; r < ReaderCount; ++r)
            lists.deniedOpenings[size_t(r)] += gone.opens[size_t(r)] ? 1 : 0;
    }
    return lists;
}

Lists compareRegister(const RightsOverview &now, const QList<CardRecord> &cards, int32_t systemCode)
{
    QList<CardRecord> out;
    for (int i : cardsOutThere(cards, systemCode))
        out.append(cards[i]);
    return compare(now, out);
}

} // namespace stale
