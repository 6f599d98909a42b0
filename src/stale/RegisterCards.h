#pragma once

#include "overview/CardsOutThere.h"
#include "overview/RightsOverview.h"
#include "register/CardRecord.h"
#include "stale/StaleCards.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// The cards out there as the card register of a working folder has them, read quickly: the fields
// that choose them are read from every record, and only the cards chosen are decoded whole.
namespace stale {

struct RegisterCards {
    QList<CardRecord> cardsOut; // oldest first
    // Why there are none or why they may be incomplete: no register, a damaged one. Empty otherwise.
    QString note;
    // The system code compared: the one asked for, or that of the newest card written for a person.
    std::optional<int32_t> systemCode;
};

// Reads DIR/karty.dbf. A register that is not there, is damaged or cannot be read gives no cards
// and a note saying so; nothing is thrown. Without systemCode the newest card written for a
// person (a user card, a duplicate or a withdrawal card) names it.
RegisterCards readRegisterCards(const QString &workingDirectory, std::optional<int32_t> systemCode);

// The lists of the tables now against the cards out there of that register, its cards read from
// their record bytes and decoded whole only when listed; lists.note and note say why the lists
// may be empty or incomplete, as readRegisterCards() does.
struct RegisterLists {
    Lists lists;
    QString note;
    std::optional<int32_t> systemCode; // as readRegisterCards() tells it
};
RegisterLists compareWithRegister(const RightsOverview &now, const QString &workingDirectory,
                                  std::optional<int32_t> systemCode);

// For the rights overview's view "by the cards out there": the cards of each group's users now that
// open readers the group denies, and the cards of people who are gone, from the register of
// workingDirectory; its note when there is no usable register.
DeniedByCards deniedByCardsOutThere(const RightsOverview &now, const QString &workingDirectory,
                                    int32_t systemCode);

} // namespace stale
