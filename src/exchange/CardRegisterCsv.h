#pragma once

#include "register/CardRecord.h"

#include <QString>
#include <QStringList>

namespace csv {
class Writer;
}

// The one CSV format of the card register, written by "Tools" > "Export..." > "Card register",
// `dorvane-tables export karty.dbf` and the register window's "Export...": readable column titles,
// every field of a card, a user card's rights as the readers they open ("1-3,10,96").
namespace exchange {

QStringList cardCsvHeader();
QStringList cardCsvRow(const CardRecord &card);

// Adds every card of the register at path to writer in stored order (deleted records left out) and
// returns how many; throws PlatformError naming the file when it cannot be read or is damaged.
int exportCardRegister(const QString &path, csv::Writer &writer);

} // namespace exchange
