#pragma once

#include "overview/RightsOverview.h"
#include "register/CardRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// What the doors believe against what the tables say. A user card carries its holder's rights as
// they were when it was written, and the doors judge by the card alone: a change of rights, a move
// to another group or a removal reaches the doors only when the card is written again. These pure
// functions compare the cards out there, as the card register has them, with the tables now.
namespace stale {

using Rights = RightsOverview::Rights;
constexpr int ReaderCount = RightsOverview::ReaderCount;

// The readers a card opens, from the twelve rights bytes the register keeps (R1..R12: byte k holds
// readers 8k-7 in bit 7 to 8k in bit 0). Missing bytes open nothing.
Rights rightsOfCard(const QByteArray &rightsBytes);
// The same of count bytes (at most twelve).
Rights rightsOfBytes(const uchar *bytes, int count);

// Whether a recorded card is out there as recorded: its outcome is "Written" and the read after
// the write, if any, did not find it wrong (a record that says both is taken as failed).
bool countsAsWritten(const CardRecord &card);

// Whether two holders are the same person: surname and name, blanks at the ends and letter case
// aside.
bool samePerson(const QString &surnameA, const QString &nameA, const QString &surnameB, const QString &nameB);

// The cards out there under systemCode, as positions in cards (oldest first): for each person
// (surname and name) who held a number, the newest user card or duplicate that counts as written
// (its record's outcome "Written": a failed write, or one whose outcome is unknown, leaves the
// card before it in place) and that no withdrawal card of the number with the same or a higher index
// followed. A number given to another person keeps the earlier person's card out there: the doors cannot tell
// them apart. Ascending.
std::vector<int> cardsOutThere(const QList<CardRecord> &cards, int32_t systemCode);

// What choosing the cards out there needs of each card, so that a large register is chosen from
// without decoding every record whole.
struct CardKey {
    CardKind kind = CardKind::UserCard;
    int32_t systemCode = 0;
    qint64 holder = 0;
    int index = 0;
    bool written = false; // countsAsWritten()
};
// The same over keys; samePerson(i, j) tells whether cards i and j were written for one person.
std::vector<int> cardsOutThere(const std::vector<CardKey> &cards, int32_t systemCode,
                               const std::function<bool(int, int)> &samePerson);

// A holder whose card carries other rights than the tables now give.
struct StaleHolder {
    qint64 number = 0;
    QString surname;
    QString name;
    QString groupNow;    // the user's GROUP
    int groupIndex = -1; // in the overview; -1 when the user belongs to no group
    QString groupOnCard;
    QDateTime written;
    int index = 0;
    Rights opensDenied; // "opens but should not"
    Rights missing;     // "should open but does not"
};

// A card out there whose holder number is in no user now, or is now another person's.
struct GoneCard {
    qint64 number = 0;
    QString surname; // the holder on the card
    QString name;
    QString groupOnCard;
    QDateTime written;
    int index = 0;
    Rights opens;
    QString nowSurname; // the user who has the number now; both empty when nobody has it
    QString nowName;
    bool removed() const { return nowSurname.isEmpty() && nowName.isEmpty(); }
};

struct Lists {
    // Holders whose card opens a reader the tables deny first, then by number.
    std::vector<StaleHolder> holders;
    std::vector<GoneCard> gone; // by number
    // For each reader (index reader - 1): the cards of both lists that open it while the tables deny it.
    std::array<int, ReaderCount> deniedOpenings{};
    QString note; // why the lists may be empty or incomplete (no register, a damaged one); empty otherwise

    bool anyDeniedOpening() const;
    bool empty() const { return holders.empty() && gone.empty(); }
    // 0 when both lists are empty, 3 when any card opens a reader it should not, 4 when only
    // "should open but does not" rows remain.
    int exitStatus() const;
};

// The cards out there as the comparison reads them, so that a large register is compared from its
// record bytes: every card's holder and rights are read, its texts only when it is listed.
class CardsOut {
public:
    virtual ~CardsOut() = default;
    virtual int count() const = 0;
    virtual qint64 holder(int card) const = 0;
    virtual Rights rights(int card) const = 0;
    // Whether the card was written for this person (samePerson()).
    virtual bool heldBy(int card, const QString &surname, const QString &name) const = 0;
    // The card whole, for a card that is listed.
    virtual CardRecord record(int card) const = 0;
};

// Compares the cards out there (the cards cardsOutThere() chose) with the tables now. Cards of no
// holder (number 0) and cards of gone holders that open no reader are left out.
Lists compare(const RightsOverview &now, const CardsOut &cardsOut);
Lists compare(const RightsOverview &now, const QList<CardRecord> &cardsOut);

// Both steps over the whole register.
Lists compareRegister(const RightsOverview &now, const QList<CardRecord> &cards, int32_t systemCode);

} // namespace stale
