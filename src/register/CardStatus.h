#pragma once

#include "register/CardRecord.h"

#include <QList>
#include <QString>
#include <cstdint>

// What the card register says about a user card's code: pure functions over its records.
enum class CardStatus {
    Unknown,    // the register holds no card of this code (for cardsOutThere: never written)
    Withdrawn,  // the last card written with this code was a withdrawal card
    Superseded, // an older index than the user's: a lost or replaced card
    Current,    // the user's index
    Newer,      // an index above the user's (the user's INDEX was set back since)
};

// The status of a card with this code, for a user whose INDEX is userIndex. Unknown comes first,
// then Withdrawn, then the comparison of the indexes.
CardStatus statusOfCard(const QList<CardRecord> &records, int32_t systemCode, int32_t cardNumber, int index,
                        int userIndex);

// "current card", "replaced by duplicate 4", "withdrawn", "not in the card register", ...
QString statusText(CardStatus status, int userIndex);

struct CardOutThere {
    int index = 0;
    CardStatus status = CardStatus::Unknown;
};

// Each index of the holder's cards, from the first one recorded up to the user's INDEX (or the
// highest recorded, when above it), with its status; empty when the register holds none.
QList<CardOutThere> cardsOutThere(const QList<CardRecord> &records, int32_t systemCode, qint64 holderNumber,
                                  int userIndex);
