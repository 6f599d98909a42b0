/*
 * Decides which of the register's cards are still out there, and compares them with the rights the
 * tables give now. cardsOutThere() walks the card keys in the order they were written and keeps,
 * for each holder number, a linked list of the newest card of each person who held it. compare()
 * takes each card out there through CardsOut. It looks up the first user with that number and
 * files the card either as a holder whose card rights differ from their group's, or as a gone card
 * when no such person holds it. Both lists then add to the per-reader count of denied openings.
 */
#include "stale/StaleCards.h"

#include <QHash>
#include <algorithm>

namespace stale {

bool countsAsWritten(const CardRecord &card)
{
    // This is stricter than the record's own rule: a record whose verification got no answer or
    // found another code also counts as not written.
    return card.countsAsWritten() && card.verification != Verification::NoAnswer &&
           card.verification != Verification::OtherCode;
}

Rights rightsOfBytes(const uchar *bytes, int count)
{
    // Each byte's readers, bit 7 first, as the low eight rights.
    static const std::array<Rights, 256> ofByte = [] {
        std::array<Rights, 256> table;
        for (int byte = 0; byte < 256; ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                if (byte & (0x80 >> bit))
                    table[size_t(byte)].set(size_t(bit));
            }
        }
        return table;
    }();
    Rights rights;
    // Byte k gives readers 8k to 8k+7. For example, bytes {0x80, 0x01} set reader 0 (bit 7 of byte
    // 0) and reader 15 (bit 0 of byte 1).
    for (int k = 0; k < count; ++k)
        rights |= ofByte[bytes[k]] << size_t(k * 8);
    return rights;
}

Rights rightsOfCard(const QByteArray &rightsBytes)
{
    // Bytes beyond ReaderCount/8 are ignored, and a shorter array leaves the higher readers unset.
    const int bytes = std::min<int>(int(rightsBytes.size()), ReaderCount / 8);
    return rightsOfBytes(reinterpret_cast<const uchar *>(rightsBytes.constData()), bytes);
}

bool samePerson(const QString &surnameA, const QString &nameA, const QString &surnameB, const QString &nameB)
{
    // Names match when they are equal apart from surrounding blanks and letter case.
    return surnameA.trimmed().compare(surnameB.trimmed(), Qt::CaseInsensitive) == 0 &&
           nameA.trimmed().compare(nameB.trimmed(), Qt::CaseInsensitive) == 0;
}

std::vector<int> cardsOutThere(const std::vector<CardKey> &cards, int32_t systemCode,
                               const std::function<bool(int, int)> &samePerson)
{
    // For each number, the newest card of each person who held it, as a list through the cards
    // (newest first) from its head: numbers the program gives (up to 65535) in a flat array, any
    // other in a hash. A card out there is one still held at the end.
    constexpr qint64 kFlat = 65536;
    std::vector<int> headFlat(static_cast<size_t>(kFlat), -1);
    QHash<qint64, int> headOther;
    std::vector<int> next(cards.size(), -1);
    std::vector<char> held(cards.size(), 0);
    for (int i = 0; i < int(cards.size()); ++i) {
        const CardKey &card = cards[size_t(i)];
        // Reader cards, other system codes, records without a holder number and unwritten records
        // never change any list.
        if (card.kind == CardKind::ReaderCard || card.systemCode != systemCode || card.holder <= 0 ||
            !card.written)
            continue;
        int *headOfOther = nullptr;
        // Because holder is above 0 here, every number below kFlat indexes the flat array
        // directly.
        if (card.holder >= kFlat) {
            auto found = headOther.find(card.holder);
            if (found == headOther.end())
                found = headOther.insert(card.holder, -1);
            headOfOther = &found.value();
        }
        int &head = headOfOther ? *headOfOther : headFlat[size_t(card.holder)];
        // Unlinks each entry of this number's list that the test picks and marks it as no longer
        // held. link always points at the slot that must be rewritten, so removing the head works
        // too.
        const auto drop = [&](const auto &dropped) {
            for (int *link = &head; *link >= 0;) {
                const int earlier = *link;
                if (dropped(earlier)) {
                    held[size_t(earlier)] = 0;
                    *link = next[size_t(earlier)];
                } else {
                    link = &next[size_t(earlier)];
                }
            }
        };
        if (card.kind == CardKind::Withdrawal) {
            // Cards of this number with an index up to the withdrawal's are dropped. With cards of
            // index 2 and 5 on number 7, a withdrawal of index 3 drops the index 2 card and leaves
            // the index 5 card held.
            drop([&](int earlier) { return cards[size_t(earlier)].index <= card.index; });
            continue;
        }
        // A new card replaces only the same person's earlier card; the cards of other people who
        // held the number stay held.
        drop([&](int earlier) { return samePerson(earlier, i); });
        next[size_t(i)] = head;
        head = i;
        held[size_t(i)] = 1;
    }
    // The indexes come out ascending, so the cards are in the order they were written.
    std::vector<int> out;
    for (int i = 0; i < int(cards.size()); ++i) {
        if (held[size_t(i)])
            out.push_back(i);
    }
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
    // Returns 3 when any card opens a denied reader, 4 when the lists hold anything else, and 0
    // when they are empty.
    if (anyDeniedOpening())
        return 3;
    return empty() ? 0 : 4;
}

namespace {

// The first user with each number, as the overview finds one: numbers the program gives (up to
// 65535) in a flat array, any other in a hash.
class UsersByNumber {
public:
    explicit UsersByNumber(const RightsOverview &now) : m_flat(size_t(kFlat), -1)
    {
        // Walking from the last user down lets the first user with each number overwrite any later
        // ones.
        for (int u = now.userCount() - 1; u >= 0; --u) {
            const qint64 number = now.user(u).number;
            if (number >= 0 && number < kFlat)
                m_flat[size_t(number)] = u;
            else
                m_other.insert(number, u);
        }
    }
    int find(qint64 number) const
    {
        if (number >= 0 && number < kFlat)
            return m_flat[size_t(number)];
        return m_other.value(number, -1);
    }

private:
    static constexpr qint64 kFlat = 65536;
    std::vector<int> m_flat;
    QHash<qint64, int> m_other;
};

class RecordsOut final : public CardsOut {
public:
    explicit RecordsOut(const QList<CardRecord> &cards) : m_cards(cards) {}
    int count() const override { return int(m_cards.size()); }
    qint64 holder(int card) const override { return m_cards[card].holderNumber; }
    Rights rights(int card) const override { return rightsOfCard(m_cards[card].rights); }
    bool heldBy(int card, const QString &surname, const QString &name) const override
    {
        return samePerson(surname, name, m_cards[card].surname, m_cards[card].name);
    }
    CardRecord record(int card) const override { return m_cards[card]; }

private:
    const QList<CardRecord> &m_cards;
};

} // namespace

Lists compare(const RightsOverview &now, const QList<CardRecord> &cardsOut)
{
    return compare(now, RecordsOut(cardsOut));
}

Lists compare(const RightsOverview &now, const CardsOut &cardsOut)
{
    const UsersByNumber userOfNumber(now);
    Lists lists;
    for (int i = 0; i < cardsOut.count(); ++i) {
        const qint64 number = cardsOut.holder(i);
        // A card without a positive holder number is never compared.
        if (number <= 0)
            continue;
        const Rights onCard = cardsOut.rights(i);
        const int found = userOfNumber.find(number);
        const RightsOverview::User *user = found < 0 ? nullptr : &now.user(found);
        // The card is gone when no user has its number or that user is not its holder, as when the
        // number was given to someone else; a gone card that opens no reader is not listed.
        if (!user || !cardsOut.heldBy(i, user->surname, user->name)) {
            if (onCard.none())
                continue;
            const CardRecord card = cardsOut.record(i);
            GoneCard gone{card.holderNumber, card.surname, card.name, card.group, card.when,
                          card.index,        onCard,       {},        {}};
            if (user) {
                gone.nowSurname = user->surname;
                gone.nowName = user->name;
            }
            lists.gone.push_back(std::move(gone));
            continue;
        }
        // A user without a group counts as granted no reader.
        const Rights tables = user->groupIndex < 0 ? Rights() : now.group(user->groupIndex).rights;
        // A card whose rights equal its group's exactly is left out.
        if (tables == onCard)
            continue;
        const CardRecord card = cardsOut.record(i);
        // The last two fields are the readers the card opens beyond the group's rights, and the
        // readers the group grants that the card lacks.
        lists.holders.push_back({card.holderNumber, user->surname, user->name, user->group, user->groupIndex,
                                 card.group, card.when, card.index, onCard & ~tables, tables & ~onCard});
    }

    // Holders whose cards open denied readers come first, then the rest by number; the stable sort
    // keeps register order among equal numbers.
    std::stable_sort(lists.holders.begin(), lists.holders.end(),
                     [](const StaleHolder &a, const StaleHolder &b) {
                         if (a.opensDenied.any() != b.opensDenied.any())
                             return a.opensDenied.any();
                         return a.number < b.number;
                     });
    std::stable_sort(lists.gone.begin(), lists.gone.end(),
                     [](const GoneCard &a, const GoneCard &b) { return a.number < b.number; });
    // For each reader, the count adds the holders whose card opens it against their group and
    // every gone card that opens it.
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
    // Only the cards still out there among the records are compared.
    for (int i : cardsOutThere(cards, systemCode))
        out.append(cards[i]);
    return compare(now, out);
}

} // namespace stale
